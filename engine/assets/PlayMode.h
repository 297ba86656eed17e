#pragma once

namespace engine {

// How packages find their content.
enum class PlayMode {
    EditorSimulation = 0,  // the raw content folder of the source tree, no manifest
    Offline = 1,           // a built package shipped next to the program
    Host = 2,              // a built package, updated from a server
    Web = 3,               // a built package served to a browser
};
const char* PlayModeName(PlayMode mode);

}  // namespace engine
