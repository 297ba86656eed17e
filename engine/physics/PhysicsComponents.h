#pragma once

namespace engine {

class ComponentRegistry;

// Adds BoxCollider2D, CircleCollider2D and Rigidbody2D for templates; types already there are kept.
void RegisterPhysicsComponents(ComponentRegistry& registry);

}  // namespace engine
