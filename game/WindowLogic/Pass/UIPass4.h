#pragma once
#include "WindowLogic/Pass/UIPassBase.h"
#include "engine/core/Node.h"
#include "engine/ui/Button.h"

// A magnifier is dragged over the screen; the exit, seen only through its lens, can be tapped
// while the lens lies over the exit's place.
class UIPass4 : public UIPassBase {
public:
    void Awake() override;
    void OnHandleEventMessage(const engine::IEventMessage* message) override;

private:
    // Opens or locks the real exit: interactable and taking pointer input, or neither.
    void SetExitOpen(bool open);

    engine::ComponentRef<engine::Button> _exitButton;
};
