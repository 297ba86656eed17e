#pragma once
#include <cstdint>

#include "WindowLogic/Pass/UIPassBase.h"
#include "engine/ui/Button.h"

// Face pieces dragged onto the exit are drawn into it; the fifth one gone makes the exit work.
class UIPass14 : public UIPassBase {
public:
    void Awake() override;
    void OnHandleEventMessage(const engine::IEventMessage* message) override;

    int32_t ExpressionNum() const { return _expressionNum; }

private:
    void InitUI();

    int32_t _expressionNum = 0;
    engine::ComponentRef<engine::Button> _exitButton;
};
