#pragma once
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/Routine.h"

namespace engine {

enum class OperationStatus { None, Processing, Succeed, Failed };

// Work that spans frames and can be waited on: package initialisation, scene loads, unloading,
// the game's update flow. A subclass does its work in OnUpdate, a step per frame, and ends it with
// Finish() or Fail(). Routines wait with `co_await WaitForOperation(op);`.
class AsyncOperation : public std::enable_shared_from_this<AsyncOperation> {
public:
    AsyncOperation() = default;
    virtual ~AsyncOperation() = default;
    AsyncOperation(const AsyncOperation&) = delete;
    AsyncOperation& operator=(const AsyncOperation&) = delete;

    OperationStatus Status() const { return _status; }
    bool IsDone() const { return _status == OperationStatus::Succeed || _status == OperationStatus::Failed; }
    // Why it failed; empty otherwise.
    const std::string& Error() const { return _error; }
    // 0..1; 1 once done.
    float Progress() const { return _progress; }
    // Higher runs first within a frame.
    int Priority() const { return _priority; }
    void SetPriority(int priority) { _priority = priority; }

    // Calls fn once the operation is done (at once if it already is).
    void OnCompleted(std::function<void(AsyncOperation&)> fn);

    // Moves from None to Processing and runs OnStart. OperationSystem::StartOperation calls it.
    void Start();
    // One step of work while processing; the operation system calls it once per frame.
    void Update();
    // Runs steps without waiting for frames until done (starting it if needed). False when it
    // fails or has not finished after maxSteps, as an operation that waits on the network will.
    bool WaitForCompletion(int maxSteps = 1000);
    // Ends a running operation as failed.
    void Abort(const std::string& reason);

protected:
    virtual void OnStart() {}
    virtual void OnUpdate() = 0;
    virtual void OnAbort() {}
    void SetProgress(float progress) { _progress = progress; }
    void Finish();
    void Fail(const std::string& error);

private:
    void Complete(OperationStatus status);

    OperationStatus _status = OperationStatus::None;
    std::string _error;
    float _progress = 0.0f;
    int _priority = 0;
    std::vector<std::function<void(AsyncOperation&)>> _completed;
};

// Resumes a routine in the first frame after the operation is done, keeping it alive meanwhile.
// Holds only a plain pointer: GCC 12 destroys a co_await operand twice, which is harmless only for
// an awaiter without a destructor.
struct WaitForOperation {
    AsyncOperation* op;
    template <class T>
    WaitForOperation(const std::shared_ptr<T>& operation) : op(operation.get()) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const {
        detail::BeginWait(h.promise(), Routine::promise_type::Wait::Until);
        std::shared_ptr<AsyncOperation> held = op ? op->weak_from_this().lock() : nullptr;
        std::function<bool()> done = [held] { return !held || held->IsDone(); };
        AssignCondition(h.promise().until, std::move(done));
    }
    void await_resume() const noexcept {}

private:
    // The routine holds its condition either by value or boxed; this serves both.
    template <class U>
    static void AssignCondition(U& until, std::function<bool()> done) {
        if constexpr (std::is_same_v<U, std::function<bool()>>) {
            until = std::move(done);
        } else {
            until = std::make_unique<std::function<bool()>>(std::move(done));
        }
    }
};

// Ticks every started operation once per frame, in frame step 7 (with the tweens).
class OperationSystem {
public:
    // Hooks the tick into the current engine. Safe to call again; a new engine is hooked anew.
    static void Initialize();
    // Forgets every running operation and unhooks (tests and shutdown).
    static void Shutdown();
    // Starts op and ticks it each frame until it is done.
    static void StartOperation(const std::shared_ptr<AsyncOperation>& op);
    // One tick of every running operation, higher priority first, then in start order.
    static void Update();
    static size_t RunningCount();
};

}  // namespace engine
