#pragma once
#include <functional>
#include <memory>
#include <utility>

#include "engine/tween/Tween.h"

namespace engine {

// A tween sequence: appended entries play one after another, from the frame after the first
// entry was added. Entries can only be added before it starts playing. The sequence ends
// silently, callbacks and all, once a node that one of its tweens moves is destroyed.
class Sequence : public Tween {
public:
    Sequence() = default;

    // Plays the tween after everything appended so far. The tween must not have started yet.
    Sequence Append(const Tween& tween) const;
    // Calls fn once everything appended before it has played.
    Sequence AppendCallback(std::function<void()> fn) const;
    // Waits this many seconds before the next entry.
    Sequence AppendInterval(float seconds) const;
    // Runs fn once the whole sequence has played (not when it is killed or dropped).
    Sequence OnComplete(std::function<void()> fn) const;
    // Also ends the sequence silently once this node is destroyed.
    Sequence SetLink(Node* node) const;

private:
    friend class Tweens;
    explicit Sequence(std::shared_ptr<detail::TweenCore> core) : Tween(std::move(core)) {}
    // Whether entries may still be added (logs why not).
    bool Open(const char* what) const;
};

}  // namespace engine
