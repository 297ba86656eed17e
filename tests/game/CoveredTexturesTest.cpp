// The home background lies under every level window, fully covered by the level page: while
// covered it is neither drawn nor kept, and it comes back when the home window does.
#include "GameHarness.h"
#include "engine/platform/HeadlessPlatform.h"

namespace {

TEST(CoveredTexturesTest, TheCoveredHomeBackgroundIsLetGoAndComesBack) {
    GameSetup setup;
    setup.width = 1080;
    setup.height = 2376;
    GameHarness game(setup);
    ASSERT_TRUE(game.Started());
    engine::HeadlessPlatform& platform = game.DrawEveryFrame();
    engine::TextureCache& cache = platform.GetRenderer().Cache();
    const std::string background = "Sprites/UI/bg_home.svg";
    EXPECT_PLAYS(game, "until UIHome shown\nframes 2");
    EXPECT_EQ(cache.SpriteTextures(background), 1u);
    // Over a level, past the time an unused texture is kept.
    EXPECT_PLAYS(game, "tap UIHome/Events/Buttons/StartGameButton\nwait 11");
    EXPECT_EQ(cache.SpriteTextures(background), 0u) << "kept under the level page";
    const uint64_t rasterised = cache.GetStats().spriteRasterisations;
    EXPECT_PLAYS(game, "frames 30");
    EXPECT_EQ(cache.SpriteTextures(background), 0u) << "made again while covered";
    EXPECT_EQ(cache.GetStats().spriteRasterisations, rasterised);
    EXPECT_PLAYS(game, "tap PassUI/Events/Buttons/BackButton\nframes 2");
    EXPECT_EQ(cache.SpriteTextures(background), 1u);
}

}  // namespace
