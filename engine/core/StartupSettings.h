#pragma once
#include <filesystem>
#include <optional>
#include <string>

namespace engine {

enum class PlayMode;  // engine/assets/PlayMode.h

// Everything a run is started with, in one value: the command line over the install's own
// settings. The program fills it once and gives it to the engine (Engine(StartupSettings)); each
// service reads its part when it is made and nobody changes it afterwards. Empty fields mean
// "not given" and leave the service's own default (tests give none).
struct StartupSettings {
    // The player's data folder (store, log, downloads); empty: none given.
    std::filesystem::path dataFolder;
    // Raw package folders for editor simulation; empty: content/ of the source tree.
    std::filesystem::path contentRoot;
    // The built-in resources (start-up scene, update window); empty: beside the program.
    std::filesystem::path builtinRoot;
    // Built package folders; empty: the program's folder.
    std::filesystem::path packagesRoot;
    // Play mode chosen on the command line; empty: the start-up scene's.
    std::optional<PlayMode> playMode;
    // Where content updates come from, over the install's update.json; empty: the file's.
    std::string updateUrl;
    // PEM text of the key update manifests are signed with, over the file's; empty: the file's.
    std::string updatePublicKeyPem;
    // Fades and pop-ins play (off for headless screenshots: they show the settled screen).
    bool animate = true;
    // Folder of the rasterised-sprite cache; empty: no disk cache.
    std::filesystem::path rasterCacheFolder;
};

}  // namespace engine
