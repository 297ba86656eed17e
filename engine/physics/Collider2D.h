#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

// A 2D collider of its node. Only triggers report contacts, and only where at least one side
// has a Rigidbody2D. The collider follows its node's world transform every physics step.
class Collider2D : public Component {
public:
    enum class Kind { Box, Circle };

    virtual Kind ShapeKind() const = 0;
    // Whether contacts of this collider are reported (default true, as templates use it).
    bool IsTrigger() const { return _isTrigger; }
    void SetTrigger(bool trigger) { _isTrigger = trigger; }
    // Centre of the shape in the node's local space.
    Vec2 Offset() const { return _offset; }
    void SetOffset(Vec2 offset) { _offset = offset; }
    // The tag of the collider's node ("" when detached).
    const std::string& Tag() const;

    void Awake() override;
    void Configure(const nlohmann::json& settings, TemplateContext& context) override;

private:
    bool _isTrigger = true;
    Vec2 _offset{};
};

}  // namespace engine
