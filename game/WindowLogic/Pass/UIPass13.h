#pragma once
#include <cstdint>

#include "WindowLogic/Pass/UIPassBase.h"
#include "engine/ui/Text.h"

// A subtraction riddle: two numbers entered on digit keys; a difference of exactly 5 shows the
// exit, any other clears the attempt a second later.
class UIPass13 : public UIPassBase {
public:
    void Awake() override;

    int32_t Num1() const { return _num1; }
    int32_t Num2() const { return _num2; }
    int32_t CurrNum() const { return _currNum; }

private:
    void InitUI();
    void OnClickDigit(int num);
    void RefreshText();

    int32_t _num1 = 0;
    int32_t _num2 = 0;
    int32_t _currNum = 0;
    engine::ComponentRef<engine::Text> _numText1;
    engine::ComponentRef<engine::Text> _numText2;
    engine::NodeRef _image;
    engine::NodeRef _exit;
};
