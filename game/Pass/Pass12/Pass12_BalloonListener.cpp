/*
 * Drags the balloon by the pointer's movement between frames and reports the win. A press stores
 * the pointer position, and Update adds each later difference, scaled to canvas units by
 * GameManager. Once _isWin is set the handlers return early, so the balloon stays put and the win
 * is sent once.
 */
#include "Pass/Pass12/Pass12_BalloonListener.h"

#include "EventDefine/HomeEventDefine.h"
#include "GameLogic/GameManager.h"
#include "engine/input/Input.h"

void Pass12_BalloonListener::Awake() {
    _isDown = false;
    _isWin = false;
}

void Pass12_BalloonListener::OnPointerDown(const engine::PointerEvent&) {
    if (_isWin) return;
    _downPosition = engine::Input::MousePositionInWindow();
    _isDown = true;
    GetNode()->SetAsLastSibling();
}

void Pass12_BalloonListener::OnPointerUp(const engine::PointerEvent&) {
    if (_isWin) return;
    _isDown = false;
    GetNode()->SetLocalPosition(HomePosition);
}

void Pass12_BalloonListener::Update() {
    if (_isWin || !_isDown) return;
    const engine::Vec3 now = engine::Input::MousePositionInWindow();
    const engine::Vec3 c = GameManager::Instance()->CoordinateTransformation(now - _downPosition);
    GetNode()->SetLocalPosition(GetNode()->LocalPosition() + c);
    // Without moving the base forward, the same distance would be added again every frame.
    _downPosition = now;
    // Strictly above: 850 does not win, 850.5 does.
    if (GetNode()->LocalPosition().y > WinHeight) {
        _isWin = true;
        HomeEventDefine::Pass12_Win::SendEventMessage();
    }
}

// Any trigger piece is a thorn; the drag goes on from home.
void Pass12_BalloonListener::OnTriggerEnter2D(engine::Collider2D&) {
    if (_isWin) return;
    GetNode()->SetLocalPosition(HomePosition);
}
