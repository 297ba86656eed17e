#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "GameHarness.h"
#include "engine/platform/HeadlessPlatform.h"
#include "../support/SurfacePixels.h"

namespace {

std::vector<Uint32> Pixels(engine::HeadlessPlatform& p) {
    return testsupport::SurfacePixels(p.Surface());
}

engine::HeadlessPlatform& Platform(GameHarness& game) { return static_cast<engine::HeadlessPlatform&>(game.App().GetPlatform()); }

// Screens one after another: home, a level with its prompt panel, a level cleared, levels
// coming and going, the level select.
const std::vector<std::string> kSteps = {
    "until UIHome shown",
    "tap UIHome/Events/Buttons/StartGameButton",
    "tap PassUI/Events/Buttons/PromptButton",
    "wait 1",
    "tap PassUI/Prompt/Prompt/CloseButton",
    "tap Pass1/Events/Buttons/ExitButton",
    "tap PassUI/Clearance/Clearance/NextLevelButton",
    "drag Pass2/Events/Images/DoorImage 760 977 0.4",
    "tap Pass2/Events/Buttons/ExitButton",
    "tap PassUI/Clearance/Clearance/NextLevelButton",
    "tap PassUI/Events/Buttons/BackButton",
    "tap UIHome/Events/Buttons/SelectLevelButton",
    "frames 3",
};

// Played with the pictures made in the frame (screenshots as the tests take them) and with the
// worker, every frame drawn as a window draws it: the screenshot after each step is the same,
// pixel for pixel. A cold sprite cache, then the warm one the first play left.
TEST(PictureWorkerGameTest, ScreenshotsAreTheSameWithTheWorker) {
    for (const bool warm : {false, true}) {
        SCOPED_TRACE(warm ? "warm" : "cold");
        std::vector<std::vector<Uint32>> shots;
        std::filesystem::path cache;
        const std::filesystem::path keep = std::filesystem::temp_directory_path() / ("bp-worker-cache-" + std::to_string(::getpid()));
        {
            GameHarness::Setup setup;
            GameHarness game(setup);
            ASSERT_TRUE(game.Started());
            for (const std::string& step : kSteps) {
                ASSERT_EQ(game.Play(step), 0) << step << "\n" << game.Output();
                Platform(game).Render();
                shots.push_back(Pixels(Platform(game)));
            }
            std::filesystem::remove_all(keep);
            std::filesystem::copy(game.DataDir() / "raster-cache", keep, std::filesystem::copy_options::recursive);
        }
        GameHarness::Setup setup;
        setup.asyncPictures = true;
        if (warm) setup.rasterCache = keep;
        GameHarness game(setup);
        ASSERT_TRUE(game.Started());
        Platform(game).SetDrawEveryFrame(true);
        for (size_t i = 0; i < kSteps.size(); ++i) {
            SCOPED_TRACE(kSteps[i]);
            ASSERT_EQ(game.Play(kSteps[i]), 0) << game.Output();
            Platform(game).DrawComplete();
            EXPECT_TRUE(Pixels(Platform(game)) == shots[i]) << "the screenshot differs";
        }
        std::filesystem::remove_all(keep);
    }
}

// With the worker, once what the frames waited for has come, the picture painted a part at a
// time equals a full redraw.
TEST(PictureWorkerGameTest, WhatCameIsPaintedAsAFullRedrawPaintsIt) {
    GameHarness::Setup setup;
    setup.asyncPictures = true;
    GameHarness game(setup);
    ASSERT_TRUE(game.Started());
    auto& platform = Platform(game);
    platform.SetDrawEveryFrame(true);
    engine::TextureCache& cache = platform.GetRenderer().Cache();
    for (const std::string& step : kSteps) {
        SCOPED_TRACE(step);
        ASSERT_EQ(game.Play(step), 0) << game.Output();
        // Frames until nothing is waited for or being made (the game stands still meanwhile).
        for (int i = 0; i < 200 && (cache.Waiting() || cache.WorkerBusy() > 0); ++i) {
            while (cache.WorkerBusy() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            platform.Render();
        }
        const std::vector<Uint32> drawn = Pixels(platform);
        platform.GetRenderer().Invalidate();
        platform.Render();
        EXPECT_TRUE(drawn == Pixels(platform)) << "differs from a full redraw";
    }
}

}  // namespace
