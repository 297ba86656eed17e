/*
 * Works out a box's size on each call, from its own setting or else its node.
 */
#include "engine/physics/BoxCollider2D.h"

#include "engine/core/Json.h"
#include "engine/core/TemplateContext.h"

namespace engine {

Vec2 BoxCollider2D::Size() const {
    if (_size) return *_size;
    return GetNode() ? GetNode()->Size() : Vec2{};
}

void BoxCollider2D::Configure(const nlohmann::json& settings, TemplateContext& context) {
    Collider2D::Configure(settings, context);
    // Any value stored here stops the box following its node.
    if (settings.contains("size")) _size = context.Vec2Value(settings, "size", Size());
}

}  // namespace engine
