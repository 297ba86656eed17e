#pragma once
#include <filesystem>
#include <string_view>

namespace engine {

// Where a program keeps what it can make again (rasterised sprites): the user's cache folder,
// which backups skip and the user may empty at any time, not the data folder.
class CacheFolder {
public:
    // $XDG_CACHE_HOME/app when that is an absolute path (a relative one is to be ignored), else
    // $HOME/.cache/app when HOME is an absolute path; empty when neither is, or where the
    // platform has no such folder (a page), so the caller keeps its cache elsewhere.
    static std::filesystem::path Resolve(std::string_view app);
    // The same from given values (null: unset), for callers and tests that do not read the
    // environment.
    static std::filesystem::path Resolve(std::string_view app, const char* xdgCacheHome, const char* home);
};

}  // namespace engine
