/*
 * Checks the mapping between canvas units and window pixels, and the lookup of files under search
 * roots. The window size is set through a static call and every conversion after it depends on
 * that size, so each case sets the size first. Points are sent from canvas to window or pointer
 * coordinates and then back, which holds both directions to one table of expected values. Each
 * test creates a context or an engine before it touches the static classes.
 */
#include <gtest/gtest.h>

#include "engine/core/FileResolver.h"
#include "engine/core/Engine.h"
#include "engine/core/Screen.h"
#include "UiTestSupport.h"

namespace {

using engine::Screen;
using engine::Vec2;

// The world point has its origin at the canvas centre with y up; the expected pixel counts from
// the window's top left with y down.
struct MappingCase {
    int w, h;
    Vec2 world;
    Vec2 topLeft;
};

TEST(ScreenTest, MapsCanvasToWindowPixels) {
    engine::Context context;
    const MappingCase cases[] = {
        // Exact reference aspect: half scale.
        {720, 1584, {0, 0}, {360, 792}},
        {720, 1584, {720, 1584}, {720, 0}},
        {720, 1584, {-720, -1584}, {0, 1584}},
        {720, 1584, {100, 200}, {410, 692}},
        // Wider window: the height decides the scale (1584 / 3168 = 0.5), the canvas is centred.
        {1000, 1584, {-720, 0}, {140, 792}},
        // Taller window: the width decides (1440 / 1440 = 1).
        {1440, 4000, {0, 1584}, {720, 416}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h << " world " << c.world.x << "," << c.world.y);
        Screen::SetSize(c.w, c.h);
        const Vec2 p = Screen::WorldToScreen(c.world);
        EXPECT_FLOAT_EQ(p.x, c.topLeft.x);
        EXPECT_FLOAT_EQ(p.y, c.topLeft.y);
        const Vec2 back = Screen::ScreenToWorld(p);
        EXPECT_NEAR(back.x, c.world.x, 1e-3f);
        EXPECT_NEAR(back.y, c.world.y, 1e-3f);
        // The pointer convention flips y about the window height.
        const Vec2 pointer = Screen::WorldToPointer(c.world);
        EXPECT_FLOAT_EQ(pointer.x, c.topLeft.x);
        // World (100, 200) lands at 692 from the top, so its pointer y is 1584 - 692 = 892.
        EXPECT_FLOAT_EQ(pointer.y, static_cast<float>(c.h) - c.topLeft.y);
        const Vec2 fromPointer = Screen::PointerToWorld(pointer);
        EXPECT_NEAR(fromPointer.x, c.world.x, 1e-3f);
        EXPECT_NEAR(fromPointer.y, c.world.y, 1e-3f);
    }
}

TEST(ScreenTest, ScaleIsTheSmallerFit) {
    engine::Context context;
    Screen::SetSize(1080, 2376);
    EXPECT_FLOAT_EQ(Screen::Scale(), 0.75f);
    // The width alone would allow 2000 / 1440, about 1.39, but the height still gives 2376 / 3168
    // = 0.75 and the smaller one wins.
    Screen::SetSize(2000, 2376);
    EXPECT_FLOAT_EQ(Screen::Scale(), 0.75f);
    Screen::SetSize(0, 0);  // a minimised window must not divide by zero
    EXPECT_GT(Screen::Scale(), 0.0f);
}

TEST(ScreenTest, ScreenRectIsTheNodesBoundsInWindowPixels) {
    engine::Engine world;
    Screen::SetSize(720, 1584);
    engine::Node* parent = world.CreateSceneNode("Parent");
    parent->SetLocalPosition({200, -400, 0});
    parent->SetLocalScale({2, 2, 1});
    engine::Node* n = parent->CreateChild("N");
    n->SetLocalPosition({50, 0, 0});
    n->SetSize({100, 40});
    // World centre (300, -400), world size 200 x 80; at scale 0.5: centre (510, 992), 100 x 40 px.
    engine::PixelRect r = Screen::ScreenRect(n);
    // The rect starts at its top-left corner: 510 - 50 = 460 and 992 - 20 = 972.
    EXPECT_FLOAT_EQ(r.x, 460);
    EXPECT_FLOAT_EQ(r.y, 972);
    EXPECT_FLOAT_EQ(r.w, 100);
    EXPECT_FLOAT_EQ(r.h, 40);
    // Turned a quarter, the bounds swap sides.
    n->SetRotationZ(90);
    r = Screen::ScreenRect(n);
    EXPECT_NEAR(r.w, 40, 1e-3);
    EXPECT_NEAR(r.h, 100, 1e-3);
}

TEST(FileResolverTest, FirstRootWithTheFileWinsAndEscapesAreRefused) {
    engine::Context context;
    const auto data = uitest::DataDir();
    // The order matters: a root that does not exist is passed over, and "star.svg" is found only
    // once the search reaches the last root.
    engine::FileResolver::SetSearchRoots({data / "missing-root", data.parent_path(), data});
    EXPECT_EQ(engine::FileResolver::Resolve("star.svg"), data / "star.svg");
    EXPECT_EQ(engine::FileResolver::Resolve("data/star.svg"), data.parent_path() / "data/star.svg");
    EXPECT_FALSE(engine::FileResolver::Resolve("nothing.svg"));
    // Several of these would lead to a real file if joined to a root, such as
    // "../ui/data/star.svg", so the refusal has to come from the form of the location and not from
    // a failed lookup.
    const char* refused[] = {"", "/etc/passwd", "../ui/data/star.svg", "data/../data/star.svg", "data\\star.svg",
                             "data//star.svg", "./star.svg", "data/", "C:/star.svg"};
    for (const char* loc : refused) {
        SCOPED_TRACE(loc);
        EXPECT_FALSE(engine::FileResolver::IsSafeLocation(loc));
        EXPECT_FALSE(engine::FileResolver::Resolve(loc));
    }
    // A directory is not a file.
    EXPECT_FALSE(engine::FileResolver::Resolve("data"));
}

}  // namespace
