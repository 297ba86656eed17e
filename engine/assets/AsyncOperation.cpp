/*
 * Runs work that is spread over steps: an operation goes from None to Processing and ends as
 * Succeed or Failed, and its callbacks fire on that last change. OperationSystem keeps the running
 * ones per context and updates them from a frame hook, higher priority first, while
 * WaitForCompletion drives a single operation through the same steps in a loop.
 */
#include "engine/assets/AsyncOperation.h"

#include <algorithm>
#include <limits>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine {

void AsyncOperation::OnCompleted(std::function<void(AsyncOperation&)> fn) {
    if (!fn) return;
    // A callback added after the end runs inside this call, since Complete will not run again to
    // reach it.
    if (IsDone()) {
        fn(*this);
        return;
    }
    _completed.push_back(std::move(fn));
}

void AsyncOperation::Start() {
    if (_status != OperationStatus::None) return;
    _status = OperationStatus::Processing;
    OnStart();
}

void AsyncOperation::Update() {
    if (_status != OperationStatus::Processing) return;
    OnUpdate();
}

bool AsyncOperation::WaitForCompletion(int maxSteps) {
    // Has no effect on an operation already started, so one the system is running can be waited
    // for too.
    Start();
    // Keeps this alive should a completion callback drop the last outside reference.
    auto self = weak_from_this().lock();
    for (int i = 0; i < maxSteps && !IsDone(); ++i) Update();
    if (!IsDone()) Log::Warning("operation", "an operation did not finish without frames after " + std::to_string(maxSteps) + " steps");
    return _status == OperationStatus::Succeed;
}

void AsyncOperation::Abort(const std::string& reason) {
    if (IsDone()) return;
    // Runs while the operation still counts as unfinished, before the callbacks hear of the
    // failure.
    OnAbort();
    Fail(reason);
}

void AsyncOperation::Finish() {
    _progress = 1.0f;
    Complete(OperationStatus::Succeed);
}

void AsyncOperation::Fail(const std::string& error) {
    _error = error;
    Complete(OperationStatus::Failed);
}

void AsyncOperation::Complete(OperationStatus status) {
    if (IsDone()) return;
    _status = status;
    // The status is set and the list moved out first, so a callback that calls OnCompleted gets
    // its function run at once and does not disturb this loop.
    auto callbacks = std::move(_completed);
    _completed.clear();
    for (auto& fn : callbacks) fn(*this);
}

namespace {

// The running operations of one context, advanced in its engine's tween step.
struct System {
    std::vector<std::shared_ptr<AsyncOperation>> running;
    ScopedFrameHook hook;
    ScopedDueSource due;
};

System& TheSystem() { return Context::Current().Get<System>(); }

void EnsureHooked() {
    System& s = TheSystem();
    // Without an engine nothing is attached; StartOperation calls this again, so the hook can
    // follow later.
    if (s.hook || !Engine::HasCurrent()) return;
    s.hook = ScopedFrameHook(Engine::Current(), FrameStep::Tweens, [] { OperationSystem::Update(); });
    // A running operation (a download, a check) is advanced every frame.
    s.due = ScopedDueSource(Engine::Current(), [] {
        return TheSystem().running.empty() ? std::numeric_limits<float>::infinity() : 0.0f;
    });
}

}  // namespace

void OperationSystem::Initialize() { EnsureHooked(); }

void OperationSystem::Shutdown() {
    System& s = TheSystem();
    s.hook.Reset();
    // The operations are dropped without Abort, so this does not run their completion callbacks.
    s.running.clear();
}

void OperationSystem::StartOperation(const std::shared_ptr<AsyncOperation>& op) {
    if (!op) return;
    EnsureHooked();
    System& s = TheSystem();
    if (std::find(s.running.begin(), s.running.end(), op) == s.running.end()) {
        // Stable: equal priorities keep their start order.
        auto at = std::find_if(s.running.begin(), s.running.end(), [&](auto& o) { return o->Priority() < op->Priority(); });
        s.running.insert(at, op);
    }
    op->Start();
}

void OperationSystem::Update() {
    System& s = TheSystem();
    // Operations started during this tick wait for the next one.
    auto snapshot = s.running;
    // The copy also keeps each operation alive and the loop valid if a callback changes the
    // running list.
    for (auto& op : snapshot) op->Update();
    std::erase_if(s.running, [](auto& op) { return op->IsDone(); });
}

// Finished operations stay listed until the next Update removes them, so they are left out of the
// count.
size_t OperationSystem::RunningCount() {
    return static_cast<size_t>(std::count_if(TheSystem().running.begin(), TheSystem().running.end(),
                                             [](auto& op) { return !op->IsDone(); }));
}

}  // namespace engine
