// Every message of the catalogue: its class, its SendEventMessage and the payload it carries.
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include <gtest/gtest.h>

#include "Component/Data/GameData.h"
#include "../core/CoreTestSupport.h"
#include "EventDefine/HomeEventDefine.h"
#include "EventDefine/PatchEventDefine.h"
#include "EventDefine/SceneEventDefine.h"
#include "EventDefine/SoundEventDefine.h"
#include "EventDefine/UserEventDefine.h"

namespace {
using engine::IEventMessage;

// Families only group their messages.
static_assert(std::is_empty_v<HomeEventDefine> && std::is_empty_v<SceneEventDefine> &&
              std::is_empty_v<SoundEventDefine> && std::is_empty_v<PatchEventDefine> &&
              std::is_empty_v<UserEventDefine>);

// One row of the table. The two functions hide the message class behind one common signature, so
// rows for unrelated classes can sit in one vector, and type keeps the class identity that this
// erasure would otherwise lose.
struct Entry {
    const char* name;
    std::type_index type;
    // Subscribes the given callback to this row's class through the caller's group. The callback
    // takes the base pointer, so one lambda shape serves the whole table.
    std::function<void(engine::EventGroup&, std::function<void(const IEventMessage*)>)> listen;
    std::function<void()> send;
};

// Builds a row for M. Empty and WithData both go through here, so the compile-time checks below
// apply to their classes as well.
template <class M>
Entry Make(const char* name, std::function<void()> send) {
    // Default construction is part of the contract: later tests create messages directly, without
    // sending them.
    static_assert(std::is_base_of_v<IEventMessage, M> && std::is_default_constructible_v<M>);
    return {name, typeid(M), [](engine::EventGroup& g, std::function<void(const IEventMessage*)> hit) { g.AddListener<M>(hit); },
            std::move(send)};
}
template <class M>
Entry Empty(const char* name) {
    // Compiles only if M has a SendEventMessage that can be called without arguments, so choosing
    // this helper already checks the signature.
    return Make<M>(name, [] { M::SendEventMessage(); });
}
template <class M>
Entry WithData(const char* name) {
    // PassData stands for any payload here, even for classes that normally carry something else,
    // because the table test looks at routing and not at Data. A new object is made for each send.
    return Make<M>(name, [] { M::SendEventMessage(std::make_shared<PassData>()); });
}

// Declaration order of each family.
const std::vector<Entry>& Catalogue() {
    using H = HomeEventDefine;
    using P = PatchEventDefine;
    using U = UserEventDefine;
    // Built on the first call and kept until the program ends, so the references to rows that the
    // listeners capture stay valid.
    static const std::vector<Entry> all = {
        Empty<H::LoadSelect>("LoadSelect"),
        Empty<H::StartPass>("StartPass"),
        Empty<H::CloseHome>("CloseHome"),
        Empty<H::OpenHome>("OpenHome"),
        Empty<H::BackPass>("BackPass"),
        WithData<H::ClearanceUI>("ClearanceUI"),
        WithData<H::RefreshPassUI>("RefreshPassUI"),
        Empty<H::UnloadPass>("UnloadPass"),
        WithData<H::LoadPass>("LoadPass"),
        WithData<H::SelectPass>("SelectPass"),
        Empty<H::Pass3_Success>("Pass3_Success"),
        Empty<H::Pass4_MagnifierEnter>("Pass4_MagnifierEnter"),
        Empty<H::Pass4_MagnifierExit>("Pass4_MagnifierExit"),
        WithData<H::Pass7_TubeRotation>("Pass7_TubeRotation"),
        WithData<H::Pass9_GetCurrLigature>("Pass9_GetCurrLigature"),
        WithData<H::Pass9_Light>("Pass9_Light"),
        WithData<H::Pass11_ButterflyColor>("Pass11_ButterflyColor"),
        Empty<H::Pass12_Win>("Pass12_Win"),
        Empty<H::Pass14_Expression>("Pass14_Expression"),
        Empty<H::Pass15_Lamp>("Pass15_Lamp"),
        WithData<H::Pass15_Fish>("Pass15_Fish"),
        Empty<H::Pass17_Stab>("Pass17_Stab"),
        Empty<H::Pass19_Maze>("Pass19_Maze"),
        Empty<H::LoadRewardAd>("LoadRewardAd"),
        WithData<H::ShowRewardAd>("ShowRewardAd"),
        Empty<H::RewardCallBack>("RewardCallBack"),
        Empty<SceneEventDefine::ChangeToHomeScene>("ChangeToHomeScene"),
        Empty<SceneEventDefine::ChangeToBattleScene>("ChangeToBattleScene"),
        Empty<SoundEventDefine::PlayBgm>("PlayBgm"),
        Empty<SoundEventDefine::PlayClick>("PlayClick"),
        Empty<SoundEventDefine::PlayWin>("PlayWin"),
        Empty<P::InitializeFailed>("InitializeFailed"),
        Make<P::PatchStatesChange>("PatchStatesChange", [] { P::PatchStatesChange::SendEventMessage("x"); }),
        Make<P::FoundUpdateFiles>("FoundUpdateFiles", [] { P::FoundUpdateFiles::SendEventMessage(1, 2); }),
        Make<P::DownloadProgressUpdate>("DownloadProgressUpdate", [] { P::DownloadProgressUpdate::SendEventMessage(1, 2, 3, 4); }),
        Empty<P::PackageVersionUpdateFailed>("PackageVersionUpdateFailed"),
        Empty<P::PatchManifestUpdateFailed>("PatchManifestUpdateFailed"),
        Make<P::WebFileDownloadFailed>("WebFileDownloadFailed", [] { P::WebFileDownloadFailed::SendEventMessage("a", "b"); }),
        Empty<U::UserTryInitialize>("UserTryInitialize"),
        Empty<U::UserBeginDownloadWebFiles>("UserBeginDownloadWebFiles"),
        Empty<U::UserTryUpdatePackageVersion>("UserTryUpdatePackageVersion"),
        Empty<U::UserTryUpdatePatchManifest>("UserTryUpdatePatchManifest"),
        Empty<U::UserTryDownloadWebFiles>("UserTryDownloadWebFiles"),
        Empty<U::UserUseInstalledContent>("UserUseInstalledContent"),
    };
    return all;
}

class CatalogueTest : public coretest::EngineTest {};

// With a listener on every class, each send reaches exactly its own class's listener, once,
// with a message whose runtime class is that class.
TEST_F(CatalogueTest, EverySendReachesOnlyItsOwnClass) {
    const auto& all = Catalogue();
    // The sum is 26 home, 2 scene, 3 sound, 7 patch and 6 user rows. Adding or removing a row
    // means changing this number too.
    ASSERT_EQ(all.size(), 44u);
    // Declared before the group, and therefore destroyed after it, because the listeners write
    // into this vector by reference.
    std::vector<std::string> received;
    engine::EventGroup group;
    // All the listeners are in place before the first send, so a message that reaches another
    // class's listener is seen whichever row it belongs to.
    for (const auto& e : all)
        e.listen(group, [&received, &e](const IEventMessage* m) {
            // typeid on the dereferenced pointer gives the runtime class, not IEventMessage. A
            // mismatch changes the recorded text, so the comparison below fails and prints which
            // row was wrong.
            received.push_back(std::string(e.name) + (std::type_index(typeid(*m)) == e.type ? "" : " (wrong class)"));
        });

    for (const auto& e : all) {
        received.clear();
        e.send();
        // Comparing the whole vector covers three failures at once: no delivery leaves it empty, a
        // double delivery gives two names, and a stray delivery adds another row's name.
        EXPECT_EQ(received, std::vector<std::string>{e.name});
    }
}

// Compares each unordered pair once, 44 * 43 / 2 = 946 comparisons. A class listed twice in place
// of another would still leave the count at 44.
TEST_F(CatalogueTest, ClassesAreDistinct) {
    const auto& all = Catalogue();
    for (size_t i = 0; i < all.size(); ++i)
        for (size_t j = i + 1; j < all.size(); ++j) EXPECT_NE(all[i].type, all[j].type) << all[i].name << " vs " << all[j].name;
}

// Captures the one message of class M that the body sends.
template <class M>
std::shared_ptr<const M> Capture(const std::function<void()>& body) {
    // Stays null if the body sends no M; the count check below then reports it.
    std::shared_ptr<const M> got;
    int count = 0;
    engine::EventGroup group;
    group.AddListener<M>([&](const IEventMessage* m) {
        ++count;
        // The copy outlives the send, while the pointer is relied on only during the callback.
        // Copying a message copies its Data, and a shared_ptr inside still points to the sender's
        // object. The cast is valid because this listener is registered for M.
        got = std::make_shared<const M>(*static_cast<const M*>(m));
    });
    body();
    // EXPECT is used because the fatal ASSERT form needs a function that returns void.
    EXPECT_EQ(count, 1);
    return got;
}

// Comparing shared pointers compares addresses, so these checks pass only if the record itself
// travels, not an equal copy of it.
TEST_F(CatalogueTest, RecordPayloadsArriveAsTheSendersObject) {
    auto pass = std::make_shared<PassData>();
    auto tube = std::make_shared<Pass7_TubeData>();
    auto butterfly = std::make_shared<Pass11_Butterfly>();
    auto ligature = std::make_shared<Pass9_GetLigature>();
    using H = HomeEventDefine;
    // The captured message is a temporary that lives until the end of the full expression, long
    // enough for DataAs to read its Data.
    EXPECT_EQ(engine::DataAs<PassData>(Capture<H::ClearanceUI>([&] { H::ClearanceUI::SendEventMessage(pass); })->Data), pass);
    EXPECT_EQ(engine::DataAs<PassData>(Capture<H::RefreshPassUI>([&] { H::RefreshPassUI::SendEventMessage(pass); })->Data), pass);
    EXPECT_EQ(engine::DataAs<PassData>(Capture<H::LoadPass>([&] { H::LoadPass::SendEventMessage(pass); })->Data), pass);
    EXPECT_EQ(engine::DataAs<PassData>(Capture<H::SelectPass>([&] { H::SelectPass::SendEventMessage(pass); })->Data), pass);
    EXPECT_EQ(engine::DataAs<Pass7_TubeData>(Capture<H::Pass7_TubeRotation>([&] { H::Pass7_TubeRotation::SendEventMessage(tube); })->Data), tube);
    EXPECT_EQ(engine::DataAs<Pass11_Butterfly>(
                  Capture<H::Pass11_ButterflyColor>([&] { H::Pass11_ButterflyColor::SendEventMessage(butterfly); })->Data),
              butterfly);
    EXPECT_EQ(engine::DataAs<Pass9_GetLigature>(
                  Capture<H::Pass9_GetCurrLigature>([&] { H::Pass9_GetCurrLigature::SendEventMessage(ligature); })->Data),
              ligature);
    // A payload of another type reads as none, not as garbage.
    EXPECT_EQ(engine::DataAs<Pass7_TubeData>(Capture<H::LoadPass>([&] { H::LoadPass::SendEventMessage(pass); })->Data), nullptr);
}

TEST_F(CatalogueTest, TextPayloadIsAString) {
    using H = HomeEventDefine;
    struct Case {
        std::function<void()> send;
        const char* expected;
    };
    const Case cases[] = {
        {[] { H::ShowRewardAd::SendEventMessage(std::string("tishi")); }, "tishi"},
        {[] { H::ShowRewardAd::SendEventMessage("daan"); }, "daan"},  // a literal still reads as std::string
    };
    for (const auto& c : cases) {
        auto m = Capture<H::ShowRewardAd>(c.send);
        // The pointer leads into m's payload, so m has to stay alive while text is used.
        const std::string* text = engine::DataValue<std::string>(m->Data);
        ASSERT_NE(text, nullptr) << c.expected;
        EXPECT_EQ(*text, c.expected);
    }
}

TEST_F(CatalogueTest, NodePayloadIsACheckedReference) {
    using H = HomeEventDefine;
    engine::Node* fish = NewNode("Fish3");
    engine::Node* circle = NewNode("Circle1");
    struct Case {
        // Returns the payload by value, since the captured message is gone once the lambda
        // returns.
        std::function<std::any()> send;
        engine::Node* expected;
    };
    const Case cases[] = {
        {[&] { return Capture<H::Pass15_Fish>([&] { H::Pass15_Fish::SendEventMessage(fish->Ref()); })->Data; }, fish},
        {[&] { return Capture<H::Pass9_Light>([&] { H::Pass9_Light::SendEventMessage(circle->Ref()); })->Data; }, circle},
        // A raw node pointer becomes a reference, so a kept payload cannot dangle.
        {[&] { return Capture<H::Pass9_Light>([&] { H::Pass9_Light::SendEventMessage(circle); })->Data; }, circle},
    };
    std::vector<std::any> kept;
    for (const auto& c : cases) {
        kept.push_back(c.send());
        // This pointer is used only within the iteration: the next push_back may move the stored
        // elements.
        const engine::NodeRef* ref = engine::DataValue<engine::NodeRef>(kept.back());
        ASSERT_NE(ref, nullptr);
        EXPECT_EQ(ref->Get(), c.expected);
    }
    engine::Node::Destroy(fish);
    engine::Node::Destroy(circle);
    // The references are checked after one full frame, not straight after Destroy.
    Frames(1);
    // The star dereferences the pointer from DataValue, and the reference itself is then tested.
    // The payload still holds a NodeRef; it just no longer leads to a node.
    for (const auto& data : kept) EXPECT_FALSE(*engine::DataValue<engine::NodeRef>(data));
}

TEST_F(CatalogueTest, UpdateFlowFieldsAreCopiedInOrder) {
    using P = PatchEventDefine;
    // Cut to 32 bits the value would become 705,032,827, so a narrowing anywhere between parameter
    // and field shows up.
    const int64_t big = 5'000'000'123;  // beyond 32 bits
    auto states = Capture<P::PatchStatesChange>([] { P::PatchStatesChange::SendEventMessage("检查更新"); });
    EXPECT_EQ(states->Tips, "检查更新");

    auto found = Capture<P::FoundUpdateFiles>([&] { P::FoundUpdateFiles::SendEventMessage(7, big); });
    EXPECT_EQ(found->TotalCount, 7);
    EXPECT_EQ(found->TotalSizeBytes, big);

    // The four arguments all differ, so two swapped fields cannot go unnoticed.
    auto progress = Capture<P::DownloadProgressUpdate>([&] { P::DownloadProgressUpdate::SendEventMessage(9, 4, big, big - 1); });
    EXPECT_EQ(progress->TotalDownloadCount, 9);
    EXPECT_EQ(progress->CurrentDownloadCount, 4);
    EXPECT_EQ(progress->TotalDownloadSizeBytes, big);
    EXPECT_EQ(progress->CurrentDownloadSizeBytes, big - 1);

    auto failed = Capture<P::WebFileDownloadFailed>([] { P::WebFileDownloadFailed::SendEventMessage("pass3.bundle", "timeout"); });
    EXPECT_EQ(failed->FileName, "pass3.bundle");
    EXPECT_EQ(failed->Error, "timeout");

    // Fields are declared in the order of SendEventMessage's parameters.
    P::DownloadProgressUpdate d;
    // Members declared later have higher addresses, which lets neighbouring pairs prove the
    // declaration order. The pointers are void because the fields have different types.
    const void* order[] = {&d.TotalDownloadCount, &d.CurrentDownloadCount, &d.TotalDownloadSizeBytes, &d.CurrentDownloadSizeBytes};
    for (size_t i = 1; i < std::size(order); ++i) EXPECT_LT(order[i - 1], order[i]);
    P::FoundUpdateFiles f;
    EXPECT_LT(static_cast<const void*>(&f.TotalCount), static_cast<const void*>(&f.TotalSizeBytes));
    P::WebFileDownloadFailed w;
    EXPECT_LT(static_cast<const void*>(&w.FileName), static_cast<const void*>(&w.Error));
}

TEST_F(CatalogueTest, FreshMessagesAndRecordsStartEmpty) {
    EXPECT_FALSE(HomeEventDefine::LoadPass().Data.has_value());
    // Declared without braces or parentheses, so the zeros must come from the class's own
    // initialisers.
    PatchEventDefine::DownloadProgressUpdate d;
    EXPECT_EQ(d.TotalDownloadCount + d.CurrentDownloadCount, 0);
    EXPECT_EQ(d.TotalDownloadSizeBytes + d.CurrentDownloadSizeBytes, 0);
    EXPECT_EQ(PassData().pass, 0);
    EXPECT_EQ(Pass7_TubeData().index + Pass7_TubeData().rotation, 0);
    EXPECT_FALSE(Pass9_Ligature().isLight);
    EXPECT_FALSE(Pass9_Ligature().thisObj);
    EXPECT_TRUE(Pass9_Ligature().nearObj.empty());
    EXPECT_FALSE(Pass9_GetLigature().action);
    EXPECT_EQ(Pass11_Butterfly().index, 0);
}

// Records are plain aggregates; designated initialisers compile only in declaration order.
TEST_F(CatalogueTest, RecordFieldsInDeclarationOrder) {
    engine::Node* circle = NewNode("Circle2");
    const PassData pass{.pass = 3};
    const Pass7_TubeData tube{.index = 2, .rotation = 90};
    const Pass9_Ligature lig{.position = {1, 2, 0}, .nearObj = {circle->Ref()}, .isLight = true, .thisObj = circle->Ref()};
    const Pass11_Butterfly wing{.index = 4, .color = {1, 0, 0, 1}};
    EXPECT_EQ(pass.pass, 3);
    EXPECT_EQ(tube.rotation, 90);
    EXPECT_EQ(lig.nearObj.front().Get(), circle);
    // The extra parentheses keep the commas inside the braces from being read as separate macro
    // arguments.
    EXPECT_EQ(wing.color, (engine::Color{1, 0, 0, 1}));
}

// A request with a reply: the receiver answers through the payload's action during the send.
TEST_F(CatalogueTest, LigatureRequestIsAnsweredBeforeTheSendReturns) {
    engine::Node* circle = NewNode("Circle5");
    auto end = std::make_shared<Pass9_Ligature>();
    auto entered = std::make_shared<Pass9_Ligature>();
    entered->thisObj = circle->Ref();

    engine::EventGroup level;
    level.AddListener<HomeEventDefine::Pass9_GetCurrLigature>([&](const IEventMessage* m) {
        auto request = engine::DataAs<Pass9_GetLigature>(static_cast<const HomeEventDefine::Pass9_GetCurrLigature*>(m)->Data);
        // In a lambda the fatal form leaves only the lambda. No reply is then sent, and the check
        // on answer fails as well.
        ASSERT_TRUE(request && request->action);
        auto reply = std::make_shared<Pass9_GetLigatureCallBack>();
        reply->currLiguture = end;
        // The receiver finds its record by comparing node references and replies with null for a
        // node it does not hold.
        reply->thisLiguture = request->obj == entered->thisObj ? entered : nullptr;
        request->action(reply);
    });

    std::shared_ptr<Pass9_GetLigatureCallBack> answer;
    auto request = std::make_shared<Pass9_GetLigature>();
    request->obj = circle->Ref();
    // Writes into a local by reference, which is valid because the reply comes while this function
    // is still running.
    request->action = [&](std::shared_ptr<Pass9_GetLigatureCallBack> r) { answer = std::move(r); };
    // No frame is run between this send and the checks, so a delivery put off to a later frame
    // would leave answer empty.
    HomeEventDefine::Pass9_GetCurrLigature::SendEventMessage(request);

    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->currLiguture, end);
    EXPECT_EQ(answer->thisLiguture, entered);
}

}  // namespace
