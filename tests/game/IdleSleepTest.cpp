// A window that painted nothing sleeps until the engine's next due time (or input). Played frame
// by frame here: no frame may paint before the time the engine gave after a frame that painted
// nothing, or the sleeping window would have shown it late.
#include <cmath>
#include <string>
#include <vector>

#include "GameHarness.h"
#include "engine/core/Time.h"
#include "engine/platform/HeadlessPlatform.h"

namespace {

TEST(IdleSleepTest, NothingPaintsBeforeTheTimeAnIdleFrameWasGiven) {
    GameSetup setup;
    setup.animate = true;                 // fades and pop-ins play as in a window
    setup.adSettings = R"({"loadDelay": 12})";  // the prompt first waits for an ad, then gives up
    GameHarness game(setup);
    ASSERT_TRUE(game.Started());
    engine::HeadlessPlatform& platform = game.DrawEveryFrame();
    const engine::Renderer& r = platform.GetRenderer();
    int sleeps = 0;
    // Steps `seconds` of frames without input and checks each against the last idle horizon.
    auto quiet = [&](float seconds) {
        float horizon = -1.0f;
        const int frames = static_cast<int>(std::lround(seconds * 60.0f));
        for (int i = 0; i < frames; ++i) {
            const uint64_t before = r.FramesPainted();
            game.Frames(1);
            const float now = engine::Time::time();
            const bool painted = r.FramesPainted() != before;
            if (horizon >= 0.0f && now >= horizon - 1e-4f) horizon = -1.0f;  // the window woke here
            if (painted) {
                ASSERT_LT(horizon, 0.0f) << "painted at " << now << " s while the window would sleep until " << horizon << " s";
            } else if (horizon < 0.0f) {
                const float due = engine::Engine::Current().NextDueIn();
                if (due > 1.0f / 60.0f) {
                    horizon = now + due;
                    ++sleeps;
                }
            }
        }
    };
    const std::vector<std::pair<std::string, float>> steps = {
        {"until UIHome shown", 3.0f},
        {"tap UIHome/Events/Buttons/StartGameButton", 2.0f},
        {"tap Pass1/Events/Buttons/ExitButton\ntap PassUI/Clearance/Clearance/NextLevelButton", 1.0f},
        {"tap PassUI/Events/Buttons/PromptButton", 1.0f},
        {"tap PassUI/Prompt/Prompt/PromptsButton", 10.5f},  // gives up waiting at 10 s
        {"tap PassUI/Prompt/Prompt/PromptsButton", 8.0f},   // waits again; an ad arrives, its video plays
    };
    for (const auto& [script, seconds] : steps) {
        SCOPED_TRACE(script);
        ASSERT_EQ(game.Play(script), 0) << game.Output();
        quiet(seconds);
        if (HasFatalFailure()) return;
    }
    // The idle stretches did let the window sleep.
    EXPECT_GT(sleeps, 0);
}

}  // namespace
