#pragma once
#include <optional>

#include "engine/physics/Collider2D.h"

namespace engine {

// A rectangle collider; its size is the node's size unless set.
class BoxCollider2D : public Collider2D {
public:
    Kind ShapeKind() const override { return Kind::Box; }
    // Size in the node's local units: the explicit size, else the node's current size.
    Vec2 Size() const;
    void SetSize(Vec2 size) { _size = size; }
    // Goes back to following the node's size.
    void ResetSize() { _size.reset(); }

    void Configure(const nlohmann::json& settings, TemplateContext& context) override;

private:
    std::optional<Vec2> _size;
};

}  // namespace engine
