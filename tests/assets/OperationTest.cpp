/*
 * Drives asynchronous operations through engine frames and checks their order, completion, abort
 * and use from coroutines, then checks the component type registry. Counting is the scripted
 * operation: it counts its updates and finishes after a chosen number. An operation is handed to
 * OperationSystem::StartOperation and then ticked by engine.Step, or is run to its end without
 * frames by WaitForCompletion. The registry tests work on a process-wide singleton, so names
 * registered earlier are still there.
 */
#include <gtest/gtest.h>

#include "AssetTestUtil.h"

namespace {

using namespace assettest;
using engine::AsyncOperation;
using engine::OperationStatus;
using engine::OperationSystem;

// Finishes after `steps` updates (never when negative), writing each update to a shared list.
class Counting : public AsyncOperation {
public:
    // The trace list is borrowed, not owned, and must outlive the updates. With steps at 0 the
    // operation still takes one update, since the check for the end is made inside OnUpdate.
    Counting(std::string name, int steps, std::vector<std::string>* trace = nullptr)
        : _name(std::move(name)), _steps(steps), _trace(trace) {}
    int updates = 0;
    bool aborted = false;
    // Runs after the counter has gone up and before the finish check, so a hook sees updates == 1
    // during the first tick.
    std::function<void()> onUpdate;

protected:
    void OnUpdate() override {
        ++updates;
        if (_trace) _trace->push_back(_name);
        if (onUpdate) onUpdate();
        // With 3 steps the progress goes 1/3, 2/3, 1. For zero or negative steps it stays 0, which
        // avoids dividing by zero.
        SetProgress(_steps > 0 ? static_cast<float>(updates) / static_cast<float>(_steps) : 0.0f);
        if (_steps >= 0 && updates >= _steps) Finish();
    }
    void OnAbort() override { aborted = true; }

private:
    std::string _name;
    int _steps;
    std::vector<std::string>* _trace;
};

using Operations = AssetTest;

TEST_F(Operations, TickOncePerFrameUntilDone) {
    auto op = std::make_shared<Counting>("a", 3);
    EXPECT_EQ(op->Status(), OperationStatus::None);
    OperationSystem::StartOperation(op);
    // If the second start added another entry, the operation would be ticked twice a frame and
    // updates would reach 2 after frame 1.
    OperationSystem::StartOperation(op);  // a second start changes nothing
    EXPECT_EQ(op->Status(), OperationStatus::Processing);
    // Starting does not tick; the first update belongs to the next frame.
    EXPECT_EQ(op->updates, 0);
    int calls = 0;
    op->OnCompleted([&](AsyncOperation& o) {
        ++calls;
        EXPECT_EQ(&o, op.get());
    });
    // Five frames for three steps: frames 4 and 5 show that a finished operation gets no more
    // updates and does not call back again.
    for (int frame = 1; frame <= 5; ++frame) {
        engine.Step(1.0f / 60.0f);
        EXPECT_EQ(op->updates, std::min(frame, 3));
        EXPECT_EQ(op->IsDone(), frame >= 3);
    }
    EXPECT_EQ(op->Status(), OperationStatus::Succeed);
    EXPECT_EQ(op->Progress(), 1.0f);
    EXPECT_EQ(calls, 1);
    op->OnCompleted([&](AsyncOperation&) { ++calls; });  // already done: at once
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(OperationSystem::RunningCount(), 0u);
}

TEST_F(Operations, HigherPriorityRunsFirstAndLateStartsWaitAFrame) {
    std::vector<std::string> trace;
    auto low = std::make_shared<Counting>("low", -1, &trace);
    auto high = std::make_shared<Counting>("high", -1, &trace);
    auto mid = std::make_shared<Counting>("mid", -1, &trace);
    auto late = std::make_shared<Counting>("late", -1, &trace);
    low->SetPriority(0);
    high->SetPriority(100);
    mid->SetPriority(0);
    late->SetPriority(1000);
    // The hook starts `late` in the middle of a frame's tick. It captures by reference, so `low`
    // does not keep itself alive through its own hook.
    low->onUpdate = [&] {
        if (low->updates == 1) OperationSystem::StartOperation(late);
    };
    OperationSystem::StartOperation(low);
    OperationSystem::StartOperation(high);
    OperationSystem::StartOperation(mid);
    engine.Step(1.0f / 60.0f);
    // `low` was started before `high` but runs after it, and `low` and `mid` share priority 0 and
    // keep their start order. `late` has the highest priority of the four, yet is missing until
    // the next frame, where it leads.
    EXPECT_EQ(trace, (std::vector<std::string>{"high", "low", "mid"}));
    trace.clear();
    engine.Step(1.0f / 60.0f);
    EXPECT_EQ(trace, (std::vector<std::string>{"late", "high", "low", "mid"}));
    EXPECT_EQ(OperationSystem::RunningCount(), 4u);
}

TEST_F(Operations, WaitForCompletionRunsWithoutFramesButGivesUpOnEndlessOnes) {
    auto quick = std::make_shared<Counting>("q", 4);
    // The operation was not passed to StartOperation; the wait itself performs the updates, four
    // of them here.
    EXPECT_TRUE(quick->WaitForCompletion());
    EXPECT_EQ(quick->updates, 4);
    EXPECT_EQ(quick->Status(), OperationStatus::Succeed);

    auto endless = std::make_shared<Counting>("e", -1);
    // The argument caps the number of updates. Reaching it returns false and leaves the operation
    // in Processing, so giving up the wait is not a failure of the operation.
    EXPECT_FALSE(endless->WaitForCompletion(50));
    EXPECT_EQ(endless->updates, 50);
    EXPECT_EQ(endless->Status(), OperationStatus::Processing);
}

TEST_F(Operations, AbortFailsWithTheReason) {
    auto op = std::make_shared<Counting>("a", -1);
    OperationSystem::StartOperation(op);
    engine.Step(1.0f / 60.0f);
    op->Abort("the player gave up");
    EXPECT_TRUE(op->aborted);
    EXPECT_EQ(op->Status(), OperationStatus::Failed);
    EXPECT_EQ(op->Error(), "the player gave up");
    engine.Step(1.0f / 60.0f);
    // The single update came from the frame before the abort; the frame after it adds none.
    EXPECT_EQ(op->updates, 1);
    op->Abort("again");  // done already: no change
    EXPECT_EQ(op->Error(), "the player gave up");
}

// Waits in a routine for an operation it does not keep itself.
class Waiter : public engine::Component {
public:
    // Weak, so that the test can see when the last owner lets go without being an owner itself.
    std::weak_ptr<AsyncOperation> watched;
    int resumedAtFrame = 0;
    void Start() override {
        auto op = std::make_shared<Counting>("w", 2);
        watched = op;
        OperationSystem::StartOperation(op);
        StartCoroutine(Run(op));
    }
    // Taken by value so that the coroutine frame owns a share. The local pointer in Start is gone
    // by the time the routine resumes, and a reference to it would dangle.
    engine::Routine Run(std::shared_ptr<AsyncOperation> op) {
        co_await engine::WaitForOperation(op);
        resumedAtFrame = static_cast<int>(engine::Time::frameCount());
    }
};

TEST_F(Operations, RoutinesResumeTheFrameAfterTheOperationIsDone) {
    auto* waiter = engine.CreateSceneNode("W")->AddComponent<Waiter>();
    engine.Step(1.0f / 60.0f);  // start: the wait begins, first tick of the operation
    engine.Step(1.0f / 60.0f);  // second tick: done
    EXPECT_EQ(waiter->resumedAtFrame, 0);
    auto op = waiter->watched.lock();
    ASSERT_NE(op, nullptr);
    EXPECT_TRUE(op->IsDone());
    // The lock above made the test an owner. Its share must go before the last check, or expired()
    // would be false whatever the engine does.
    op.reset();
    engine.Step(1.0f / 60.0f);
    EXPECT_EQ(waiter->resumedAtFrame, 3);
    EXPECT_TRUE(waiter->watched.expired());  // let go once the wait is over
}

// A plain TEST, because it creates and destroys its own engines one after the other. The
// operations are declared outside both scopes and outlive the engines, so their counters can still
// be read.
TEST(OperationSystemEngines, EachNewEngineIsHookedAnew) {
    auto first = std::make_shared<Counting>("1", -1);
    auto second = std::make_shared<Counting>("2", -1);
    {
        engine::Engine e;
        OperationSystem::StartOperation(first);
        e.Step(1.0f / 60.0f);
        EXPECT_EQ(first->updates, 1);
    }
    {
        engine::Engine e;
        OperationSystem::StartOperation(second);
        e.Step(1.0f / 60.0f);
        e.Step(1.0f / 60.0f);
        EXPECT_EQ(second->updates, 2);
        EXPECT_EQ(first->updates, 1);  // forgotten with its engine
    }
}

using Registry = AssetTest;

TEST_F(Registry, FindsTypesByNameAndRefusesDoubles) {
    auto& r = engine::ComponentRegistry::Instance();
    EXPECT_TRUE(r.Has("Probe"));
    // A misspelt name, which stands for a type that was not registered.
    EXPECT_FALSE(r.Has("Imgae"));
    EXPECT_EQ(r.Create("Imgae"), nullptr);
    auto made = r.Create("Probe");
    ASSERT_NE(made, nullptr);
    EXPECT_NE(dynamic_cast<Probe*>(made.get()), nullptr);
    // `made` is still alive, so a new object cannot happen to have the same address.
    EXPECT_NE(r.Create("Probe"), made);  // a new one each time
    EXPECT_FALSE(r.Register<Linker>("Probe"));
    EXPECT_TRUE(log.Logged("error [components] component type \"Probe\" is already registered"));
    EXPECT_NE(dynamic_cast<Probe*>(r.Create("Probe").get()), nullptr);  // the first keeps the name
    EXPECT_FALSE(r.Register("", [] { return std::make_shared<Probe>(); }));
    auto names = r.Names();
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    EXPECT_NE(std::find(names.begin(), names.end(), "Linker"), names.end());
}

TEST_F(Registry, EngineComponentsAreRegisteredOnce) {
    auto& r = engine::ComponentRegistry::Instance();
    // Makes sure the types are present whatever ran before, so that the count below is the full
    // one.
    engine::RegisterEngineComponents();
    const std::vector<std::string> expected = {
        "Canvas", "Image", "Text", "Button", "LineRenderer", "GridLayout", "Mask",
        "BoxCollider2D", "CircleCollider2D", "Rigidbody2D", "AudioSource",
    };
    for (const auto& name : expected) EXPECT_TRUE(r.Has(name)) << name;
    const size_t before = r.Names().size();
    // Cleared so that just the second call is judged. A refused double logs an error, as the test
    // above shows, so a clean log means the repeat did not run into that refusal.
    log.Clear();
    engine::RegisterEngineComponents();
    EXPECT_EQ(r.Names().size(), before);
    EXPECT_TRUE(log.Errors().empty());
}

}  // namespace
