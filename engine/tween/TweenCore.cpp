/*
 * Plays one move or one sequence forward in time. Advance first drops the core if a node it still
 * needs is gone, then adds the frame's time and either places the node or walks the sequence's
 * entries. A sequence places its child moves from its own clock, so the children's own elapsed is
 * not advanced here.
 */
#include "engine/tween/TweenCore.h"

#include <algorithm>

namespace engine::detail {
namespace {
bool Alive(const NodeRef& ref) {
    const Node* n = ref.Get();
    return n && !n->IsDestroying();
}
}  // namespace

bool TweenCore::TargetsAlive() const {
    if (hasLink && !Alive(link)) return false;
    if (kind == Kind::Move) return Alive(target);
    // Entries before next have already played, so losing their nodes no longer matters.
    for (size_t i = next; i < entries.size(); ++i)
        if (entries[i].tween && !entries[i].tween->killed && !entries[i].tween->TargetsAlive()) return false;
    return true;
}

void TweenCore::BeginMove() {
    // The start value is read when the tween starts playing, not when it is made.
    from = target->LocalPosition();
    started = true;
}

void TweenCore::GotoMove(double t) {
    Node* n = target.Get();
    // A zero duration counts as the end, which also keeps it out of the division below.
    const bool atEnd = duration <= 0.0f || t + kTimeSlack >= duration;
    const float e = atEnd ? 1.0f : Evaluate(ease, static_cast<float>(t / duration));
    Vec3 p = n->LocalPosition();
    auto lerp = [&](float a, float b) { return atEnd ? b : a + (b - a) * e; };
    if (axes & 1u) p.x = lerp(from.x, to.x);
    if (axes & 2u) p.y = lerp(from.y, to.y);
    if (axes & 4u) p.z = lerp(from.z, to.z);
    n->SetLocalPosition(p);
}

void TweenCore::Complete() {
    finished = true;
    if (onComplete) {
        // Called through a copy, so the callback may replace onComplete while it runs.
        auto fn = onComplete;
        fn();
    }
}

void TweenCore::Advance(double dt) {
    if (!Active()) return;
    // A target that went takes the tween with it, callbacks and all.
    if (!TargetsAlive()) {
        killed = true;
        return;
    }
    elapsed += dt;
    if (kind == Kind::Move) {
        if (!started) BeginMove();
        GotoMove(std::min(elapsed, static_cast<double>(duration)));
        if (elapsed + kTimeSlack >= duration) Complete();
        return;
    }
    started = true;
    AdvanceSequence();
}

void TweenCore::AdvanceSequence() {
    while (next < entries.size()) {
        if (killed) return;
        Entry& e = entries[next];
        if (elapsed + kTimeSlack < e.at) return;
        if (!e.tween) {
            // Step past the entry and copy its callback before the call: appending from inside it
            // can reallocate entries and leave e dangling.
            ++next;
            auto fn = e.callback;
            if (fn) fn();
            continue;
        }
        auto child = e.tween;  // a callback may drop the sequence's hold on it
        if (child->killed) {
            ++next;
            continue;
        }
        if (!child->TargetsAlive()) {
            killed = true;
            return;
        }
        if (!child->started) child->BeginMove();
        // Within the slack of its start the tween has not moved yet.
        const double local = elapsed - e.at < kTimeSlack ? 0.0 : elapsed - e.at;
        // A 0.2 s move at 0.5 is placed at 0.1 when elapsed is 0.6 and holds back later entries;
        // at 0.75 it goes to its end and the loop continues.
        if (local + kTimeSlack < child->duration) {
            child->GotoMove(local);
            return;
        }
        child->GotoMove(child->duration);
        ++next;
        child->Complete();
    }
    if (!killed && !finished && elapsed + kTimeSlack >= length) Complete();
}

}  // namespace engine::detail
