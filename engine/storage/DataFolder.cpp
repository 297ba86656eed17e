#include "engine/storage/DataFolder.h"

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <system_error>

#include <SDL.h>

#include "engine/core/Log.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace engine {

namespace {

std::filesystem::path PlatformFolder() {
#ifdef __EMSCRIPTEN__
    // Only the page's mounted folder outlives a reload (node runs on the real file system). When
    // the browser's storage cannot be read, the page gives a folder in memory instead.
    const int page = EM_ASM_INT({
        var root = Module["bpPersistentRoot"];
        return !root ? 0 : root === UTF8ToString($0) ? 1 : 2;
    }, DataFolder::BrowserRoot);
    if (page == 1) return std::filesystem::path(DataFolder::BrowserRoot) / "BrainPass";
    if (page == 2) return std::filesystem::path(DataFolder::BrowserMemoryRoot) / "BrainPass";
#endif
    // SDL_GetPrefPath needs no SDL_Init and creates the folder itself.
    char* pref = SDL_GetPrefPath("SmallStudio", "BrainPass");
    if (!pref) {
        Log::Warning("store", std::string("no per-user data folder (") + SDL_GetError() + "); using ./data");
        return "data";
    }
    std::filesystem::path folder = pref;
    SDL_free(pref);
    return folder;
}

}  // namespace

bool DataFolder::Persist() {
#ifdef __EMSCRIPTEN__
    // False once the page knows its storage fails (blocked, an unanswered or failed read, a
    // failed write): what is saved then lives only until the tab closes.
    return EM_ASM_INT({
        if (!Module["bpPersist"]) return 1;
        return Module["bpPersist"]() ? 1 : 0;
    }) != 0;
#else
    return true;
#endif
}

bool DataFolder::Named(const std::optional<std::string>& cliDir) {
    if (cliDir && !cliDir->empty()) return true;
    const char* env = std::getenv(EnvVar);
    return env && *env;
}

std::filesystem::path DataFolder::Resolve(std::optional<std::string> cliDir) {
    std::filesystem::path folder;
    if (cliDir && !cliDir->empty()) {
        folder = *cliDir;
    } else if (const char* env = std::getenv(EnvVar); env && *env) {
        folder = env;
    } else {
        folder = PlatformFolder();
    }

    std::error_code ec;
    std::filesystem::path absolute = std::filesystem::absolute(folder, ec);
    if (!ec) folder = absolute.lexically_normal();
    if (!folder.has_filename() && folder.has_relative_path()) folder = folder.parent_path();  // drop a trailing '/'
    std::filesystem::create_directories(folder, ec);
    // Carry on: the store logs each failed save, and reads as defaults meanwhile.
    if (ec) Log::Error("store", "cannot create data folder " + folder.string() + ": " + ec.message());
    return folder;
}

std::filesystem::path DataFolder::MakeTemporary() {
    std::error_code ec;
    const std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (!ec) {
        std::string pattern = (base / "brainpass-run-XXXXXX").string();
        // mkdtemp makes the folder with a name no other run has, readable by this user only.
        if (mkdtemp(pattern.data())) return std::filesystem::path(pattern);
    }
    Log::Error("store", "cannot make a temporary data folder; using the usual one");
    return Resolve(std::nullopt);
}

}  // namespace engine
