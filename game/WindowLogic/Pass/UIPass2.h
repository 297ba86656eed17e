/*
 * Declares a level whose whole set-up happens in Awake.
 */
#pragma once
#include "WindowLogic/Pass/UIPassBase.h"

class UIPass2 : public UIPassBase {
public:
    void Awake() override;
};
