#pragma once
#include "WindowLogic/Pass/UIPassBase.h"

// A balloon dragged up past the thorns; once it rises past the limit the exit and its image appear.
class UIPass12 : public UIPassBase {
public:
    void Awake() override;
    void OnHandleEventMessage(const engine::IEventMessage* message) override;

private:
    engine::NodeRef _exit;
    engine::NodeRef _image;
};
