// The window's own keys: F11 and Alt+Enter toggle full screen and never reach the game, so Enter
// with Alt held cannot confirm a question; other keys still do.
#include <SDL.h>

#include <cstdlib>
#include <memory>

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/platform/SdlWindowPlatform.h"
#include "engine/core/Screen.h"

namespace {

using engine::Input;

// The event starts zeroed, so fields not set here, such as the repeat count, stay 0 and the press
// reads as a first one rather than an auto-repeat.
SDL_Event Key(Uint32 type, SDL_Keycode key, Uint16 mod = KMOD_NONE) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = key;
    e.key.keysym.mod = mod;
    return e;
}

TEST(WindowKeysTest, FullScreenKeysToggleTheWindowAndAreNotGameKeys) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    engine::Log::SetStderr(false);
    engine::Engine engine;
    auto window = std::make_unique<engine::SdlWindowPlatform>(360, 792);
    if (!window->Ok()) GTEST_SKIP() << "no window on this machine: " << SDL_GetError();
    window->Attach(engine);
    struct Case {
        SDL_Keycode key;
        Uint16 mod;
        bool toggles;
    };
    const Case cases[] = {{SDLK_F11, KMOD_NONE, true}, {SDLK_RETURN, KMOD_LALT, true}, {SDLK_KP_ENTER, KMOD_RALT, true},
                          {SDLK_RETURN, KMOD_NONE, false}, {SDLK_ESCAPE, KMOD_NONE, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(SDL_GetKeyName(c.key));
        // Read anew for each case because the state carries over: from a windowed start F11 turns
        // full screen on, Alt+Enter off and Alt+keypad Enter on again, so the last two cases must
        // leave it on.
        const bool before = window->Fullscreen();
        // Press and release are both queued before the single step, so a plain key must count as
        // pressed even when its release arrives in the same frame.
        SDL_Event down = Key(SDL_KEYDOWN, c.key, c.mod), up = Key(SDL_KEYUP, c.key, c.mod);
        SDL_PushEvent(&down);
        SDL_PushEvent(&up);
        engine.Step(1.0f / 60.0f);
        EXPECT_EQ(Input::GetKeyDown(c.key), !c.toggles) << "reaches the game";
        EXPECT_EQ(window->Fullscreen(), c.toggles ? !before : before);
    }
    // The window goes while the engine it was attached to still exists. Log output and screen size
    // are static state shared with other tests, so both are set again afterwards.
    window.reset();
    engine::Log::SetStderr(true);
    engine::Screen::SetSize(720, 1584);
}

}  // namespace
