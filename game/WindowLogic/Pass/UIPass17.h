#pragma once
#include "WindowLogic/Pass/UIPassBase.h"

// One spiked ball can be dragged; bringing it to the balloon past the fixed spikes shows the exit.
class UIPass17 : public UIPassBase {
public:
    void Awake() override;
    void OnHandleEventMessage(const engine::IEventMessage* message) override;

private:
    void InitUI();

    engine::NodeRef _exit;
};
