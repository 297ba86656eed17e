// What the engine says is due next: the window loop sleeps that long after a frame that painted
// nothing, so anything it leaves out would be late by the whole sleep.
#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "CoreTestSupport.h"
#include "engine/core/Routine.h"
#include "engine/tween/Tweens.h"

namespace {
using coretest::EngineTest;
using coretest::kFrame;
using engine::Routine;

constexpr float kNever = std::numeric_limits<float>::infinity();

class Waiter : public engine::Component {
public:
    std::function<void()> onUpdate;
    bool ended = false;
    void Update() override {
        if (onUpdate) onUpdate();
    }
    Routine Seconds(float s) {
        co_await engine::WaitForSeconds{s};
        ended = true;
    }
    Routine Frames() {
        for (;;) co_await engine::WaitForFrame{};
    }
    Routine Until() {
        auto never = [] { return false; };
        co_await engine::WaitUntil{never};
    }
};

class NextDueTest : public EngineTest {
protected:
    Waiter& Add(bool active = true) {
        engine::Node* n = NewNode("N");
        auto* w = n->AddComponent<Waiter>();
        n->SetActive(active);
        Frames(1);  // past its start step
        return *w;
    }
};

struct DueCase {
    std::string name;
    std::function<void(Waiter&, engine::Engine&)> make;
    bool active;
    float expected;  // after one more frame
};

TEST_F(NextDueTest, EachKindOfWorkIsDueWhenItWillRun) {
    const float t = 2.0f - kFrame;  // a two-second wait begun one frame before the check
    const DueCase cases[] = {
        {"nothing", [](Waiter&, engine::Engine&) {}, true, kNever},
        {"seconds", [](Waiter& w, engine::Engine&) { w.StartCoroutine(w.Seconds(2.0f)); }, true, t},
        {"one frame", [](Waiter& w, engine::Engine&) { w.StartCoroutine(w.Frames()); }, true, 0.0f},
        {"condition", [](Waiter& w, engine::Engine&) { w.StartCoroutine(w.Until()); }, true, 0.0f},
        {"delayed call", [](Waiter& w, engine::Engine&) { w.Invoke([] {}, 2.0f); }, true, t},
        // A hidden node's routines do not run; its delayed calls do.
        {"hidden routine", [](Waiter& w, engine::Engine&) { w.StartCoroutine(w.Frames()); }, false, kNever},
        {"hidden delayed call", [](Waiter& w, engine::Engine&) { w.Invoke([] {}, 2.0f); }, false, t},
        {"asked each update", [](Waiter& w, engine::Engine& e) { w.onUpdate = [&e] { e.WakeIn(0.5f); }; }, true, 0.5f},
        {"due source", [](Waiter&, engine::Engine& e) { e.AddDueSource([] { return 3.0f; }); }, true, 3.0f},
        {"tween", [](Waiter& w, engine::Engine&) { engine::TweenLocalMove(w.GetNode(), {1, 1, 0}, 5.0f); }, true, 0.0f},
    };
    for (const DueCase& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Engine engine;
        engine::Node* n = engine.CreateSceneNode("N");
        auto* w = n->AddComponent<Waiter>();
        engine.Step(kFrame);
        c.make(*w, engine);
        n->SetActive(c.active);
        engine.Step(kFrame);
        const float due = engine.NextDueIn();
        if (std::isinf(c.expected)) EXPECT_TRUE(std::isinf(due)) << due;
        else EXPECT_NEAR(due, c.expected, 1e-4f);
    }
}

// A component made this frame has its start step due in the next one; a request to be woken
// holds only for the frame that asked.
TEST_F(NextDueTest, StartStepsAreDueAndWakeRequestsLastOneFrame) {
    Waiter& w = Add();
    EXPECT_TRUE(std::isinf(World().NextDueIn()));
    NewNode("Later")->AddComponent<Waiter>();
    EXPECT_EQ(World().NextDueIn(), 0.0f);
    Frames(1);
    EXPECT_TRUE(std::isinf(World().NextDueIn()));
    int asks = 1;
    w.onUpdate = [&] {
        if (asks-- > 0) World().WakeIn(0.25f);
    };
    Frames(1);
    EXPECT_NEAR(World().NextDueIn(), 0.25f, 1e-6f);
    Frames(1);
    EXPECT_TRUE(std::isinf(World().NextDueIn()));
}

// A loop that steps only when something is due (as an idle window does) ends a wait on time,
// in a handful of frames instead of one per sixtieth of a second.
TEST_F(NextDueTest, SteppingByWhatIsDueEndsAWaitOnTime) {
    Waiter& w = Add();
    w.StartCoroutine(w.Seconds(1.5f));
    const double began = engine::Time::time();
    int steps = 0;
    while (!w.ended && steps < 20) {
        const float due = World().NextDueIn();
        ASSERT_FALSE(std::isinf(due));
        World().Step(std::max(due, kFrame));
        ++steps;
    }
    EXPECT_TRUE(w.ended);
    EXPECT_LE(steps, 3);
    EXPECT_NEAR(engine::Time::time() - began, 1.5f, kFrame);
}

// Years into a session, a frame still moves the clock on and waits and delayed calls still end:
// time kept as a float stops advancing by a sixtieth of a second after six days.
TEST_F(NextDueTest, WaitsStillEndYearsIntoASession) {
    for (const float years : {0.1f, 1.0f, 30.0f}) {
        SCOPED_TRACE(years);
        World().Step(years * 365.0f * 86400.0f);
        Waiter& w = Add();
        w.StartCoroutine(w.Seconds(0.5f));
        bool invoked = false;
        w.Invoke([&] { invoked = true; }, 0.25f);
        const double before = engine::Time::time();
        Frames(1);
        EXPECT_NEAR(engine::Time::time() - before, kFrame, 1e-6);
        Frames(40);
        EXPECT_TRUE(invoked);
        EXPECT_TRUE(w.ended);
    }
}

}  // namespace
