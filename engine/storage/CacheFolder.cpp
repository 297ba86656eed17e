/*
 * Builds the path of a program's cache folder from environment values by path arithmetic alone;
 * nothing here creates the folder or checks that it exists.
 */
#include "engine/storage/CacheFolder.h"

#include <cstdlib>

namespace engine {

namespace {
bool Absolute(const char* path) { return path && path[0] == '/'; }
}  // namespace

std::filesystem::path CacheFolder::Resolve(std::string_view app, const char* xdgCacheHome, const char* home) {
    // Without a name the result would be the cache folder that all programs share.
    if (app.empty()) return {};
    if (Absolute(xdgCacheHome)) return (std::filesystem::path(xdgCacheHome) / app).lexically_normal();
    if (Absolute(home)) return (std::filesystem::path(home) / ".cache" / app).lexically_normal();
    return {};
}

std::filesystem::path CacheFolder::Resolve(std::string_view app) {
#if defined(__linux__) && !defined(__ANDROID__) && !defined(__EMSCRIPTEN__)
    return Resolve(app, std::getenv("XDG_CACHE_HOME"), std::getenv("HOME"));
#else
    (void)app;
    return {};
#endif
}

}  // namespace engine
