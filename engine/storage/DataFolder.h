#pragma once
#include <filesystem>
#include <optional>
#include <string>

namespace engine {

// Where the player's data (the store file, the log) lives on this machine.
class DataFolder {
public:
    static constexpr const char* EnvVar = "BRAINPASS_DATA_DIR";

    // The data folder, created if missing: cliDir (the app's --data-dir) if given and not
    // empty, else $BRAINPASS_DATA_DIR if set and not empty, else SDL's per-user folder for
    // SmallStudio/BrainPass, else ./data. Returned as an absolute path.
    static std::filesystem::path Resolve(std::optional<std::string> cliDir);
    // A new, empty folder under the system's temporary folder, for runs that must not touch the
    // player's data (a scenario without --data-dir). Falls back to Resolve's folder if none can
    // be made, which is logged.
    static std::filesystem::path MakeTemporary();
};

}  // namespace engine
