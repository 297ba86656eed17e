/*
 * Plays levels 15 to 18 by scripted pointer input and compares the outcome with the state of the
 * nodes, images, texts and level components. A test builds a fresh harness with stored progress
 * 17, opens a level, then alternates scripts with direct reads, so the order of script lines and
 * the time spent in waits are part of what is checked. The helpers turn canvas points or nodes
 * into the window pixels the scripts take, at two canvas units per pixel. Tests that need a
 * different level write an edited template through ContentFixture before the harness is built,
 * because the harness takes its content directory from the setup.
 */
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "ContentFixture.h"
#include "EventDefine/HomeEventDefine.h"
#include "EventDefine/SoundEventDefine.h"
#include "GameHarness.h"
#include "Pass/Pass15/Pass15_LampListener.h"
#include "Pass/Pass17/Pass17_StabListener.h"
#include "WindowLogic/Pass/UIPass15.h"
#include "WindowLogic/Pass/UIPass16.h"
#include "WindowLogic/Pass/UIPass18.h"
#include "engine/bus/EventBus.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace {

// A start with every level up to 18 open.
GameSetup AllOpenTo18() {
    GameSetup setup;
    // Progress 17 makes level 18 the next one to play. The store checks below depend on this
    // value: clearing level 15 leaves the store at 17, since progress is not lowered, while
    // clearing level 18 raises it to 18.
    setup.storedPass = 17;
    return setup;
}

// The window point of a canvas point, for the default 720 x 1584 window.
std::string CanvasAt(float x, float y) { return std::to_string((x + 720.0f) / 2.0f) + " " + std::to_string(792.0f - y / 2.0f); }

// Gives the centre as the "x y" text that script lines take. It is measured when the script string
// is built, before any of its lines run, so it must name a node that stays put until the pointer
// gets there. The node must not be null.
std::string CentreOf(GameHarness& game, engine::Node* node) {
    const auto r = game.App().ScreenRect(node);
    return std::to_string(r.x + r.w / 2) + " " + std::to_string(r.y + r.h / 2);
}

// Pointer moves in steps of at most 12 pixels through canvas points, as a finger would go.
std::string MovesThrough(const std::vector<engine::Vec2>& points) {
    std::string lines;
    // Starts at the second point because the first is where the pointer already is, normally from
    // a press. A list with fewer than two points gives an empty script.
    for (size_t i = 1; i < points.size(); ++i) {
        const engine::Vec2 a = points[i - 1], b = points[i];
        // The longer axis of the way, halved from canvas units to pixels. From (347, -876) to
        // (500, -876) it is 153 / 2 = 76.5, which makes n 6.
        const float len = std::max(std::abs(b.x - a.x), std::abs(b.y - a.y)) / 2.0f;
        // The lower bound of 1 keeps the division by n valid for very short ways and still
        // produces a move onto the point.
        const int n = std::max(1, static_cast<int>(len / 12.0f));
        for (int k = 1; k <= n; ++k) {
            // k runs from 1 to n, so t ends at exactly 1 and the last move lands on b, where the
            // next stretch begins.
            const float t = static_cast<float>(k) / static_cast<float>(n);
            lines += "move " + CanvasAt(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t) + "\n";
        }
    }
    return lines;
}

// Counts the messages of one class sent while it lives.
template <class M>
struct Counter {
    engine::EventGroup group;
    int count = 0;
    Counter() {
        // The listener keeps this object's address, so a Counter must stay where it was built: a
        // copy would not receive the messages counted by the original.
        group.AddListener<M>([this](const engine::IEventMessage*) { ++count; });
    }
    // Ends the subscription before count goes away, so a message sent later in the test cannot
    // write to a dead counter.
    ~Counter() { group.RemoveAllListener(); }
};

const char* kUnits = "Pass15/Lamp/Lamp/";
// Orange has to stay last: the exit test seats the first four by index and then names orange as
// the fifth.
const char* kColours[] = {"red", "blue", "green", "purple", "orange"};

// Drags a lamp from wherever it is now onto its own unit, which is its matching socket. The script
// ends with the drag, while the lamp lights half a second after contact, so callers wait before
// they expect light or a count.
std::string SeatLamp(const std::string& colour) {
    return std::string("drag ") + kUnits + "Lamp_" + colour + "/Image2 " + kUnits + "Lamp_" + colour + " 0.4\n";
}

// Everything a player touches in these levels lies below the window's top bar (368 canvas
// units, 184 pixels in a 720 x 1584 window), which stays in front while the prompt is open.
TEST(Levels15to18Test, NothingToTouchLiesInTheTopBar) {
    GameHarness game(AllOpenTo18());
    for (int pass = 15; pass <= 18; ++pass) {
        EXPECT_PLAYS(game, OpenLevel(pass));
        int touchable = 0;
        // A std::function rather than auto, because the lambda calls itself by name to go down the
        // tree.
        std::function<void(engine::Node*)> walk = [&](engine::Node* n) {
            auto* image = n->GetComponent<engine::Image>();
            if (image && image->RaycastTarget()) {
                ++touchable;
                // Window y grows downwards, so a top edge at 184 or more puts the whole image
                // below the bar.
                EXPECT_GE(game.App().ScreenRect(n).y, 184.0f) << n->Path();
            }
            for (size_t i = 0; i < n->ChildCount(); ++i) walk(n->Child(i));
        };
        walk(game.Find("Pass" + std::to_string(pass)));
        // Keeps the test from passing on a level where the walk found nothing to measure.
        EXPECT_GE(touchable, 2) << "level " << pass;
        EXPECT_PLAYS(game, "tap PassUI/Events/Buttons/BackButton\n");
    }
}

// ---- level 15

TEST(Level15Test, ALampAtASocketOfAnotherShapeStaysFreeAndStaysWhereReleased) {
    GameHarness game(AllOpenTo18());
    EXPECT_PLAYS(game, OpenLevel(15));
    engine::Node* red = game.Find("Pass15/Lamp/Lamp/Lamp_red/Image2");
    engine::Node* blueUnit = game.Find("Pass15/Lamp/Lamp/Lamp_blue");
    ASSERT_TRUE(red && blueUnit);
    auto* lamp = red->GetComponent<Pass15_LampListener>();
    ASSERT_NE(lamp, nullptr);
    // Held on the blue socket for a while, then dragged on: it still follows the pointer.
    EXPECT_PLAYS(game, "press Pass15/Lamp/Lamp/Lamp_red/Image2\n"
                       "move " + CentreOf(game, blueUnit) + "\n"
                       "frames 30\n");
    // IsPlay stays true while the lamp can still be dragged. Thirty frames on the wrong socket
    // must not change it, whereas the matching socket clears it within a frame of contact in the
    // next test.
    EXPECT_TRUE(lamp->IsPlay());
    // Sampled on the blue socket so that the later comparison proves the lamp moved on with the
    // pointer.
    const engine::Vec3 held = red->LocalPosition();
    EXPECT_PLAYS(game, "move 300 1000\nframes 1\nrelease\nwait 1\n"
                       "expect Pass15/Lamp/Lamp/Lamp_red/Image hidden\n"
                       "expect Pass15/Lamp/Lamp/Lamp_blue/Image hidden\n");
    const engine::Vec3 released = red->LocalPosition();
    EXPECT_NE(released, held);
    EXPECT_TRUE(lamp->IsPlay());
    // A second wait after the one that followed the release, so a delayed return or snap would
    // show as a changed position.
    EXPECT_PLAYS(game, "wait 1\n");
    EXPECT_EQ(red->LocalPosition(), released) << "no return and no snapping on release";
    EXPECT_EQ(game.Find("Pass15")->GetComponent<UIPass15>()->LampNum(), 0);
}

TEST(Level15Test, AMatchingSocketSeatsTheLampInHalfASecondThenLightsIt) {
    GameHarness game(AllOpenTo18());
    EXPECT_PLAYS(game, OpenLevel(15));
    engine::Node* unit = game.Find("Pass15/Lamp/Lamp/Lamp_green");
    engine::Node* green = game.Find("Pass15/Lamp/Lamp/Lamp_green/Image2");
    engine::Node* lit = game.Find("Pass15/Lamp/Lamp/Lamp_green/Image");
    ASSERT_TRUE(unit && green && lit);
    // A press brings the unit in front of the other units and the lamp in front of its glow.
    EXPECT_PLAYS(game, "press Pass15/Lamp/Lamp/Lamp_green/Image2\n");
    // The last sibling is drawn in front, so the pressed unit must hold the highest index among
    // its parent's children.
    EXPECT_EQ(unit->SiblingIndex(), static_cast<int>(unit->Parent()->ChildCount()) - 1);
    EXPECT_EQ(green->SiblingIndex(), 1);
    // Onto its socket, then the finger goes on: the lamp no longer follows.
    EXPECT_PLAYS(game, "move " + CentreOf(game, unit) + "\nframes 1\n");
    auto* lamp = green->GetComponent<Pass15_LampListener>();
    EXPECT_FALSE(lamp->IsPlay());
    // Taken at contact, as the upper limit for the distance checked after the finger has gone
    // elsewhere.
    const engine::Vec3 touched = green->LocalPosition();
    EXPECT_PLAYS(game, "move 100 1500\nframes 1\n");
    // The local position is measured from the unit's origin, so its squared length is the squared
    // distance left to travel. A lamp still following the finger to (100, 1500) would be further
    // away than at contact.
    EXPECT_LE(green->LocalPosition().SqrMagnitude(), touched.SqrMagnitude()) << "it moves only towards its unit's origin";
    // The glow is still hidden right after release; 0.55 s then carries the lamp past the half
    // second of seating.
    EXPECT_PLAYS(game, "release\nexpect Pass15/Lamp/Lamp/Lamp_green/Image hidden\nwait 0.55\n"
                       "expect Pass15/Lamp/Lamp/Lamp_green/Image shown\n");
    // An exact comparison: the seating has to end on the origin itself, not merely near it.
    EXPECT_EQ(green->LocalPosition(), engine::Vec3{});
    EXPECT_EQ(green->GetComponent<engine::Image>()->GetColor(), lit->GetComponent<engine::Image>()->GetColor());
    EXPECT_EQ(game.Find("Pass15")->GetComponent<UIPass15>()->LampNum(), 1);
    // A lit lamp ignores presses and drags.
    EXPECT_PLAYS(game, "drag Pass15/Lamp/Lamp/Lamp_green/Image2 300 1300 0.3\nwait 1\n");
    EXPECT_EQ(green->LocalPosition(), engine::Vec3{});
    // The count is checked again because a second contact or seating of a lit lamp would raise it
    // to 2 and bring the exit too early.
    EXPECT_EQ(game.Find("Pass15")->GetComponent<UIPass15>()->LampNum(), 1);
}

TEST(Level15Test, TheExitComesWithTheFifthLitLampNotWithTheFifthTouch) {
    GameHarness game(AllOpenTo18());
    EXPECT_PLAYS(game, OpenLevel(15));
    for (int i = 0; i < 4; ++i) EXPECT_PLAYS(game, SeatLamp(kColours[i]));
    // The fourth lamp touches its socket at the end of its drag, so 0.6 s is enough for it to
    // light. The exit is then tested with four lit lamps and none on its way.
    EXPECT_PLAYS(game, "wait 0.6\nexpect Pass15/Events/Buttons/ExitButton hidden\n");
    EXPECT_EQ(game.Find("Pass15")->GetComponent<UIPass15>()->LampNum(), 4);
    // The fifth touches its socket in the drag's last frame.
    EXPECT_PLAYS(game, SeatLamp("orange") + "expect Pass15/Events/Buttons/ExitButton hidden\n");
    // Shows that the fifth contact has already happened while the exit is still hidden, so the
    // exit waits for the light and not for the touch.
    EXPECT_FALSE(game.Find("Pass15/Lamp/Lamp/Lamp_orange/Image2")->GetComponent<Pass15_LampListener>()->IsPlay());
    // 0.45 s after contact is short of the half second, and 0.1 s more makes 0.55 s, just past it.
    EXPECT_PLAYS(game, "wait 0.45\nexpect Pass15/Events/Buttons/ExitButton hidden\n"
                       "wait 0.1\nexpect Pass15/Events/Buttons/ExitButton shown\n"
                       "tap Pass15/Events/Buttons/ExitButton\n"
                       "expect PassUI/Clearance shown\n"
                       "expect store pass 17\n");
    EXPECT_EQ(game.Find("Pass15")->GetComponent<UIPass15>()->LampNum(), 5);
}

// Left mid-drag and mid-tween, the level leaves nothing behind that touches its nodes.
TEST(Level15Test, LeavingMidDragOrMidTweenLeavesNothingRunning) {
    GameHarness game(AllOpenTo18());
    EXPECT_PLAYS(game, OpenLevel(15));
    // Counts lamps reported as lit across both visits to the level. It is declared after the
    // harness, so it is destroyed first.
    Counter<HomeEventDefine::Pass15_Lamp> lit;
    EXPECT_PLAYS(game, "press Pass15/Lamp/Lamp/Lamp_red/Image2\nmove 500 1000\n");
    // Sent straight from the test while the pointer is still down, so the move and release that
    // follow arrive after the level was told to go.
    HomeEventDefine::UnloadPass::SendEventMessage();
    EXPECT_PLAYS(game, "move 400 900\nrelease\nframes 2\nexpect Pass15 absent\n");
    EXPECT_PLAYS(game, "tap PassUI/Events/Buttons/BackButton\n" + OpenLevel(15));
    // Looked up after the level has been opened again, because the nodes of the first visit went
    // with it.
    engine::Node* blue = game.Find("Pass15/Lamp/Lamp/Lamp_blue");
    // One frame on the socket starts the seating, and the back button then interrupts it. The wait
    // of 1 s outlasts the half second it would have taken, so a surviving tween would have raised
    // the count.
    EXPECT_PLAYS(game, "press Pass15/Lamp/Lamp/Lamp_blue/Image2\nmove " + CentreOf(game, blue) + "\nframes 1\nrelease\n"
                       "tap PassUI/Events/Buttons/BackButton\nwait 1\nexpect Pass15 absent\n");
    EXPECT_EQ(lit.count, 0) << "the seating tween ended with its lamp";
}

// ---- level 16

const char* kFish = "Pass16/Fish/Fish";

// The fish whose puffed picture is shown, or an empty name.
std::string PuffedFish(GameHarness& game) {
    // A missing container gives an empty name, the same answer as no puffed fish. If several fish
    // were puffed their names would be joined, which lets a caller notice it by the length.
    engine::Node* fish = game.Find(kFish);
    std::string name;
    for (size_t i = 0; fish && i < fish->ChildCount(); ++i)
        if (fish->Child(i)->FindChild("Image2")->ActiveSelf()) name += fish->Child(i)->Name();
    return name;
}

// Runs frames until a fish puffs (at most `frames`); its name, or empty.
std::string NextPuffed(GameHarness& game, int frames = 200) {
    // Looks before it advances, so a fish that is already puffed is returned without running a
    // frame. To see the next draw, a caller must first catch the current fish or run past its
    // puff.
    for (int i = 0; i < frames; ++i) {
        const std::string name = PuffedFish(game);
        if (!name.empty()) return name;
        game.Frames(1);
    }
    return "";
}

TEST(Level16Test, TheFirstFishPuffsAfterOneSecondAndAnUntappedOneGoesAfterPointFour) {
    GameHarness game(AllOpenTo18());
    // Stops just short of the first second; the 0.1 s that follows crosses it.
    EXPECT_PLAYS(game, OpenLevel(16) + "wait 0.95\n");
    EXPECT_EQ(PuffedFish(game), "");
    EXPECT_PLAYS(game, "wait 0.1\n");
    const std::string first = PuffedFish(game);
    // Fish names have five characters, so two puffed at once would give ten.
    ASSERT_EQ(first.size(), 5u) << "exactly one fish puffed: " << first;
    // With the puff at 1.0 s after opening, this check falls at about 1.35 s, inside the 0.4 s
    // window, and the one after the next wait at about 1.5 s, past its end.
    EXPECT_PLAYS(game, "wait 0.3\n");
    EXPECT_EQ(PuffedFish(game), first);
    EXPECT_PLAYS(game, "wait 0.15\n");
    EXPECT_EQ(PuffedFish(game), "") << "not tapped, it is hidden again";
    EXPECT_PLAYS(game, "expect Pass16/Fish/Fish/" + first + "/Image1 shown\n");
    // The next cycle puffs a fish again, and nothing was caught.
    EXPECT_FALSE(NextPuffed(game, 70).empty());
    // A fish that was not tapped stays in the list of those that can be drawn.
    EXPECT_EQ(game.Find("Pass16")->GetComponent<UIPass16>()->Fishs().size(), 6u);
}

TEST(Level16Test, CaughtFishAreNeverDrawnAgainAndTheFifthCatchStopsTheCycle) {
    GameHarness game(AllOpenTo18());
    EXPECT_PLAYS(game, OpenLevel(16));
    auto* level = game.Find("Pass16")->GetComponent<UIPass16>();
    std::vector<std::string> caught;
    for (int n = 1; n <= 5; ++n) {
        const std::string fish = NextPuffed(game);
        ASSERT_FALSE(fish.empty()) << "catch " << n;
        EXPECT_EQ(std::count(caught.begin(), caught.end(), fish), 0) << fish << " was caught already";
        EXPECT_PLAYS(game, "expect Pass16/Events/Buttons/ExitButton hidden\n"
                           "tap Pass16/Fish/Fish/" + fish + "/Image2\n"
                           "expect Pass16/Fish/Fish/" + fish + "/Image1 hidden\n"
                           "expect Pass16/Fish/Fish/" + fish + "/Image2 hidden\n");
        caught.push_back(fish);
        EXPECT_EQ(level->FishNum(), n);
        // The catch row under the tank shows the count: one slot filled per catch, in order.
        for (int k = 1; k <= 5; ++k)
            EXPECT_PLAYS(game, "expect Pass16/Catches/Catch" + std::to_string(k) + "/Caught " + (k <= n ? "shown" : "hidden") + "\n");
        // A catch takes the fish out of the list that is drawn from: 5 are left after the first, 1
        // after the fifth.
        EXPECT_EQ(level->Fishs().size(), 6u - static_cast<size_t>(n));
        // The end of the 0.4 s window hides nothing more, and the next draw is among the rest.
        if (n == 4) {
            // With four caught, two fish remain. Eight further draws give a caught one plenty of
            // chances to come back if it were still in the list.
            for (int cycle = 0; cycle < 8; ++cycle) {
                const std::string next = NextPuffed(game);
                EXPECT_EQ(std::count(caught.begin(), caught.end(), next), 0) << next;
                // Lets the current puff pass; otherwise NextPuffed would return the same fish
                // again instead of a new draw.
                game.Frames(30);
            }
        }
    }
    EXPECT_PLAYS(game, "expect Pass16/Events/Buttons/ExitButton shown\n");
    // The cycle itself must have ended, not just be waiting for its next turn. The 300 frames
    // below check the same thing by what is visible.
    EXPECT_EQ(level->RunningCoroutines(), 0u);
    EXPECT_EQ(NextPuffed(game, 300), "") << "no fish puffs after the fifth catch";
}

TEST(Level16Test, TheSameSeedDrawsTheSameFish) {
    std::vector<std::string> runs[2];
    // Both runs start from an identical setup in a new harness, so the sequence of draws has to
    // repeat.
    for (auto& run : runs) {
        GameHarness game(AllOpenTo18());
        EXPECT_PLAYS(game, OpenLevel(16));
        // Nothing is tapped here, so the fish stay in the list and the six draws are made from the
        // same set.
        for (int i = 0; i < 6; ++i) {
            run.push_back(NextPuffed(game));
            game.Frames(30);
        }
    }
    EXPECT_EQ(runs[0], runs[1]);
}

// With fewer than five fish the level cannot be cleared, and the cycle ends once all are caught.
TEST(Level16Test, AllFishOfASmallTankCaughtEndsTheCycleWithoutADraw) {
    ContentFixture content("pass16-two-fish");
    auto pass16 = content.Read("UI/Pass16.json");
    auto* fish = ContentFixture::NodeAt(pass16, "Fish/Fish");
    ASSERT_NE(fish, nullptr);
    auto& all = (*fish)["children"];
    // all refers into the parsed template, so erasing here edits pass16 itself. The first two fish
    // are kept.
    all.erase(all.begin() + 2, all.end());
    content.Write("UI/Pass16.json", pass16);
    GameSetup setup = AllOpenTo18();
    // The fixture is declared before the harness and so outlives it, which keeps the edited
    // content in place while the game runs.
    setup.contentDir = content.Dir();
    GameHarness game(setup);
    EXPECT_PLAYS(game, OpenLevel(16));
    auto* level = game.Find("Pass16")->GetComponent<UIPass16>();
    for (int n = 0; n < 2; ++n) {
        const std::string puffed = NextPuffed(game);
        ASSERT_FALSE(puffed.empty());
        EXPECT_PLAYS(game, "tap Pass16/Fish/Fish/" + puffed + "/Image2\n");
    }
    // Time enough for the cycle to come round again and find the list empty. The exit stays hidden
    // because two catches are short of five.
    EXPECT_PLAYS(game, "wait 3\nexpect Pass16/Events/Buttons/ExitButton hidden\n");
    EXPECT_TRUE(level->Fishs().empty());
    EXPECT_EQ(level->RunningCoroutines(), 0u);
}

TEST(Level16Test, LeavingWhileAFishIsPuffedLeavesNothingRunning) {
    GameHarness game(AllOpenTo18());
    EXPECT_PLAYS(game, OpenLevel(16));
    // Makes sure the level is left inside the puff window, with the hiding of that fish still to
    // come.
    ASSERT_FALSE(NextPuffed(game).empty());
    EXPECT_PLAYS(game, "tap PassUI/Events/Buttons/BackButton\nwait 3\nexpect Pass16 absent\nexpect UIHome shown\n");
}

// ---- level 17

const engine::Vec3 kHome{347.0f, -876.0f, 0.0f};

TEST(Level17Test, ReleasedShortOfTheBalloonTheBallIsHomeAtOnce) {
    GameHarness game(AllOpenTo18());
    EXPECT_PLAYS(game, OpenLevel(17));
    engine::Node* ball = game.Find("Pass17/Stab/StabImage");
    ASSERT_NE(ball, nullptr);
    EXPECT_EQ(ball->LocalPosition(), kHome);
    // Goes right to x 500 before going up, a way without spike contact; a contact would send the
    // ball home and spoil the position check below.
    EXPECT_PLAYS(game, "press Pass17/Stab/StabImage\n" + MovesThrough({{347, -876}, {500, -876}, {500, -30}}));
    EXPECT_NEAR(ball->LocalPosition().y, -30.0f, 1.0f) << "it followed the finger";
    EXPECT_PLAYS(game, "release\n");
    // No frame is run between the release and this check, so the return cannot be a glide.
    EXPECT_EQ(ball->LocalPosition(), kHome);
    EXPECT_PLAYS(game, "expect Pass17/Events/Buttons/ExitButton hidden\n");
}

TEST(Level17Test, ASpikeSendsTheBallHomeAndTheHeldBallMovesOnFromThere) {
    GameHarness game(AllOpenTo18());
    EXPECT_PLAYS(game, OpenLevel(17));
    engine::Node* ball = game.Find("Pass17/Stab/StabImage");
    engine::Node* spike = game.Find("Pass17/Spikes/Spike4");
    ASSERT_TRUE(ball && spike);
    EXPECT_EQ(spike->Tag(), ball->Tag());
    EXPECT_PLAYS(game, "press Pass17/Stab/StabImage\n");
    // Towards the spike a few pixels a frame; each step is followed by a still frame.
    bool home = false;
    const engine::Vec3 s = spike->LocalPosition();
    // Kept outside the loop because the move after the contact starts from the finger's last
    // point.
    engine::Vec2 finger{kHome.x, kHome.y};
    for (int k = 1; k <= 60 && !home; ++k) {
        const float t = static_cast<float>(k) / 60.0f;
        finger = {kHome.x + (s.x - kHome.x) * t, kHome.y + (s.y - kHome.y) * t};
        EXPECT_PLAYS(game, "move " + CanvasAt(finger.x, finger.y) + "\nframes 1\n");
        // The exact comparison relies on the still frame: with the pointer at rest, no movement is
        // added to the home position after the ball is sent back.
        home = ball->LocalPosition() == kHome;
    }
    ASSERT_TRUE(home) << "the spike sent the ball home";
    // The contact resets the position but not the press, so the same hold can carry the ball on.
    EXPECT_TRUE(ball->GetComponent<Pass17_StabListener>()->IsDown());
    // The finger moves 10 pixels right: the ball moves 20 units right of home (1440 / 720),
    // not back under the finger.
    EXPECT_PLAYS(game, "move " + CanvasAt(finger.x + 20.0f, finger.y) + "\n");
    // Positions pass through decimal text and pixels on their way, hence a small tolerance here
    // and exact equality after the release.
    EXPECT_NEAR(ball->LocalPosition().x, kHome.x + 20.0f, 1e-2f);
    EXPECT_NEAR(ball->LocalPosition().y, kHome.y, 1e-2f);
    EXPECT_PLAYS(game, "release\nexpect Pass17/Events/Buttons/ExitButton hidden\n");
    EXPECT_EQ(ball->LocalPosition(), kHome);
}

TEST(Level17Test, TheBalloonHitShowsTheExitAndTheBallSticksForGood) {
    GameHarness game(AllOpenTo18());
    EXPECT_PLAYS(game, OpenLevel(17));
    engine::Node* ball = game.Find("Pass17/Stab/StabImage");
    EXPECT_PLAYS(game, "press Pass17/Stab/StabImage\n" +
                           MovesThrough({{347, -876}, {500, -876}, {500, -30}, {-500, -30}, {-500, 860}}) +
                           "expect Pass17/Events/Buttons/ExitButton shown\n");
    auto* stab = ball->GetComponent<Pass17_StabListener>();
    EXPECT_FALSE(stab->IsPlay());
    // Sampled while the ball is still held, so the comparison below covers the release as well as
    // the later drag.
    const engine::Vec3 stuck = ball->LocalPosition();
    EXPECT_NE(stuck, kHome);
    EXPECT_PLAYS(game, "release\ndrag Pass17/Stab/StabImage 360 1200 0.3\nwait 0.5\n");
    EXPECT_EQ(ball->LocalPosition(), stuck);
    EXPECT_PLAYS(game, "tap Pass17/Events/Buttons/ExitButton\nexpect PassUI/Clearance shown\n");
}

// The balloon test comes first: a ball tagged like the balloon still counts a hit.
TEST(Level17Test, TheBalloonCountsWhateverTheBallsOwnTag) {
    ContentFixture content("pass17-balloon-tag");
    auto pass17 = content.Read("UI/Pass17.json");
    auto* ball = ContentFixture::NodeAt(pass17, "Stab/StabImage");
    ASSERT_NE(ball, nullptr);
    (*ball)["tag"] = "pass17_balloon";
    content.Write("UI/Pass17.json", pass17);
    GameSetup setup = AllOpenTo18();
    setup.contentDir = content.Dir();
    GameHarness game(setup);
    EXPECT_PLAYS(game, OpenLevel(17) + "press Pass17/Stab/StabImage\n" + MovesThrough({{347, -876}, {-380, 900}}) +
                           "release\nexpect Pass17/Events/Buttons/ExitButton shown\n");
    // A release without a hit puts the ball exactly at home, so any other position means it stuck.
    EXPECT_NE(game.Find("Pass17/Stab/StabImage")->LocalPosition(), kHome);
}

// ---- level 18

const char* kDisplay = "Pass18/Calculator/Calculator2/Image/NumText";

TEST(Level18Test, KeysAppendTheirNumberAndEachPlaysTheClick) {
    GameHarness game(AllOpenTo18());
    EXPECT_PLAYS(game, OpenLevel(18) + "expect " + kDisplay + " text \"\"\n");
    // Created once the level is open, so the taps that led here are not counted.
    Counter<SoundEventDefine::PlayClick> clicks;
    EXPECT_PLAYS(game, "tap Pass18/Calculator/Calculator3/Key1\n"
                       "tap Pass18/Calculator/Calculator3/Key2\n"
                       "tap Pass18/Calculator/Calculator3/Key3\n"
                       "expect " + std::string(kDisplay) + " text \"123\"\n");
    EXPECT_EQ(clicks.count, 3);
    // Fourteen presses in all fill the display; the fifteenth drops the oldest digit.
    std::string keys;
    // Eleven keys after the first three make fourteen digits. Key 4 is then the fifteenth press:
    // the leading 1 goes and the length is 14 again.
    for (int k : {4, 5, 6, 7, 8, 9, 9, 8, 7, 6, 5}) keys += "tap Pass18/Calculator/Calculator3/Key" + std::to_string(k) + "\n";
    EXPECT_PLAYS(game, keys + "expect " + kDisplay + " text \"12345678998765\"\n"
                       "tap Pass18/Calculator/Calculator3/Key4\n"
                       "expect " + kDisplay + " text \"23456789987654\"\n");
    EXPECT_EQ(clicks.count, 15);
}

TEST(Level18Test, TheTrimHappensOnlyAtExactlyFifteenCharacters) {
    GameHarness game(AllOpenTo18());
    EXPECT_PLAYS(game, OpenLevel(18));
    auto* level = game.Find("Pass18")->GetComponent<UIPass18>();
    auto* text = game.Find(kDisplay)->GetComponent<engine::Text>();
    struct Case {
        const char* before;
        // Appended in decimal, so 10 adds two characters and can take the text from 14 to 16
        // without ever being 15 long.
        int key;
        const char* after;
    };
    const Case cases[] = {
        {"", 7, "7"},
        {"1234567890123", 4, "12345678901234"},   // 14: kept
        {"12345678901234", 5, "23456789012345"},  // 15: the first goes
        {"1234567890123", 10, "23456789012310"},  // 13 + two digits = 15: trimmed
        {"12345678901234", 10, "1234567890123410"},  // 16: not trimmed
    };
    for (const Case& c : cases) {
        // Replaces the display text directly, so a case starts from its own string and not from
        // the previous result. This works as long as the level appends to what the display holds.
        text->SetText(c.before);
        level->OnClickCalculator(c.key);
        EXPECT_EQ(text->GetText(), c.after) << c.before << " + " << c.key;
    }
}

TEST(Level18Test, TheWhiteBlockHidesTheExitUntilDraggedAway) {
    GameHarness game(AllOpenTo18());
    EXPECT_PLAYS(game, OpenLevel(18) + "expect Pass18/Events/Buttons/ExitButton shown\n"
                                       "tap Pass18/Events/Buttons/ExitButton\n"
                                       "expect PassUI/Clearance hidden\n");
    engine::Node* block = game.Find("Pass18/Calculator4/Image");
    // The checks compare local positions before and after, so the offset of the block's parent
    // drops out.
    const engine::Vec3 before = block->LocalPosition();
    const std::string from = CentreOf(game, block);
    EXPECT_PLAYS(game, "drag " + from + " " + CanvasAt(300, -1200) + " 0.3\nwait 0.5\n");
    // Moved 300 units right and 250 down from where it was pressed, and left there.
    EXPECT_NEAR(block->LocalPosition().x - before.x, 300.0f, 1e-2f);
    EXPECT_NEAR(block->LocalPosition().y - before.y, -250.0f, 1e-2f);
    // The same tap did nothing while the block lay over the button; now it clears the level and
    // moves the stored progress from 17 to 18.
    EXPECT_PLAYS(game, "tap Pass18/Events/Buttons/ExitButton\nexpect PassUI/Clearance shown\nexpect store pass 18\n");
}

}  // namespace
