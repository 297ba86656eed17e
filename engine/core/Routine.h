#pragma once
#include <algorithm>
#if __has_include(<coroutine>)
#include <coroutine>
namespace engine::coro {
using std::coroutine_handle;
using std::suspend_always;
}  // namespace engine::coro
#else
// The libc++ of Debian's Emscripten has coroutines only under their pre-standard name.
#include <experimental/coroutine>
namespace engine::coro {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
}  // namespace engine::coro
#endif
#include <cstdint>
#include <exception>
#include <functional>
#include <limits>
#include <memory>
#include <utility>

#include "engine/core/Time.h"

namespace engine {

// A timed sequence: a C++20 coroutine owned by a component. Runs at once up to its first wait;
// the engine resumes it in frame step 6 once the wait is over.
class Routine {
public:
    struct promise_type {
        enum class Wait { None, Frame, Seconds, Until };
        Wait wait = Wait::None;
        float seconds = 0.0f;
        double beganAt = 0.0;
        uint64_t beganFrame = 0;
        std::unique_ptr<std::function<bool()>> until;

        Routine get_return_object() { return Routine(coro::coroutine_handle<promise_type>::from_promise(*this)); }
        coro::suspend_always initial_suspend() noexcept { return {}; }
        coro::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    using Handle = coro::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : _h(h) {}
    Routine(Routine&& o) noexcept : _h(std::exchange(o._h, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            Reset();
            _h = std::exchange(o._h, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    bool Valid() const { return static_cast<bool>(_h); }
    bool Done() const { return !_h || _h.done(); }
    // Whether the current wait is over at this frame.
    bool Ready() const;
    // Game seconds until the current wait may be over: 0 for a one-frame wait or a condition
    // (polled every frame), infinity when done.
    float DueIn() const;
    void Resume() {
        if (_h && !_h.done()) _h.resume();
    }

private:
    void Reset() {
        if (_h) _h.destroy();
        _h = {};
    }
    Handle _h;
};

namespace detail {
inline void BeginWait(Routine::promise_type& p, Routine::promise_type::Wait w) {
    p.wait = w;
    p.beganAt = Time::time();
    p.beganFrame = Time::frameCount();
}
}  // namespace detail

// Resumes in the first frame in which this many seconds of game time have passed.
struct WaitForSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const {
        detail::BeginWait(h.promise(), Routine::promise_type::Wait::Seconds);
        h.promise().seconds = seconds;
    }
    void await_resume() const noexcept {}
};

// Resumes in the next frame.
struct WaitForFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { detail::BeginWait(h.promise(), Routine::promise_type::Wait::Frame); }
    void await_resume() const noexcept {}
};

// Resumes in the first later frame in which the condition holds. GCC 12 destroys temporaries
// of a co_await operand twice, so the condition must be a named variable
// (`auto done = [op] { ... }; co_await WaitUntil{done};`); a temporary lambda does not compile.
// The awaiter itself only holds a plain pointer, handed to the routine at suspension.
struct WaitUntil {
    template <class F>
    explicit WaitUntil(F& condition) : _condition(new std::function<bool()>(condition)) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const {
        detail::BeginWait(h.promise(), Routine::promise_type::Wait::Until);
        h.promise().until.reset(_condition);
    }
    void await_resume() const noexcept {}

private:
    std::function<bool()>* _condition;
};

inline bool Routine::Ready() const {
    if (!_h || _h.done()) return false;
    const auto& p = _h.promise();
    if (Time::frameCount() <= p.beganFrame) return false;
    switch (p.wait) {
        case promise_type::Wait::None:
        case promise_type::Wait::Frame: return true;
        case promise_type::Wait::Seconds: return Time::time() - p.beganAt >= p.seconds;
        case promise_type::Wait::Until: return !p.until || !*p.until || (*p.until)();
    }
    return true;
}

inline float Routine::DueIn() const {
    if (!_h || _h.done()) return std::numeric_limits<float>::infinity();
    const auto& p = _h.promise();
    if (p.wait != promise_type::Wait::Seconds) return 0.0f;
    return static_cast<float>(std::max(0.0, p.beganAt + p.seconds - Time::time()));
}

}  // namespace engine
