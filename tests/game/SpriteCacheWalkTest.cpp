// The sprite cache holds the whole game: after one walk through every level, drawn every frame,
// a second walk with the same cache finds every picture and text block on disk, rasterises none
// and writes none.
// A bound below what one pass writes, or a key that changes between starts, fails it.
#include <fstream>
#include <sstream>

#include "../support/TempDir.h"
#include "GameHarness.h"
#include "engine/platform/HeadlessPlatform.h"
#include "engine/ui/RasterDiskCache.h"

namespace {

namespace fs = std::filesystem;

struct Pass {
    engine::RasterDiskCache::Stats disk;
    uint64_t rasterised = 0;
};

Pass Walk(GameHarness& game, const std::string& script) {
    engine::HeadlessPlatform& platform = game.DrawEveryFrame();
    EXPECT_PLAYS(game, script);
    const auto stats = platform.GetRenderer().Cache().GetStats();
    return {engine::RasterDiskCache::GetStats(), stats.spriteRasterisations + stats.shapeRasterisations + stats.textRasterisations};
}

TEST(SpriteCacheWalkTest, ASecondWalkThroughEveryLevelFindsEveryPictureOnDisk) {
    std::ifstream in(fs::path(BP_SOURCE_DIR) / "tests/scenarios/wholegame.scn");
    std::stringstream script;
    script << in.rdbuf();
    ASSERT_FALSE(script.str().empty());
    TempDir kept("bp-walk-cache");
    GameSetup setup;
    {
        GameHarness first(setup);
        ASSERT_TRUE(first.Started());
        // The walk runs under the bound the game gives its window, not the default.
        EXPECT_EQ(engine::RasterDiskCache::MaxBytes(), engine::RasterDiskCache::BoundFor(setup.width, setup.height));
        const Pass cold = Walk(first, script.str());
        EXPECT_GT(cold.disk.written, 100u) << "every level's pictures are saved";
        EXPECT_EQ(cold.disk.written, cold.rasterised);
        fs::copy(first.DataDir() / "raster-cache", kept.Path() / "raster", fs::copy_options::recursive);
    }
    setup.rasterCache = kept.Path() / "raster";
    GameHarness second(setup);
    ASSERT_TRUE(second.Started());
    const Pass warm = Walk(second, script.str());
    EXPECT_EQ(warm.rasterised, 0u);
    EXPECT_EQ(warm.disk.written, 0u);
    EXPECT_EQ(warm.disk.misses, 0u);
    EXPECT_EQ(warm.disk.rejected, 0u);
    EXPECT_GT(warm.disk.hits, 100u);
}

}  // namespace
