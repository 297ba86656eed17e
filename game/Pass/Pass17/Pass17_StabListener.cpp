/*
 * Drags a ball by adding the pointer's movement since the last frame to its local position, as
 * long as it is held. Touching the balloon clears the play flag before the message goes out; from
 * then on press, release, movement and contact return at once, so letting go no longer sends the
 * ball home.
 */
#include "Pass/Pass17/Pass17_StabListener.h"

#include "EventDefine/HomeEventDefine.h"
#include "GameLogic/GameManager.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider2D.h"

void Pass17_StabListener::Awake() {
    _isDown = false;
    _isPlay = true;
}

void Pass17_StabListener::OnPointerDown(const engine::PointerEvent&) {
    if (!_isPlay) return;
    _downPosition = engine::Input::MousePositionInWindow();
    _isDown = true;
}

void Pass17_StabListener::OnPointerUp(const engine::PointerEvent&) {
    if (!_isPlay) return;
    _isDown = false;
    GetNode()->SetLocalPosition(Home);
}

void Pass17_StabListener::Update() {
    if (!_isDown || !_isPlay) return;
    const engine::Vec3 now = engine::Input::MousePositionInWindow();
    const engine::Vec3 c = GameManager::Instance()->CoordinateTransformation(now - _downPosition);
    GetNode()->SetLocalPosition(GetNode()->LocalPosition() + c);
    // Moved up each frame so no distance counts twice: a pointer at 100, 110, 125 gives steps of
    // 10 and 15.
    _downPosition = now;
}

void Pass17_StabListener::OnTriggerEnter2D(engine::Collider2D& other) {
    if (!_isPlay) return;
    engine::Node* otherNode = other.GetNode();
    if (!otherNode) return;
    if (otherNode->Tag() == "pass17_balloon") {
        _isPlay = false;
        HomeEventDefine::Pass17_Stab::SendEventMessage();
    } else if (otherNode->Tag() == GetNode()->Tag()) {
        // Still held, the ball goes on following the pointer from home.
        GetNode()->SetLocalPosition(Home);
    }
}
