#pragma once
#include <functional>
#include <memory>

#include "engine/tween/Ease.h"

namespace engine {

class Node;
namespace detail {
struct TweenCore;
}

// A handle to a playing tween (or sequence). It never keeps the tween alive: once the tween has
// finished, been killed or lost its target, every call on the handle does nothing.
class Tween {
public:
    Tween() = default;

    // Sets the easing curve of a move (default OutQuad); sequences always run linearly.
    Tween SetEase(Ease ease) const;
    // Runs fn once the tween has reached its end (not when it is killed or dropped).
    Tween OnComplete(std::function<void()> fn) const;
    // Also ends the tween silently once this node is destroyed.
    Tween SetLink(Node* node) const;
    // Stops the tween where it is; no completion callback runs.
    void Kill() const;
    // Still playing or waiting to play.
    bool IsActive() const;
    // Total time in seconds (0 for an empty handle).
    float Duration() const;
    // Seconds played so far.
    float Elapsed() const;

protected:
    friend class Sequence;
    friend class Tweens;
    explicit Tween(std::shared_ptr<detail::TweenCore> core) : _core(core) {}
    std::shared_ptr<detail::TweenCore> Core() const { return _core.lock(); }
    std::weak_ptr<detail::TweenCore> _core;
};

}  // namespace engine
