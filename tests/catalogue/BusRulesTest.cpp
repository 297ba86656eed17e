// The delivery rules the game relies on, one table row per rule, run against the real catalogue.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Component/Data/GameData.h"
#include "../core/CoreTestSupport.h"
#include "EventDefine/HomeEventDefine.h"
#include "EventDefine/SceneEventDefine.h"
#include "EventDefine/SoundEventDefine.h"
#include "engine/bus/EventBus.h"

namespace {
using coretest::Journal;
using engine::IEventMessage;

// A plain listening object: one group, handlers bound to its member functions.
class Probe {
public:
    // The journal is held by reference and must outlive the probe.
    Probe(Journal& journal, std::string name) : _journal(journal), _name(std::move(name)) {}
    template <class M>
    void Listen() {
        _group.AddListener<M>(this, &Probe::OnHandleEventMessage);
    }
    // Binds a second member function of the same object, to show that a registration is told apart
    // by its handler as well as its owner.
    template <class M>
    void ListenOther() {
        _group.AddListener<M>(this, &Probe::OnOther);
    }
    void OnHandleEventMessage(const IEventMessage* message) {
        // Written before the hook runs, so a probe's own name stands ahead of whatever its hook
        // causes.
        _journal.Add(_name);
        if (hook) hook(message);
    }
    void OnOther(const IEventMessage*) { _journal.Add(_name + ".other"); }
    void RemoveAll() { _group.RemoveAllListener(); }

    // Optional: what a case wants done in the middle of a delivery.
    std::function<void(const IEventMessage*)> hook;

private:
    // Takes its listeners off the bus when the probe is destroyed, so a case needs no clean-up of
    // its own.
    engine::EventGroup _group;
    Journal& _journal;
    std::string _name;
};

// One rule: run plays it out and writes to the journal, which must then equal expected line by
// line. The name becomes part of the test's name, so it must be unique and made of letters, digits
// or underscores.
struct BusCase {
    const char* name;
    std::function<void(Journal&)> run;
    std::vector<std::string> expected;
};

const std::vector<BusCase>& Cases() {
    static const std::vector<BusCase> cases = {
        {"SendIsSynchronous",
         [](Journal& j) {
             Probe a(j, "A");
             a.Listen<HomeEventDefine::StartPass>();
             // If messages were queued, "after" would come ahead of "A".
             j.Add("before");
             HomeEventDefine::StartPass::SendEventMessage();
             j.Add("after");
         },
         {"before", "A", "after"}},
        {"SendWithoutListenersDoesNothing",
         [](Journal& j) {
             Probe a(j, "A");
             a.Listen<HomeEventDefine::StartPass>();
             // Neither class has a listener here, while the probe's own class is never sent, so
             // "done" stands alone.
             HomeEventDefine::LoadRewardAd::SendEventMessage();
             SceneEventDefine::ChangeToBattleScene::SendEventMessage();
             j.Add("done");
         },
         {"done"}},
        {"MatchesTheExactClass",
         [](Journal& j) {
             Probe exitOnly(j, "Exit");
             exitOnly.Listen<HomeEventDefine::Pass4_MagnifierExit>();
             // Enter and Exit are both event messages, but a listener for one is not reached by
             // the other.
             HomeEventDefine::Pass4_MagnifierEnter::SendEventMessage();
             j.Add("entered");
             HomeEventDefine::Pass4_MagnifierExit::SendEventMessage();
         },
         {"entered", "Exit"}},
        {"LatestAddedIsCalledFirst",
         [](Journal& j) {
             Probe a(j, "A"), b(j, "B"), c(j, "C");
             a.Listen<SoundEventDefine::PlayClick>();
             b.Listen<SoundEventDefine::PlayClick>();
             c.Listen<SoundEventDefine::PlayClick>();
             SoundEventDefine::PlayClick::SendEventMessage();
         },
         {"C", "B", "A"}},
        {"AddedDuringDeliveryMissesItAndGetsTheNext",
         [](Journal& j) {
             Probe first(j, "first"), late(j, "late");
             // The hook runs in both deliveries. In the first it adds late, which is not called
             // until the next send. In the second it registers late again, which changes nothing,
             // and late, being the newer one, is called ahead of first.
             first.hook = [&](const IEventMessage*) { late.Listen<HomeEventDefine::LoadSelect>(); };
             first.Listen<HomeEventDefine::LoadSelect>();
             HomeEventDefine::LoadSelect::SendEventMessage();
             j.Add("--");
             HomeEventDefine::LoadSelect::SendEventMessage();
         },
         {"first", "--", "late", "first"}},
        {"NestedSendCompletesFirst",
         [](Journal& j) {
             // The window registers before the controller and so is called after it. The nested
             // CloseHome runs to its end inside the controller's hook, before StartPass goes on to
             // the window.
             Probe window(j, "window"), controller(j, "controller"), home(j, "home");
             window.Listen<HomeEventDefine::StartPass>();
             controller.hook = [&](const IEventMessage*) {
                 HomeEventDefine::CloseHome::SendEventMessage();
                 j.Add("controller.after-nested");
             };
             controller.Listen<HomeEventDefine::StartPass>();
             home.Listen<HomeEventDefine::CloseHome>();
             HomeEventDefine::StartPass::SendEventMessage();
         },
         {"controller", "home", "controller.after-nested", "window"}},
        {"SameHandlerOfSameObjectIsRegisteredOnce",
         [](Journal& j) {
             Probe a(j, "A"), b(j, "B");
             a.Listen<SoundEventDefine::PlayWin>();
             b.Listen<SoundEventDefine::PlayWin>();
             a.Listen<SoundEventDefine::PlayWin>();  // again: keeps its place, not re-added
             // A different handler of the same object does count as new, and as the latest it is
             // called first. Had the repeat above moved A to the newest place, A would come before
             // B.
             a.ListenOther<SoundEventDefine::PlayWin>();
             SoundEventDefine::PlayWin::SendEventMessage();
         },
         {"A.other", "B", "A"}},
        {"ListenersAddedBeforeInitializeAreKept",
         [](Journal& j) {
             Probe controller(j, "controller");
             controller.Listen<SceneEventDefine::ChangeToHomeScene>();
             // Called with a listener already registered, which must survive it.
             engine::EventBus::Initialize();
             SceneEventDefine::ChangeToHomeScene::SendEventMessage();
         },
         {"controller"}},
        {"RemoveAllClearsOnlyThatGroupForEveryClass",
         [](Journal& j) {
             Probe a(j, "A"), b(j, "B");
             a.Listen<HomeEventDefine::BackPass>();
             a.Listen<HomeEventDefine::UnloadPass>();
             b.Listen<HomeEventDefine::BackPass>();
             // Drops A from both classes at once: BackPass then reaches B alone and the first
             // UnloadPass nobody.
             a.RemoveAll();
             HomeEventDefine::BackPass::SendEventMessage();
             HomeEventDefine::UnloadPass::SendEventMessage();
             a.Listen<HomeEventDefine::UnloadPass>();  // a cleared group can register again
             HomeEventDefine::UnloadPass::SendEventMessage();
         },
         {"B", "A"}},
        {"PayloadIsSharedNotCopied",
         [](Journal& j) {
             Probe controller(j, "controller");
             controller.hook = [&](const IEventMessage* m) {
                 // The cast fits because this probe listens to LoadPass and nothing else.
                 auto data = engine::DataAs<PassData>(static_cast<const HomeEventDefine::LoadPass*>(m)->Data);
                 data->pass += 1;
                 j.Add("loads " + std::to_string(data->pass));
             };
             controller.Listen<HomeEventDefine::LoadPass>();
             auto kept = std::make_shared<PassData>();
             // The handler raises 4 to 5 and the sender then reads 5 through its own pointer; a
             // copied payload would have left it at 4.
             kept->pass = 4;
             HomeEventDefine::LoadPass::SendEventMessage(kept);
             j.Add("window reads " + std::to_string(kept->pass));
         },
         {"controller", "loads 5", "window reads 5"}},
    };
    return cases;
}

class BusRules : public ::testing::TestWithParam<BusCase> {
protected:
    // Built anew for each test, so listeners from one case cannot reach the next.
    engine::Context _context;  // a bus of its own
};

TEST_P(BusRules, Holds) {
    Journal journal;
    GetParam().run(journal);
    // Compares the whole list, so a missing, extra or misplaced call fails the rule.
    EXPECT_EQ(journal.lines, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Rule, BusRules, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<BusCase>& info) { return std::string(info.param.name); });

// Reuses the fixture for its separate bus. These tests are declared with TEST_F and have no
// parameter, so they must not call GetParam.
class BusSafety : public BusRules {};

// Removal is not something the game does inside a delivery, but the bus must not call a
// listener whose group went away meanwhile, nor touch its freed owner.
TEST_F(BusSafety, ListenerWhoseGroupIsClearedMidDeliveryIsSkipped) {
    Journal j;
    // On the heap so that a hook can destroy it while the delivery is still under way.
    auto victim = std::make_unique<Probe>(j, "victim");
    Probe killer(j, "killer"), clearer(j, "clearer"), kept(j, "kept");
    victim->Listen<HomeEventDefine::OpenHome>();
    kept.Listen<HomeEventDefine::OpenHome>();
    clearer.Listen<HomeEventDefine::OpenHome>();
    // Calls go from the newest listener to the oldest: killer, clearer, kept, victim. The victim
    // is therefore destroyed before its turn, and kept is cleared right before its own.
    killer.hook = [&](const IEventMessage*) { victim.reset(); };
    killer.Listen<HomeEventDefine::OpenHome>();
    clearer.hook = [&](const IEventMessage*) { kept.RemoveAll(); };

    HomeEventDefine::OpenHome::SendEventMessage();
    EXPECT_EQ(j.lines, (std::vector<std::string>{"killer", "clearer"}));
    // The killer and the clearer remain.
    EXPECT_EQ(engine::EventBus::ListenerCount(typeid(HomeEventDefine::OpenHome)), 2u);
}

TEST_F(BusSafety, NullMessageIsIgnored) {
    Journal j;
    Probe a(j, "A");
    a.Listen<HomeEventDefine::OpenHome>();
    // An empty pointer still carries its message type, for which a listener is registered, so
    // silence here comes from the null check and not from a lack of listeners.
    engine::EventBus::Send(std::shared_ptr<HomeEventDefine::OpenHome>());
    EXPECT_TRUE(j.lines.empty());
}

TEST_F(BusSafety, GroupDestructionRemovesItsListeners) {
    Journal j;
    {
        Probe a(j, "A");
        a.Listen<HomeEventDefine::OpenHome>();
        a.Listen<HomeEventDefine::CloseHome>();
        // Shows the listener was there, so the zero after the block means it was removed.
        EXPECT_EQ(engine::EventBus::ListenerCount(typeid(HomeEventDefine::OpenHome)), 1u);
    }
    EXPECT_EQ(engine::EventBus::ListenerCount(typeid(HomeEventDefine::OpenHome)), 0u);
    EXPECT_EQ(engine::EventBus::ListenerCount(typeid(HomeEventDefine::CloseHome)), 0u);
    // A listener left behind would be called on a destroyed probe; the empty journal shows that
    // nothing was.
    HomeEventDefine::OpenHome::SendEventMessage();
    EXPECT_TRUE(j.lines.empty());
}

}  // namespace
