/*
 * Checks which cache folder CacheFolder::Resolve picks from a program name and the values of
 * XDG_CACHE_HOME and HOME, handed in as arguments so that the real environment plays no part.
 */
#include <gtest/gtest.h>

#include "engine/storage/CacheFolder.h"

using engine::CacheFolder;

namespace {

// Only absolute paths count: a relative XDG_CACHE_HOME or HOME would put the cache wherever the
// program happens to be started.
TEST(CacheFolderTest, TheUsersCacheFolderComesFromAnAbsoluteXdgCacheHomeOrHome) {
    struct Case {
        const char* xdg;
        const char* home;
        const char* folder;
    };
    // XDG_CACHE_HOME wins if usable; otherwise HOME with .cache is taken. Null and empty count
    // alike as unset, and with no usable value the result is empty.
    const Case cases[] = {
        {"/var/cache/u", "/home/u", "/var/cache/u/brainpass"},
        {"/var/cache/u/", "/home/u", "/var/cache/u/brainpass"},
        {"", "/home/u", "/home/u/.cache/brainpass"},
        {nullptr, "/home/u", "/home/u/.cache/brainpass"},
        {"cache", "/home/u", "/home/u/.cache/brainpass"},
        {"cache", "home", ""},
        {nullptr, nullptr, ""},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CacheFolder::Resolve("brainpass", c.xdg, c.home).string(), c.folder)
            << "XDG_CACHE_HOME=" << (c.xdg ? c.xdg : "(unset)") << " HOME=" << (c.home ? c.home : "(unset)");
    }
    EXPECT_TRUE(CacheFolder::Resolve("", "/var/cache/u", "/home/u").empty()) << "no program name, no folder of the whole cache";
}

}  // namespace
