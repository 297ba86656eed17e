#pragma once
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/input/PointerHandlers.h"
#include "engine/ui/Image.h"

// A level-7 tube: starts turned by a random number of quarter turns and turns one more quarter
// on every press, reporting its orientation to the level after each turn.
class Pass7_TubeListener : public engine::Component, public engine::IPointerDownHandler {
public:
    void Awake() override;
    void OnPointerDown(const engine::PointerEvent& event) override;

    // Turns the tube by `angle` degrees and reports the new orientation.
    void RotateImage(float angle);

    // A z angle in degrees, brought into 0 … under 360.
    static float NormalizedAngle(float degrees);

private:
    engine::ComponentRef<engine::Image> _image;
};
