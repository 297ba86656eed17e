/*
 * Drags a lamp until it touches a collider with the same tag, then glides it to its unit's origin
 * and lights it. Press, release and Update act only while _isPlay holds; the matching contact
 * clears it, which leaves the movement to the tween. When the glide ends, the callback shows the
 * lit picture and sends Pass15_Lamp.
 */
#include "Pass/Pass15/Pass15_LampListener.h"

#include "EventDefine/HomeEventDefine.h"
#include "GameLogic/GameManager.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider2D.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Image.h"

void Pass15_LampListener::Awake() {
    _isDown = false;
    _isPlay = true;
}

void Pass15_LampListener::OnPointerDown(const engine::PointerEvent&) {
    if (!_isPlay) return;
    engine::Node* lamp = GetNode();
    // The whole unit in front of the other units, the lamp in front of its lit picture.
    if (engine::Node* unit = lamp->Parent()) unit->SetAsLastSibling();
    _downPosition = engine::Input::MousePositionInWindow();
    _isDown = true;
    lamp->SetAsLastSibling();
}

void Pass15_LampListener::OnPointerUp(const engine::PointerEvent&) {
    if (!_isPlay) return;
    _isDown = false;
}

void Pass15_LampListener::Update() {
    if (!_isDown || !_isPlay) return;
    const engine::Vec3 now = engine::Input::MousePositionInWindow();
    const engine::Vec3 c = GameManager::Instance()->CoordinateTransformation(now - _downPosition);
    GetNode()->SetLocalPosition(GetNode()->LocalPosition() + c);
    // The next frame measures from here, so each movement is added once.
    _downPosition = now;
}

void Pass15_LampListener::OnTriggerEnter2D(engine::Collider2D& other) {
    if (!_isPlay) return;
    engine::Node* self = GetNode();
    engine::Node* otherNode = other.GetNode();
    // A contact with another tag changes nothing and the drag goes on.
    if (!otherNode || otherNode->Tag() != self->Tag()) return;
    // Later contacts now return at the top, so a lamp starts one glide and sends at most one
    // message.
    _isPlay = false;
    // Checked references: the level may be left while the lamp is still gliding.
    engine::NodeRef lampRef = self->Ref();
    engine::NodeRef unitRef = self->Parent() ? self->Parent()->Ref() : engine::NodeRef();
    // Local zero is the parent's origin, so the lamp ends at its own unit wherever it made
    // contact. The callback is appended and therefore waits for the move to finish.
    engine::TweenSequence()
        .Append(engine::TweenLocalMove(self, engine::Vec3{0.0f, 0.0f, 0.0f}, 0.5f))
        .AppendCallback([lampRef, unitRef] {
            engine::Node* lamp = lampRef.Get();
            engine::Node* unit = unitRef.Get();
            if (!lamp || !unit) return;
            engine::Node* lit = unit->FindChild("Image");
            // Without the "Image" child the callback stops here, and no Pass15_Lamp message is
            // sent.
            if (!lit) return;
            auto* litImage = lit->GetComponent<engine::Image>();
            auto* lampImage = lamp->GetComponent<engine::Image>();
            // A missing image component only skips the recolouring; the lit picture and the
            // message still follow.
            if (litImage && lampImage) lampImage->SetColor(litImage->GetColor());
            lit->SetActive(true);
            HomeEventDefine::Pass15_Lamp::SendEventMessage();
        })
        .SetLink(self);
}
