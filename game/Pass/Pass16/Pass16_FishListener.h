#pragma once
#include "engine/core/Component.h"
#include "engine/input/PointerHandlers.h"

// A level-16 fish's puffed picture: a press on it is a catch.
class Pass16_FishListener : public engine::Component, public engine::IPointerDownHandler {
public:
    void OnPointerDown(const engine::PointerEvent& event) override;
};
