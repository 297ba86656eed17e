/*
 * Builds one crowded scene, changes it through its nodes and components, and checks what the
 * renderer repaints for each change. The tests first turn on drawing for every frame and run
 * Frames(), so there is an earlier picture for the next change to be measured against. One test
 * then compares the surface with a forced full redraw. The others read the renderer's own account
 * of its last frame: the painted rectangle, the pixel count and the number of frames painted. The
 * fixture is built afresh for each test, so changes add up within a test but do not reach the next
 * one.
 */
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "engine/ui/Image.h"
#include "engine/ui/LineRenderer.h"
#include "engine/ui/Mask.h"
#include "engine/ui/Text.h"
#include "../support/SurfacePixels.h"

namespace {

using engine::Node;
using engine::Vec2;

// Every kind of draw on one screen, changed one thing at a time: after each change the
// picture painted by changed areas equals a full redraw pixel for pixel.
class ChangedAreaTest : public uitest::UiTest {
protected:
    // Later siblings are drawn over earlier ones, so the order of the Add calls is the stacking
    // order the tests depend on: badge over star, piece over board, overlay over everything.
    ChangedAreaTest() {
        Add(_canvas, "Background", {0, 0}, {1440, 3168})->AddComponent<engine::Image>()->SetColor({0.95f, 0.9f, 0.8f, 1});
        star = Add(_canvas, "Star", {-300, 900}, {333, 333});
        star->AddComponent<engine::Image>()->SetSprite("star.svg");
        tube = Add(_canvas, "Tube", {300, 900}, {120, 260});
        auto* t = tube->AddComponent<engine::Image>();
        t->SetShape(engine::Image::Shape::Rounded);
        t->SetRadius(40);
        t->SetColor({0.5f, 0.3f, 0.8f, 1});
        tube->SetRotationZ(30);
        Node* window = Add(_canvas, "Window", {0, 0}, {700, 500});
        window->AddComponent<engine::Mask>()->SetShape(engine::Mask::Shape::Circle);
        // Spans -150 to 350 across, inside the window's -350 to 350. The later slide to -150 takes
        // its left edge to -400, past the window, so the mask has to cut it during a partial
        // repaint.
        inside = Add(window, "Inside", {100, 0}, {500, 500});
        inside->AddComponent<engine::Image>()->SetColor({0.2f, 0.6f, 0.9f, 1});
        title = Add(_canvas, "Title", {0, -700}, {1200, 200})->AddComponent<engine::Text>();
        title->SetText("第1关");
        title->SetFontSize(100);
        title->SetColor({0.3f, 0.2f, 0.1f, 1});
        line = Add(_canvas, "Line", {0, 0}, {10, 10})->AddComponent<engine::LineRenderer>();
        line->SetFrame(_canvas);
        line->SetWidth(24);
        line->SetColor({0.9f, 0.3f, 0.2f, 0.8f});
        line->SetPositionCount(2);
        // The points lie far outside the node's own 10x10 size, so the area to repaint has to
        // follow the points and not the node's rectangle.
        line->SetPosition(0, {-500, -1100, 0});
        line->SetPosition(1, {-200, -1000, 0});
        // A small image over a corner of the (scaled) star.
        badge = Add(_canvas, "Badge", {-220, 980}, {60, 60})->AddComponent<engine::Image>();
        // Partly transparent, so the star shows through: repainting the badge also needs the star
        // beneath it repainted in the same area.
        badge->SetColor({0.1f, 0.8f, 0.2f, 0.7f});
        // A large sprite at a half-pixel place and odd size, a piece moving over it.
        board = Add(_canvas, "Board", {361, -1201}, {601, 501});
        // Nodes are placed by their centre, so an odd width of 601 at 361 puts the left edge at
        // 60.5, between two whole units.
        board->AddComponent<engine::Image>()->SetSprite("star.svg");
        piece = Add(_canvas, "Piece", {421, -1181}, {81, 81});
        piece->AddComponent<engine::Image>()->SetSprite("star.svg");
        panel = Add(_canvas, "Panel", {0, -300}, {900, 600});
        auto* p = panel->AddComponent<engine::Image>();
        p->SetShape(engine::Image::Shape::Rounded);
        p->SetRadius(60);
        p->SetColor({1, 1, 1, 0.9f});
        // Built now but hidden, so that a test can make it appear as a single change.
        panel->SetActive(false);
        // A dimmed card with a turned seal on it, over the whole window.
        overlay = Add(_canvas, "Overlay", {0, 0}, {1440, 3168});
        // Covers the whole background but is translucent, so the draws below still count towards
        // the picture.
        overlay->AddComponent<engine::Image>()->SetColor({0.1f, 0.05f, 0.0f, 0.6f});
        auto* card = Add(overlay, "Card", {0, 200}, {800, 500})->AddComponent<engine::Image>();
        card->SetShape(engine::Image::Shape::Rounded);
        card->SetRadius(50);
        card->SetColor({1, 0.95f, 0.9f, 1});
        Node* seal = Add(overlay, "Seal", {250, 400}, {200, 200});
        seal->AddComponent<engine::Image>()->SetSprite("star.svg");
        seal->SetRotationZ(12);
        overlay->SetActive(false);
    }
    // Returns the pixels by value, so a picture taken before a redraw can still be compared after
    // it.
    std::vector<Uint32> Pixels() const {
        return testsupport::SurfacePixels(_platform->Surface());
    }

    // The constructor sets these; the nodes belong to the scene. The full redraw test destroys
    // tube near its end, so a step added after that one must not touch it.
    Node *star, *tube, *inside, *board, *piece, *panel, *overlay;
    engine::Text* title;
    engine::Image* badge;
    engine::LineRenderer* line;
};

TEST_F(ChangedAreaTest, RepaintedAreasEqualAFullRedraw) {
    // The steps are cumulative: each starts from what the earlier ones left. The star, for
    // example, keeps its 1.3 scale until the step that turns it a quarter and shrinks it.
    // Reordering or removing a step changes what later steps test.
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"nothing", [] {}},
        {"a sprite moves a little", [&] { star->SetLocalPosition({-290.5f, 905, 0}); }},
        {"an image over part of a scaled sprite changes", [&] { badge->SetColor({0.9f, 0.8f, 0.1f, 0.5f}); }},
        {"a sprite grows", [&] { star->SetLocalScale({1.3f, 1.3f, 1}); }},
        {"a turned shape turns", [&] { tube->SetRotationZ(47); }},
        {"a masked image slides under its circle", [&] { inside->SetLocalPosition({-150, 40, 0}); }},
        {"a text changes", [&] { title->SetText("第12关"); }},
        {"a colour changes", [&] { title->SetColor({0.8f, 0.1f, 0.1f, 0.6f}); }},
        {"a line grows", [&] {
             // The count is raised first, so that index 2 exists when its position is set.
             line->SetPositionCount(3);
             line->SetPosition(2, {100, -1200, 0});
         }},
        {"a piece moves over a large sprite at a half-pixel place", [&] { piece->SetLocalPosition({451, -1151, 0}); }},
        {"the large sprite turns a quarter", [&] { board->SetRotationZ(90); }},
        {"and is mirrored, turned three quarters", [&] {
             board->SetLocalScale({-1, 1, 1});
             board->SetRotationZ(270);
         }},
        {"the piece moves over it again", [&] { piece->SetLocalPosition({391, -1241, 0}); }},
        {"a sprite turns a quarter and shrinks", [&] {
             star->SetRotationZ(90);
             star->SetLocalScale({0.7f, 1, 1});
         }},
        {"a panel opens over it all", [&] { panel->SetActive(true); }},
        {"the panel moves", [&] { panel->SetLocalPosition({40, -250, 0}); }},
        {"the panel closes", [&] { panel->SetActive(false); }},
        {"a dimmed card comes up as a draw under it changes", [&] {
             // Both changes land before the next frame, so one repaint has to cope with a new top
             // layer and a change beneath it.
             overlay->SetActive(true);
             badge->SetColor({0.2f, 0.3f, 0.9f, 0.6f});
         }},
        {"the dimmed card goes", [&] { overlay->SetActive(false); }},
        {"two things change at once", [&] {
             star->SetLocalPosition({-500, 700, 0});
             inside->SetLocalPosition({0, 0, 0});
         }},
        {"a draw leaves the screen", [&] { star->SetLocalPosition({-800, 1500, 0}); }},
        {"an image goes", [&] { Node::Destroy(tube); }},
        {"the sibling order changes", [&] { star->SetSiblingIndex(0); }},
    };
    _platform->SetDrawEveryFrame(true);
    // Paints the starting picture, so the first step is measured against a settled frame.
    Frames();
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        change();
        Frames();
        // Keep the picture reached by partial repaints before the next two lines replace it with a
        // full redraw of the same scene. Taken later, the comparison would be of the full redraw
        // with itself.
        const std::vector<Uint32> drawn = Pixels();
        _platform->GetRenderer().Invalidate();
        _platform->Render();
        EXPECT_TRUE(drawn == Pixels()) << "differs from a full redraw";
    }
}

TEST_F(ChangedAreaTest, OnlyTheChangedAreaIsPaintedAndNothingWhenNothingChanged) {
    _platform->SetDrawEveryFrame(true);
    Frames();
    engine::Renderer& r = _platform->GetRenderer();
    const uint64_t painted = r.FramesPainted();
    Frames(5);
    // Frames go by with nothing changed, and the count of painted frames must stand still.
    EXPECT_EQ(r.FramesPainted(), painted);
    title->SetText("第2关");
    Frames();
    // An assertion that stops the test, because the checks below read LastFrame() and mean
    // something only if the text change was what it painted.
    ASSERT_EQ(r.FramesPainted(), painted + 1);
    const SDL_Rect area = r.LastFrame().painted;
    const engine::PixelRect text = engine::Screen::ScreenRect(title->GetNode());
    // The title's node is 1200x200 on a 1440x3168 background, about a twentieth of it, so a
    // quarter leaves ample room for margins and still rules out a full repaint.
    EXPECT_LT(area.w * area.h, engine::Screen::Width() * engine::Screen::Height() / 4) << "a small change repaints a small area";
    EXPECT_LE(area.y, static_cast<int>(text.y + text.h)) << "the area is where the text is";
    EXPECT_GE(area.y + area.h, static_cast<int>(text.y));
    // Under the opaque background nothing needs clearing.
    EXPECT_FALSE(r.LastFrame().cleared);
}

TEST_F(ChangedAreaTest, ADimmedCardComingUpOverAChangeRepaintsOnlyTheChangeBelowIt) {
    _platform->SetDrawEveryFrame(true);
    Frames();
    engine::Renderer& r = _platform->GetRenderer();
    overlay->SetActive(true);
    badge->SetColor({0.2f, 0.3f, 0.9f, 0.6f});
    Frames();
    // The backdrop over the window once, the card, the seal and the badge's corner again; the
    // background under them only where the badge changed.
    const int64_t window = int64_t{engine::Screen::Width()} * engine::Screen::Height();
    // The backdrop is one window; the 800x500 card and the 200x200 seal add roughly a tenth.
    // Painting the background in full as well would make at least two windows, so a limit of one
    // and a half tells the cases apart.
    EXPECT_LT(r.LastFrame().paintedPixels, window * 3 / 2);
    EXPECT_GT(r.LastFrame().paintedPixels, window);
}

TEST_F(ChangedAreaTest, AMovedPieceRepaintsOnlyItsOldAndNewPlaces) {
    // What lies under the piece is drawn at its own size (plain, quarter-turned or mirrored),
    // so it is cut to the damage instead of growing it to all of itself.
    const std::vector<std::pair<const char*, std::function<void()>>> boards = {
        {"as it is", [] {}},
        {"turned a quarter", [&] { board->SetRotationZ(90); }},
        {"mirrored and turned half", [&] {
             board->SetLocalScale({-1, 1, 1});
             board->SetRotationZ(180);
         }},
    };
    _platform->SetDrawEveryFrame(true);
    engine::Renderer& r = _platform->GetRenderer();
    float x = 421;
    for (const auto& [name, pose] : boards) {
        SCOPED_TRACE(name);
        pose();
        // Paints the new pose by itself, so the frame measured below holds the piece's move and
        // nothing of the board's turn.
        Frames();
        const engine::PixelRect from = engine::Screen::ScreenRect(piece);
        // x carries on from pose to pose (458, 495, 532), so the piece really moves each time,
        // even though y stays at -1163 after the first move.
        x += 37;
        piece->SetLocalPosition({x, -1163, 0});
        Frames();
        const engine::PixelRect to = engine::Screen::ScreenRect(piece);
        // The smallest rectangle around the old and new places. The painted area must contain it,
        // or a trace of the old piece would remain or part of the new one would be missing.
        const float l = std::min(from.x, to.x), t = std::min(from.y, to.y);
        const float rt = std::max(from.x + from.w, to.x + to.w), b = std::max(from.y + from.h, to.y + to.h);
        const SDL_Rect area = r.LastFrame().painted;
        EXPECT_LE(area.x, l);
        EXPECT_LE(area.y, t);
        EXPECT_GE(area.x + area.w, rt);
        EXPECT_GE(area.y + area.h, b);
        // The draws' bounds keep a margin of a few pixels for filtering.
        EXPECT_GE(area.x, l - 3);
        EXPECT_GE(area.y, t - 3);
        EXPECT_LE(area.x + area.w, rt + 3);
        EXPECT_LE(area.y + area.h, b + 3);
    }
}

}  // namespace
