#include "Pass/Pass3/Pass3_ImageBoxCollider.h"

#include "EventDefine/HomeEventDefine.h"
#include "Tool/ImageEventListener.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"

namespace {
// 0.00001 squared in single precision: below this two points are the same.
constexpr float kSameSqr = 9.99999944e-11f;
// Canvas units a second. A piece snaps anywhere within 40 units of its slot, and at a crawl of
// 20 units a second it would still be creeping home nearly three seconds after the drop.
constexpr float kGlideSpeed = 120.0f;

engine::Vec3 MoveTowards(engine::Vec3 current, engine::Vec3 target, float maxStep) {
    const engine::Vec3 d = target - current;
    const float sqr = d.SqrMagnitude();
    if (sqr == 0.0f || (maxStep >= 0.0f && sqr <= maxStep * maxStep)) return target;
    const float dist = std::sqrt(sqr);
    return current + d * (maxStep / dist);
}
}  // namespace

void Pass3_ImageBoxCollider::OnTriggerEnter2D(engine::Collider2D& other) {
    engine::Node* self = GetNode();
    engine::Node* otherNode = other.GetNode();
    if (!otherNode || self->Tag() != otherNode->Tag()) return;
    // Snapped: the piece stops following the pointer and takes part in no further contacts.
    engine::Node::Destroy(self->GetComponent<engine::Rigidbody2D>());
    engine::Node::Destroy(self->GetComponent<ImageEventListener>());
    _targetPos = otherNode->LocalPosition();
}

void Pass3_ImageBoxCollider::Update() {
    if (_targetPos.SqrMagnitude() < kSameSqr) return;
    engine::Node* self = GetNode();
    const engine::Vec3 next = MoveTowards(self->LocalPosition(), _targetPos, kGlideSpeed * engine::Time::deltaTime());
    self->SetLocalPosition(next);
    if ((next - _targetPos).SqrMagnitude() < kSameSqr) {
        HomeEventDefine::Pass3_Success::SendEventMessage();
        engine::Node::Destroy(this);
    }
}
