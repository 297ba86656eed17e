/*
 * Slides a sign sideways with the pointer, within limits that are symmetric about its parent's
 * origin. Only x changes; height and depth stay as they were.
 */
#include "Pass/Pass5/Pass5_ExitImageEventListener.h"

#include "GameLogic/GameManager.h"
#include "engine/input/Input.h"

void Pass5_ExitImageEventListener::Awake() { _isDown = false; }

// Unlike the drag component, the sign stays where it is among its siblings.
void Pass5_ExitImageEventListener::OnPointerDown(const engine::PointerEvent&) {
    _downPosition = engine::Input::MousePosition();
    _isDown = true;
}

void Pass5_ExitImageEventListener::OnPointerUp(const engine::PointerEvent&) { _isDown = false; }

void Pass5_ExitImageEventListener::Update() {
    if (!_isDown) return;
    const engine::Vec3 now = engine::Input::MousePosition();
    const float dx = GameManager::Instance()->CoordinateTransformationX(now.x - _downPosition.x);
    engine::Vec3 p = GetNode()->LocalPosition();
    const float x = p.x + dx;
    p.x = x > kMaxX ? kMaxX : (x < -kMaxX ? -kMaxX : x);
    GetNode()->SetLocalPosition(p);
    // Advances even when the sign is stopped at a limit, so it moves back as soon as the pointer
    // turns round, without first making up the overshoot.
    _downPosition = now;
}
