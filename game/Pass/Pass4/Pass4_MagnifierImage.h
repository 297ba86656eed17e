#pragma once
#include "engine/core/Component.h"
#include "engine/physics/TriggerHandler2D.h"

// The level-4 magnifier: reports its lens reaching and leaving the collider that carries its tag.
class Pass4_MagnifierImage : public engine::Component, public engine::ITriggerHandler2D {
public:
    void OnTriggerEnter2D(engine::Collider2D& other) override;
    void OnTriggerExit2D(engine::Collider2D& other) override;

private:
    bool SameTag(engine::Collider2D& other);
};
