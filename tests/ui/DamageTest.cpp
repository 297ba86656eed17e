// The damage rectangle and occlusion of a frame, from two hand-made draw lists: no SDL, no scene.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/Damage.h"

namespace {

using engine::DamageTarget;
using engine::DrawItem;
using engine::DrawList;

// A draw reduced to what the damage computation is tested on. An empty cover means that it hides
// nothing, and whole marks a draw that may not be cut to the damaged area.
struct Item {
    uint64_t hash;
    SDL_Rect bounds;
    SDL_Rect cover = {};
    bool whole = false;
};

// Both lists of a case share key 7 unless the case passes another, so a differing key is a change
// of its own even when the items are equal.
DrawList List(const std::vector<Item>& items, uint64_t frameKey = 7) {
    DrawList list;
    list.Clear();
    list.screen = {0, 0, 100, 200};
    list.frameKey = frameKey;
    for (const Item& it : items) {
        DrawItem d;
        d.hash = it.hash;
        d.bounds = it.bounds;
        d.cover = it.cover;
        d.whole = it.whole;
        list.items.push_back(d);
    }
    return list;
}

// Turns a rectangle into text such as "10,10 22x24", so that a failed comparison shows both
// rectangles in full.
std::string Text(const SDL_Rect& r) {
    return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.w) + "x" + std::to_string(r.h);
}

const SDL_Rect kScreen{0, 0, 100, 200};
// The bounds reach two pixels past the window on each side, while the cover is exactly the window.
// Expected areas are therefore cut to the window.
const Item kBackground{1, {-2, -2, 104, 204}, kScreen};  // an opaque page over the window
const Item kStar{2, {10, 10, 20, 20}};
const Item kTitle{3, {40, 100, 50, 10}};

// Each case gives the previous list, the current one and the state of the target. firstVisible is
// an index into the current list: painting may start there because earlier draws are hidden or
// already in the picture.
TEST(DamageTest, FindsTheChangedAreaWhatHidesItAndWhetherToClear) {
    struct Case {
        const char* name;
        DrawList last, now;
        DamageTarget target;
        SDL_Rect rect;
        size_t firstVisible;
        bool clear;
    };
    // A new hash is what marks the draw as changed. The old place spans 10 to 30 both ways, the
    // new one 12 to 32 by 14 to 34, so the area around both is 10,10 22x24.
    const Item movedStar{9, {12, 14, 20, 20}};
    const Item movedTitle{8, {40, 150, 50, 10}};
    // The cover is two pixels smaller than the bounds on each side, as with rounded or soft edges:
    // the panel hides a change at 30,70 11x10 but not its own outermost pixels.
    const Item panel{5, {20, 60, 60, 60}, {22, 62, 56, 56}};
    const Item dim{4, {0, 0, 100, 200}};
    // The star's area, 10,10 22x24, meets this draw and grows to 0,10 60x75. That now reaches
    // turnedFar, giving 0,10 80x90, so growing has to repeat until nothing more is met.
    const Item turned{6, {0, 25, 60, 60}, {}, true};  // crosses the star's old and new places
    const Item turnedFar{10, {50, 70, 30, 30}, {}, true};  // reached only once the first has grown the area
    // In the case grown past its cover, the change is 30,70 14x12, inside the cover. The whole
    // draw at 40,80 stretches it to 30,70 40x40, beyond the cover's lower edge at 88. The turned
    // draw below then counts again, and the result is 0,25 70x85 painted from index 0.
    const std::vector<Case> cases = {
        {"nothing changed", List({kBackground, kStar, kTitle}), List({kBackground, kStar, kTitle}), DamageTarget::Keeps, {}, 0, false},
        {"nothing changed, fresh buffers", List({kBackground, kStar}), List({kBackground, kStar}), DamageTarget::Repaints, {}, 0, false},
        {"nothing changed, the picture lost", List({kBackground, kStar}), List({kBackground, kStar}), DamageTarget::Lost, kScreen, 0, false},
        {"lost without a cover: cleared", List({kStar}), List({kStar}), DamageTarget::Lost, kScreen, 0, true},
        {"one draw moved: its old and new places, under the page", List({kBackground, kStar, kTitle}),
         List({kBackground, movedStar, kTitle}), DamageTarget::Keeps, {10, 10, 22, 24}, 0, false},
        {"one draw moved, fresh buffers: all of it", List({kBackground, kStar}), List({kBackground, movedStar}), DamageTarget::Repaints,
         kScreen, 0, false},
        {"another frame key: all of it", List({kBackground, kStar}, 7), List({kBackground, kStar}, 8), DamageTarget::Keeps, kScreen, 0, false},
        {"two apart: one area around both", List({kBackground, kStar, kTitle}), List({kBackground, movedStar, movedTitle}),
         DamageTarget::Keeps, {10, 10, 80, 150}, 0, false},
        {"a draw gone", List({kBackground, kStar, kTitle}), List({kBackground, kTitle}), DamageTarget::Keeps, {10, 10, 20, 20}, 0, false},
        {"draws added on top: painted over the last picture", List({kBackground, kStar}), List({kBackground, kStar, dim, panel}),
         DamageTarget::Keeps, kScreen, 2, false},
        {"added on top, an opaque one covering the area", List({kBackground, kStar}), List({kBackground, kStar, panel}),
         DamageTarget::Keeps, {20, 60, 60, 60}, 2, false},
        {"a change under an opaque panel that covers it", List({kBackground, {11, {30, 70, 10, 10}}, panel}),
         List({kBackground, {12, {31, 70, 10, 10}}, panel}), DamageTarget::Keeps, {30, 70, 11, 10}, 2, false},
        {"no cover: cleared", List({kStar, kTitle}), List({movedStar, kTitle}), DamageTarget::Keeps, {10, 10, 22, 24}, 0, true},
        {"a draw painted whole grows the area, and so on", List({kBackground, turned, turnedFar, kStar}),
         List({kBackground, turned, turnedFar, movedStar}), DamageTarget::Keeps, {0, 10, 80, 90}, 0, false},
        {"a draw painted whole under an opaque cover of the area does not grow it",
         List({{15, {-2, -2, 104, 204}, {}, true}, panel, {11, {30, 70, 10, 10}}}),
         List({{15, {-2, -2, 104, 204}, {}, true}, panel, {12, {34, 72, 10, 10}}}), DamageTarget::Keeps, {30, 70, 14, 12}, 1, false},
        {"one above that cover still grows it", List({kBackground, panel, {11, {30, 70, 10, 10}}, {16, {25, 75, 20, 20}, {}, true}}),
         List({kBackground, panel, {12, {34, 72, 10, 10}}, {16, {25, 75, 20, 20}, {}, true}}), DamageTarget::Keeps, {25, 70, 20, 25}, 1,
         false},
        {"grown past the cover, the draws under it count again",
         List({kBackground, turned, {17, {20, 60, 60, 30}, {22, 62, 56, 26}}, {11, {30, 70, 10, 10}}, {18, {40, 80, 30, 30}, {}, true}}),
         List({kBackground, turned, {17, {20, 60, 60, 30}, {22, 62, 56, 26}}, {12, {34, 72, 10, 10}}, {18, {40, 80, 30, 30}, {}, true}}),
         DamageTarget::Keeps, {0, 25, 70, 85}, 0, false},
        {"off the window: nothing", List({kBackground, {13, {200, 300, 10, 10}}}), List({kBackground, {14, {210, 300, 10, 10}}}),
         DamageTarget::Keeps, {}, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const engine::Damage d = engine::ComputeDamage(c.last, c.now, c.target);
        EXPECT_EQ(Text(d.rect), Text(c.rect));
        // With nothing to paint, the other two results are not compared; the 0 and false in those
        // rows are fillers.
        if (d.Empty()) continue;
        EXPECT_EQ(d.firstVisible, c.firstVisible);
        EXPECT_EQ(d.clear, c.clear);
    }
}

// Draws added on top of a frame that also changed below them (a panel coming up as the button
// under it lets go): the change is painted in full, the rest of the added draws' area in pieces
// over the picture already there; an added draw painted whole is never cut between pieces.
TEST(DamageTest, DrawsAddedOverAChangeArePaintedOverThePictureAroundIt) {
    struct Case {
        const char* name;
        DrawList last, now;
        SDL_Rect rect;
        size_t firstVisible;
        // Compared as one string, so the order of the pieces is part of the expectation: above,
        // below, left, right, with empty ones left out.
        std::string overs;  // each piece and the first draw painted in it
    };
    const Item movedStar{9, {12, 14, 20, 20}};
    const Item dim{4, {0, 0, 100, 200}};
    // Unlike the panel of the test above, its cover equals its bounds, so it hides everything in
    // its own piece and painting there starts at the panel, index 2.
    const Item panel{5, {20, 60, 60, 60}, {20, 60, 60, 60}};
    // Spans 0 to 20 by 5 to 25 and overlaps the change, which grows to 0,5 32x29. That touches the
    // window's left edge, so no left piece remains.
    const Item turnedOverTheChange{6, {0, 5, 20, 20}, {}, true};
    // Lies partly above the change and partly to its right, so two pieces would cut it. Joining it
    // gives 10,0 60x34, which reaches the top edge and leaves three pieces.
    const Item turnedAcrossPieces{7, {50, 0, 20, 20}, {}, true};
    // In the first case the pieces hold 1000, 16600, 240 and 1632 pixels; with the change's 528
    // that makes the window's 20000, with no gap and no overlap.
    const std::vector<Case> cases = {
        {"a backdrop over the window: four pieces around the change", List({kBackground, kStar}), List({kBackground, movedStar, dim}),
         {10, 10, 22, 24}, 0, "0,0 100x10@2 0,34 100x166@2 0,10 10x24@2 32,10 68x24@2"},
        {"an opaque panel apart from the change: painted from itself", List({kBackground, kStar}), List({kBackground, movedStar, panel}),
         {10, 10, 22, 24}, 0, "20,60 60x60@2"},
        {"an added draw painted whole over the change grows it", List({kBackground, kStar}),
         List({kBackground, movedStar, dim, turnedOverTheChange}), {0, 5, 32, 29}, 0,
         "0,0 100x5@2 0,34 100x166@2 32,5 68x29@2"},
        {"one across two pieces joins the change", List({kBackground, kStar}), List({kBackground, movedStar, dim, turnedAcrossPieces}),
         {10, 0, 60, 34}, 0, "0,34 100x166@2 0,0 10x34@2 70,0 30x34@2"},
        {"added inside the change: one area, as before", List({kBackground, kStar}), List({kBackground, movedStar, {11, {14, 16, 5, 5}}}),
         {10, 10, 22, 24}, 0, ""},
        {"nothing changed below: only added on top", List({kBackground, kStar}), List({kBackground, kStar, panel}), {20, 60, 60, 60}, 2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const engine::Damage d = engine::ComputeDamage(c.last, c.now, DamageTarget::Keeps);
        EXPECT_EQ(Text(d.rect), Text(c.rect));
        EXPECT_EQ(d.firstVisible, c.firstVisible);
        // Every list here starts with the opaque background, so no case needs clearing.
        EXPECT_FALSE(d.clear);
        std::string overs;
        // Reads just the first d.overs entries of over, the ones in use for this frame.
        for (size_t k = 0; k < d.overs; ++k) overs += (k ? " " : "") + Text(d.over[k].rect) + "@" + std::to_string(d.over[k].firstVisible);
        EXPECT_EQ(overs, c.overs);
    }
}

}  // namespace
