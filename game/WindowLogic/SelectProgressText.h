#pragma once
#include "engine/core/Component.h"

// On a text of the level select window: how far the player is, "已通关 N / 20", read from the
// stored progress each time the window is shown.
class SelectProgressText : public engine::Component {
public:
    void OnEnable() override;
};
