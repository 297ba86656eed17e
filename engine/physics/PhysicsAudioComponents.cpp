#include "engine/physics/PhysicsAudioComponents.h"

#include "engine/audio/AudioSource.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/Rigidbody2D.h"

namespace engine {
namespace {
template <class T>
std::function<std::shared_ptr<Component>()> Maker() {
    return [] { return std::static_pointer_cast<Component>(std::make_shared<T>()); };
}
}  // namespace

void ForEachPhysicsAudioComponentType(
    const std::function<void(const char* typeName, std::function<std::shared_ptr<Component>()> make)>& fn) {
    fn("BoxCollider2D", Maker<BoxCollider2D>());
    fn("CircleCollider2D", Maker<CircleCollider2D>());
    fn("Rigidbody2D", Maker<Rigidbody2D>());
    fn("AudioSource", Maker<AudioSource>());
}

}  // namespace engine
