#pragma once
#include <functional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/input/PointerHandlers.h"

namespace engine {

// A clickable node. Listeners are only ever added. A click needs the press and the release on
// this node while it is interactable. The image on the same node is drawn darker while pressed
// and greyed and half transparent while not interactable.
class Button : public Component,
               public IPointerDownHandler,
               public IPointerUpHandler,
               public IPointerClickHandler,
               public IPointerEnterHandler,
               public IPointerExitHandler {
public:
    void AddClickListener(std::function<void()> listener);
    // Does what a click with the pointer does (a key standing in for the button); false, and
    // nothing happens, when the button is not interactable or not shown.
    bool Click();
    size_t ClickListenerCount() const { return _listeners.size(); }

    bool Interactable() const { return _interactable; }
    void SetInteractable(bool on) { _interactable = on; }
    // Held down by the pointer, which is still over it.
    bool IsPressed() const { return _pressed && _hovered; }

    // Colour multiplier for the image on this node: pressed or disabled look.
    Color TintMultiplier() const;

    void OnPointerDown(const PointerEvent& event) override;
    void OnPointerUp(const PointerEvent& event) override;
    void OnPointerClick(const PointerEvent& event) override;
    void OnPointerEnter(const PointerEvent& event) override;
    void OnPointerExit(const PointerEvent& event) override;
    void OnDisable() override;

    // Settings: interactable.
    void Configure(const nlohmann::json& settings, TemplateContext& context) override;

private:
    std::vector<std::function<void()>> _listeners;
    bool _interactable = true;
    bool _pressed = false;
    bool _hovered = false;
};

}  // namespace engine
