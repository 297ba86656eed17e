/*
 * Builds small widget trees on a canvas, draws them offscreen, and checks the colour at chosen
 * canvas points and the texture cache's counters. The canvas is 1440 by 3168 units with its origin
 * in the middle and y upwards; the window is 720 by 1584 pixels, so one pixel is two units. A test
 * adds nodes, calls `Render` (or `Frames` where the frame loop matters), and then reads the
 * surface, which keeps the last drawing until the next one. Cache tests take a copy of the
 * counters after a first drawing and compare later counts with it.
 */
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "../support/TempDir.h"
#include "UiTestSupport.h"
#include "engine/ui/Button.h"
#include "engine/ui/GridLayout.h"
#include "engine/ui/Image.h"
#include "engine/ui/LineRenderer.h"
#include "engine/ui/Mask.h"
#include "engine/ui/Text.h"

namespace {

using engine::Color;
using engine::Node;
using engine::Vec2;
using uitest::Near;

constexpr Color kBackgroundColor{0.1f, 0.1f, 0.3f, 1.0f};  // dark blue, (26, 26, 77)

// Fixture for the drawing tests: a background over the whole canvas, helpers that add one widget
// each, and pixel and counter readers. Positions given to the helpers are relative to the parent
// node.
class RenderTest : public uitest::UiTest {
protected:
    // The background is added before the widgets of a test, so they draw over it as later
    // siblings. Any point nothing else covers then reads (26, 26, 77), which is how the tests tell
    // that something is not drawn.
    RenderTest() {
        Node* bg = Add(_canvas, "Background", {0, 0}, {1440, 3168});
        bg->AddComponent<engine::Image>()->SetColor(kBackgroundColor);
    }
    engine::Image* AddImage(Node* parent, const std::string& name, Vec2 pos, Vec2 size, Color color) {
        auto* image = Add(parent, name, pos, size)->AddComponent<engine::Image>();
        image->SetColor(color);
        return image;
    }
    // The text is white because the tests look for its ink by counting pixels near (255, 255,
    // 255).
    engine::Text* AddText(Node* parent, const std::string& name, Vec2 pos, Vec2 size, const std::string& s, float fontSize) {
        auto* text = Add(parent, name, pos, size)->AddComponent<engine::Text>();
        text->SetText(s);
        text->SetFontSize(fontSize);
        text->SetColor({1, 1, 1, 1});
        return text;
    }
    // Pixels inside the window rectangle that are close to the colour.
    int CountNear(const engine::PixelRect& r, int red, int green, int blue, int tolerance = 40) const {
        int n = 0;
        // The rectangle is cut to the window, so a strip beside a node may reach past the edge.
        // Edges are truncated and the end is exclusive: y 10.7 with height 20 gives rows 10 to 29.
        for (int y = std::max(0, static_cast<int>(r.y)); y < std::min(engine::Screen::Height(), static_cast<int>(r.y + r.h)); ++y)
            for (int x = std::max(0, static_cast<int>(r.x)); x < std::min(engine::Screen::Width(), static_cast<int>(r.x + r.w)); ++x)
                n += Near(PixelAt(x, y), red, green, blue, tolerance);
        return n;
    }
    // Returns a copy, so a test can keep the counts from before a step and compare them with those
    // after it.
    engine::TextureCache::Stats Stats() { return _platform->GetRenderer().Cache().GetStats(); }
};

// The whole widget set in one tree, drawn offscreen and written as a PNG.
TEST_F(RenderTest, ScreenshotShowsEveryWidgetWhereItIs) {
    auto* sprite = AddImage(_canvas, "Sprite", {-400, 1000}, {300, 300}, {1, 1, 1, 1});
    sprite->SetSprite("star.svg");
    auto* rounded = AddImage(_canvas, "Rounded", {400, 1000}, {400, 200}, {0, 1, 0, 1});
    rounded->SetShape(engine::Image::Shape::Rounded);
    rounded->SetRadius(60);
    auto* circle = AddImage(_canvas, "Circle", {0, 600}, {300, 300}, {1, 1, 0, 1});
    circle->SetShape(engine::Image::Shape::Circle);
    // A thin bar turned a quarter: tall on screen, not wide.
    AddImage(_canvas, "Bar", {-500, 200}, {400, 40}, {1, 0, 1, 1})->GetNode()->SetRotationZ(90);
    engine::Text* text = AddText(_canvas, "Title", {0, -200}, {1000, 300}, "你好，世界", 120);

    Node* button = Add(_canvas, "Button", {400, 200}, {300, 150});
    button->AddComponent<engine::Image>()->SetColor({1, 0.5f, 0, 1});
    button->AddComponent<engine::Button>();

    Node* lineFrame = Add(_canvas, "LineFrame", {0, -600}, {10, 10});
    // The line's own node sits at the canvas centre and its frame 600 below. The points are given
    // in the frame, so a line drawn relative to its own node would miss the places checked later.
    auto* line = Add(_canvas, "Line", {0, 0}, {10, 10})->AddComponent<engine::LineRenderer>();
    line->SetFrame(lineFrame);
    line->SetPositionCount(2);
    line->SetPosition(0, {-300, 0, 0});
    line->SetPosition(1, {300, 0, 0});
    line->SetWidth(30);
    line->SetColor({0, 1, 1, 1});

    Node* grid = Add(_canvas, "Grid", {0, -1000}, {800, 400});
    auto* layout = grid->AddComponent<engine::GridLayout>();
    // Cell centres are 150 + 20 = 170 apart, so two columns put them at x -85 and 85. Four cells
    // make two rows, at 85 above and below the grid's centre.
    layout->SetCellSize({150, 150});
    layout->SetSpacing({20, 20});
    layout->SetColumns(2);
    for (int i = 0; i < 4; ++i) AddImage(grid, "Cell" + std::to_string(i), {}, {10, 10}, {1, 1, 1, 1});
    layout->Rebuild();

    Node* mask = Add(_canvas, "Mask", {0, -1400}, {200, 100});
    mask->AddComponent<engine::Mask>();
    // The child is 600 by 600 in a mask of 200 by 100, so without clipping it would cover all
    // three points checked for the mask.
    AddImage(mask, "Inside", {0, 0}, {600, 600}, {1, 1, 0, 1});

    Frames();
    const auto shot = std::filesystem::path(BP_BINARY_DIR) / "test_ui_widgets.png";
    // A picture left by an earlier run must not pass for this one. Removing a file that is not
    // there is no error.
    std::filesystem::remove(shot);
    ASSERT_TRUE(_platform->Screenshot(shot.string()));

    // The PNG is the window, and far from one colour.
    SDL_Surface* png = IMG_Load(shot.string().c_str());
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(png->w, 720);
    EXPECT_EQ(png->h, 1584);
    // `IMG_Load` hands the surface to the caller, who has to free it. The platform's surface below
    // belongs to the platform and is not freed here.
    SDL_FreeSurface(png);
    std::set<Uint32> colours;
    SDL_Surface* s = _platform->Surface();
    // Every third pixel each way is enough, 240 by 528 samples. The pitch is in bytes, so a
    // quarter of it is the row step in 32-bit pixels.
    for (int y = 0; y < s->h; y += 3)
        for (int x = 0; x < s->w; x += 3) colours.insert(static_cast<const Uint32*>(s->pixels)[y * (s->pitch / 4) + x]);
    // The scene has about nine flat colours, so passing twenty takes the blended pixels of soft
    // edges as well.
    EXPECT_GT(colours.size(), 20u);

    EXPECT_TRUE(Near(PixelAtWorld({0, 1400}), 26, 26, 77)) << "background";
    // The SVG: red square with a blue disc in the middle.
    EXPECT_TRUE(Near(PixelAtWorld({-400, 1000}), 0, 0, 255));
    // 130 from the centre of a sprite that reaches 150: inside the square's corner and outside the
    // disc.
    EXPECT_TRUE(Near(PixelAtWorld({-400 - 130, 1000 + 130}), 255, 0, 0));
    // Rounded rectangle: filled in the middle, background in the cut corner.
    EXPECT_TRUE(Near(PixelAtWorld({400, 1000}), 0, 255, 0));
    // Five units in from both edges. The corner's arc has its centre 60 in, so this point is 55
    // away from it on each axis, about 78 in all, and lies outside the radius of 60.
    EXPECT_TRUE(Near(PixelAtWorld({400 - 195, 1000 + 95}), 26, 26, 77));
    // Circle: filled at the centre, not in the rectangle's corner.
    EXPECT_TRUE(Near(PixelAtWorld({0, 600}), 255, 255, 0));
    // 140 away on each axis is about 198 from the centre, beyond the circle's radius of 150 but
    // still inside its 300 by 300 rectangle.
    EXPECT_TRUE(Near(PixelAtWorld({140, 740}), 26, 26, 77));
    // The turned bar reaches up, not sideways.
    EXPECT_TRUE(Near(PixelAtWorld({-500, 380}), 255, 0, 255));
    // Turned, the bar reaches 200 up and down but only 20 to each side. The point above, 180 up,
    // is covered; this one, 180 to the left, would be covered only if the turn were lost.
    EXPECT_TRUE(Near(PixelAtWorld({-680, 200}), 26, 26, 77));
    // Button image at full colour while interactable.
    EXPECT_TRUE(Near(PixelAtWorld({400, 200}), 255, 128, 0));
    // The line runs through its frame's origin.
    EXPECT_TRUE(Near(PixelAtWorld({0, -600}), 0, 255, 255));
    EXPECT_TRUE(Near(PixelAtWorld({250, -600}), 0, 255, 255));
    // 50 below the line, whose width of 30 reaches 15 to each side.
    EXPECT_TRUE(Near(PixelAtWorld({0, -650}), 26, 26, 77));
    // Grid cells: 2 x 2 around the grid's centre.
    EXPECT_TRUE(Near(PixelAtWorld({-85, -1000 + 85}), 255, 255, 255));
    EXPECT_TRUE(Near(PixelAtWorld({85, -1000 - 85}), 255, 255, 255));
    EXPECT_TRUE(Near(PixelAtWorld({0, -1000}), 26, 26, 77)) << "spacing between cells";
    // The mask shows its child only inside its own rectangle.
    EXPECT_TRUE(Near(PixelAtWorld({90, -1400}), 255, 255, 0));
    // The mask reaches 100 sideways and 50 up and down. So x 90 shows the child, x 120 is cut off,
    // and so is the point 70 below the centre.
    EXPECT_TRUE(Near(PixelAtWorld({120, -1400}), 26, 26, 77));
    EXPECT_TRUE(Near(PixelAtWorld({0, -1470}), 26, 26, 77));

    // Text pixels are in the text's rectangle and nowhere around it.
    const engine::PixelRect r = engine::Screen::ScreenRect(text->GetNode());
    EXPECT_GT(CountNear(r, 255, 255, 255), 500);
    // Window y grows downwards, so the strip above the text starts at a smaller y. Both strips are
    // 60 pixels high and as wide as the text's node.
    const engine::PixelRect above{r.x, r.y - 60, r.w, 60}, below{r.x, r.y + r.h, r.w, 60};
    EXPECT_EQ(CountNear(above, 255, 255, 255), 0);
    EXPECT_EQ(CountNear(below, 255, 255, 255), 0);
    // The default font resolves to a face that has the Chinese glyphs (no boxes drawn instead).
    TTF_Font* font = _platform->GetRenderer().Cache().Font(engine::Text::kDefaultFont, 60);
    // Asserted because the glyph queries below need a font to ask.
    ASSERT_NE(font, nullptr);
    EXPECT_TRUE(TTF_GlyphIsProvided32(font, U'你'));
    EXPECT_TRUE(TTF_GlyphIsProvided32(font, U'关'));
}

// One text node is moved through three alignments. Each case looks at a spot where the ink must be
// and at one where it must not, so text that ignored the setting would fail.
TEST_F(RenderTest, TextIsAlignedInItsNode) {
    struct AlignCase {
        engine::Text::Align align;
        engine::Text::VAlign valign;
        Vec2 inked;  // a canvas point near where the text lies
        Vec2 blank;  // where it does not
    };
    const AlignCase cases[] = {
        {engine::Text::Align::Left, engine::Text::VAlign::Top, {-420, 220}, {420, -220}},
        {engine::Text::Align::Right, engine::Text::VAlign::Bottom, {420, -220}, {-420, 220}},
        {engine::Text::Align::Center, engine::Text::VAlign::Middle, {0, 0}, {-420, 220}},
    };
    // Solid squares fill most of their cell, so a probe lying over a glyph is sure to meet many
    // white pixels, which thin strokes would not promise.
    engine::Text* text = AddText(_canvas, "T", {0, 0}, {1000, 600}, "■■", 100);
    for (const auto& c : cases) {
        text->SetAlign(c.align);
        text->SetVAlign(c.valign);
        _platform->Render();
        // The probe is 80 pixels, or 160 units, wide and high. Around (-420, 220) it covers x -500
        // to -340 and y 140 to 300, which is exactly the top left corner of the 1000 by 600 node.
        const engine::PixelRect near{engine::Screen::WorldToScreen(c.inked).x - 40, engine::Screen::WorldToScreen(c.inked).y - 40, 80, 80};
        const engine::PixelRect far{engine::Screen::WorldToScreen(c.blank).x - 40, engine::Screen::WorldToScreen(c.blank).y - 40, 80, 80};
        EXPECT_GT(CountNear(near, 255, 255, 255), 50) << static_cast<int>(c.align);
        EXPECT_EQ(CountNear(far, 255, 255, 255), 0) << static_cast<int>(c.align);
    }
}

TEST_F(RenderTest, LongChineseTextWrapsWithinTheNodeWidth) {
    // At size 80 about 7 characters fit into 600 units, so these 25 run over four lines of 7, 7, 7
    // and 4.
    engine::Text* text = AddText(_canvas, "T", {0, 0}, {600, 2000}, "把放大镜拖到屏幕中间然后点击出口就可以通过这一关了", 80);
    text->SetVAlign(engine::Text::VAlign::Top);
    _platform->Render();
    const engine::PixelRect r = engine::Screen::ScreenRect(text->GetNode());
    // Nothing spills sideways, and the text runs over several lines.
    EXPECT_EQ(CountNear({r.x - 80, r.y, 80, r.h}, 255, 255, 255), 0);
    EXPECT_EQ(CountNear({r.x + r.w, r.y, 80, r.h}, 255, 255, 255), 0);
    // The font size in window pixels: 80 units at half scale are 40. Lines are at least about that
    // high, so the band starting three of them down is reached only by text that wrapped several
    // times.
    const float line = 80 * engine::Screen::Scale();
    EXPECT_GT(CountNear({r.x, r.y + 3 * line, r.w, line}, 255, 255, 255), 100) << "a fourth line";
}

TEST_F(RenderTest, TexturesAreMadeOnceAndTintedAfterwards) {
    engine::Text* text = AddText(_canvas, "T", {0, 0}, {1000, 300}, "第1关", 100);
    engine::Image* sprite = AddImage(_canvas, "S", {0, 800}, {300, 300}, {1, 1, 1, 1});
    sprite->SetSprite("star.svg");
    _platform->Render();
    const auto first = Stats();
    _platform->Render();
    // Counts are compared with the copy taken after the first drawing, not with fixed numbers, so
    // what the background needed does not matter.
    EXPECT_EQ(Stats().textRasterisations, first.textRasterisations) << "same text twice";
    EXPECT_EQ(Stats().spriteRasterisations, first.spriteRasterisations);

    text->SetColor({1, 0, 0, 0.5f});
    // No drawing has happened since the colours were set, so the surface still shows the sprite
    // untinted. This is the value that the tint below has to change.
    EXPECT_TRUE(Near(PixelAtWorld({-130, 930}), 255, 0, 0));
    sprite->SetColor({0.5f, 0.5f, 1, 1});
    _platform->Render();
    EXPECT_EQ(Stats().textRasterisations, first.textRasterisations) << "colour change";
    EXPECT_EQ(Stats().spriteRasterisations, first.spriteRasterisations);
    // The square's red of 255 times 0.5 is 128. The tolerance is narrow so that a tint left out or
    // applied twice (64) would show.
    EXPECT_TRUE(Near(PixelAtWorld({-130, 930}), 128, 0, 0, 8)) << "the tint reaches the pixels";

    text->SetText("第2关");
    _platform->Render();
    EXPECT_EQ(Stats().textRasterisations, first.textRasterisations + 1);
    // Another node with the same text shares the texture.
    AddText(_canvas, "T2", {0, -600}, {1000, 300}, "第2关", 100);
    // The second node is white while the first is half transparent red, so sharing also shows that
    // the colour is no part of what a text texture is looked up by. Text, size and node width are
    // the same.
    _platform->Render();
    EXPECT_EQ(Stats().textRasterisations, first.textRasterisations + 1);
    // A new drawn size is a new rasterisation of the sprite.
    sprite->GetNode()->SetSize({200, 200});
    _platform->Render();
    // The node went from 300 to 200 units, which is 150 to 100 pixels. Changing the size makes a
    // new raster, unlike changing the scale, which the next test covers.
    EXPECT_EQ(Stats().spriteRasterisations, first.spriteRasterisations + 1);
}

TEST_F(RenderTest, AScaledFlippedOrTurnedSpriteKeepsItsOneRasterisation) {
    struct Case {
        const char* name;
        // Called with i from 1 to 50 and a drawing after each, so every step sets the whole
        // transform from i and does not add to the last one.
        std::function<void(engine::Node*, int)> step;  // frame i of the animation
    };
    const std::vector<Case> cases = {
        {"shrinking", [](engine::Node* n, int i) {
             // Falls by 0.02 a frame: 0.5 at frame 25 and nothing at frame 50, so the last frame
             // also covers a sprite of no size.
             const float s = 1.0f - 0.02f * static_cast<float>(i);
             n->SetLocalScale({s, s, 1});
         }},
        // A card's flip: its width goes to nothing and back mirrored.
        {"flipping", [](engine::Node* n, int i) { n->SetLocalScale({1.0f - 0.04f * static_cast<float>(i), 1, 1}); }},
        {"turning by quarters", [](engine::Node* n, int i) { n->SetRotationZ(90.0f * static_cast<float>(i)); }},
        {"spinning", [](engine::Node* n, int i) { n->SetRotationZ(7.0f * static_cast<float>(i)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 401 units are 200.5 pixels, so the width does not fall on whole pixels; rounding that
        // differs between frames or turns would ask for a second raster.
        engine::Image* sprite = AddImage(_canvas, c.name, {0, 0}, {401, 300}, {1, 1, 1, 1});
        sprite->SetSprite("star.svg");
        _platform->Render();
        // Taken after the first drawing, so the one rasterisation the sprite needs is not counted
        // against the animation.
        const auto before = Stats();
        for (int i = 1; i <= 50; ++i) {
            c.step(sprite->GetNode(), i);
            _platform->Render();
        }
        EXPECT_EQ(Stats().spriteRasterisations, before.spriteRasterisations) << "drawn scaled or turned, never rasterised again";
        // Quarter turns and mirrors are copies made once each (three turns and at most four
        // mirrored ones), not one per frame.
        EXPECT_LE(Stats().turnBakes - before.turnBakes, 7u);
        // Without this the sprite would go on being drawn under the following cases and mix into
        // their counts.
        engine::Node::Destroy(sprite->GetNode());
    }
}

TEST_F(RenderTest, AnAnimatedColourKeepsFewTexturesAlive) {
    engine::Image* image = AddImage(_canvas, "Fade", {0, 0}, {400, 400}, {1, 1, 1, 1});
    image->SetShape(engine::Image::Shape::Circle);
    _platform->Render();
    const auto before = Stats();
    for (int i = 0; i < 60; ++i) {
        // Sixty different alphas, from 0 to 59/60, over one white circle. A texture made for each
        // colour would add about sixty, while the check below allows four.
        image->SetColor({1, 1, 1, static_cast<float>(i) / 60.0f});
        _platform->Render();
    }
    EXPECT_EQ(Stats().shapeRasterisations, before.shapeRasterisations);
    EXPECT_LE(Stats().liveTextures, before.liveTextures + 4);
    // Full alpha again, so the background does not mix into the blue, and the narrow tolerance
    // shows that the shape itself is kept in white and coloured when drawn.
    image->SetColor({0, 0, 1, 1});
    _platform->Render();
    EXPECT_TRUE(Near(PixelAtWorld({0, 0}), 0, 0, 255, 4));
}

TEST_F(RenderTest, NewSearchRootsAreLookedUpAfresh) {
    engine::FileResolver::SetSearchRoots({uitest::DataDir() / "nowhere"});
    AddImage(_canvas, "S", {0, 0}, {300, 300}, {1, 1, 1, 1})->SetSprite("star.svg");
    _platform->Render();
    // The flat rectangle has the image's own colour. Having drawn once without the file, the
    // sprite must not be remembered as missing when the roots change.
    EXPECT_TRUE(Near(PixelAtWorld({0, 0}), 255, 255, 255)) << "missing: a flat white rectangle";
    engine::FileResolver::SetSearchRoots({uitest::DataDir()});
    _platform->Render();
    EXPECT_TRUE(Near(PixelAtWorld({0, 0}), 0, 0, 255)) << "found now: the blue disc";
}

// Packages becoming ready change the roots every few frames at start: what still resolves to
// the same file keeps its texture (a window-sized background is costly to make again), what
// now resolves elsewhere is made again from the new file.
TEST_F(RenderTest, ARootChangeRemakesOnlyWhatNowResolvesElsewhere) {
    // `empty` is a root without any files, and `other` has its own `star.svg`, a plain green
    // square that cannot be taken for the red and blue one.
    TempDir empty("bp-roots-empty"), other("bp-roots-other");
    {
        std::ofstream(other.Path() / "star.svg")
            << "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100'><rect width='100' height='100' fill='#00FF00'/></svg>";
    }
    AddImage(_canvas, "S", {0, 0}, {300, 300}, {1, 1, 1, 1})->SetSprite("star.svg");
    AddText(_canvas, "T", {0, 800}, {1000, 300}, "第1关", 100);
    _platform->Render();
    const auto first = Stats();
    ASSERT_TRUE(Near(PixelAtWorld({0, 0}), 0, 0, 255));

    // The new root is searched first but has nothing, so both names still lead to the files used
    // before. Only the list of roots has changed, and that alone must not cost a texture.
    engine::FileResolver::SetSearchRoots({empty.Path(), uitest::DataDir()});
    _platform->Render();
    EXPECT_EQ(Stats().spriteRasterisations, first.spriteRasterisations) << "same file: kept";
    EXPECT_EQ(Stats().textRasterisations, first.textRasterisations) << "same font: kept";
    EXPECT_TRUE(Near(PixelAtWorld({0, 0}), 0, 0, 255));

    // Now the first root has a `star.svg` of its own, and it wins over the one in the data folder.
    engine::FileResolver::SetSearchRoots({other.Path(), uitest::DataDir()});
    _platform->Render();
    EXPECT_EQ(Stats().spriteRasterisations, first.spriteRasterisations + 1) << "another file: made again";
    EXPECT_TRUE(Near(PixelAtWorld({0, 0}), 0, 255, 0)) << "the new file is what is drawn";

    // A package's check that comes to apply to a file read before it: read again, through it.
    engine::FileResolver::SetReadCheck(other.Path(), [](const std::string&, std::string_view, std::string& error) {
        error = "is damaged";
        return false;
    });
    // The roots are the same as for the green drawing, so the read check is the only difference
    // between the two.
    engine::FileResolver::SetSearchRoots({other.Path(), uitest::DataDir()});
    _platform->Render();
    // White, not blue: a refused file does not make the lookup go on to the star in the data
    // folder.
    EXPECT_TRUE(Near(PixelAtWorld({0, 0}), 255, 255, 255)) << "refused now: a flat white rectangle";
    // Read checks are shared state and this one names a temporary folder, so it must not outlive
    // the test.
    engine::FileResolver::ClearReadChecks();
}

TEST_F(RenderTest, MissingSpritesAndBrokenFilesDrawFlatAndWarnOnce) {
    std::vector<std::string> warnings;
    // Keeps warnings that mention a sprite, so that other messages cannot disturb the count. The
    // sink writes to `warnings` by reference and is removed before the vector goes.
    const int sink = engine::Log::AddSink([&](engine::Log::Level level, std::string_view line) {
        if (level == engine::Log::Level::Warning && line.find("sprite") != std::string_view::npos) warnings.emplace_back(line);
    });
    AddImage(_canvas, "Missing", {-300, 0}, {200, 200}, {1, 0, 0, 1})->SetSprite("nothing/here.svg");
    AddImage(_canvas, "Broken", {300, 0}, {200, 200}, {0, 1, 0, 1})->SetSprite("broken.svg");
    // A path that climbs out of the search root with `..` is expected to be treated like a missing
    // file, wherever it leads.
    AddImage(_canvas, "Escape", {0, 600}, {200, 200}, {0, 0, 1, 1})->SetSprite("../data/star.svg");
    _platform->Render();
    // Drawn a second time on purpose: three warnings after two drawings means one for each sprite,
    // where warning at every drawing would give six.
    _platform->Render();
    engine::Log::RemoveSink(sink);
    EXPECT_EQ(warnings.size(), 3u);
    EXPECT_TRUE(Near(PixelAtWorld({-300, 0}), 255, 0, 0));
    EXPECT_TRUE(Near(PixelAtWorld({300, 0}), 0, 255, 0));
    EXPECT_TRUE(Near(PixelAtWorld({0, 600}), 0, 0, 255));
}

TEST_F(RenderTest, HiddenNodesAndDisabledWidgetsAreNotDrawn) {
    AddImage(_canvas, "Hidden", {-300, 0}, {200, 200}, {1, 0, 0, 1})->GetNode()->SetActive(false);
    AddImage(_canvas, "Disabled", {300, 0}, {200, 200}, {0, 1, 0, 1})->SetEnabled(false);
    Node* parent = Add(_canvas, "HiddenParent", {0, 600}, {10, 10});
    AddImage(parent, "Child", {0, 0}, {200, 200}, {0, 0, 1, 1});
    // Three ways of not being drawn are covered: a node switched off, a widget disabled on an
    // active node, and here an active child below a parent that is switched off.
    parent->SetActive(false);
    _platform->Render();
    EXPECT_TRUE(Near(PixelAtWorld({-300, 0}), 26, 26, 77));
    EXPECT_TRUE(Near(PixelAtWorld({300, 0}), 26, 26, 77));
    EXPECT_TRUE(Near(PixelAtWorld({0, 600}), 26, 26, 77));
}

TEST_F(RenderTest, LaterSiblingsDrawOnTopAndNestedMasksIntersect) {
    AddImage(_canvas, "Under", {0, 0}, {400, 400}, {1, 0, 0, 1});
    AddImage(_canvas, "Over", {100, 0}, {400, 400}, {0, 1, 0, 1});
    Node* outer = Add(_canvas, "Outer", {0, 1000}, {400, 400});
    outer->AddComponent<engine::Mask>();
    Node* inner = Add(outer, "Inner", {200, 0}, {400, 400});  // overlaps the right half of outer
    inner->AddComponent<engine::Mask>();
    // Far larger than both masks, so only they limit it. The outer one spans x -200 to 200 and the
    // inner one 0 to 400, which leaves 0 to 200: x 100 is yellow, -100 fails the inner mask and
    // 300 the outer.
    AddImage(inner, "Fill", {0, 0}, {2000, 2000}, {1, 1, 0, 1});
    _platform->Render();
    // The two images overlap from x -100 to 200. At 150 the later one covers the earlier; at -150
    // there is only the earlier.
    EXPECT_TRUE(Near(PixelAtWorld({150, 0}), 0, 255, 0));
    EXPECT_TRUE(Near(PixelAtWorld({-150, 0}), 255, 0, 0));
    EXPECT_TRUE(Near(PixelAtWorld({100, 1000}), 255, 255, 0)) << "inside both masks";
    EXPECT_TRUE(Near(PixelAtWorld({-100, 1000}), 26, 26, 77)) << "outside the inner mask";
    EXPECT_TRUE(Near(PixelAtWorld({300, 1000}), 26, 26, 77)) << "outside the outer mask";
}

TEST_F(RenderTest, CanvasLayersDrawBySortingOrderAndAreNotClippedByOuterMasks) {
    // Later in child order but a lower layer: the panel must still come out on top.
    Node* panel = Add(_canvas, "Panel", {0, 0}, {400, 400});
    // The nested canvas makes the panel a layer of its own. Without the order of 10 the red image,
    // added later and larger, would cover the panel as an ordinary later sibling.
    auto* layer = panel->AddComponent<engine::Canvas>();
    layer->SetOverrideSorting(true);
    layer->SetSortingOrder(10);
    AddImage(panel, "Face", {0, 0}, {400, 400}, {0, 1, 0, 1});
    AddImage(_canvas, "Level", {0, 0}, {800, 800}, {1, 0, 0, 1});
    // A layer inside a mask is not clipped by it.
    Node* mask = Add(_canvas, "Mask", {0, 1000}, {100, 100});
    mask->AddComponent<engine::Mask>();
    // The popup reaches 200 from the centre and the mask only 50, so the point checked 150 to the
    // right is drawn only if the layer ignores the mask.
    Node* popup = Add(mask, "Popup", {0, 0}, {400, 400});
    auto* popupLayer = popup->AddComponent<engine::Canvas>();
    popupLayer->SetOverrideSorting(true);
    popupLayer->SetSortingOrder(1);
    AddImage(popup, "Face", {0, 0}, {400, 400}, {0, 0, 1, 1});
    _platform->Render();
    EXPECT_TRUE(Near(PixelAtWorld({0, 0}), 0, 255, 0)) << "the layer above";
    EXPECT_TRUE(Near(PixelAtWorld({300, 0}), 255, 0, 0)) << "the level around it";
    EXPECT_TRUE(Near(PixelAtWorld({150, 1000}), 0, 0, 255)) << "outside the mask, inside the popup";
    // The extra parentheses keep the macro from taking the comma between the braces as one between
    // its arguments.
    EXPECT_EQ(panel->Size(), (Vec2{400, 400})) << "a nested canvas keeps its rectangle";
}

TEST_F(RenderTest, ButtonTintsItsImageWhenNotInteractable) {
    Node* node = Add(_canvas, "B", {0, 0}, {300, 300});
    node->AddComponent<engine::Image>()->SetColor({1, 1, 1, 1});
    auto* button = node->AddComponent<engine::Button>();
    _platform->Render();
    EXPECT_TRUE(Near(PixelAtWorld({0, 0}), 255, 255, 255, 4));
    button->SetInteractable(false);
    _platform->Render();
    // Half of 0.78 white over the dark blue background.
    const SDL_Color c = PixelAtWorld({0, 0});
    // 0.78 of 255 is 199, and half of that over (26, 26, 77) gives (112, 112, 138). The channels
    // are bytes, so they are turned into int to print as numbers and not as characters.
    EXPECT_TRUE(Near(c, (199 + 26) / 2, (199 + 26) / 2, (199 + 77) / 2, 8)) << int(c.r) << "," << int(c.g) << "," << int(c.b);
}

TEST_F(RenderTest, HeadlessDrawsOnlyWhenAsked) {
    AddImage(_canvas, "Red", {0, 0}, {200, 200}, {1, 0, 0, 1});
    // The count so far, taken before any frame runs; the checks below look only at the difference
    // from it.
    const auto drawn = _platform->GetRenderer().FramesDrawn();
    Frames(3);
    EXPECT_EQ(_platform->GetRenderer().FramesDrawn(), drawn);
    _platform->SetDrawEveryFrame(true);
    Frames(3);
    EXPECT_EQ(_platform->GetRenderer().FramesDrawn(), drawn + 3);
    _platform->SetDrawEveryFrame(false);
    const auto shot = std::filesystem::path(BP_BINARY_DIR) / "test_ui_requested.png";
    // The file must be gone before it is asked for, or a picture from an earlier run would satisfy
    // the check.
    std::filesystem::remove(shot);
    // Only asks for the picture; the frame run next has to draw and write it, although drawing
    // every frame is off again.
    _platform->RequestScreenshot(shot.string());
    Frames();
    EXPECT_TRUE(std::filesystem::exists(shot));
    EXPECT_TRUE(Near(PixelAtWorld({0, 0}), 255, 0, 0));
}

}  // namespace
