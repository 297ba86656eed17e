#pragma once
#include "WindowLogic/Pass/UIPassBase.h"

// A sign slides sideways; its exit comes into reach when it is slid to the left. The exit lives
// on the sign, so this level does the base's wiring itself.
class UIPass5 : public UIPassBase {
public:
    void Awake() override;
};
