#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Node.h"
#include "engine/tween/Ease.h"

namespace engine::detail {

// The state behind a Tween or Sequence handle (internal to the tween system). The system holds
// it while it plays; handles hold it weakly and read as inactive once it is gone.
struct TweenCore {
    enum class Kind { Move, Sequence };
    // Boundaries are met within this much time, so 12 frames of 1/60 s make exactly 0.2 s.
    static constexpr double kTimeSlack = 1e-6;

    explicit TweenCore(Kind k) : kind(k) {}

    Kind kind;
    uint64_t readyFrame = 0;  // plays in frames after this one
    bool started = false;
    bool finished = false;
    bool killed = false;
    bool nested = false;  // owned by a sequence
    double elapsed = 0.0;
    std::function<void()> onComplete;
    bool hasLink = false;
    NodeRef link;

    // Move: local position along the axes in `axes` (bit 0 x, 1 y, 2 z).
    NodeRef target;
    unsigned axes = 0;
    Vec3 from{}, to{};
    float duration = 0.0f;
    Ease ease = Ease::OutQuad;

    // Sequence: entries in time order; a callback entry has no tween.
    struct Entry {
        double at = 0.0;
        std::shared_ptr<TweenCore> tween;
        std::function<void()> callback;
    };
    std::vector<Entry> entries;
    double length = 0.0;
    size_t next = 0;

    bool Active() const { return !finished && !killed; }
    // Whether every node it moves (and its link) still exists and is not being destroyed.
    bool TargetsAlive() const;
    // Total time in seconds.
    double Duration() const { return kind == Kind::Move ? duration : length; }
    // Advances by dt seconds; finished or dropped cores say so in their flags.
    void Advance(double dt);

private:
    void BeginMove();
    void GotoMove(double t);
    void AdvanceSequence();
    void Complete();
};

}  // namespace engine::detail
