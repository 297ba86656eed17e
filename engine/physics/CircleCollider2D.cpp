/*
 * Works out a circle's radius on each call and reads its override from template settings.
 */
#include "engine/physics/CircleCollider2D.h"

#include "engine/core/Json.h"
#include "engine/core/TemplateContext.h"

namespace engine {

float CircleCollider2D::Radius() const {
    if (_radius) return *_radius;
    // Height plays no part: an 80 by 200 node gives 40.
    return GetNode() ? GetNode()->Size().x * 0.5f : 0.0f;
}

void CircleCollider2D::Configure(const nlohmann::json& settings, TemplateContext& context) {
    Collider2D::Configure(settings, context);
    if (settings.contains("radius")) _radius = context.Float(settings, "radius", Radius());
}

}  // namespace engine
