/*
 * Drags a face piece and, on contact with the tagged target, shrinks it away while it drifts
 * towards that target. While _isPlay holds, Update moves the piece by the pointer's movement
 * between frames. The contact clears _isPlay, and from then on IE_Move sets the position, ending
 * by destroying the piece and sending Pass14_Expression.
 */
#include "Pass/Pass14/Pass14_ExpressionLinstener.h"

#include "EventDefine/HomeEventDefine.h"
#include "GameLogic/GameManager.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider2D.h"

void Pass14_ExpressionLinstener::Awake() {
    _isDown = false;
    _isPlay = true;
}

void Pass14_ExpressionLinstener::OnPointerDown(const engine::PointerEvent&) {
    if (!_isPlay) return;
    _downPosition = engine::Input::MousePositionInWindow();
    _isDown = true;
    GetNode()->SetAsLastSibling();
}

void Pass14_ExpressionLinstener::OnPointerUp(const engine::PointerEvent&) {
    if (!_isPlay) return;
    _isDown = false;
}

void Pass14_ExpressionLinstener::Update() {
    if (!_isDown || !_isPlay) return;
    const engine::Vec3 now = engine::Input::MousePositionInWindow();
    const engine::Vec3 c = GameManager::Instance()->CoordinateTransformation(now - _downPosition);
    GetNode()->SetLocalPosition(GetNode()->LocalPosition() + c);
    _downPosition = now;
}

// Every tagged contact starts an absorb, also one while the piece is already being absorbed.
void Pass14_ExpressionLinstener::OnTriggerEnter2D(engine::Collider2D& other) {
    engine::Node* target = other.GetNode();
    if (!target || target->Tag() != "pass14_expression") return;
    // Cleared first so that Update stops adding pointer movement to the position IE_Move works on.
    _isPlay = false;
    StartCoroutine(IE_Move(target->Ref()));
}

engine::Routine Pass14_ExpressionLinstener::IE_Move(engine::NodeRef tf) {
    for (;;) {
        engine::Node* self = GetNode();
        engine::Node* target = tf.Get();
        if (!self || !target) co_return;  // the target went first: the piece stays where it is
        const engine::Vec3 o = self->LocalPosition();
        // Both positions are local, so the step is right only if the two nodes' parents share the
        // same frame.
        const engine::Vec3 t = target->LocalPosition();
        // Each frame covers a hundredth of the remaining gap, so the piece never quite arrives;
        // after 50 frames about 60% of the gap is left. The scale below ends the loop.
        self->SetLocalPosition({o.x + (t.x - o.x) / 100.0f, o.y + (t.y - o.y) / 100.0f, o.z + (t.z - o.z) / 100.0f});
        const engine::Vec3 s = self->LocalScale();
        // From a scale of 1 this takes about 50 frames to reach zero.
        self->SetLocalScale({s.x - 0.02f, s.y - 0.02f, s.z});
        if (self->LocalScale().x <= 0.0f) {
            engine::Node::Destroy(self);
            HomeEventDefine::Pass14_Expression::SendEventMessage();
            co_return;
        }
        co_await engine::WaitForFrame{};
    }
}
