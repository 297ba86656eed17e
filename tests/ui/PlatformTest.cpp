/*
 * Runs the window backend without a real display and checks what it makes of device events,
 * screenshots and display sizes. The fixture creates the platform, attaches it to an engine and
 * pushes SDL events, which a step of the engine turns into input state that the tests read back.
 * Screen size, log output and the video driver setting are shared by the whole process, so the
 * first two are put back after each test. The display fitting test needs no window and starts
 * SDL's video part itself.
 */
#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/platform/SdlWindowPlatform.h"
#include "engine/ui/Image.h"
#include "engine/core/Screen.h"

namespace {

using engine::Input;

// The window backend on SDL's dummy video driver: device events go through the same input path.
class WindowPlatformTest : public ::testing::Test {
protected:
    // The driver must be chosen before the platform is created, because SDL reads the variable
    // when video starts. A skip returns at once, so a platform that failed is not attached.
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        engine::Log::SetStderr(false);
        _platform = std::make_unique<engine::SdlWindowPlatform>(360, 792);
        if (!_platform->Ok()) GTEST_SKIP() << "no window on this machine: " << SDL_GetError();
        _platform->Attach(_engine);
    }
    void TearDown() override {
        // The platform goes before the screen size is put back, and while the engine it was
        // attached to still exists.
        _platform.reset();
        engine::Log::SetStderr(true);
        // The platform set the size to 360 by 792; other tests in this process would otherwise
        // inherit it.
        engine::Screen::SetSize(720, 1584);
    }
    // SDL copies the event into its queue, so the address of a parameter is enough. Nothing is
    // handled until Frame() runs.
    void Push(SDL_Event e) { SDL_PushEvent(&e); }
    void Frame() { _engine.Step(1.0f / 60.0f); }

    engine::Engine _engine;
    std::unique_ptr<engine::SdlWindowPlatform> _platform;
};

// The default device 0 stands for a real mouse; SDL_TOUCH_MOUSEID marks an event that SDL made
// from a touch.
SDL_Event MouseButton(Uint32 type, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    e.button.which = which;
    return e;
}

// Finger positions are fractions of the window from 0 to 1, whereas mouse events carry pixels.
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

TEST_F(WindowPlatformTest, AnExactSizeSetsTheScreen) {
    EXPECT_EQ(engine::Screen::Width(), 360);
    EXPECT_EQ(engine::Screen::Height(), 792);
}

// SDL counts y from the top and Input from the bottom, so 200 becomes 592.
TEST_F(WindowPlatformTest, MouseEventsDriveThePointerWithYUp) {
    Push(MouseButton(SDL_MOUSEBUTTONDOWN, 100, 200));
    Frame();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_FLOAT_EQ(Input::MousePosition().x, 100);
    EXPECT_FLOAT_EQ(Input::MousePosition().y, 792 - 200);
    // Touches arrive twice, once as a synthetic mouse event: that copy is ignored.
    Push(MouseButton(SDL_MOUSEBUTTONUP, 5, 5, SDL_TOUCH_MOUSEID));
    Frame();
    // Still held: taking the synthetic release as real would have ended the press at (5, 5).
    EXPECT_TRUE(Input::GetMouseButton(0));
    Push(MouseButton(SDL_MOUSEBUTTONUP, 120, 220));
    Frame();
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_FLOAT_EQ(Input::MousePosition().x, 120);
}

TEST_F(WindowPlatformTest, TheFirstFingerIsThePointerInPixels) {
    Push(Finger(SDL_FINGERDOWN, 7, 0.5f, 0.25f));
    Push(Finger(SDL_FINGERDOWN, 8, 0.9f, 0.9f));  // a second finger is ignored
    Frame();
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    // 0.5 * 360 = 180, and 0.25 * 792 = 198 from the top, which is 594 from the bottom. The second
    // finger would have given x = 324.
    EXPECT_FLOAT_EQ(Input::MousePosition().x, 180);
    EXPECT_FLOAT_EQ(Input::MousePosition().y, 792 - 198);
    Push(Finger(SDL_FINGERMOTION, 8, 0.1f, 0.1f));
    Push(Finger(SDL_FINGERMOTION, 7, 0.25f, 0.5f));
    Frame();
    // 0.25 * 360 = 90, from finger 7, although finger 8 moved in the same frame.
    EXPECT_FLOAT_EQ(Input::MousePosition().x, 90);
    Push(Finger(SDL_FINGERUP, 7, 0.25f, 0.5f));
    Frame();
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_FALSE(Input::PointerPresent()) << "a lifted finger hovers over nothing";
}

TEST_F(WindowPlatformTest, KeysGoDownOnceAndQuitIsHeard) {
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_k;
    Push(key);
    Frame();
    // 107 is the character code of 'k', which SDL uses as the key code as well.
    EXPECT_TRUE(Input::GetKeyDown(107));
    key.key.repeat = 1;  // held down: no new press
    Push(key);
    Frame();
    EXPECT_FALSE(Input::GetKeyDown(107));
    EXPECT_TRUE(Input::GetKey(107));
    EXPECT_FALSE(_platform->QuitRequested());
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    Push(quit);
    Frame();
    EXPECT_TRUE(_platform->QuitRequested());
}

// No frame is run first, so the shot itself has to bring the new red node into the picture.
TEST_F(WindowPlatformTest, ScreenshotReadsTheWindow) {
    engine::Node* n = _engine.CreateSceneNode("Red");
    n->SetSize({1440, 3168});
    n->AddComponent<engine::Image>()->SetColor({1, 0, 0, 1});
    const auto shot = std::filesystem::path(BP_BINARY_DIR) / "test_ui_window.png";
    // A picture left by an earlier run could otherwise pass for this one.
    std::filesystem::remove(shot);
    ASSERT_TRUE(_platform->Screenshot(shot.string()));
    SDL_Surface* png = IMG_Load(shot.string().c_str());
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(png->w, 360);
    EXPECT_EQ(png->h, 792);
    // The loaded file may have another pixel layout; converting makes the 32-bit read below valid.
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(png, SDL_PIXELFORMAT_ARGB8888, 0);
    // The pitch is in bytes, so it is divided by 4 to step through 32-bit pixels. Row 396 and
    // column 180 are the middle of 792 by 360.
    const Uint32 centre = static_cast<const Uint32*>(argb->pixels)[396 * (argb->pitch / 4) + 180];
    // The mask drops alpha and leaves red, green and blue.
    EXPECT_EQ(centre & 0x00FFFFFFu, 0x00FF0000u) << std::hex << centre;
    SDL_FreeSurface(argb);
    SDL_FreeSurface(png);
}

TEST(WindowFitTest, FitsThePortraitReferenceInsideTheDisplay) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    // The display can be queried only while video is running. The start is paired with the quit
    // below, after FitToDisplay has been called.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << SDL_GetError();
    SDL_Rect usable{};
    SDL_GetDisplayUsableBounds(0, &usable);
    int w = 0, h = 0;
    engine::SdlWindowPlatform::FitToDisplay(w, h);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    EXPECT_LE(h, usable.h);
    EXPECT_LE(w, usable.w);
    // The reference ratio is about 0.4545; the tolerance leaves room for rounding to whole pixels.
    EXPECT_NEAR(static_cast<float>(w) / static_cast<float>(h), 1440.0f / 3168.0f, 0.01f);
}

}  // namespace
