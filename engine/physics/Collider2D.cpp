#include "engine/physics/Collider2D.h"

#include "engine/core/TemplateContext.h"
#include "engine/core/Engine.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

const std::string& Collider2D::Tag() const {
    static const std::string none;
    return GetNode() ? GetNode()->Tag() : none;
}

void Collider2D::Awake() {
    // A collider without a world would silently never report; the world installs once per engine.
    if (Engine::HasCurrent()) PhysicsWorld::Install(Engine::Current());
}

void Collider2D::Configure(const nlohmann::json& settings, TemplateContext& context) {
    _isTrigger = context.Bool(settings, "trigger", _isTrigger);
    _offset = context.Vec2Value(settings, "offset", _offset);
}

}  // namespace engine
