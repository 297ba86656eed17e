#pragma once
#include "engine/core/Component.h"
#include "engine/input/PointerHandlers.h"

// A level-11 wing segment: a press turns it black when it is white and white otherwise, and
// reports the new colour under the segment's number (its node name).
class Pass11_ButterflyListener : public engine::Component, public engine::IPointerDownHandler {
public:
    void OnPointerDown(const engine::PointerEvent& event) override;
};
