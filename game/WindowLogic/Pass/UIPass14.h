#pragma once
#include <cstdint>

#include "WindowLogic/Pass/UIPassBase.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"

// Face pieces dragged onto the exit are drawn into it; the fifth one gone makes the exit work.
// The seal around the exit fades a fifth per face, so the count the level keeps is seen.
class UIPass14 : public UIPassBase {
public:
    void Awake() override;
    void OnHandleEventMessage(const engine::IEventMessage* message) override;

    int32_t ExpressionNum() const { return _expressionNum; }

private:
    void InitUI();
    void FadeSeal();

    int32_t _expressionNum = 0;
    engine::ComponentRef<engine::Button> _exitButton;
    engine::ComponentRef<engine::Image> _seal;
};
