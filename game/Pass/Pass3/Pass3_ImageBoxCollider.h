#pragma once
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/physics/TriggerHandler2D.h"

// A level-3 piece: snaps on touching the slot with its tag, then glides home at 120 units/s.
class Pass3_ImageBoxCollider : public engine::Component, public engine::ITriggerHandler2D {
public:
    void Update() override;
    void OnTriggerEnter2D(engine::Collider2D& other) override;

    engine::Vec3 TargetPos() const { return _targetPos; }

private:
    // The zero vector means no target yet.
    engine::Vec3 _targetPos{};
};
