#pragma once
#include <concepts>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/ui/Button.h"

// Finds the button at a slash path below the component's node and adds `operation` as one more
// click listener. Only adds; never removes or replaces. The call goes through a checked
// reference, so a click after the component is gone does nothing.
template <class C>
void BindClick(C* component, const std::string& path, void (C::*operation)()) {
    engine::Node* node = component->GetNode()->Find(path);
    engine::Button* button = node ? node->template GetComponent<engine::Button>() : nullptr;
    if (!button) {
        engine::Log::Error("BindClick", "no button at \"" + path + "\" below " + component->GetNode()->Path());
        return;
    }
    auto ref = component->template RefAs<C>();
    button->AddClickListener([ref, operation] {
        if (C* self = ref.Get()) (self->*operation)();
    });
}

// The same for an operation that takes the component, such as a lambda holding a brush index.
template <class C, class F>
    requires std::invocable<F&, C&>
void BindClick(C* component, const std::string& path, F operation) {
    engine::Node* node = component->GetNode()->Find(path);
    engine::Button* button = node ? node->template GetComponent<engine::Button>() : nullptr;
    if (!button) {
        engine::Log::Error("BindClick", "no button at \"" + path + "\" below " + component->GetNode()->Path());
        return;
    }
    auto ref = component->template RefAs<C>();
    button->AddClickListener([ref, operation]() mutable {
        if (C* self = ref.Get()) operation(*self);
    });
}
