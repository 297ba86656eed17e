#pragma once
#include "WindowLogic/Pass/UIPassBase.h"

// A maze with a black ball; no wall holds the ball, so dragging it straight down below the
// maze shows the exit.
class UIPass19 : public UIPassBase {
public:
    void Awake() override;
    void OnHandleEventMessage(const engine::IEventMessage* message) override;

private:
    // Attaches the ball's listener; false when the template lacks a node.
    bool InitUI();

    engine::NodeRef _exit;
};
