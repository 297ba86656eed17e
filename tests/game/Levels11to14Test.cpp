#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ContentFixture.h"
#include "GameHarness.h"
#include "Component/Data/GameData.h"
#include "EventDefine/HomeEventDefine.h"
#include "EventDefine/SoundEventDefine.h"
#include "Pass/Pass12/Pass12_BalloonListener.h"
#include "Pass/Pass14/Pass14_ExpressionLinstener.h"
#include "WindowLogic/Pass/UIPass11.h"
#include "WindowLogic/Pass/UIPass12.h"
#include "WindowLogic/Pass/UIPass13.h"
#include "WindowLogic/Pass/UIPass14.h"
#include "engine/core/Log.h"
#include "engine/ui/Image.h"

namespace {

// Opens level N (11-14) from the level select with progress N - 1.
std::string ToLevel(int n) {
    return "until UIHome shown\n"
           "tap UIHome/Events/Buttons/SelectLevelButton\n"
           "tap UISelect/Events/Buttons/Pass/#" + std::to_string(n - 1) + "\n"
           "expect Pass" + std::to_string(n) + " shown\n";
}

GameSetup AtLevel(int n) {
    GameSetup setup;
    setup.storedPass = n - 1;
    return setup;
}

// ---- Level 11 -------------------------------------------------------------------------------

const char* kSegments = "Pass11/Butterfly/Butterfly/Butterfly/";

std::string TapSegment(int i) { return std::string("tap ") + kSegments + std::to_string(i) + "\n"; }

// Paints the right wing's grey spots 5-9 into the mirror of the left wing, all but the last tap.
const char* kAllButLastTap =
    "tap Pass11/Butterfly/Butterfly/Butterfly/5\ntap Pass11/Butterfly/Butterfly/Butterfly/5\n"
    "tap Pass11/Butterfly/Butterfly/Butterfly/6\n"
    "tap Pass11/Butterfly/Butterfly/Butterfly/7\ntap Pass11/Butterfly/Butterfly/Butterfly/7\n"
    "tap Pass11/Butterfly/Butterfly/Butterfly/8\n"
    "tap Pass11/Butterfly/Butterfly/Butterfly/9\n";

engine::Image* SegmentImage(GameHarness& game, int i) {
    engine::Node* n = game.Find(kSegments + std::to_string(i));
    return n ? n->GetComponent<engine::Image>() : nullptr;
}

TEST(Level11Test, SetUpNumbersTheSegmentsAndRecordsTheirTemplateColours) {
    GameHarness game(AtLevel(11));
    EXPECT_PLAYS(game, ToLevel(11));
    engine::Node* container = game.Find("Pass11/Butterfly/Butterfly/Butterfly");
    ASSERT_NE(container, nullptr);
    ASSERT_EQ(container->ChildCount(), 10u);
    auto* level = game.Find("Pass11")->GetComponent<UIPass11>();
    ASSERT_EQ(level->Write().size(), 10u);
    for (size_t i = 0; i < 10; ++i) {
        EXPECT_EQ(container->Child(i)->Name(), std::to_string(i));
        EXPECT_EQ(level->Write()[i], container->Child(i)->GetComponent<engine::Image>()->GetColor()) << i;
    }
    EXPECT_PLAYS(game, "expect Pass11/Events/Buttons/ExitButton hidden\nexpect Pass11/Events/Buttons/Image hidden\n");
}

// The white test: within 0.00001 of white (squared distance) counts as white and turns black;
// anything else, black or grey or almost white, turns white.
// Solvable by sight: the left wing (0-4) shows the answer and the right wing (5-9) mirrors its
// places, segment i opposite segment 9 - i, and starts unpainted.
TEST(Level11Test, TheRightWingMirrorsTheLeftWingsPlacesAndStartsUnpainted) {
    GameHarness game(AtLevel(11));
    EXPECT_PLAYS(game, ToLevel(11));
    const engine::Color black{0, 0, 0, 1}, white{1, 1, 1, 1};
    const engine::Color model[5] = {black, white, black, white, black};
    for (int i = 0; i < 5; ++i) {
        engine::Node* left = game.Find(kSegments + std::to_string(i));
        engine::Node* right = game.Find(kSegments + std::to_string(9 - i));
        ASSERT_TRUE(left && right);
        EXPECT_EQ(right->LocalPosition().x, -left->LocalPosition().x) << i;
        EXPECT_EQ(right->LocalPosition().y, left->LocalPosition().y) << i;
        EXPECT_EQ(right->Size(), left->Size()) << i;
        EXPECT_EQ(SegmentImage(game, i)->GetColor(), model[i]) << i;
        const engine::Color c = SegmentImage(game, 9 - i)->GetColor();
        EXPECT_FALSE(c == black || c == white) << 9 - i;
    }
}

TEST(Level11Test, ATapTurnsWhiteBlackAndEveryOtherColourWhite) {
    GameHarness game(AtLevel(11));
    EXPECT_PLAYS(game, ToLevel(11));
    const engine::Color black{0, 0, 0, 1}, white{1, 1, 1, 1};
    const struct {
        engine::Color before;
        engine::Color after;
    } cases[] = {
        {white, black},
        {black, white},
        {{0.788f, 0.788f, 0.788f, 1}, white},   // the template's unpainted grey
        {{1, 1, 1, 0.999999f}, black},          // squared distance 1e-12: white
        {{1, 1, 1, 0.999f}, white},             // squared distance 1e-6: not white
        {{1, 0.99998f, 1, 1}, white},           // 4e-10: not white
    };
    auto* image = SegmentImage(game, 6);
    ASSERT_NE(image, nullptr);
    for (const auto& c : cases) {
        image->SetColor(c.before);
        EXPECT_PLAYS(game, TapSegment(6));
        EXPECT_EQ(image->GetColor(), c.after) << c.before.r << " " << c.before.g << " " << c.before.a;
        EXPECT_EQ(game.Find("Pass11")->GetComponent<UIPass11>()->Write()[6], c.after);
    }
}

TEST(Level11Test, TheExitAppearsOnTheCompletingTapOnlyAndStays) {
    GameHarness game(AtLevel(11));
    EXPECT_PLAYS(game, ToLevel(11));
    EXPECT_PLAYS(game, std::string(kAllButLastTap) +
                           "expect Pass11/Events/Buttons/ExitButton hidden\n"
                           "expect Pass11/Events/Buttons/Image hidden\n"
                           // A tap on the model wing that changes nothing overall is no win either.
                           "tap Pass11/Butterfly/Butterfly/Butterfly/0\ntap Pass11/Butterfly/Butterfly/Butterfly/0\n"
                           "expect Pass11/Events/Buttons/ExitButton hidden\n" +
                           TapSegment(9) +
                           "expect Pass11/Events/Buttons/Image shown\n"
                           "expect Pass11/Events/Buttons/ExitButton shown\n"
                           // Breaking the pattern again leaves both shown.
                           + TapSegment(9) + TapSegment(2) +
                           "expect Pass11/Events/Buttons/Image shown\n"
                           "expect Pass11/Events/Buttons/ExitButton shown\n"
                           "tap Pass11/Events/Buttons/ExitButton\n"
                           "expect PassUI/Clearance shown\n"
                           "expect store pass 11\n");
    EXPECT_EQ(SegmentImage(game, 9)->GetColor(), (engine::Color{1, 1, 1, 1}));
}

// Colours are compared exactly: a template spot a shade off black never matches, until a tap
// makes it exact.
TEST(Level11Test, ASegmentAShadeOffBlackNeverMatchesUntilTapped) {
    ContentFixture content("pass11-shade");
    auto pass11 = content.Read("UI/Pass11.json");
    auto* spot = ContentFixture::NodeAt(pass11, "Butterfly/Butterfly/Butterfly/Spot0");
    ASSERT_NE(spot, nullptr);
    (*spot)["components"][0]["color"] = "#010000";
    content.Write("UI/Pass11.json", pass11);
    GameSetup setup = AtLevel(11);
    setup.contentDir = content.Dir();
    GameHarness game(setup);
    EXPECT_PLAYS(game, ToLevel(11));
    EXPECT_PLAYS(game, std::string(kAllButLastTap) + TapSegment(9) +
                           "expect Pass11/Events/Buttons/ExitButton hidden\n" +
                           TapSegment(0) + "expect Pass11/Events/Buttons/ExitButton hidden\n" +  // now white
                           TapSegment(0) + "expect Pass11/Events/Buttons/ExitButton shown\n");  // exact black
}

// ---- Level 12 -------------------------------------------------------------------------------

const engine::Vec3 kBalloonHome{263.0f, -1006.0f, 0.0f};

std::string At(float x, float y) { return std::to_string(x) + " " + std::to_string(y); }

// The balloon's centre in window pixels.
void BalloonCentre(GameHarness& game, engine::Node* balloon, float& x, float& y) {
    const auto r = game.App().ScreenRect(balloon);
    x = r.x + r.w / 2;
    y = r.y + r.h / 2;
}

TEST(Level12Test, TheBalloonFollowsThePointerAndGoesHomeOnReleaseAtAnyHeightBelowTheLimit) {
    GameHarness game(AtLevel(12));
    EXPECT_PLAYS(game, ToLevel(12));
    engine::Node* balloon = game.Find("Pass12/Stab/Balloon");
    ASSERT_NE(balloon, nullptr);
    EXPECT_EQ(balloon->LocalPosition(), kBalloonHome);
    float x, y;
    BalloonCentre(game, balloon, x, y);
    // Each way stays clear of the thorns; on a 720 x 1584 window a pixel is two canvas units.
    const std::vector<std::vector<std::pair<float, float>>> ways = {
        {{0, -50}, {0, -100}},                   // a little up
        {{-260, -100}},                          // up and to the left, under the lowest thorns
        {{-260, -100}, {-260, -300}, {-260, -480}},  // up past them on the left
    };
    for (const auto& way : ways) {
        std::string moves = "press " + At(x, y) + "\n";
        for (auto [dx, dy] : way) moves += "move " + At(x + dx, y + dy) + "\n";
        EXPECT_PLAYS(game, moves);
        const auto [dx, dy] = way.back();
        EXPECT_EQ(balloon->LocalPosition(), (engine::Vec3{kBalloonHome.x + 2 * dx, kBalloonHome.y - 2 * dy, 0})) << dx << " " << dy;
        EXPECT_PLAYS(game, "release\n");
        EXPECT_EQ(balloon->LocalPosition(), kBalloonHome);
    }
    EXPECT_PLAYS(game, "expect Pass12/Events/Buttons/ExitButton hidden\n");
    EXPECT_FALSE(balloon->GetComponent<Pass12_BalloonListener>()->IsWin());
}

TEST(Level12Test, AThornSendsTheBalloonHomeAndTheDragGoesOnFromThere) {
    GameHarness game(AtLevel(12));
    EXPECT_PLAYS(game, ToLevel(12));
    engine::Node* balloon = game.Find("Pass12/Stab/Balloon");
    ASSERT_NE(balloon, nullptr);
    auto* listener = balloon->GetComponent<Pass12_BalloonListener>();
    float x, y;
    BalloonCentre(game, balloon, x, y);
    // Straight up from home runs into the lowest thorns; step until the balloon is sent back.
    EXPECT_PLAYS(game, "press " + At(x, y) + "\n");
    float py = y;
    bool hit = false;
    for (int i = 0; i < 40 && !hit; ++i) {
        const float before = balloon->LocalPosition().y;
        py -= 10;
        EXPECT_PLAYS(game, "move " + At(x, py) + "\n");
        hit = balloon->LocalPosition().y < before;
    }
    ASSERT_TRUE(hit);
    // Sent home by the contact, then moved on by that frame's 10 pixels up.
    EXPECT_EQ(balloon->LocalPosition(), (engine::Vec3{kBalloonHome.x, kBalloonHome.y + 20, 0}));
    EXPECT_TRUE(listener->IsDown());
    // Still held: further movement moves it from there without a new press.
    EXPECT_PLAYS(game, "move " + At(x - 20, py) + "\n");
    EXPECT_EQ(balloon->LocalPosition(), (engine::Vec3{kBalloonHome.x - 40, kBalloonHome.y + 20, 0}));
    EXPECT_PLAYS(game, "release\nexpect Pass12/Events/Buttons/ExitButton hidden\n");
    EXPECT_EQ(balloon->LocalPosition(), kBalloonHome);
}

TEST(Level12Test, OnlyADraggedFrameStrictlyAbove850WinsAndThenTheBalloonIgnoresEverything) {
    GameHarness game(AtLevel(12));
    EXPECT_PLAYS(game, ToLevel(12));
    engine::Node* balloon = game.Find("Pass12/Stab/Balloon");
    ASSERT_NE(balloon, nullptr);
    auto* listener = balloon->GetComponent<Pass12_BalloonListener>();
    // Put the balloon just under the limit, clear of the thorns, then lift it 10 pixels: 850 exactly.
    balloon->SetLocalPosition({-300, 830, 0});
    EXPECT_PLAYS(game, "frames 1\n");
    float x, y;
    BalloonCentre(game, balloon, x, y);
    EXPECT_PLAYS(game, "press " + At(x, y) + "\nmove " + At(x, y - 10) + "\n");
    EXPECT_EQ(balloon->LocalPosition().y, 850.0f);
    EXPECT_FALSE(listener->IsWin());
    EXPECT_PLAYS(game, "expect Pass12/Events/Buttons/ExitButton hidden\nexpect Pass12/Events/Buttons/Image hidden\n"
                       "move " + At(x, y - 11) + "\n"
                       "expect Pass12/Events/Buttons/Image shown\nexpect Pass12/Events/Buttons/ExitButton shown\n");
    EXPECT_TRUE(listener->IsWin());
    const engine::Vec3 won = balloon->LocalPosition();
    EXPECT_EQ(won.y, 852.0f);
    // Moving on, letting go, pressing again and touching a thorn all leave it where it won.
    EXPECT_PLAYS(game, "move " + At(x + 50, y - 60) + "\nrelease\n");
    EXPECT_EQ(balloon->LocalPosition(), won);
    BalloonCentre(game, balloon, x, y);
    EXPECT_PLAYS(game, "press " + At(x, y) + "\nmove " + At(x, y + 200) + "\nrelease\n");
    EXPECT_EQ(balloon->LocalPosition(), won);
    const engine::Vec3 onThorn = game.Find("Pass12/Stab/Thorn3")->LocalPosition();
    balloon->SetLocalPosition(onThorn);
    EXPECT_PLAYS(game, "frames 3\n");
    EXPECT_EQ(balloon->LocalPosition(), onThorn);
    // The win is reported once: the level's exit still clears it.
    EXPECT_PLAYS(game, "tap Pass12/Events/Buttons/ExitButton\nexpect PassUI/Clearance shown\nexpect store pass 12\n");
}

// Left mid-drag: the level goes with nothing of it still running.
TEST(Level12Test, LeavingMidDragLeavesNothingBehind) {
    GameHarness game(AtLevel(12));
    EXPECT_PLAYS(game, ToLevel(12));
    engine::Node* balloon = game.Find("Pass12/Stab/Balloon");
    ASSERT_NE(balloon, nullptr);
    float x, y;
    BalloonCentre(game, balloon, x, y);
    EXPECT_PLAYS(game, "press " + At(x, y) + "\nmove " + At(x, y - 40) + "\n");
    HomeEventDefine::BackPass::SendEventMessage();
    EXPECT_PLAYS(game, "move " + At(x, y - 80) + "\nrelease\nframes 2\nexpect Pass12 absent\n");
}

// ---- Level 13 -------------------------------------------------------------------------------

std::string Press(int digit) { return "tap Pass13/Count/Digit/#" + std::to_string(digit - 1) + "\n"; }

std::string Shows(const std::string& first, const std::string& second, bool image, bool exit) {
    return "expect Pass13/Count/Count/Image1/TextNum1 text \"" + first + "\"\n"
           "expect Pass13/Count/Count/Image2/TextNum2 text \"" + second + "\"\n"
           "expect Pass13/Events/Buttons/Image " + (image ? "shown" : "hidden") + "\n"
           "expect Pass13/Events/Buttons/ExitButton " + (exit ? "shown" : "hidden") + "\n";
}

TEST(Level13Test, TheKeysAreLabelledOneToNine) {
    GameHarness game(AtLevel(13));
    EXPECT_PLAYS(game, ToLevel(13));
    std::string script = "expect Pass13/Count/Digit children 9\n";
    for (int k = 0; k < 9; ++k) script += "expect Pass13/Count/Digit/#" + std::to_string(k) + "/Text text \"" + std::to_string(k + 1) + "\"\n";
    EXPECT_PLAYS(game, script + Shows("", "", false, false));
}

// Only a signed difference of exactly 5 opens the exit; anything else clears a second after
// the second number, and the next press is a first number again.
TEST(Level13Test, ADifferenceOfFiveShowsTheExitAndAnyOtherClearsASecondLater) {
    const struct {
        int first, second;
        bool right;
    } cases[] = {{9, 4, true}, {6, 1, true}, {4, 9, false}, {9, 3, false}, {5, 5, false}};
    for (const auto& c : cases) {
        GameHarness game(AtLevel(13));
        EXPECT_PLAYS(game, ToLevel(13));
        const std::string a = std::to_string(c.first), b = std::to_string(c.second);
        EXPECT_PLAYS(game, Press(c.first) + Shows(a, "", false, false) + Press(c.second) + Shows(a, b, true, c.right) +
                               "wait 0.9\n" + Shows(a, b, true, c.right) + "wait 0.2\n" +
                               (c.right ? Shows(a, b, true, true) : Shows("", "", false, false)));
        auto* level = game.Find("Pass13")->GetComponent<UIPass13>();
        EXPECT_EQ(level->CurrNum(), c.right ? 1 : 0) << a << " - " << b;
        if (!c.right) {
            EXPECT_EQ(level->Num1(), 0);
            EXPECT_EQ(level->Num2(), 0);
            EXPECT_PLAYS(game, Press(7) + Shows("7", "", false, false));
        }
    }
}

// 9, 3 and then 4 within the second: the exit shows at once, and the reset that 3 scheduled
// still clears the texts a second after 3; the exit stays.
TEST(Level13Test, APendingResetStillClearsAfterARightThirdPress) {
    GameHarness game(AtLevel(13));
    EXPECT_PLAYS(game, ToLevel(13));
    EXPECT_PLAYS(game, Press(9) + Press(3) + "wait 0.5\n" + Press(4) + Shows("9", "4", true, true) + "wait 0.45\n" +
                           Shows("9", "4", true, true) + "wait 0.1\n" + Shows("", "", false, true) +
                           // A fresh attempt after the win: a wrong pair clears again, the exit stays.
                           Press(2) + Press(8) + Shows("2", "8", true, true) + "wait 1.1\n" + Shows("", "", false, true) +
                           "tap Pass13/Events/Buttons/ExitButton\nexpect PassUI/Clearance shown\nexpect store pass 13\n");
}

TEST(Level13Test, AfterAWinAnotherDigitReplacesTheSecondNumberAndEveryPressClicks) {
    GameHarness game(AtLevel(13));
    EXPECT_PLAYS(game, ToLevel(13));
    int clicks = 0;
    engine::EventGroup group;
    group.AddListener<SoundEventDefine::PlayClick>([&](const engine::IEventMessage*) { ++clicks; });
    EXPECT_PLAYS(game, Press(9) + Press(4) + Shows("9", "4", true, true) + Press(1) + Shows("9", "1", true, true) +
                           Press(4) + "wait 1.1\n");
    EXPECT_EQ(clicks, 4);
    // The wrong 1 scheduled a reset; the right 4 after it did not cancel it.
    EXPECT_PLAYS(game, Shows("", "", false, true));
}

// Leaving while a reset is pending: the level goes and the call goes with it.
TEST(Level13Test, LeavingWithAResetPendingLeavesNothingBehind) {
    GameHarness game(AtLevel(13));
    EXPECT_PLAYS(game, ToLevel(13));
    EXPECT_PLAYS(game, Press(1) + Press(2) + "tap PassUI/Events/Buttons/BackButton\nexpect Pass13 absent\nwait 1.5\nexpect UIHome shown\n");
}

// ---- Level 14 -------------------------------------------------------------------------------

const char* kPieces[] = {"Smile", "Laugh", "Wink", "Sad", "Surprised", "Angry"};

std::string Piece(const std::string& name) { return "Pass14/Expression/Expression/" + name; }

std::string DragToExit(const std::string& name) { return "drag " + Piece(name) + " Pass14/Events/Buttons/ExitButton 0.4\nwait 1\n"; }

// Holds the piece and moves the pointer towards the exit a few pixels a frame until the piece
// touches the target; returns the piece's position just before that frame, or false.
bool HoldOntoTarget(GameHarness& game, engine::Node* piece, engine::Vec3& before, float& px, float& py) {
    const auto r = game.App().ScreenRect(piece);
    px = r.x + r.w / 2;
    py = r.y + r.h / 2;
    const auto e = game.App().ScreenRect(game.Find("Pass14/Events/Buttons/ExitButton"));
    const float ex = e.x + e.w / 2, ey = e.y + e.h / 2;
    EXPECT_PLAYS(game, "press " + At(px, py) + "\n");
    auto* listener = piece->GetComponent<Pass14_ExpressionLinstener>();
    for (int i = 0; i < 200; ++i) {
        before = piece->LocalPosition();
        px += (ex - px) / std::max(1, 60 - i);
        py += (ey - py) / std::max(1, 60 - i);
        EXPECT_PLAYS(game, "move " + At(px, py) + "\n");
        if (!listener->IsPlay()) return true;
    }
    return false;
}

TEST(Level14Test, APieceDroppedAwayFromTheExitStaysThereAndCanBeMovedAgain) {
    GameHarness game(AtLevel(14));
    EXPECT_PLAYS(game, ToLevel(14));
    engine::Node* piece = game.Find(Piece("Sad"));
    ASSERT_NE(piece, nullptr);
    const engine::Vec3 start = piece->LocalPosition();
    const auto r = game.App().ScreenRect(piece);
    const float x = r.x + r.w / 2, y = r.y + r.h / 2;
    // 100 pixels right and 50 down on a 720 x 1584 window: 200 units right, 100 down.
    EXPECT_PLAYS(game, "drag " + At(x, y) + " " + At(x + 100, y + 50) + " 0.2\nframes 5\n");
    EXPECT_EQ(piece->LocalPosition(), (engine::Vec3{start.x + 200, start.y - 100, start.z}));
    // Dropped over another face: an untagged contact that changes nothing.
    EXPECT_PLAYS(game, "drag " + Piece("Sad") + " " + Piece("Angry") + " 0.3\nframes 5\n");
    EXPECT_TRUE(piece->GetComponent<Pass14_ExpressionLinstener>()->IsPlay());
    EXPECT_TRUE(game.Find(Piece("Angry"))->GetComponent<Pass14_ExpressionLinstener>()->IsPlay());
    const engine::Vec3 dropped = piece->LocalPosition();
    EXPECT_PLAYS(game, "drag " + Piece("Sad") + " 200 700 0.2\n");
    EXPECT_NE(piece->LocalPosition(), dropped);
    EXPECT_EQ(piece->LocalScale(), (engine::Vec3{1, 1, 1}));
    EXPECT_EQ(game.Find("Pass14")->GetComponent<UIPass14>()->ExpressionNum(), 0);
}

// On the target the piece stops following at once, even held, and glides a hundredth of the
// way per frame while it shrinks by 0.02; it is gone on the 51st step.
TEST(Level14Test, ATouchedPieceStopsFollowingAndVanishesOnThe51stStep) {
    GameHarness game(AtLevel(14));
    EXPECT_PLAYS(game, ToLevel(14));
    engine::Node* piece = game.Find(Piece("Laugh"));
    engine::Node* target = game.Find("Pass14/Expression/Target");
    ASSERT_TRUE(piece && target);
    engine::NodeRef ref = piece->Ref();
    engine::Vec3 o;
    float px, py;
    ASSERT_TRUE(HoldOntoTarget(game, piece, o, px, py));
    const engine::Vec3 t = target->LocalPosition();
    engine::Vec3 expect{o.x + (t.x - o.x) / 100.0f, o.y + (t.y - o.y) / 100.0f, o.z + (t.z - o.z) / 100.0f};
    EXPECT_EQ(piece->LocalPosition(), expect);
    EXPECT_FLOAT_EQ(piece->LocalScale().x, 0.98f);
    EXPECT_EQ(piece->LocalScale().z, 1.0f);
    // The pointer moves on and lets go: the piece only glides.
    EXPECT_PLAYS(game, "move " + At(px + 200, py - 300) + "\n");
    expect = {expect.x + (t.x - expect.x) / 100.0f, expect.y + (t.y - expect.y) / 100.0f, expect.z + (t.z - expect.z) / 100.0f};
    EXPECT_EQ(piece->LocalPosition(), expect);
    EXPECT_PLAYS(game, "release\n");  // the third step
    game.Frames(47);                  // steps 4 to 50
    ASSERT_TRUE(ref);
    EXPECT_GT(piece->LocalScale().x, 0.0f);
    EXPECT_LT(piece->LocalScale().x, 0.001f);
    auto* level = game.Find("Pass14")->GetComponent<UIPass14>();
    EXPECT_EQ(level->ExpressionNum(), 0);
    game.Frames(1);  // step 51
    EXPECT_FALSE(ref);
    EXPECT_EQ(level->ExpressionNum(), 1);
}

// The seal around the exit shows the count: it loses a fifth per vanished face and is gone when
// the exit starts working; a sixth face leaves it gone.
TEST(Level14Test, TheSealFadesAFifthPerVanishedFaceAndIsGoneWhenTheExitWorks) {
    GameHarness game(AtLevel(14));
    EXPECT_PLAYS(game, ToLevel(14));
    auto* seal = game.Find("Pass14/Portal")->GetComponent<engine::Image>();
    ASSERT_NE(seal, nullptr);
    EXPECT_FLOAT_EQ(seal->GetColor().a, 1.0f);
    const float alpha[] = {0.8f, 0.6f, 0.4f, 0.2f, 0.0f, 0.0f};
    for (int k = 0; k < 6; ++k) {
        EXPECT_PLAYS(game, DragToExit(kPieces[k]));
        EXPECT_NEAR(seal->GetColor().a, alpha[k], 1e-6f) << "after " << k + 1 << " faces";
        EXPECT_PLAYS(game, std::string("expect Pass14/Events/Buttons/ExitButton ") + (k >= 4 ? "interactable" : "disabled") + "\n");
    }
}

TEST(Level14Test, TheExitWorksFromTheFifthVanishedPieceAndASixthChangesNothing) {
    GameHarness game(AtLevel(14));
    EXPECT_PLAYS(game, ToLevel(14));
    auto* level = game.Find("Pass14")->GetComponent<UIPass14>();
    std::string four;
    for (int i = 0; i < 4; ++i) four += DragToExit(kPieces[i]);
    EXPECT_PLAYS(game, four + "expect Pass14/Events/Buttons/ExitButton shown\nexpect Pass14/Events/Buttons/ExitButton disabled\n"
                              "tap Pass14/Events/Buttons/ExitButton\nexpect PassUI/Clearance hidden\nexpect store pass 13\n");
    EXPECT_EQ(level->ExpressionNum(), 4);
    EXPECT_PLAYS(game, DragToExit(kPieces[4]) + "expect Pass14/Events/Buttons/ExitButton interactable\n");
    EXPECT_EQ(level->ExpressionNum(), 5);
    EXPECT_PLAYS(game, DragToExit(kPieces[5]) + "expect Pass14/Expression/Expression children 0\n"
                                                "expect Pass14/Events/Buttons/ExitButton interactable\n"
                                                "expect PassUI/Clearance hidden\n"
                                                "tap Pass14/Events/Buttons/ExitButton\nexpect PassUI/Clearance shown\nexpect store pass 14\n");
    EXPECT_EQ(level->ExpressionNum(), 6);
}

// Two tagged colliders touched at once: two absorbs run side by side, the piece shrinks twice as
// fast, and it still vanishes once.
TEST(Level14Test, ASecondTaggedContactRunsASecondAbsorb) {
    ContentFixture content("pass14-two-targets");
    auto pass14 = content.Read("UI/Pass14.json");
    auto* target = ContentFixture::NodeAt(pass14, "Expression/Target");
    ASSERT_NE(target, nullptr);
    nlohmann::json second = *target;
    second["name"] = "Target2";
    auto& children = (*ContentFixture::NodeAt(pass14, "Expression"))["children"];
    children.insert(children.begin(), second);
    content.Write("UI/Pass14.json", pass14);
    GameSetup setup = AtLevel(14);
    setup.contentDir = content.Dir();
    GameHarness game(setup);
    EXPECT_PLAYS(game, ToLevel(14));
    engine::Node* piece = game.Find(Piece("Angry"));
    ASSERT_NE(piece, nullptr);
    engine::NodeRef ref = piece->Ref();
    auto* listener = piece->GetComponent<Pass14_ExpressionLinstener>();
    // Straight down onto both targets, which lie one on the other: both contacts begin in one frame.
    const auto r = game.App().ScreenRect(piece);
    const float x = r.x + r.w / 2, y = r.y + r.h / 2;
    EXPECT_PLAYS(game, "press " + At(x, y) + "\n");
    float py = y;
    for (int i = 0; i < 200 && listener->IsPlay(); ++i) {
        py += 5;
        EXPECT_PLAYS(game, "move " + At(x, py) + "\n");
    }
    ASSERT_FALSE(listener->IsPlay());
    EXPECT_EQ(listener->RunningCoroutines(), 2u);
    EXPECT_FLOAT_EQ(piece->LocalScale().x, 0.96f);
    EXPECT_PLAYS(game, "release\n");  // steps 3 and 4
    game.Frames(23);                  // steps 5 to 50
    ASSERT_TRUE(ref);
    EXPECT_GT(piece->LocalScale().x, 0.0f);
    game.Frames(1);  // the 51st step, taken by the first sequence, ends the piece and the second
    EXPECT_FALSE(ref);
    EXPECT_EQ(game.Find("Pass14")->GetComponent<UIPass14>()->ExpressionNum(), 1);
}

// Left while a piece is being absorbed: nothing of the level runs on.
TEST(Level14Test, LeavingMidAbsorbLeavesNothingBehind) {
    GameHarness game(AtLevel(14));
    EXPECT_PLAYS(game, ToLevel(14));
    int counted = 0;
    engine::EventGroup group;
    group.AddListener<HomeEventDefine::Pass14_Expression>([&](const engine::IEventMessage*) { ++counted; });
    EXPECT_PLAYS(game, "drag " + Piece("Wink") + " Pass14/Events/Buttons/ExitButton 0.4\nframes 5\n"
                       "tap PassUI/Events/Buttons/BackButton\nexpect Pass14 absent\nwait 1.5\nexpect UIHome shown\n");
    EXPECT_EQ(counted, 0);
}

// ---- all four -------------------------------------------------------------------------------

// A level whose template lost its nodes logs them and stays inert: its own messages do nothing.
TEST(Levels11to14TemplateTest, ALevelMissingItsNodesStaysInert) {
    GameHarness game(GameSetup{});
    EXPECT_PLAYS(game, "until UIHome shown\n");
    int errors = 0;
    const int sink = engine::Log::AddSink([&](engine::Log::Level level, std::string_view) { errors += level == engine::Log::Level::Error; });
    engine::Node* bare11 = game.App().GetEngine().CreateSceneNode("Pass11");
    engine::Node* bare12 = game.App().GetEngine().CreateSceneNode("Pass12");
    engine::Node* bare13 = game.App().GetEngine().CreateSceneNode("Pass13");
    engine::Node* bare14 = game.App().GetEngine().CreateSceneNode("Pass14");
    auto* level11 = bare11->AddComponent<UIPass11>();
    bare12->AddComponent<UIPass12>();
    auto* level13 = bare13->AddComponent<UIPass13>();
    auto* level14 = bare14->AddComponent<UIPass14>();
    auto wing = std::make_shared<Pass11_Butterfly>();
    wing->index = 3;
    HomeEventDefine::Pass11_ButterflyColor::SendEventMessage(wing);
    HomeEventDefine::Pass12_Win::SendEventMessage();
    for (int i = 0; i < 6; ++i) HomeEventDefine::Pass14_Expression::SendEventMessage();
    game.Frames(2);
    engine::Log::RemoveSink(sink);
    EXPECT_GE(errors, 4);
    EXPECT_EQ(level11->Write()[3], (engine::Color{0, 0, 0, 0}));
    EXPECT_EQ(level13->CurrNum(), 0);
    EXPECT_EQ(level14->ExpressionNum(), 0);
    for (engine::Node* n : {bare11, bare12, bare13, bare14}) EXPECT_EQ(n->ChildCount(), 0u);
}

}  // namespace
