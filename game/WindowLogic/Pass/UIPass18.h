#pragma once
#include "WindowLogic/Pass/UIPassBase.h"

namespace engine {
class Text;
}

// A decoy: the calculator's keys only append digits; the exit lies under the white block below it.
class UIPass18 : public UIPassBase {
public:
    void Awake() override;

    // Key `i` was clicked: its number goes on the end of the display.
    void OnClickCalculator(int i);

private:
    void InitUI();

    engine::ComponentRef<engine::Text> _numText;
};
