/*
 * Hands the callback each physics and audio component name with a factory that makes it, one after
 * another before returning, so the caller decides how to register them.
 */
#include "engine/physics/PhysicsAudioComponents.h"

#include "engine/audio/AudioSource.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/Rigidbody2D.h"

namespace engine {

void ForEachPhysicsAudioComponentType(
    const std::function<void(const char* typeName, std::function<std::shared_ptr<Component>()> make)>& fn) {
    fn("BoxCollider2D", ComponentFactory<BoxCollider2D>());
    fn("CircleCollider2D", ComponentFactory<CircleCollider2D>());
    fn("Rigidbody2D", ComponentFactory<Rigidbody2D>());
    fn("AudioSource", ComponentFactory<AudioSource>());
}

}  // namespace engine
