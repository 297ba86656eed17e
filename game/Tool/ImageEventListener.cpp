/*
 * A press stores the pointer position, and each tick until release moves the node by the pointer's
 * travel since the stored point.
 */
#include "Tool/ImageEventListener.h"

#include "GameLogic/GameManager.h"
#include "engine/input/Input.h"

void ImageEventListener::Awake() { _isDown = false; }

void ImageEventListener::OnPointerDown(const engine::PointerEvent&) {
    _downPosition = engine::Input::MousePositionInWindow();
    _isDown = true;
    // Drawn in front of its siblings while it is handled.
    GetNode()->SetAsLastSibling();
}

void ImageEventListener::OnPointerUp(const engine::PointerEvent&) { _isDown = false; }

void ImageEventListener::Update() {
    if (!_isDown) return;
    const engine::Vec3 now = engine::Input::MousePositionInWindow();
    const engine::Vec3 d = now - _downPosition;
    const engine::Vec3 c = GameManager::Instance()->CoordinateTransformation(d);
    GetNode()->SetLocalPosition(GetNode()->LocalPosition() + c);
    // Moves the start of the next delta; otherwise a pointer resting 10 pixels from the press
    // would add those 10 again every tick.
    _downPosition = now;
}
