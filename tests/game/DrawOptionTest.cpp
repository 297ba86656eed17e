/*
 * Runs the headless game twice, without and then with the draw option parsed from an argument
 * list, and compares how many frames the renderer draws over five steps.
 */
#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

#include "GameApp.h"
#include "engine/platform/Platform.h"

namespace {

// --draw: a headless run that draws every frame as a window does; without it, none is drawn.
TEST(DrawOptionTest, HeadlessDrawsEveryFrameOnlyWhenAsked) {
    for (bool draw : {false, true}) {
        SCOPED_TRACE(draw ? "--draw" : "no --draw");
        const char* argv[] = {"game", "--headless", "--draw"};
        GameOptions o;
        std::string error;
        // A count of 2 ends the list before --draw, so one array serves both passes.
        ASSERT_TRUE(o.Parse(draw ? 3 : 2, const_cast<char**>(argv), error)) << error;
        EXPECT_EQ(o.draw, draw);
        const auto data = std::filesystem::temp_directory_path() / ("bp-draw-option-" + std::to_string(::getpid()));
        std::filesystem::remove_all(data);
        o.dataDir = data.string();
        o.packagesDir = BP_BINARY_DIR;
        o.seed = 1;
        {
            // Scoped so that the app is gone before its data folder is removed.
            GameApp app(o);
            ASSERT_TRUE(app.Start(error)) << error;
            // Taken after Start, so frames drawn during startup do not enter the difference.
            const uint64_t before = app.GetPlatform().GetRenderer().FramesDrawn();
            for (int i = 0; i < 5; ++i) app.StepFrame();
            EXPECT_EQ(app.GetPlatform().GetRenderer().FramesDrawn() - before, draw ? 5u : 0u);
        }
        std::filesystem::remove_all(data);
    }
}

}  // namespace
