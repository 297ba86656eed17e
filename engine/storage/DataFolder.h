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
    // The folder was named for this run (cliDir or $BRAINPASS_DATA_DIR), not the usual per-user one.
    static bool Named(const std::optional<std::string>& cliDir);
    // A new, empty folder under the system's temporary folder, for runs that must not touch the
    // player's data (a scenario without --data-dir). Falls back to Resolve's folder if none can
    // be made, which is logged.
    static std::filesystem::path MakeTemporary();

    // Makes what was written to the data folder survive a reload. Only a page needs this: its
    // folder lives in memory and is copied to the browser's IndexedDB here (in the background).
    // False when that cannot happen: the browser's storage is blocked, or an earlier read or
    // write of it failed or never answered.
    static bool Persist();

    // The page's per-user folder: IndexedDB-backed, mounted and loaded before the game starts
    // (a folder in memory when the browser's storage cannot be read).
    static constexpr const char* BrowserRoot = "/persistent";
    static constexpr const char* BrowserMemoryRoot = "/unsaved";
};

}  // namespace engine
