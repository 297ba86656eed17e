#pragma once
#include <filesystem>

#include "engine/assets/PlayMode.h"

namespace engine {

// How a package is initialised.
struct PackageOptions {
    PlayMode mode = PlayMode::EditorSimulation;
    // The package folder; empty means the default for the mode (AssetManager::ContentRoot() or
    // PackagesRoot(), then the package's name).
    std::filesystem::path root;
    // Built packages: check every file's size against the manifest, and its SHA-256 on the
    // bytes of its first read.
    bool verify = true;
};

}  // namespace engine
