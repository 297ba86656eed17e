#include <string>

#include "GameHarness.h"
#include "EventDefine/HomeEventDefine.h"
#include "EventDefine/SoundEventDefine.h"
#include "Pass/Pass5/Pass5_ExitImageEventListener.h"
#include "WindowLogic/Pass/UIPass4.h"
#include "WindowLogic/Pass/UIPass5.h"
#include "WindowLogic/Pass/UIPass6.h"
#include "WindowLogic/Pass/UIPassWindow.h"
#include "engine/bus/EventBus.h"
#include "engine/core/Log.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Mask.h"
#include "engine/core/Screen.h"

namespace {

// Opens level n (1-based) from the level select with progress n - 1 stored.
GameSetup OpenTo(int n) {
    GameSetup setup;
    setup.storedPass = n - 1;
    return setup;
}
std::string OpenScript(int n) {
    return "until UIHome shown\n"
           "tap UIHome/Events/Buttons/SelectLevelButton\n"
           "tap UISelect/Events/Buttons/Pass/#" + std::to_string(n - 1) + "\n"
           "expect Pass" + std::to_string(n) + " shown\n";
}

// The centre of a node in window pixels, as "x y" for scenario lines.
std::string At(GameHarness& game, const std::string& path, float dx = 0, float dy = 0) {
    engine::Node* n = game.Find(path);
    EXPECT_NE(n, nullptr) << path;
    if (!n) return "0 0";
    const auto r = game.App().ScreenRect(n);
    return std::to_string(r.x + r.w / 2 + dx) + " " + std::to_string(r.y + r.h / 2 + dy);
}

struct Box {
    engine::Vec2 min, max;
    bool Inside(const Box& outer) const { return min.x >= outer.min.x && min.y >= outer.min.y && max.x <= outer.max.x && max.y <= outer.max.y; }
    bool SpansWidthOf(const Box& o) const { return min.x <= o.min.x && max.x >= o.max.x; }
    bool Overlaps(const Box& o) const { return min.x < o.max.x && o.min.x < max.x && min.y < o.max.y && o.min.y < max.y; }
    engine::Vec2 Centre() const { return (min + max) * 0.5f; }
};
Box Bounds(const engine::Node* n) {
    Box b;
    engine::Screen::WorldBounds(n, b.min, b.max);
    return b;
}

// What a player needs to see and reach, as drawn (every level open).
TEST(Levels4to6LayoutTest, EachLevelShowsWhatItsHintAndAnswerSay) {
    GameHarness game(OpenTo(20));
    // Level 4: the exit is in the middle of the screen, seen through the lens only, and wholly
    // inside the lens when the lens sits on the target.
    EXPECT_PLAYS(game, OpenScript(4));
    engine::Node* exit = game.Find("Pass4/Events/ExitButton");
    engine::Node* lens = game.Find("Pass4/Events/Images/MagnifierImage/Lens");
    engine::Node* magnifier = game.Find("Pass4/Events/Images/MagnifierImage");
    engine::Node* target = game.Find("Pass4/Events/Target");
    ASSERT_TRUE(exit && lens && magnifier && target);
    EXPECT_EQ(exit->GetComponent<engine::Mask>()->ClipNode(), lens);
    EXPECT_EQ(exit->GetComponent<engine::Mask>()->GetShape(), engine::Mask::Shape::Circle);
    const engine::Vec2 offset = magnifier->GetComponent<engine::CircleCollider2D>()->Offset();
    EXPECT_EQ((engine::Vec2{lens->LocalPosition().x, lens->LocalPosition().y}), offset) << "the collider is the lens";
    EXPECT_NEAR(Bounds(exit).Centre().x, 0.0f, 1.0f);
    EXPECT_NEAR(Bounds(exit).Centre().y, 0.0f, 1.0f);
    EXPECT_NEAR(Bounds(target).Centre().x, 0.0f, 1.0f);
    EXPECT_NEAR(Bounds(target).Centre().y, 0.0f, 1.0f);
    const engine::Vec2 half = exit->Size() * 0.5f;
    EXPECT_LE(half.x * half.x + half.y * half.y, lens->Size().x * lens->Size().x * 0.25f);
    EXPECT_GT(exit->SiblingIndex(), magnifier->Parent()->SiblingIndex()) << "drawn over the magnifier, so taps through the lens reach it";
    EXPECT_EQ(magnifier->Tag(), target->Tag());
    EXPECT_FALSE(Bounds(magnifier).Overlaps(Bounds(exit))) << "the exit starts out of the lens";
    EXPECT_PLAYS(game, "tap PassUI/Events/Buttons/BackButton\n");

    // Level 5: the exit is outside the slot at the start and wholly inside at the left stop; the
    // sign spans the slot's width at both stops.
    EXPECT_PLAYS(game, "tap UIHome/Events/Buttons/SelectLevelButton\ntap UISelect/Events/Buttons/Pass/#4\n");
    engine::Node* slot = game.Find("Pass5/EXIT");
    engine::Node* sign = game.Find("Pass5/EXIT/EXITImage");
    engine::Node* exit5 = game.Find("Pass5/EXIT/EXITImage/ExitButton");
    ASSERT_TRUE(slot && sign && exit5);
    EXPECT_FALSE(Bounds(exit5).Overlaps(Bounds(slot)));
    EXPECT_TRUE(Bounds(sign).SpansWidthOf(Bounds(slot)));
    const engine::Vec3 start = sign->LocalPosition();
    for (float x : {-378.0f, 378.0f}) {
        sign->SetLocalPosition({x, start.y, start.z});
        EXPECT_TRUE(Bounds(sign).SpansWidthOf(Bounds(slot))) << x;
    }
    sign->SetLocalPosition({-378.0f, start.y, start.z});
    EXPECT_TRUE(Bounds(exit5).Inside(Bounds(slot)));
    sign->SetLocalPosition(start);
    EXPECT_PLAYS(game, "tap PassUI/Events/Buttons/BackButton\n");

    // Level 6: the hide button is the top right square, and no piece lies on it.
    EXPECT_PLAYS(game, "tap UIHome/Events/Buttons/SelectLevelButton\ntap UISelect/Events/Buttons/Pass/#5\n");
    engine::Node* hide = game.Find("Pass6/Events/Buttons/HideButton");
    engine::Node* stones = game.Find("Pass6/Board/Stones");
    ASSERT_TRUE(hide && stones);
    std::vector<engine::Node*> pieces{game.Find("Pass6/Events/Images/BlaceImage"), game.Find("Pass6/Events/Images/WhiteImage")};
    // The stone the square misses is drawn only once the square is tapped.
    for (size_t i = 0; i < stones->ChildCount(); ++i)
        if (stones->Child(i)->ActiveInHierarchy()) pieces.push_back(stones->Child(i));
    EXPECT_EQ(pieces.size(), 15u) << "a four by four board less one square";
    const Box h = Bounds(hide);
    for (engine::Node* p : pieces) {
        ASSERT_NE(p, nullptr);
        EXPECT_FALSE(Bounds(p).Overlaps(h)) << p->Name();
        EXPECT_LT(Bounds(p).Centre().x, h.max.x) << p->Name();
        EXPECT_LT(Bounds(p).Centre().y, h.max.y) << p->Name();
        EXPECT_TRUE(Bounds(p).Centre().x < h.min.x || Bounds(p).Centre().y < h.min.y) << p->Name() << " is not left of or below it";
    }
}

// ---- level 4

class Level4Test : public ::testing::Test {
protected:
    Level4Test() : game(OpenTo(4)) {
        EXPECT_PLAYS(game, OpenScript(4));
        exit = game.Find("Pass4/Events/ExitButton");
        EXPECT_NE(exit, nullptr);
    }
    // Open means both: the button reacts and its image takes the pointer.
    bool Open() { return exit->GetComponent<engine::Button>()->Interactable() && exit->GetComponent<engine::Image>()->RaycastTarget(); }
    bool Locked() { return !exit->GetComponent<engine::Button>()->Interactable() && !exit->GetComponent<engine::Image>()->RaycastTarget(); }

    GameHarness game;
    engine::Node* exit = nullptr;
};

TEST_F(Level4Test, TheExitOpensOnlyWhileTheLensIsOverTheTarget) {
    // Before the magnifier gets there the exit does nothing.
    EXPECT_TRUE(Locked());
    EXPECT_PLAYS(game, "tap Pass4/Events/ExitButton\nexpect PassUI/Clearance hidden\nexpect store pass 3\n");
    // Held over the target it opens; moved away, still held, it locks again; back, it opens.
    EXPECT_PLAYS(game, "press Pass4/Events/Images/MagnifierImage/Lens\nmove " + At(game, "Pass4/Events/Target") + "\nframes 1\n");
    EXPECT_TRUE(Open());
    EXPECT_PLAYS(game, "move " + At(game, "Pass4/Events/Target", 0, 300) + "\nframes 1\n");
    EXPECT_TRUE(Locked());
    EXPECT_PLAYS(game, "move " + At(game, "Pass4/Events/Target", 20, -20) + "\nframes 1\n");
    EXPECT_TRUE(Open());
    // Dropped there it stays open, and the tap through the lens clears the level.
    EXPECT_PLAYS(game, "release\nwait 1\n");
    EXPECT_TRUE(Open());
    EXPECT_PLAYS(game, "tap Pass4/Events/ExitButton\nexpect PassUI/Clearance shown\nexpect store pass 4\n");
}

TEST_F(Level4Test, DraggedAwayByTheHandleTheExitLocksAgain) {
    EXPECT_PLAYS(game, "drag Pass4/Events/Images/MagnifierImage/Lens Pass4/Events/Target 0.4\n");
    EXPECT_TRUE(Open());
    engine::Node* magnifier = game.Find("Pass4/Events/Images/MagnifierImage");
    const auto r = game.App().ScreenRect(magnifier);
    // The handle runs to the bottom right corner of the magnifier.
    const float hx = r.x + r.w * 0.85f, hy = r.y + r.h * 0.85f;
    EXPECT_PLAYS(game, "drag " + std::to_string(hx) + " " + std::to_string(hy) + " " + std::to_string(hx - 200) + " " +
                           std::to_string(hy + 150) + " 0.3\n");
    EXPECT_TRUE(Locked());
    EXPECT_PLAYS(game, "tap Pass4/Events/ExitButton\nexpect PassUI/Clearance hidden\nexpect store pass 3\n");
}

// ---- level 5

class Level5Test : public ::testing::Test {
protected:
    Level5Test() : game(OpenTo(5)) {
        EXPECT_PLAYS(game, OpenScript(5));
        sign = game.Find("Pass5/EXIT/EXITImage");
        EXPECT_NE(sign, nullptr);
    }
    // Presses on the middle of the slot, where some of the sign is always in view, and moves by
    // (dx, dy) pixels.
    void Slide(float dx, float dy) {
        const auto r = game.App().ScreenRect(game.Find("Pass5/EXIT"));
        const float x = r.x + r.w / 2, y = r.y + r.h / 2;
        EXPECT_PLAYS(game, "drag " + At(game, "Pass5/EXIT") + " " + std::to_string(x + dx) + " " + std::to_string(y + dy) + " 0.3\n");
    }

    GameHarness game;
    engine::Node* sign = nullptr;
};

TEST_F(Level5Test, TheSignStopsAtBothEndsAndComesBackAtOnce) {
    const engine::Vec3 start = sign->LocalPosition();
    EXPECT_GE(start.x, -Pass5_ExitImageEventListener::kMaxX);
    EXPECT_LE(start.x, Pass5_ExitImageEventListener::kMaxX);
    // The exit is out of reach at the start.
    EXPECT_PLAYS(game, "tap Pass5/EXIT/EXITImage/ExitButton\nexpect PassUI/Clearance hidden\n");
    Slide(-1500, 0);
    EXPECT_EQ(sign->LocalPosition().x, -378.0f);
    EXPECT_EQ(sign->LocalPosition().y, start.y);
    Slide(1500, 0);
    EXPECT_EQ(sign->LocalPosition().x, 378.0f);
    // 720 pixels wide: 50 pixels are 100 units, with nothing owed from the overshoot.
    Slide(-50, 0);
    EXPECT_FLOAT_EQ(sign->LocalPosition().x, 278.0f);
    Slide(-1500, 0);
    EXPECT_PLAYS(game, "tap Pass5/EXIT/EXITImage/ExitButton\nexpect PassUI/Clearance shown\nexpect store pass 5\n");
}

TEST_F(Level5Test, AVerticalDragDoesNotMoveTheSignAndItStaysInItsPlaceAmongSiblings) {
    const engine::Vec3 start = sign->LocalPosition();
    const int index = sign->SiblingIndex();
    Slide(0, -400);
    Slide(0, 300);
    EXPECT_EQ(sign->LocalPosition(), start);
    Slide(-100, 200);
    EXPECT_FLOAT_EQ(sign->LocalPosition().x, start.x - 200.0f);
    EXPECT_EQ(sign->LocalPosition().y, start.y);
    EXPECT_EQ(sign->SiblingIndex(), index);
}

// ---- level 6

TEST(Level6Test, MovingThePiecesChangesNothingAndTheTopRightSquareShowsTheExitWithoutASound) {
    GameHarness game(OpenTo(6));
    EXPECT_PLAYS(game, OpenScript(6));
    int clicks = 0;
    engine::EventGroup sounds;
    sounds.AddListener<SoundEventDefine::PlayClick>([&](const engine::IEventMessage*) { ++clicks; });
    // Both pieces, also dropped on the empty square and dragged off it again.
    EXPECT_PLAYS(game, "drag Pass6/Events/Images/BlaceImage Pass6/Events/Buttons/HideButton 0.3\n"
                       "drag Pass6/Events/Images/BlaceImage 100 1450 0.3\n"
                       "drag Pass6/Events/Images/WhiteImage 620 1450 0.3\n"
                       "expect Pass6/Events/Buttons/ExitButton hidden\n"
                       "expect Pass6/Events/Buttons/HideButton shown\n"
                       "expect store pass 5\n");
    EXPECT_EQ(clicks, 0);
    EXPECT_PLAYS(game, "tap Pass6/Events/Buttons/HideButton\n"
                       "expect Pass6/Events/Buttons/HideButton hidden\n"
                       "expect Pass6/Events/Buttons/ExitButton shown\n");
    EXPECT_EQ(clicks, 0) << "the hide button asks for no sound";
    // For good: moving a piece again leaves the exit shown.
    EXPECT_PLAYS(game, "drag Pass6/Events/Images/WhiteImage 600 1300 0.2\n"
                       "expect Pass6/Events/Buttons/ExitButton shown\n"
                       "tap Pass6/Events/Buttons/ExitButton\n"
                       "expect PassUI/Clearance shown\n"
                       "expect store pass 6\n");
    EXPECT_EQ(clicks, 1);  // the exit's own
    sounds.RemoveAllListener();
}

// ---- leaving mid-way

// Back or next while a piece is held: the level goes, nothing of it runs on, and the pointer
// moving and releasing afterwards touches nothing gone.
TEST(Levels4to6LeaveTest, LeavingWhileAPieceIsHeldLeavesNothingRunning) {
    struct Case {
        int level;
        const char* held;
        const char* to;  // where the held piece is when the level goes
        bool back;       // BackPass, else UnloadPass
    };
    const char* target = "Pass4/Events/Target";  // the lens lies on it: its contact is going on
    for (const Case c : {Case{4, "Pass4/Events/Images/MagnifierImage/Lens", target, true},
                         Case{4, "Pass4/Events/Images/MagnifierImage/Lens", target, false},
                         Case{4, "Pass4/Events/Images/MagnifierImage/Lens", "200 700", true},
                         Case{5, "Pass5/EXIT", "200 700", true}, Case{5, "Pass5/EXIT", "200 700", false},
                         Case{6, "Pass6/Events/Images/WhiteImage", "200 700", true}}) {
        SCOPED_TRACE("level " + std::to_string(c.level) + (c.back ? " back" : " unload"));
        GameHarness game(OpenTo(c.level));
        EXPECT_PLAYS(game, OpenScript(c.level));
        const std::string level = "Pass" + std::to_string(c.level);
        EXPECT_PLAYS(game, std::string("press ") + c.held + "\nmove " + c.to + "\nframes 2\n");
        if (c.to == target) {
            EXPECT_PLAYS(game, "expect Pass4/Events/ExitButton interactable\n");
        }
        // What the window's back and next-level buttons do (one pointer cannot tap them mid-drag).
        auto* window = game.Find("PassUI")->GetComponent<UIPassWindow>();
        if (c.back) {
            window->OnClickBack();
        } else {
            HomeEventDefine::UnloadPass::SendEventMessage();
        }
        EXPECT_PLAYS(game, "move 300 900\nframes 3\nmove 100 400\nrelease\nframes 2\nexpect " + level + " absent\n");
        // Played again, it starts fresh from its template.
        if (c.back) {
            EXPECT_PLAYS(game, "expect UIHome shown\n" + OpenScript(c.level).substr(std::string("until UIHome shown\n").size()));
        }
    }
}

// A template that lost its nodes: the level logs them and stays inert.
TEST(Levels4to6TemplateTest, ALevelMissingItsNodesStaysInert) {
    GameHarness game(GameSetup{});
    EXPECT_PLAYS(game, "until UIHome shown\n");
    int errors = 0;
    const int sink = engine::Log::AddSink([&](engine::Log::Level level, std::string_view) { errors += level == engine::Log::Level::Error; });
    engine::Node* bare4 = game.App().GetEngine().CreateSceneNode("Pass4");
    bare4->AddComponent<UIPass4>();
    engine::Node* bare5 = game.App().GetEngine().CreateSceneNode("Pass5");
    bare5->AddComponent<UIPass5>();
    engine::Node* bare6 = game.App().GetEngine().CreateSceneNode("Pass6");
    bare6->AddComponent<UIPass6>()->OnClickHide();
    HomeEventDefine::Pass4_MagnifierEnter::SendEventMessage();
    HomeEventDefine::Pass4_MagnifierExit::SendEventMessage();
    game.Frames(2);
    engine::Log::RemoveSink(sink);
    EXPECT_GE(errors, 3);
    for (engine::Node* n : {bare4, bare5, bare6}) EXPECT_EQ(n->ChildCount(), 0u) << n->Name();
    // The removal messages still remove them.
    HomeEventDefine::BackPass::SendEventMessage();
    EXPECT_PLAYS(game, "frames 2\nexpect Pass4 absent\nexpect Pass5 absent\nexpect Pass6 absent\n");
}

}  // namespace
