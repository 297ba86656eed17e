/*
 * Waking installs the physics world of the current engine; with no current engine, nothing
 * happens.
 */
#include "engine/physics/Rigidbody2D.h"

#include "engine/core/Engine.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

void Rigidbody2D::Awake() {
    if (Engine::HasCurrent()) PhysicsWorld::Install(Engine::Current());
}

}  // namespace engine
