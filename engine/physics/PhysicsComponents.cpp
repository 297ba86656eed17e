/*
 * Registers the physics component types under the names templates use, at most once per registry.
 */
#include "engine/physics/PhysicsComponents.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/Rigidbody2D.h"

namespace engine {

void RegisterPhysicsComponents(ComponentRegistry& registry) {
    // Rigidbody2D stands for all three: it is registered last, so finding it ends a repeated call.
    if (registry.Has("Rigidbody2D")) return;
    registry.Register<BoxCollider2D>("BoxCollider2D");
    registry.Register<CircleCollider2D>("CircleCollider2D");
    registry.Register<Rigidbody2D>("Rigidbody2D");
}

}  // namespace engine
