// Timed sequences and delayed calls, stepped at the fixed 1/60 s frame.
#include <algorithm>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "CoreTestSupport.h"
#include "engine/core/Log.h"
#include "engine/core/Routine.h"

namespace {
using coretest::EngineTest;
using coretest::Journal;
using engine::Routine;
using engine::Time;

// Stamps a journal entry with the current frame; what happens before the first frame carries "@0".
std::string At(const std::string& what) { return what + "@" + std::to_string(Time::frameCount()); }

// A component whose routines write down the frame of each step, so the tests can compare exact
// timing. The routines are members and use the component after each wait, so they depend on it
// staying alive.
class Timed : public engine::Component {
public:
    explicit Timed(Journal& journal) : _journal(journal) {}

    void Update() override {
        if (logUpdates) _journal.Add(At("update"));
        if (onUpdate) {
            // Each callback runs once. It is moved out and the member cleared before the call, so
            // the callback may set a new onUpdate without destroying the function that is running.
            auto fn = std::move(onUpdate);
            onUpdate = nullptr;
            fn();
        }
    }

    // The tag is taken by value so that it is kept in the routine's own frame; a reference to the
    // caller's temporary would dangle after the first wait.
    Routine Seconds(std::string tag, float seconds) {
        _journal.Add(At(tag + ".begin"));
        co_await engine::WaitForSeconds{seconds};
        _journal.Add(At(tag + ".end"));
        resumedAt = static_cast<int>(Time::frameCount());
    }
    Routine Frames(std::string tag, int count) {
        for (int i = 0; i < count; ++i) {
            // Waiting comes before writing, so the frame that starts the routine gets no line:
            // started in frame 2 with a count of 3, it writes in frames 3, 4 and 5.
            co_await engine::WaitForFrame{};
            _journal.Add(At(tag));
        }
    }
    // Stops every routine of this component, then carries on to its next wait.
    Routine StopsAll(std::string tag, std::function<void()> afterStop) {
        co_await engine::WaitForFrame{};
        // This stops the running routine too, but its current step goes on to the next co_await.
        // The ".never" line would appear only if it were resumed after that.
        StopAllCoroutines();
        _journal.Add(At(tag + ".stopped"));
        if (afterStop) afterStop();
        co_await engine::WaitForFrame{};
        _journal.Add(At(tag + ".never"));
    }
    // Touches its node every frame; the token lives in the routine's frame.
    Routine TouchesNode(std::shared_ptr<int> token) {
        for (;;) {
            // Counts the steps taken, while the token's use count tells whether the routine's
            // frame still exists: 2 with the test's own copy, 1 once the frame is freed.
            ++*token;
            _journal.Add(At(GetNode()->Name()));
            co_await engine::WaitForFrame{};
        }
    }

    bool logUpdates = false;
    std::function<void()> onUpdate;
    // Stays -1 until a Seconds routine has finished its wait, which lets a test tell "not yet"
    // from any real frame.
    int resumedAt = -1;

private:
    Journal& _journal;
};

class Routines : public EngineTest {
protected:
    Timed* NewTimed(const std::string& name = "timed") { return NewNode(name)->AddComponent<Timed>(_journal); }
};

TEST_F(Routines, RunsAtOnceUpToItsFirstWait) {
    Timed* t = NewTimed();
    t->StartCoroutine(t->Seconds("r", 1.0f));
    EXPECT_EQ(_journal.lines, (std::vector<std::string>{"r.begin@0"}));
    EXPECT_EQ(t->RunningCoroutines(), 1u);
}

struct SecondsCase {
    float seconds;
    int startFrame;  // the frame in whose update the routine starts (0: before the first frame)
    int resumeFrame;
};

class WaitForSecondsTiming : public Routines, public ::testing::WithParamInterface<SecondsCase> {};

TEST_P(WaitForSecondsTiming, ResumesInTheFirstFrameThatReachesTheWait) {
    const auto c = GetParam();
    Timed* t = NewTimed();
    auto start = [t, c] { t->StartCoroutine(t->Seconds("r", c.seconds)); };
    if (c.startFrame == 0) {
        start();
    } else {
        // Stops one frame short, so the one-shot callback fires in the update of startFrame
        // itself.
        Frames(c.startFrame - 1);
        t->onUpdate = start;
    }
    // Runs up to the frame before the expected one. For a start in frame 10 and a resume in frame
    // 12, the count is at 9, so two frames lead to frame 11, and the single frame below must then
    // resume it.
    Frames(c.resumeFrame - 1 - static_cast<int>(Time::frameCount()));
    EXPECT_EQ(t->resumedAt, -1) << "resumed a frame early";
    Frames(1);
    EXPECT_EQ(t->resumedAt, c.resumeFrame);
    EXPECT_EQ(t->RunningCoroutines(), 0u);
}

// A wait ends in the first frame whose elapsed time reaches it. At 1/60 s, 0.02 s is 1.2 frames
// and takes 2, so from frame 10 it ends in 12; 0.49 s is 29.4 frames and takes 30, so from frame 7
// it ends in 37. A wait of zero still lasts until frame 1.
INSTANTIATE_TEST_SUITE_P(Frames, WaitForSecondsTiming,
                         ::testing::Values(SecondsCase{0.0f, 0, 1}, SecondsCase{0.01f, 0, 1}, SecondsCase{0.02f, 0, 2},
                                           SecondsCase{0.02f, 10, 12}, SecondsCase{0.04f, 0, 3},
                                           SecondsCase{0.49f, 0, 30}, SecondsCase{0.49f, 7, 37}),
                         [](const ::testing::TestParamInfo<SecondsCase>& info) {
                             const auto& c = info.param;
                             // GoogleTest needs unique names without dots, hence whole
                             // milliseconds; the start frame tells the two 20 ms cases apart, and
                             // the two 490 ms ones.
                             return "Wait" + std::to_string(static_cast<int>(c.seconds * 1000)) + "msFromFrame" +
                                    std::to_string(c.startFrame);
                         });

TEST_F(Routines, OneFrameWaitResumesInTheNextFramesRoutineStep) {
    Timed* t = NewTimed();
    t->logUpdates = true;
    Frames(1);
    t->onUpdate = [t] { t->StartCoroutine(t->Frames("r", 3)); };
    Frames(4);
    // Started in frame 2's update: not resumed in frame 2, then once per frame after the update.
    EXPECT_EQ(_journal.lines, (std::vector<std::string>{"update@1", "update@2", "update@3", "r@3", "update@4", "r@4",
                                                        "update@5", "r@5"}));
}

TEST_F(Routines, StartedWhileRoutinesRunWaitsForTheNextFrame) {
    Timed* a = NewTimed("a");
    Timed* b = NewTimed("b");
    // The callback runs in the middle of frame 1's routine step. The routine it starts on b must
    // not be picked up by that same step, so its line is b@2 and not b@1.
    a->StartCoroutine(a->StopsAll("a", [b] { b->StartCoroutine(b->Frames("b", 1)); }));
    Frames(3);
    EXPECT_EQ(_journal.lines, (std::vector<std::string>{"a.stopped@1", "b@2"}));
}

TEST_F(Routines, StopAllCoroutinesEndsThemAndFreesTheirFrames) {
    Timed* t = NewTimed();
    auto token = std::make_shared<int>(0);
    t->StartCoroutine(t->TouchesNode(token));
    t->StartCoroutine(t->Seconds("r", 0.02f));
    EXPECT_EQ(token.use_count(), 2);
    Frames(1);
    t->StopAllCoroutines();
    EXPECT_EQ(t->RunningCoroutines(), 0u);
    // The frames are freed by the stop itself, without waiting for another step. The five frames
    // after it would be enough for the 0.02 s wait to end, so a missing "r.end" shows that it was
    // dropped.
    EXPECT_EQ(token.use_count(), 1);
    Frames(5);
    EXPECT_EQ(_journal.lines, (std::vector<std::string>{"timed@0", "r.begin@0", "timed@1"}));
}

TEST_F(Routines, RoutineStoppingItsOwnComponentsRoutines) {
    Timed* t = NewTimed();
    t->StartCoroutine(t->StopsAll("s", nullptr));  // ready in frame 1, listed first
    t->StartCoroutine(t->Frames("other", 5));      // also ready in frame 1
    t->StartCoroutine(t->Seconds("later", 0.1f));
    // Ten frames are well past the 0.1 s wait, so "later.end" would show up if that routine had
    // survived the stop.
    Frames(10);
    // The stopper finishes its current step; nothing of the component runs afterwards.
    EXPECT_EQ(_journal.lines, (std::vector<std::string>{"later.begin@0", "s.stopped@1"}));
    EXPECT_EQ(t->RunningCoroutines(), 0u);
}

TEST_F(Routines, RoutineStartedAfterStoppingAllKeepsItsOwnWait) {
    Timed* t = NewTimed();
    t->StartCoroutine(t->StopsAll("s", [t] { t->StartCoroutine(t->Seconds("fresh", 0.49f)); }));
    t->StartCoroutine(t->Frames("other", 5));  // its place may be taken by the fresh routine
    Frames(40);
    // Started in frame 1, a wait of 29.4 frames ends in frame 31. An earlier end would mean the
    // new routine had inherited the wait of a stopped one.
    EXPECT_EQ(_journal.lines, (std::vector<std::string>{"s.stopped@1", "fresh.begin@1", "fresh.end@31"}));
}

TEST_F(Routines, EndWithTheirNodeAndNeverTouchItAfterwards) {
    Timed* t = NewTimed("piece");
    auto token = std::make_shared<int>(0);
    t->StartCoroutine(t->TouchesNode(token));
    const engine::NodeRef ref = t->GetNode()->Ref();
    Frames(2);
    // The request comes ahead of frame 3's routine step, so the token counts the start and the
    // steps of frames 1 and 2, three in all.
    World().AddHook(engine::FrameStep::Pointer, [&] {
        if (Time::frameCount() == 3) engine::Node::Destroy(ref.Get());
    });
    Frames(3);
    EXPECT_FALSE(ref);
    EXPECT_EQ(*token, 3) << "no step after the destroy request";
    EXPECT_EQ(token.use_count(), 1) << "the routine's frame went with the node";
    EXPECT_EQ(_journal.lines, (std::vector<std::string>{"piece@0", "piece@1", "piece@2"}));
}

TEST_F(Routines, HiddenNodeRefusesNewRoutinesWithAWarning) {
    Timed* t = NewTimed();
    t->GetNode()->SetActive(false);
    std::vector<std::string> warnings;
    engine::Log::SetStderr(false);
    const int sink = engine::Log::AddSink([&](engine::Log::Level level, std::string_view line) {
        if (level == engine::Log::Level::Warning) warnings.emplace_back(line);
    });
    // Calling Seconds only creates the routine; its body starts in StartCoroutine. That is why a
    // refusal there can leave the journal without even "r.begin".
    t->StartCoroutine(t->Seconds("r", 0.0f));
    engine::Log::RemoveSink(sink);
    engine::Log::SetStderr(true);
    EXPECT_EQ(t->RunningCoroutines(), 0u);
    EXPECT_TRUE(_journal.lines.empty()) << "not even its first step runs";
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("timed"), std::string::npos) << "names the node";
}

TEST_F(Routines, HidingANodeStopsItsRoutines) {
    Timed* t = NewTimed();
    t->StartCoroutine(t->Frames("r", 10));
    Frames(1);
    t->GetNode()->SetActive(false);
    EXPECT_EQ(t->RunningCoroutines(), 0u);
    Frames(1);
    t->GetNode()->SetActive(true);
    Frames(2);
    // Hiding ends the routine for good: showing the node again does not take up the nine steps
    // that were left.
    EXPECT_EQ(_journal.lines, (std::vector<std::string>{"r@1"}));
}

struct InvokeCase {
    float delay;
    int dueFrame;
};

class InvokeTiming : public Routines, public ::testing::WithParamInterface<InvokeCase> {};

TEST_P(InvokeTiming, RunsInTheFrameItFallsDue) {
    Timed* t = NewTimed();
    t->logUpdates = true;
    t->Invoke([this] { _journal.Add(At("call")); }, GetParam().delay);
    // The two extra frames give a call that wrongly repeats a chance to show.
    Frames(GetParam().dueFrame + 2);
    const std::string call = "call@" + std::to_string(GetParam().dueFrame);
    const std::string update = "update@" + std::to_string(GetParam().dueFrame);
    const auto& l = _journal.lines;
    ASSERT_EQ(std::count(l.begin(), l.end(), call), 1);
    // Counts calls in any frame, so one made too early or too late fails here even if the due
    // frame has its own.
    EXPECT_EQ(std::count_if(l.begin(), l.end(), [](auto& s) { return s.rfind("call", 0) == 0; }), 1);
    EXPECT_LT(std::find(l.begin(), l.end(), update), std::find(l.begin(), l.end(), call)) << "after that frame's update";
}

// The same rounding up as for waits: 0.04 s is 2.4 frames and falls due in frame 3. A delay of
// zero waits for frame 1 instead of running inside Invoke.
INSTANTIATE_TEST_SUITE_P(Delays, InvokeTiming,
                         ::testing::Values(InvokeCase{0.0f, 1}, InvokeCase{0.02f, 2}, InvokeCase{0.04f, 3},
                                           InvokeCase{0.49f, 30}),
                         [](const ::testing::TestParamInfo<InvokeCase>& info) {
                             return "After" + std::to_string(static_cast<int>(info.param.delay * 1000)) + "ms";
                         });

TEST_F(Routines, CancelInvokeDropsPendingCalls) {
    Timed* t = NewTimed();
    int calls = 0;
    t->Invoke([&] { ++calls; }, 0.02f);
    t->Invoke([&] { ++calls; }, 0.5f);
    // The 0.02 s call is due in frame 2 and has run by now; the 0.5 s one is still pending and is
    // what the cancel must drop. The 40 frames below go past its due time.
    Frames(2);
    t->CancelInvoke();
    Frames(40);
    EXPECT_EQ(calls, 1);
}

TEST_F(Routines, CancelInvokeFromADueCallStopsTheOthersDueWithIt) {
    Timed* t = NewTimed();
    std::vector<int> calls;
    // Both calls fall due in frame 1, so the cancel has to reach a call that is already due and
    // not just those still waiting.
    t->Invoke([&] { calls.push_back(1); t->CancelInvoke(); }, 0.01f);
    t->Invoke([&] { calls.push_back(2); }, 0.01f);
    Frames(3);
    EXPECT_EQ(calls, std::vector<int>{1});
}

TEST_F(Routines, InvokeOfADestroyedNodeNeverRuns) {
    Timed* t = NewTimed();
    int calls = 0;
    t->Invoke([&] { ++calls; }, 0.02f);
    // The call would be due in frame 2, but the node goes in frame 1 and takes its pending call
    // with it.
    engine::Node::Destroy(t->GetNode());
    Frames(5);
    EXPECT_EQ(calls, 0);
}

}  // namespace
