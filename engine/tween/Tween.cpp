/*
 * Lets handles steer a shared tween core: setters write through Core() and return the handle for
 * chaining, and without a core they do nothing.
 */
#include "engine/tween/Tween.h"

#include "engine/core/Node.h"
#include "engine/tween/TweenCore.h"

namespace engine {

Tween Tween::SetEase(Ease ease) const {
    if (auto c = Core()) c->ease = ease;
    return *this;
}

Tween Tween::OnComplete(std::function<void()> fn) const {
    if (auto c = Core()) c->onComplete = std::move(fn);
    return *this;
}

Tween Tween::SetLink(Node* node) const {
    if (auto c = Core()) {
        c->hasLink = true;
        // A null node still counts as a link, but with an empty reference.
        c->link = node ? node->Ref() : NodeRef();
    }
    return *this;
}

void Tween::Kill() const {
    // Only raises a flag; onComplete is not called here.
    if (auto c = Core()) c->killed = true;
}

bool Tween::IsActive() const {
    auto c = Core();
    return c && c->Active();
}

float Tween::Duration() const {
    auto c = Core();
    return c ? static_cast<float>(c->Duration()) : 0.0f;
}

float Tween::Elapsed() const {
    auto c = Core();
    return c ? static_cast<float>(c->elapsed) : 0.0f;
}

}  // namespace engine
