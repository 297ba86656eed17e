// Listeners of components end with their component's tear-down, which is deferred to the end
// of the frame, so a send that destroys a node never pulls a listener out mid-delivery.
#include <memory>

#include <gtest/gtest.h>

#include "Component/Data/GameData.h"
#include "../core/CoreTestSupport.h"
#include "EventDefine/HomeEventDefine.h"

namespace {
using coretest::EngineTest;
using coretest::ListenerComponent;
using engine::IEventMessage;
using Level = ListenerComponent<HomeEventDefine::BackPass, HomeEventDefine::UnloadPass>;
using Window = ListenerComponent<HomeEventDefine::BackPass>;

size_t Count(const std::type_info& type) { return engine::EventBus::ListenerCount(type); }

class BusLifetime : public EngineTest {};

TEST_F(BusLifetime, DestroyInsideASendIsDeferredToTheFrameEnd) {
    engine::Node* levelNode = NewNode("Pass5");
    // The level is added before the window, so the window hears BackPass first.
    auto* level = levelNode->AddComponent<Level>(_journal, "level");
    // Destroys the listener's own node from inside the delivery that is calling it.
    level->onMessage = [level](const IEventMessage*) { engine::Node::Destroy(level->GetNode()); };
    NewNode("PassUI")->AddComponent<Window>(_journal, "window");
    // A reference turns false once the node is gone, which a raw pointer could not show.
    const engine::NodeRef ref = levelNode->Ref();

    bool checkedInFrame = false;
    // Hooks run inside the frame, so the rest of that frame can still be observed after the send.
    // The frame number limits the send to the first one.
    World().AddHook(engine::FrameStep::Pointer, [&] {
        if (engine::Time::frameCount() != 1) return;
        HomeEventDefine::BackPass::SendEventMessage();
        // Still there and still listening for the rest of this frame.
        EXPECT_TRUE(ref);
        EXPECT_TRUE(ref->IsDestroying());
        EXPECT_EQ(Count(typeid(HomeEventDefine::BackPass)), 2u);
        // The level is already being destroyed but still hears this, which gives the second
        // "level" in the journal.
        HomeEventDefine::UnloadPass::SendEventMessage();
    });
    World().AddHook(engine::FrameStep::Tweens, [&] {
        if (engine::Time::frameCount() != 1) return;
        EXPECT_TRUE(ref) << "the node goes only in the destruction step";
        // Shows that this hook really ran; otherwise its check could be skipped without a failure.
        checkedInFrame = true;
    });
    Frames(1);

    EXPECT_TRUE(checkedInFrame);
    EXPECT_EQ(_journal.lines, (std::vector<std::string>{"window", "level", "level"})) << "latest added first";
    EXPECT_FALSE(ref);
    EXPECT_EQ(Count(typeid(HomeEventDefine::BackPass)), 1u);
    EXPECT_EQ(Count(typeid(HomeEventDefine::UnloadPass)), 0u);

    // Sent again after the frame: the window alone is left for BackPass, and nobody for
    // UnloadPass.
    _journal.Clear();
    HomeEventDefine::BackPass::SendEventMessage();
    HomeEventDefine::UnloadPass::SendEventMessage();
    EXPECT_EQ(_journal.lines, (std::vector<std::string>{"window"}));
}

// The next-level road: UnloadPass removes the cleared level, LoadPass loads the next one,
// whose listeners are added while LoadPass is being delivered.
class NextLevelController : public engine::Component {
public:
    explicit NextLevelController(coretest::Journal& journal) : _journal(journal) {}
    void Awake() override { _group.AddListener<HomeEventDefine::LoadPass>(this, &NextLevelController::OnHandleEventMessage); }
    void OnDestroy() override { _group.RemoveAllListener(); }
    void OnHandleEventMessage(const IEventMessage* message) {
        // The cast holds because this handler is registered for LoadPass alone. The payload is
        // shared, so raising pass here also changes the sender's copy.
        auto data = engine::DataAs<PassData>(static_cast<const HomeEventDefine::LoadPass*>(message)->Data);
        data->pass += 1;
        engine::Node* next = engine::Engine::Current().CreateSceneNode("Pass" + std::to_string(data->pass));
        auto* level = next->AddComponent<Level>(_journal, next->Name());
        level->onMessage = [level](const IEventMessage*) { engine::Node::Destroy(level->GetNode()); };
        levels.push_back(next->Ref());
    }
    // In loading order, so the last one is the level being played. Destroyed levels stay in the
    // list as references that test false.
    std::vector<engine::NodeRef> levels;

private:
    engine::EventGroup _group;
    coretest::Journal& _journal;
};

TEST_F(BusLifetime, EachNextLevelReplacesTheClearedOne) {
    auto* controller = NewNode("SceneHome")->AddComponent<NextLevelController>(_journal);
    auto kept = std::make_shared<PassData>();
    // The controller adds one before it loads, so 1 leads to "Pass2".
    kept->pass = 1;
    HomeEventDefine::LoadPass::SendEventMessage(kept);  // plays "Pass2"
    Frames(1);

    for (int round = 0; round < 3; ++round) {
        // Copied before the frame runs, because the hook below appends the next level to the list.
        const engine::NodeRef cleared = controller->levels.back();
        // The number of the frame about to run is captured by value, so a hook from an earlier
        // round does not send again.
        World().AddHook(engine::FrameStep::Pointer, [&, frame = engine::Time::frameCount() + 1] {
            if (engine::Time::frameCount() != frame) return;
            // The order matters: sent after LoadPass, UnloadPass would also reach the new level
            // and destroy it.
            HomeEventDefine::UnloadPass::SendEventMessage();
            HomeEventDefine::LoadPass::SendEventMessage(kept);
        });
        Frames(1);
        EXPECT_FALSE(cleared);
        ASSERT_TRUE(controller->levels.back());
        EXPECT_EQ(controller->levels.back()->Name(), "Pass" + std::to_string(kept->pass));
        EXPECT_EQ(Count(typeid(HomeEventDefine::UnloadPass)), 1u) << "only the level being played listens";
    }
    // One load before the loop and three inside it: 1 + 4 = 5.
    EXPECT_EQ(kept->pass, 5);
    // Pass5 is loaded last and never unloaded, so it leaves no line.
    EXPECT_EQ(_journal.lines, (std::vector<std::string>{"Pass2", "Pass3", "Pass4"}));
}

}  // namespace
