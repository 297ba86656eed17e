#pragma once

namespace engine {

// Registers every engine component type (UI widgets, colliders, audio) in the current context's
// registry. Safe to call again.
void RegisterEngineComponents();

}  // namespace engine
