// Levels that drag, played through pointer input at window shapes that letterbox the canvas
// sideways and from above: a dragged piece stays under the pointer everywhere.
#include <cmath>
#include <string>

#include "GameHarness.h"

namespace {

struct Shape {
    int width, height;
};

// Phones, a tablet, a desktop monitor, a small phone.
const Shape kShapes[] = {{720, 1584}, {1080, 2400}, {1536, 2048}, {1920, 1080}, {360, 640}};

std::string ShapeName(const Shape& s) { return std::to_string(s.width) + "x" + std::to_string(s.height); }

struct Point {
    float x, y;
};

// Works in the same screen coordinates that the press and move commands take, so the result can be
// used as a pointer position and compared with one.
Point Centre(GameHarness& game, engine::Node* node) {
    const auto r = game.App().ScreenRect(node);
    return {r.x + r.w / 2, r.y + r.h / 2};
}

std::string At(Point p) { return std::to_string(p.x) + " " + std::to_string(p.y); }

// The stored clearance decides which levels can be chosen: 1 opens the second button, "#1", and 2
// opens the third, "#2".
GameHarness::Setup AtShape(const Shape& s, int storedPass) {
    GameSetup setup;
    setup.width = s.width;
    setup.height = s.height;
    setup.storedPass = storedPass;
    return setup;
}

TEST(WindowShapeTest, Level2DoorFollowsThePointerAndUncoversTheExit) {
    // Each shape gets a game of its own, so neither the door's place nor the stored progress
    // carries over.
    for (const Shape& shape : kShapes) {
        SCOPED_TRACE(ShapeName(shape));
        GameHarness game(AtShape(shape, 1));
        EXPECT_PLAYS(game, "until UIHome shown\n"
                           "tap UIHome/Events/Buttons/SelectLevelButton\n"
                           "tap UISelect/Events/Buttons/Pass/#1\n"
                           "expect Pass2 shown\n");
        engine::Node* door = game.Find("Pass2/Events/Images/DoorImage");
        ASSERT_NE(door, nullptr);
        const Point from = Centre(game, door);
        const float doorWidth = game.App().ScreenRect(door).w;
        // Held half way, the door's centre is where the pointer is.
        const Point mid{from.x + doorWidth * 0.5f, from.y - doorWidth * 0.25f};
        // The door is gripped at its centre, so there is no offset to keep and its centre must
        // land on the pointer. For a door 200 wide, mid lies 100 further in x and 50 less in y.
        // One frame passes before the position is read.
        EXPECT_PLAYS(game, "press " + At(from) + "\nmove " + At(mid) + "\nframes 1\n");
        EXPECT_NEAR(Centre(game, door).x, mid.x, 0.5f);
        EXPECT_NEAR(Centre(game, door).y, mid.y, 0.5f);
        // Released a door's width to the right, the exit below is free.
        const Point to{from.x + doorWidth * 1.1f, from.y};
        // The extra tenth clears the door's old place completely: a door 200 wide ends 220 further
        // in x, back at its first height.
        EXPECT_PLAYS(game, "move " + At(to) + "\nrelease\n");
        EXPECT_NEAR(Centre(game, door).x, to.x, 0.5f);
        EXPECT_NEAR(Centre(game, door).y, to.y, 0.5f);
        EXPECT_PLAYS(game, "tap Pass2/Events/Buttons/ExitButton\n"
                           "expect PassUI/Clearance shown\n"
                           "expect store pass 2\n");
    }
}

TEST(WindowShapeTest, Level3PiecesDroppedOnTheirSlotsSolveIt) {
    for (const Shape& shape : kShapes) {
        SCOPED_TRACE(ShapeName(shape));
        GameHarness game(AtShape(shape, 2));
        EXPECT_PLAYS(game, "until UIHome shown\n"
                           "tap UIHome/Events/Buttons/SelectLevelButton\n"
                           "tap UISelect/Events/Buttons/Pass/#2\n"
                           "expect Pass3 shown\n");
        engine::Node* piece = game.Find("Pass3/Events/Images/Image2");
        ASSERT_NE(piece, nullptr);
        // Pressed off centre, the piece keeps the pointer's offset while it moves.
        const auto r = game.App().ScreenRect(piece);
        // With a piece of 100 x 100 at (300, 400), the grip is (330, 460) and the target (260,
        // 500). The pointer moves by (-70, 40), so the piece's corner must end at (230, 440); a
        // piece that jumped to centre itself on the pointer would end at (210, 450).
        const Point grip{r.x + r.w * 0.3f, r.y + r.h * 0.6f};
        const Point moved{grip.x - r.w * 0.7f, grip.y + r.h * 0.4f};
        EXPECT_PLAYS(game, "press " + At(grip) + "\nmove " + At(moved) + "\nrelease\n");
        const auto after = game.App().ScreenRect(piece);
        EXPECT_NEAR(after.x, r.x + (moved.x - grip.x), 0.5f);
        EXPECT_NEAR(after.y, r.y + (moved.y - grip.y), 0.5f);
        // These drags name nodes instead of points, so the place where Image2 was dropped above
        // needs no correction. The wait gives the level time to hide the pieces and show its exit.
        EXPECT_PLAYS(game, "drag Pass3/Events/Images/Image2 Pass3/Picture/Slots/Slot2 0.4\n"
                           "drag Pass3/Events/Images/Image3 Pass3/Picture/Slots/Slot3 0.4\n"
                           "wait 3\n"
                           "expect Pass3/Events/Buttons/ExitButton shown\n"
                           "expect Pass3/Events/Images hidden\n"
                           "tap Pass3/Events/Buttons/ExitButton\n"
                           "expect PassUI/Clearance shown\n"
                           "expect store pass 3\n");
    }
}

}  // namespace
