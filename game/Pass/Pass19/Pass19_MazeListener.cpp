/*
 * Drags a ball by the pointer's movement between frames and tests its height after each move. Play
 * ends before the message is sent, so further frames neither move the ball nor report again.
 */
#include "Pass/Pass19/Pass19_MazeListener.h"

#include "EventDefine/HomeEventDefine.h"
#include "GameLogic/GameManager.h"
#include "engine/input/Input.h"

void Pass19_MazeListener::Awake() {
    _isDown = false;
    _isPlay = true;
}

void Pass19_MazeListener::OnPointerDown(const engine::PointerEvent&) {
    if (!_isPlay) return;
    _downPosition = engine::Input::MousePositionInWindow();
    _isDown = true;
    // Drawn above the maze while it is handled.
    GetNode()->SetAsLastSibling();
}

void Pass19_MazeListener::OnPointerUp(const engine::PointerEvent&) {
    if (!_isPlay) return;
    // Release leaves the ball where it is, and the next press drags on from there.
    _isDown = false;
}

void Pass19_MazeListener::Update() {
    if (!_isDown || !_isPlay) return;
    const engine::Vec3 now = engine::Input::MousePositionInWindow();
    const engine::Vec3 c = GameManager::Instance()->CoordinateTransformation(now - _downPosition);
    GetNode()->SetLocalPosition(GetNode()->LocalPosition() + c);
    _downPosition = now;
    // At -725 play goes on; at -725.5 it ends.
    if (GetNode()->LocalPosition().y < kExitHeight) {
        _isPlay = false;
        HomeEventDefine::Pass19_Maze::SendEventMessage();
    }
}
