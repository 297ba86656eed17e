/*
 * Registers AudioSource under its name; asking Has first avoids the error logged for a name
 * already taken.
 */
#include "engine/audio/AudioComponents.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/ComponentRegistry.h"

namespace engine {

void RegisterAudioComponents(ComponentRegistry& registry) {
    if (!registry.Has("AudioSource")) registry.Register<AudioSource>("AudioSource");
}

}  // namespace engine
