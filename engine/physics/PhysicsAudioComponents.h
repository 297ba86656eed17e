#pragma once
#include <functional>
#include <memory>

#include "engine/core/Component.h"

namespace engine {

// Lists the template component types of physics and audio (BoxCollider2D, CircleCollider2D,
// Rigidbody2D, AudioSource) with a factory for each, for the component registry.
void ForEachPhysicsAudioComponentType(
    const std::function<void(const char* typeName, std::function<std::shared_ptr<Component>()> make)>& fn);

}  // namespace engine
