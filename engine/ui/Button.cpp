/*
 * Turns pointer events into pressed and hovered flags and clicks into listener calls. Pointer
 * clicks go through Click, so they meet the same checks as a click made by code.
 */
#include "engine/ui/Button.h"

#include "engine/core/TemplateContext.h"

namespace engine {

void Button::AddClickListener(std::function<void()> listener) {
    // An empty function is dropped here, as calling one would throw in Click.
    if (listener) _listeners.push_back(std::move(listener));
}

Color Button::TintMultiplier() const {
    if (!_interactable) return {0.78f, 0.78f, 0.78f, 0.5f};
    if (IsPressed()) return {0.78f, 0.78f, 0.78f, 1.0f};
    return {1.0f, 1.0f, 1.0f, 1.0f};
}

void Button::OnPointerDown(const PointerEvent&) { _pressed = true; }

void Button::OnPointerUp(const PointerEvent&) { _pressed = false; }

void Button::OnPointerClick(const PointerEvent&) { Click(); }

bool Button::Click() {
    if (!_interactable || !IsActiveAndEnabled()) return false;
    // A listener may add listeners; they hear the next click, not this one.
    auto listeners = _listeners;
    for (auto& fn : listeners) fn();
    return true;
}

void Button::OnPointerEnter(const PointerEvent&) { _hovered = true; }

void Button::OnPointerExit(const PointerEvent&) { _hovered = false; }

// Clears both flags so that a button disabled while held does not still look pressed when it is
// enabled again.
void Button::OnDisable() {
    _pressed = false;
    _hovered = false;
}

void Button::Configure(const nlohmann::json& s, TemplateContext& context) {
    _interactable = context.Bool(s, "interactable", _interactable);
}

}  // namespace engine
