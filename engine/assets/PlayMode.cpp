/*
 * Maps each play mode to a constant name, and a value outside the enum to "Unknown".
 */
#include "engine/assets/PlayMode.h"


namespace engine {

const char* PlayModeName(PlayMode mode) {
    switch (mode) {
        case PlayMode::EditorSimulation: return "EditorSimulation";
        case PlayMode::Offline: return "Offline";
        case PlayMode::Host: return "Host";
        case PlayMode::Web: return "Web";
    }
    return "Unknown";
}

}  // namespace engine
