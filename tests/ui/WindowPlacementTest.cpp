// The window's remembered place: a damaged or missing file opens the window at its default place,
// never crashes, and a sound one puts it back.
#include <SDL.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/SdlWindowPlatform.h"
#include "engine/platform/WindowPlacement.h"
#include "engine/core/Screen.h"
#include "../support/TempDir.h"

namespace {

using engine::WindowPlacement;

// The temporary stream closes at the end of the statement, so the text is on disk before the next
// load. Opening it also drops what an earlier call wrote.
void Write(const std::filesystem::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

TEST(WindowPlacementTest, DamagedFilesReadAsNoPlacement) {
    TempDir dir("bp-placement");
    const auto file = dir.Path() / WindowPlacement::FileName;
    engine::Log::SetStderr(false);
    // This has to come before the first Write, while the folder holds no placement file.
    EXPECT_FALSE(WindowPlacement::Load(file)) << "absent";
    // The first three texts are no JSON object at all: empty, cut short, an array. The others
    // parse, but carry a bad value: another version, no height, a zero width, a huge height, a
    // string or a fraction for x, a number for the flag.
    const char* damaged[] = {
        "",
        "{",
        "[1, 2]",
        "{\"version\": 2, \"x\": 1, \"y\": 1, \"width\": 400, \"height\": 800}",
        "{\"version\": 1, \"x\": 1, \"y\": 1, \"width\": 400}",
        "{\"version\": 1, \"x\": 1, \"y\": 1, \"width\": 0, \"height\": 800}",
        "{\"version\": 1, \"x\": 1, \"y\": 1, \"width\": 400, \"height\": 99999999}",
        "{\"version\": 1, \"x\": \"1\", \"y\": 1, \"width\": 400, \"height\": 800}",
        "{\"version\": 1, \"x\": 1.5, \"y\": 1, \"width\": 400, \"height\": 800}",
        "{\"version\": 1, \"x\": 1, \"y\": 1, \"width\": 400, \"height\": 800, \"maximized\": 1}",
    };
    for (const char* text : damaged) {
        Write(file, text);
        EXPECT_FALSE(WindowPlacement::Load(file)) << text;
    }
    // Leading blanks are legal JSON, so the syntax of this 5002-byte file is sound.
    Write(file, std::string(5000, ' ') + "{}");
    EXPECT_FALSE(WindowPlacement::Load(file)) << "too large";
    engine::Log::SetStderr(true);
}

TEST(WindowPlacementTest, ASavedPlacementReadsBack) {
    TempDir dir("bp-placement");
    const auto file = dir.Path() / WindowPlacement::FileName;
    WindowPlacement p;
    // A window may lie left of the main display's origin, so the sign has to survive the round
    // trip.
    p.x = -30;
    p.y = 45;
    p.width = 540;
    p.height = 1188;
    p.maximized = true;
    ASSERT_TRUE(p.Save(file));
    const auto back = WindowPlacement::Load(file);
    // Asserted rather than expected, because the lines below dereference the result.
    ASSERT_TRUE(back);
    EXPECT_EQ(back->x, -30);
    EXPECT_EQ(back->y, 45);
    EXPECT_EQ(back->width, 540);
    EXPECT_EQ(back->height, 1188);
    EXPECT_TRUE(back->maximized);
    // No temporary file may stay beside the placement after a successful save.
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "window.json.tmp"));
}

// A placement from a monitor that is gone, or larger than the display, is fitted into the
// usable area of the display it opens on: no larger than it and wholly inside it.
TEST(WindowPlacementTest, APlacementIsFittedIntoTheUsableArea) {
    struct Case {
        const char* what;
        int x, y, w, h;
        int wantX, wantY, wantW, wantH;
    };
    // Usable area: 1920x1040 at (0, 40), a panel on top.
    const Case cases[] = {
        {"fits already", 100, 80, 540, 900, 100, 80, 540, 900},
        {"from a monitor to the right", 2500, 100, 540, 900, 1380, 100, 540, 900},
        {"from a monitor above and left", -3000, -2000, 540, 900, 0, 40, 540, 900},
        {"larger than the display", 100, 100, 2400, 1300, 0, 40, 1920, 1040},
        {"16384 square", 0, 0, 16384, 16384, 0, 40, 1920, 1040},
        {"hanging off the bottom", 200, 900, 540, 900, 200, 180, 540, 900},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WindowPlacement p;
        p.x = c.x;
        p.y = c.y;
        p.width = c.w;
        p.height = c.h;
        const WindowPlacement f = p.FittedInto(0, 40, 1920, 1040);
        EXPECT_EQ(f.x, c.wantX);
        EXPECT_EQ(f.y, c.wantY);
        EXPECT_EQ(f.width, c.wantW);
        EXPECT_EQ(f.height, c.wantH);
    }
}

// On SDL's dummy driver: the window takes the stored size, and writes its place when it closes.
TEST(WindowPlacementTest, TheWindowReopensWithTheSizeItWasLeftAt) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    TempDir dir("bp-placement");
    const auto file = dir.Path() / WindowPlacement::FileName;
    Write(file, "{\"version\": 1, \"x\": 0, \"y\": 0, \"width\": 500, \"height\": 700, \"maximized\": false}");
    engine::Engine engine;
    {
        engine::SdlWindowPlatform window(360, 792);
        if (!window.Ok()) GTEST_SKIP() << "no window on this machine: " << SDL_GetError();
        window.RememberPlacement(file, false);
        EXPECT_EQ(engine::Screen::Width(), 500);
        EXPECT_EQ(engine::Screen::Height(), 700);
        window.SetWindowSize(420, 924);
    }
    const auto saved = WindowPlacement::Load(file);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->width, 420);
    EXPECT_EQ(saved->height, 924);
    {
        // Saved far larger than any display and on a monitor that is gone: fitted to this one.
        Write(file, "{\"version\": 1, \"x\": 90000, \"y\": -90000, \"width\": 16384, \"height\": 16384}");
        engine::SdlWindowPlatform window(360, 792);
        SDL_Rect usable{};
        ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &usable), 0) << SDL_GetError();
        window.RememberPlacement(file, false);
        EXPECT_LE(engine::Screen::Width(), usable.w);
        EXPECT_LE(engine::Screen::Height(), usable.h);
    }
    {
        // --size keeps its own size; a damaged file changes nothing.
        Write(file, "{\"version\":");
        engine::Log::SetStderr(false);
        engine::SdlWindowPlatform window(360, 792);
        window.RememberPlacement(file, true);
        EXPECT_EQ(engine::Screen::Width(), 360);
        EXPECT_EQ(engine::Screen::Height(), 792);
        engine::Log::SetStderr(true);
    }
    engine::Screen::SetSize(720, 1584);
}

}  // namespace
