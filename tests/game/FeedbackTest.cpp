// Feedback on the screens: progress on the level select, panels that pop in, screens that fade.
// None of it may change what a button, message or stored value does.
#include <string>

#include "GameHarness.h"
#include "engine/ui/Image.h"

namespace {

// Only for nodes that carry an Image, since the component is used without a check. 1 is fully
// opaque.
float Alpha(engine::Node* n) { return n->GetComponent<engine::Image>()->GetColor().a; }

TEST(FeedbackTest, LevelSelectSaysHowFarThePlayerIs) {
    // The shown count is held between 0 and 20 whatever is stored: 25 reads as 20 and -3 as 0.
    const std::pair<int, const char*> cases[] = {{0, "已通关 0 / 20"}, {5, "已通关 5 / 20"}, {20, "已通关 20 / 20"}, {25, "已通关 20 / 20"}, {-3, "已通关 0 / 20"}};
    for (const auto& [stored, text] : cases) {
        SCOPED_TRACE(stored);
        GameSetup setup;
        // Has to be set before the harness is built, which takes the setup in its constructor.
        setup.storedPass = stored;
        GameHarness game(setup);
        EXPECT_PLAYS(game, std::string("until UIHome shown\n"
                                       "tap UIHome/Events/Buttons/SelectLevelButton\n"
                                       "expect UISelect/Progress/Text text \"") +
                               text + "\"\n");
    }
    // Clearing a level and coming back shows the new count.
    GameHarness game;
    // Starts from no progress and clears the first level. The text has to go from 0 to 1 when the
    // level select is shown again, so it cannot be filled in just once.
    EXPECT_PLAYS(game, "until UIHome shown\n"
                       "tap UIHome/Events/Buttons/SelectLevelButton\n"
                       "expect UISelect/Progress/Text text \"已通关 0 / 20\"\n"
                       "tap UISelect/Events/Buttons/Pass/#0\n"
                       "tap Pass1/Events/Buttons/ExitButton\n"
                       "tap PassUI/Clearance/Clearance/NextLevelButton\n"
                       "tap PassUI/Events/Buttons/BackButton\n"
                       "tap UIHome/Events/Buttons/SelectLevelButton\n"
                       "expect UISelect/Progress/Text text \"已通关 1 / 20\"\n");
}

// Tests that look at a screen mid-way need this, because the harness settles every change at once
// by default.
GameSetup Animated() {
    GameSetup setup;
    setup.animate = true;
    return setup;
}

TEST(FeedbackTest, TheClearancePanelPopsInStarsOneAfterAnotherAndWorksAtOnce) {
    GameHarness game(Animated());
    EXPECT_PLAYS(game, "until UIHome shown\ntap UIHome/Events/Buttons/StartGameButton\ntap Pass1/Events/Buttons/ExitButton\n");
    // These pointers are used until the end of the test, across a second clearance, so the panel's
    // nodes have to survive being hidden and shown again.
    engine::Node* card = game.Find("PassUI/Clearance/Clearance");
    engine::Node* first = game.Find("PassUI/Clearance/Clearance/StarLeft");
    engine::Node* last = game.Find("PassUI/Clearance/Clearance/StarRight");
    ASSERT_TRUE(card && first && last);
    // Read right after the tap that opened the panel, while the card is still small and partly
    // transparent.
    EXPECT_LT(card->LocalScale().x, 1.0f);
    EXPECT_LT(Alpha(card), 1.0f);
    EXPECT_PLAYS(game, "wait 0.3\n");
    // At 0.3 seconds the left star has to be ahead of the right one. Comparing the two avoids
    // tying the test to exact sizes.
    EXPECT_GT(first->LocalScale().x, last->LocalScale().x) << "the left star comes first";
    EXPECT_PLAYS(game, "wait 1\n");
    // Compared exactly: the animation has to end on 1 itself, not merely close to it.
    EXPECT_EQ(card->LocalScale().x, 1.0f);
    EXPECT_EQ(Alpha(card), 1.0f);
    EXPECT_EQ(first->LocalScale().x, 1.0f);
    EXPECT_EQ(Alpha(last), 1.0f);
    // A second clearance pops it again; the next-level button works in the middle of it.
    EXPECT_PLAYS(game, "tap PassUI/Clearance/Clearance/NextLevelButton\n"
                       "expect PassUI/Texts/PassText text \"第2关\"\n"
                       "drag Pass2/Events/Images/DoorImage 660 977 0.2\n"
                       "tap Pass2/Events/Buttons/ExitButton\n"
                       "tap PassUI/Clearance/Clearance/NextLevelButton\n"
                       "expect PassUI/Texts/PassText text \"第3关\"\n"
                       "expect store pass 2\n");
    // The next-level button hid the panel before its second pop had finished. The card must then
    // be back at full size and opaque, not stuck at the size it had reached.
    EXPECT_EQ(card->LocalScale().x, 1.0f) << "hidden mid-way, it is left as it was";
    EXPECT_EQ(Alpha(card), 1.0f);
}

TEST(FeedbackTest, AShownScreenFadesInWithoutHoldingUpInput) {
    GameHarness game(Animated());
    EXPECT_PLAYS(game, "until UIHome shown\nwait 0.5\ntap UIHome/Events/Buttons/SelectLevelButton\n");
    engine::Node* cover = game.Find("UISelect/Fade");
    ASSERT_NE(cover, nullptr);
    auto* image = cover->GetComponent<engine::Image>();
    // During the fade the cover is drawn over the screen but is no raycast target, so taps reach
    // the buttons below it.
    EXPECT_TRUE(image->Enabled());
    EXPECT_GT(image->GetColor().a, 0.0f);
    EXPECT_FALSE(image->RaycastTarget());
    // Tapped while it fades, the back button works.
    EXPECT_PLAYS(game, "tap UISelect/Events/Buttons/BackButton\nexpect UIHome shown\nexpect UISelect hidden\n"
                       "tap UIHome/Events/Buttons/SelectLevelButton\nwait 0.3\n");
    // The screen was left in the middle of its first fade and then opened again. The new fade has
    // to run to its end within 0.3 seconds and switch the image off.
    EXPECT_FALSE(image->Enabled()) << "faded out, it is not drawn";
}

// Headless without --animate, a screenshot right after a change shows the settled screen.
TEST(FeedbackTest, HeadlessRunsShowTheSettledScreenUnlessAskedToAnimate) {
    // The default setup does not animate, and no step below waits after a tap, so the checks see
    // the screen just as the tap left it.
    GameHarness game;
    EXPECT_PLAYS(game, "until UIHome shown\ntap UIHome/Events/Buttons/SelectLevelButton\n");
    // The cover node still exists in this mode; only its image is off.
    EXPECT_FALSE(game.Find("UISelect/Fade")->GetComponent<engine::Image>()->Enabled());
    EXPECT_PLAYS(game, "tap UISelect/Events/Buttons/Pass/#0\ntap Pass1/Events/Buttons/ExitButton\n");
    engine::Node* card = game.Find("PassUI/Clearance/Clearance");
    // The same end values that the animated run reaches after its waits, here without any.
    EXPECT_EQ(card->LocalScale().x, 1.0f);
    EXPECT_EQ(Alpha(card), 1.0f);
    EXPECT_EQ(game.Find("PassUI/Clearance/Clearance/StarRight")->LocalScale().x, 1.0f);
}

}  // namespace
