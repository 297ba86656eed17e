// The one value a run starts with: each service reads its part of it when made, whichever of
// them is made first, and the command line wins over the install's file.
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../support/TempDir.h"
#include "engine/assets/AssetManager.h"
#include "engine/assets/UpdateSettings.h"
#include "engine/core/Engine.h"
#include "engine/core/FileResolver.h"
#include "engine/core/StartupSettings.h"
#include "engine/ui/RasterDiskCache.h"

namespace {
namespace fs = std::filesystem;

struct Order {
    const char* name;
    std::vector<std::function<void()>> touch;  // the services, made in this order
};

TEST(StartupSettings, EveryServiceReadsItsPartWhicheverIsMadeFirst) {
    TempDir dir("bp_startup");
    const fs::path builtin = dir.Path() / "Builtin";
    const fs::path data = dir.Path() / "data";
    fs::create_directories(builtin);
    std::ofstream(builtin / "update.json") << R"({"url": "https://install.example/", "maxTransfers": 2})";

    const std::function<void()> assets = [] { (void)engine::AssetManager::BuiltinRoot(); };
    const std::function<void()> resolver = [] { (void)engine::FileResolver::SearchRoots(); };
    const std::function<void()> updates = [] { (void)engine::UpdateSettings::Current(); };
    const std::function<void()> sprites = [] { (void)engine::RasterDiskCache::Enabled(); };
    const std::vector<Order> orders = {
        {"assets first", {assets, resolver, updates, sprites}},
        {"updates and sprites first", {updates, sprites, resolver, assets}},
    };
    for (const Order& order : orders) {
        SCOPED_TRACE(order.name);
        for (const bool commandLineUrl : {false, true}) {
            engine::StartupSettings startup;
            startup.dataFolder = data;
            startup.builtinRoot = builtin;
            startup.packagesRoot = dir.Path() / "packages";
            startup.rasterCacheFolder = data / "raster-cache";
            if (commandLineUrl) startup.updateUrl = "https://command.example/";
            engine::Engine world(startup);
            for (const auto& touch : order.touch) touch();

            EXPECT_EQ(engine::AssetManager::BuiltinRoot(), builtin);
            EXPECT_EQ(engine::AssetManager::PackagesRoot(), dir.Path() / "packages");
            EXPECT_EQ(engine::FileResolver::SearchRoots(), std::vector<fs::path>{builtin});
            const engine::UpdateSettings& u = engine::UpdateSettings::Current();
            EXPECT_EQ(u.url, commandLineUrl ? "https://command.example/" : "https://install.example/");
            EXPECT_EQ(u.maxTransfers, 2) << "the rest of the install's file still counts";
            EXPECT_EQ(u.cacheFolder, data / "Updates");
            EXPECT_EQ(u.sessionFolder, data / "WebSession");
            EXPECT_TRUE(engine::RasterDiskCache::Enabled());
            EXPECT_TRUE(fs::is_directory(data / "raster-cache"));
        }
    }
}

// Without settings (a test's engine) nothing is configured and nothing is made on disk.
TEST(StartupSettings, NoneGivenLeavesTheDefaults) {
    engine::Engine world;
    EXPECT_TRUE(engine::FileResolver::SearchRoots().empty());
    EXPECT_FALSE(engine::RasterDiskCache::Enabled());
    const engine::UpdateSettings& u = engine::UpdateSettings::Current();
    EXPECT_TRUE(u.url.empty());
    EXPECT_TRUE(u.cacheFolder.empty());
    EXPECT_EQ(u.maxTransfers, engine::UpdateSettings{}.maxTransfers);
}

}  // namespace
