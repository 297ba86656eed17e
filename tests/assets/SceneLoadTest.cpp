/*
 * Runs asynchronous scene loads against a package opened over a folder that the fixture fills with
 * one scene. Each test asks for a load by location, steps frames by hand or waits without them,
 * then reads the outcome from the operation handle, the node tree and a shared event log. The
 * fixture first sets up an old scene with a child and a node kept across scenes, so that what a
 * load removes can be told from what it spares.
 */
#include <algorithm>

#include <gtest/gtest.h>

#include "AssetTestUtil.h"

namespace {

using namespace assettest;
using engine::AssetManager;
using engine::OperationStatus;
using engine::SceneLoadMode;

class SceneLoad : public AssetTest {
protected:
    void SetUp() override {
        AssetTest::SetUp();
        const auto root = dir.Path() / "DefaultPackage";
        WriteFile(root / "Scenes" / "scene_home.json",
                  TemplateText("Ignored", "home", R"([{"name": "Canvas", "components": [{"type": "Probe", "id": "canvas"}]}])"));
        package = AssetManager::CreatePackage("DefaultPackage");
        // The package has to finish initialising before it becomes the default that LoadSceneAsync
        // looks in. A failed assertion in SetUp also keeps gtest from running the test body.
        auto op = package->InitializeAsync({engine::PlayMode::EditorSimulation, root});
        StepUntilDone(op);
        ASSERT_EQ(op->Status(), OperationStatus::Succeed) << op->Error();
        AssetManager::SetDefaultPackage(package);

        old = engine.CreateSceneNode("StartScene");
        old->AddComponent<Probe>()->id = "old";
        oldChild = old->CreateChild("PatchWindow");
        oldChild->AddComponent<Probe>()->id = "window";
        boot = engine.CreateSceneNode("Boot");
        boot->AddComponent<Probe>()->id = "boot";
        // Moves the node under the persistent root, which is why "Boot" does not appear in
        // SceneNames.
        engine.KeepAcrossScenes(boot);
        // Must stay last: the log then starts empty and holds just what the test itself causes.
        Events().clear();
    }

    std::vector<std::string> SceneNames() const {
        std::vector<std::string> names;
        for (size_t i = 0; i < engine.SceneRoot()->ChildCount(); ++i) names.push_back(engine.SceneRoot()->Child(i)->Name());
        return names;
    }
    // Gives the position of the first match, or Events().size() if the event did not happen.
    // Comparing with the size therefore tests for absence, and an EXPECT_LT fails when its left
    // event is missing.
    static size_t IndexOf(const std::string& event) {
        auto& e = Events();
        return static_cast<size_t>(std::find(e.begin(), e.end(), event) - e.begin());
    }

    std::shared_ptr<engine::Package> package;
    engine::Node* old = nullptr;
    engine::Node* oldChild = nullptr;
    engine::Node* boot = nullptr;
};

TEST_F(SceneLoad, SingleModeReplacesTheSceneFramesLaterAndKeepsKeptNodes) {
    engine::NodeRef oldRef = old->Ref();
    engine::NodeRef bootRef = boot->Ref();
    auto op = AssetManager::LoadSceneAsync("scene_home", SceneLoadMode::Single, 100);
    EXPECT_FALSE(op->IsDone());
    EXPECT_EQ(op->Status(), OperationStatus::Processing);
    EXPECT_EQ(op->Priority(), 100);

    engine.Step(1.0f / 60.0f);
    EXPECT_FALSE(op->IsDone());
    EXPECT_TRUE(oldRef);  // still on screen while the new scene loads

    const int more = StepUntilDone(op);
    ASSERT_EQ(op->Status(), OperationStatus::Succeed) << op->Error();
    EXPECT_GE(more, 1);
    EXPECT_FALSE(oldRef);
    EXPECT_EQ(SceneNames(), (std::vector<std::string>{"scene_home"}));
    ASSERT_NE(op->SceneNode(), nullptr);
    EXPECT_EQ(op->SceneNode()->Name(), "scene_home");
    EXPECT_EQ(op->SceneNode()->Parent(), engine.SceneRoot());

    ASSERT_TRUE(bootRef);
    EXPECT_EQ(bootRef->Parent(), engine.PersistentRoot());
    EXPECT_EQ(IndexOf("Destroy:boot"), Events().size());
    // The old scene is torn down before the new one is set up.
    EXPECT_LT(IndexOf("Destroy:old"), IndexOf("Awake:home"));
    EXPECT_LT(IndexOf("Destroy:window"), IndexOf("Awake:home"));
    EXPECT_LT(IndexOf("Awake:home"), IndexOf("Awake:canvas"));
    // Finishing the load runs Awake but not Start, which comes with the next frame.
    EXPECT_EQ(IndexOf("Start:home"), Events().size());
    engine.Step(1.0f / 60.0f);
    EXPECT_LT(IndexOf("Start:home"), Events().size());
    EXPECT_EQ(package->LoadedCount(), 1u);  // released, so unloading may drop it
    package->UnloadUnused();
    EXPECT_EQ(package->LoadedCount(), 0u);
}

// No frame is stepped here, so tearing down the old scene cannot be left to the end of a frame;
// the wait itself has to do it before the new nodes wake.
TEST_F(SceneLoad, WaitingWithoutFramesStillTearsTheOldSceneDownFirst) {
    auto op = AssetManager::LoadSceneAsync("scene_home", SceneLoadMode::Single);
    ASSERT_TRUE(op->WaitForCompletion()) << op->Error();
    EXPECT_EQ(SceneNames(), (std::vector<std::string>{"scene_home"}));
    EXPECT_LT(IndexOf("Destroy:old"), IndexOf("Awake:home"));
    EXPECT_EQ(IndexOf("Destroy:boot"), Events().size());
}

TEST_F(SceneLoad, AdditiveModeKeepsTheLoadedScene) {
    auto op = AssetManager::LoadSceneAsync("scene_home", SceneLoadMode::Additive);
    EXPECT_FALSE(op->IsDone());
    StepUntilDone(op);
    ASSERT_EQ(op->Status(), OperationStatus::Succeed) << op->Error();
    EXPECT_EQ(SceneNames(), (std::vector<std::string>{"StartScene", "scene_home"}));
}

TEST_F(SceneLoad, MissingSceneFailsAndLeavesTheSceneAlone) {
    auto op = AssetManager::LoadSceneAsync("scene_battle", SceneLoadMode::Single);
    StepUntilDone(op);
    EXPECT_EQ(op->Status(), OperationStatus::Failed);
    EXPECT_EQ(op->Error(), "DefaultPackage: no asset at location \"scene_battle\"");
    EXPECT_EQ(op->SceneNode(), nullptr);
    // One more frame would reveal a teardown that had been queued before the load failed.
    engine.Step(1.0f / 60.0f);
    EXPECT_EQ(SceneNames(), (std::vector<std::string>{"StartScene"}));
    EXPECT_TRUE(log.Logged("error [assets] DefaultPackage: no asset at location \"scene_battle\""));
}

// A component that starts a scene load in a routine and waits for it, as the start-up does.
class Loader : public engine::Component {
public:
    // Null until Start has run; kept as a member so the test can follow the same operation the
    // routine waits for.
    std::shared_ptr<engine::SceneHandle> op;
    bool resumed = false;
    void Start() override { StartCoroutine(Run()); }
    engine::Routine Run() {
        op = AssetManager::LoadSceneAsync("scene_home", SceneLoadMode::Single);
        co_await engine::WaitForOperation(op);
        resumed = true;
    }
};

TEST_F(SceneLoad, RoutinesWaitForTheLoad) {
    // The loader sits on the kept node because a Single load destroys the old scene, and a routine
    // there would go with it before it could resume.
    auto* loader = boot->AddComponent<Loader>();
    engine.Step(1.0f / 60.0f);  // Start: the load begins
    ASSERT_NE(loader->op, nullptr);
    EXPECT_FALSE(loader->resumed);
    int frames = 0;
    // The cap of 20 frames turns a routine that is not resumed into a failure instead of a hang.
    while (!loader->resumed && frames < 20) {
        engine.Step(1.0f / 60.0f);
        ++frames;
    }
    EXPECT_TRUE(loader->resumed);
    EXPECT_EQ(loader->op->Status(), OperationStatus::Succeed);
    EXPECT_EQ(SceneNames(), (std::vector<std::string>{"scene_home"}));
}

}  // namespace
