/*
 * Fills the component registry by passing its one shared instance to the UI, physics and audio
 * registration functions in turn.
 */
#include "engine/platform/EngineComponents.h"

#include "engine/audio/AudioComponents.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/ui/UiComponents.h"

namespace engine {

void RegisterEngineComponents() {
    ComponentRegistry& registry = ComponentRegistry::Instance();
    RegisterUiComponents(registry);
    RegisterPhysicsComponents(registry);
    RegisterAudioComponents(registry);
}

}  // namespace engine
