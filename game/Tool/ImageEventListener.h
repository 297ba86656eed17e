#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/input/PointerHandlers.h"

// Drag component for level pieces: while the pointer that pressed the piece is held, the piece
// follows the pointer's movement, scaled from screen pixels into canvas units.
class ImageEventListener : public engine::Component, public engine::IPointerDownHandler, public engine::IPointerUpHandler {
public:
    void Awake() override;
    void Update() override;
    void OnPointerDown(const engine::PointerEvent& event) override;
    void OnPointerUp(const engine::PointerEvent& event) override;

    bool IsDown() const { return _isDown; }

private:
    engine::Vec3 _downPosition{};
    bool _isDown = false;
};
