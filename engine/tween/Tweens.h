// engine_tween: nodes moved over time. Tweens of a node's local position (all axes or one),
// with eases, sequences and completion callbacks, advanced in the frame's tween step.
//
// Options: none (each tween carries its own duration, ease and delay).
// Depends on: engine_core.
#pragma once
#include <cstddef>
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/Tween.h"

namespace engine {

class Engine;
class Node;
namespace detail {
struct TweenCore;
}

// The tween service of one engine: advances every playing tween by the frame time in the
// frame's tween step; finished tweens run their completion callbacks there.
class Tweens {
public:
    // The service of this engine, created and hooked on FrameStep::Tweens at the first call.
    // The engine's context owns it and it goes with the engine.
    static Tweens& Install(Engine& engine);
    // The service of the current engine (installed on first use).
    static Tweens& Current();
    ~Tweens();
    Tweens(const Tweens&) = delete;
    Tweens& operator=(const Tweens&) = delete;

    // Advances every tween by dt seconds now (the frame does this in its step 7).
    void Step(float dt);
    // Tweens and sequences playing or waiting to play (not counting those inside sequences).
    size_t ActiveCount() const;
    // Stops every tween without callbacks.
    void KillAll();

private:
    friend Tween TweenLocalMove(Node*, Vec3, float);
    friend Tween TweenLocalMoveX(Node*, float, float);
    friend Tween TweenLocalMoveY(Node*, float, float);
    friend Sequence TweenSequence();
    Tweens() = default;
    Tween AddMove(Node* node, unsigned axes, Vec3 to, float duration);
    Sequence AddSequence();
    std::shared_ptr<detail::TweenCore> Add(std::shared_ptr<detail::TweenCore> core);

    std::vector<std::shared_ptr<detail::TweenCore>> _playing;
};

// Moves the node's local position to `to` in `duration` seconds, starting from where the node is
// when the tween starts (the next frame).
Tween TweenLocalMove(Node* node, Vec3 to, float duration);
// Moves only the local x to `x`; the other axes stay free for others to change.
Tween TweenLocalMoveX(Node* node, float x, float duration);
// Moves only the local y to `y`; the other axes stay free for others to change.
Tween TweenLocalMoveY(Node* node, float y, float duration);
// A new, empty sequence; it plays from the frame after its first entry is appended.
Sequence TweenSequence();

}  // namespace engine
