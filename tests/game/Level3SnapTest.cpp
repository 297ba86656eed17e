// How close to its slot a level 3 piece must be dropped, through pointer input.
#include <string>

#include "GameHarness.h"
#include "WindowLogic/Pass/UIPass3.h"

namespace {

struct Drop {
    float dx, dy;  // the piece's centre from its slot's centre, canvas units
    bool snaps;
};

TEST(Level3SnapTest, APieceDroppedWithin40UnitsOfItsSlotSnaps) {
    const Drop drops[] = {{0, 0, true},      {38, 0, true},   {-38, 0, true},   {0, 38, true},   {38, -38, true},
                          {44, 0, false},    {0, -44, false}, {-44, 20, false}, {30, 60, false}};
    for (const Drop& d : drops) {
        SCOPED_TRACE(std::to_string(d.dx) + ", " + std::to_string(d.dy));
        GameSetup setup;
        setup.storedPass = 2;
        GameHarness game(setup);  // 720 x 1584: half a pixel per canvas unit
        ASSERT_EQ(game.Play("until UIHome shown\n"
                            "tap UIHome/Events/Buttons/SelectLevelButton\n"
                            "tap UISelect/Events/Buttons/Pass/#2\n"),
                  0)
            << game.Output();
        engine::Node* piece = game.Find("Pass3/Events/Images/Image2");
        engine::Node* slot = game.Find("Pass3/Picture/Slots/Slot2");
        ASSERT_TRUE(piece && slot);
        const auto p = game.App().ScreenRect(piece);
        const auto s = game.App().ScreenRect(slot);
        // One jump of the pointer, so the piece touches nothing on its way.
        const float x = s.x + s.w / 2 + d.dx * 0.5f, y = s.y + s.h / 2 - d.dy * 0.5f;
        EXPECT_PLAYS(game, "press " + std::to_string(p.x + p.w / 2) + " " + std::to_string(p.y + p.h / 2) + "\n" +
                               "move " + std::to_string(x) + " " + std::to_string(y) + "\nrelease\nwait 1\n");
        EXPECT_EQ(game.Find("Pass3")->GetComponent<UIPass3>()->SuccessNum(), d.snaps ? 1 : 0);
        if (d.snaps) {
            EXPECT_EQ(piece->LocalPosition(), slot->LocalPosition());
        }
    }
}

}  // namespace
