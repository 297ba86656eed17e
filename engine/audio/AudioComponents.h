#pragma once

namespace engine {

class ComponentRegistry;

// Adds AudioSource for templates; kept when already there.
void RegisterAudioComponents(ComponentRegistry& registry);

}  // namespace engine
