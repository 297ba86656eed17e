/*
 * Builds a sequence as a list of entries, each stamped with its start time, which is the length so
 * far. Adding goes through Open, which refuses once the sequence has started or is no longer
 * active.
 */
#include "engine/tween/Sequence.h"

#include <algorithm>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/tween/TweenCore.h"

namespace engine {

bool Sequence::Open(const char* what) const {
    auto c = Core();
    if (!c) return false;
    if (c->started || !c->Active()) {
        Log::Warning("tween", std::string(what) + " on a sequence that already plays is ignored; build it in one go");
        return false;
    }
    // An empty sequence waits for content; it plays from the frame after its first entry.
    if (c->entries.empty() && c->length == 0.0) c->readyFrame = std::max(c->readyFrame, Time::frameCount());
    return true;
}

Sequence Sequence::Append(const Tween& tween) const {
    auto child = tween.Core();
    if (!child || !Open("Append")) return *this;
    auto c = Core();
    if (child->kind != detail::TweenCore::Kind::Move || child->started || child->nested || !child->Active()) {
        Log::Warning("tween", "Append takes a move that has not started and belongs to no sequence");
        return *this;
    }
    // Marks the move as taken, so a second Append of it is refused.
    child->nested = true;
    // After moves of 0.5 and 0.25 seconds, the next starts at 0.75.
    c->entries.push_back({c->length, child, {}});
    c->length += child->duration;
    return *this;
}

Sequence Sequence::AppendCallback(std::function<void()> fn) const {
    if (!Open("AppendCallback")) return *this;
    auto c = Core();
    // Adds no length, so callbacks in a row share one start time.
    c->entries.push_back({c->length, nullptr, std::move(fn)});
    return *this;
}

Sequence Sequence::AppendInterval(float seconds) const {
    if (!Open("AppendInterval")) return *this;
    auto c = Core();
    // A negative wait counts as zero, so start times never run backwards.
    c->length += std::max(seconds, 0.0f);
    return *this;
}

Sequence Sequence::OnComplete(std::function<void()> fn) const {
    Tween::OnComplete(std::move(fn));
    return *this;
}

Sequence Sequence::SetLink(Node* node) const {
    Tween::SetLink(node);
    return *this;
}

}  // namespace engine
