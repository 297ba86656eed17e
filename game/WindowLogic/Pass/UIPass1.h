/*
 * A level that adds only its own set-up step.
 */
#pragma once
#include "WindowLogic/Pass/UIPassBase.h"

class UIPass1 : public UIPassBase {
public:
    void Awake() override;
};
