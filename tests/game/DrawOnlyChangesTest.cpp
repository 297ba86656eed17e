#include <string>
#include <vector>

#include "GameHarness.h"
#include "engine/platform/HeadlessPlatform.h"
#include "../support/SurfacePixels.h"

namespace {

std::vector<Uint32> Pixels(engine::HeadlessPlatform& p) {
    return testsupport::SurfacePixels(p.Surface());
}

// Where two pictures first differ, for the failure message.
std::string FirstDifference(const std::vector<Uint32>& a, const std::vector<Uint32>& b, int width) {
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) return "first at " + std::to_string(i % static_cast<size_t>(width)) + "," + std::to_string(i / static_cast<size_t>(width));
    return "none";
}

// The game drawn every frame, as a window does; after every step of a long play (drags,
// tweens, panels opening and closing, texts changing, levels coming and going) the picture
// on the target equals a full redraw of the same frame, pixel for pixel. Each frame walks the
// scene once, also when it meets pictures never made before.
TEST(DrawOnlyChangesTest, ThePictureAlwaysEqualsAFullRedraw) {
    GameHarness game;
    ASSERT_TRUE(game.Started());
    engine::HeadlessPlatform& platform = game.DrawEveryFrame();
    const engine::Renderer& renderer = platform.GetRenderer();
    const uint64_t walks = renderer.SceneWalks(), frames = renderer.FramesDrawn();
    const std::vector<std::string> steps = {
        "until UIHome shown",
        "frames 30",
        "tap UIHome/Events/Buttons/StartGameButton",
        "frames 2",
        "tap PassUI/Events/Buttons/PromptButton",
        "frames 5",  // the panel still coming in
        "wait 3",
        "tap PassUI/Prompt/Prompt/CloseButton",
        "frames 3",
        "tap Pass1/Events/Buttons/ExitButton",
        "tap PassUI/Clearance/Clearance/NextLevelButton",
        "press Pass2/Events/Images/DoorImage",
        "move 500 977",
        "move 640 977",
        "move 760 977",
        "release",
        "tap Pass2/Events/Buttons/ExitButton",
        "tap PassUI/Clearance/Clearance/NextLevelButton",
        "drag Pass3/Events/Images/Image2 Pass3/Picture/Slots/Slot2 0.4",
        "frames 10",  // gliding home
        "wait 1.5",
        "tap PassUI/Events/Buttons/BackButton",
        "frames 2",
        "tap UIHome/Events/Buttons/SelectLevelButton",
        "frames 20",
    };
    for (const std::string& step : steps) {
        SCOPED_TRACE(step);
        ASSERT_EQ(game.Play(step), 0) << game.Output();
        const std::vector<Uint32> drawn = Pixels(platform);
        platform.GetRenderer().Invalidate();
        platform.Render();
        const std::vector<Uint32> full = Pixels(platform);
        ASSERT_TRUE(drawn == full) << "differs from a full redraw, " << FirstDifference(drawn, full, platform.Surface()->w);
    }
    EXPECT_GT(renderer.FramesDrawn() - frames, steps.size());
    EXPECT_EQ(renderer.SceneWalks() - walks, renderer.FramesDrawn() - frames) << "walks of the scene, one a frame";
}

// From the first frame to the home: every painted frame shows a whole window (the update
// window, then the home), never the empty frame between the two scenes nor the home's
// background alone; the update window's background is the home's, so the home's first frame
// repaints only what differs.
TEST(DrawOnlyChangesTest, TheStartPaintsNoHalfBuiltScene) {
    GameHarness game;
    ASSERT_TRUE(game.Started());
    engine::HeadlessPlatform& platform = game.DrawEveryFrame();
    const engine::Renderer& r = platform.GetRenderer();
    uint64_t painted = r.FramesPainted();
    int frames = 0;
    for (; frames < 600 && !game.App().HomeShown(); ++frames) {
        game.App().StepFrame();
        if (r.FramesPainted() == painted) continue;
        painted = r.FramesPainted();
        EXPECT_GE(r.LastFrame().images, 4) << "frame " << frames << " drew a scene not yet built";
    }
    ASSERT_TRUE(game.App().HomeShown());
    const SDL_Rect area = r.LastFrame().painted;
    EXPECT_LT(static_cast<int64_t>(area.w) * area.h, int64_t{720} * 1584 / 2) << "the home's first frame repainted the window";
}

// Nothing moves on the home window once it is in: frames keep coming, nothing is painted.
TEST(DrawOnlyChangesTest, AFrameWithNothingChangedPaintsNothing) {
    GameHarness game;
    ASSERT_TRUE(game.Started());
    engine::HeadlessPlatform& platform = game.DrawEveryFrame();
    ASSERT_EQ(game.Play("until UIHome shown\nwait 2"), 0) << game.Output();
    const engine::Renderer& r = platform.GetRenderer();
    const uint64_t asked = r.FramesDrawn(), painted = r.FramesPainted();
    game.Frames(120);
    EXPECT_EQ(r.FramesDrawn(), asked + 120);
    EXPECT_EQ(r.FramesPainted(), painted) << "an idle home window is painted again";
    // A press on a button tints it: that frame is painted.
    ASSERT_EQ(game.Play("press UIHome/Events/Buttons/StartGameButton"), 0) << game.Output();
    EXPECT_GT(r.FramesPainted(), painted);
}

}  // namespace
