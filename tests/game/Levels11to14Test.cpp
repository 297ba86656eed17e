#include <string>

#include "ContentFixture.h"
#include "GameHarness.h"
#include "WindowLogic/Pass/UIPass11.h"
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

}  // namespace
