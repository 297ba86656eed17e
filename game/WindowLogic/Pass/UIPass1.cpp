#include "WindowLogic/Pass/UIPass1.h"

// The exit is in plain view: tapping it is the whole puzzle.
void UIPass1::Awake() {
    UIPassBase::Awake();
    _pass = 1;
}
