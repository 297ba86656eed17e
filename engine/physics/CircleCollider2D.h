#pragma once
#include <optional>

#include "engine/physics/Collider2D.h"

namespace engine {

// A circle collider; its radius is half the node's width unless set.
class CircleCollider2D : public Collider2D {
public:
    Kind ShapeKind() const override { return Kind::Circle; }
    // Radius in the node's local units: the explicit radius, else half the node's current width.
    float Radius() const;
    void SetRadius(float radius) { _radius = radius; }

    void Configure(const nlohmann::json& settings, TemplateContext& context) override;

private:
    std::optional<float> _radius;
};

}  // namespace engine
