/*
 * Plays whole sessions of the game as text scripts and checks what the windows, level texts and
 * stored pass look like afterwards. Each test fills a GameSetup, builds a GameHarness from it and
 * hands scripts to EXPECT_PLAYS, whose lines run in order, so each line depends on the state the
 * earlier ones left. Scripts first wait until UIHome is shown, then tap their way through the
 * select window, a level and its panels. What a script does not cover, such as sound play counts,
 * save counts and the reward message, is reached through the engine's own objects between two
 * scripts.
 */
#include "ContentFixture.h"
#include "EventDefine/HomeEventDefine.h"
#include "GameHarness.h"
#include "WindowLogic/Pass/UIPassBase.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/TemplateContext.h"
#include "engine/audio/AudioSource.h"
#include "engine/ui/Button.h"

namespace {

// A level of the tests' own: the base's frame with a number from its template.
class TestPass : public UIPassBase {
public:
    // Only keeps the number from the template; Awake hands it on to the base. TestLevel puts a
    // "pass" into every template it makes, so two levels can share this one type and differ by
    // data alone.
    void Configure(const nlohmann::json& settings, engine::TemplateContext& context) override {
        _number = context.Int(settings, "pass", 1);
    }
    // The base's Awake runs first and _pass is set after it, so nothing the base does to _pass
    // there can replace the template's number.
    void Awake() override {
        UIPassBase::Awake();
        _pass = _number;
    }

private:
    int _number = 1;
};

// Builds a level with just an exit button, at the path Events/Buttons/ExitButton that the scripts
// tap. The name and number are put in by a JSON Patch: "replace" needs its target to exist, so the
// placeholders "X" and 0 must stay in the template. TestLevel("Pass19", 19) gives a root named
// Pass19 whose TestPass has pass 19. The name is pasted into the patch text unescaped, so it must
// hold no quotes or backslashes.
nlohmann::json TestLevel(const std::string& name, int pass) {
    return nlohmann::json::parse(R"({"format": "brainpass-template/1", "root": {"name": "X",
        "components": [{"type": "TestPass", "pass": 0}],
        "children": [{"name": "Events", "children": [{"name": "Buttons", "children": [
          {"name": "ExitButton", "position": [0, -200], "size": [400, 200],
           "components": [{"type": "Image", "color": "#33AA55"}, {"type": "Button"}]}]}]}]}})")
        .patch(nlohmann::json::parse(R"([{"op": "replace", "path": "/root/name", "value": ")" + name +
                                     R"("}, {"op": "replace", "path": "/root/components/0/pass", "value": )" +
                                     std::to_string(pass) + "}]"));
}

// Holds no state: every test builds its own setup and harness.
class WindowsTest : public ::testing::Test {};

// Makes the type name "TestPass" known to the component registry, for the templates made by
// TestLevel. The tests pass it as afterStart instead of calling it themselves.
void RegisterTestPass() { engine::ComponentRegistry::Instance().Register<TestPass>("TestPass"); }

// The number of buttons is the stored pass plus one, limited to the 20 levels. Looking through the
// list and going back must leave the stored pass as it was.
TEST_F(WindowsTest, SelectWindowOffersOneLevelPastTheHighestCleared) {
    struct Case {
        int stored, buttons;
    };
    // Stored 5 offers levels 1 to 6, the sixth being the next to clear. Stored 19 offers all 20,
    // and stored 20 still gives 20, not 21.
    for (const Case c : {Case{0, 1}, Case{5, 6}, Case{19, 20}, Case{20, 20}}) {
        GameSetup setup;
        setup.afterStart = RegisterTestPass;
        setup.storedPass = c.stored;
        GameHarness game(setup);
        // Children are counted from zero but labelled from one: with 6 buttons the last is #5 and
        // reads "6". With a single button the first and the last are the same child.
        const std::string last = std::to_string(c.buttons - 1);
        EXPECT_PLAYS(game, "until UIHome shown\n"
                           "tap UIHome/Events/Buttons/SelectLevelButton\n"
                           "expect UIHome hidden\n"
                           "expect UISelect shown\n"
                           "expect UISelect/Events/Buttons/Pass children " + std::to_string(c.buttons) + "\n"
                           "expect UISelect/Events/Buttons/Pass/#0/Text text \"1\"\n"
                           "expect UISelect/Events/Buttons/Pass/#" + last + "/Text text \"" + std::to_string(c.buttons) + "\"\n"
                           "tap UISelect/Events/Buttons/BackButton\n"
                           "expect UISelect hidden\n"
                           "expect UIHome shown\n"
                           "expect store pass " + std::to_string(c.stored) + "\n");
    }
}

// Opens the list twice in one session with a clearance in between. Stored 1 gives 2 buttons;
// clearing level 2 stores 2, so the second visit must show 3. Buttons kept from the first visit
// would make it 5. Tapping #2 at the end shows that the new button also opens its own level.
TEST_F(WindowsTest, SelectWindowIsRebuiltWithoutDoublesAfterMoreClearances) {
    GameSetup setup;
    setup.afterStart = RegisterTestPass;
    setup.storedPass = 1;
    GameHarness game(setup);
    EXPECT_PLAYS(game, "until UIHome shown\n"
                       "tap UIHome/Events/Buttons/SelectLevelButton\n"
                       "expect UISelect/Events/Buttons/Pass children 2\n"
                       "tap UISelect/Events/Buttons/Pass/#0\n"
                       "expect PassUI/Texts/PassText text \"第1关\"\n"
                       "tap Pass1/Events/Buttons/ExitButton\n"
                       "tap PassUI/Clearance/Clearance/NextLevelButton\n"
                       "drag Pass2/Events/Images/DoorImage 640 977\n"
                       "tap Pass2/Events/Buttons/ExitButton\n"
                       "expect store pass 2\n"
                       "tap PassUI/Clearance/Clearance/NextLevelButton\n"
                       "tap PassUI/Events/Buttons/BackButton\n"
                       "tap UIHome/Events/Buttons/SelectLevelButton\n"
                       "expect UISelect/Events/Buttons/Pass children 3\n"
                       "expect UISelect/Events/Buttons/Pass/#2/Text text \"3\"\n"
                       "tap UISelect/Events/Buttons/Pass/#2\n"
                       "expect PassUI/Texts/PassText text \"第3关\"\n"
                       "expect Pass3 shown\n");
}

// Stored 11 offers 12 levels, so #11 is the last button. Level 7 is opened first and left again,
// then the hint and answer are asked for in level 12: the texts must belong to the level being
// played now, not to the one opened before.
TEST_F(WindowsTest, ChoosingSevenShowsItsTitleAndHint) {
    GameSetup setup;
    setup.afterStart = RegisterTestPass;
    setup.storedPass = 11;
    GameHarness game(setup);
    EXPECT_PLAYS(game, "until UIHome shown\n"
                       "tap UIHome/Events/Buttons/SelectLevelButton\n"
                       "tap UISelect/Events/Buttons/Pass/#6\n"
                       "expect UISelect hidden\n"
                       "expect PassUI shown\n"
                       "expect PassUI/Texts/PassText text \"第7关\"\n"
                       "tap PassUI/Events/Buttons/BackButton\n"
                       "tap UIHome/Events/Buttons/SelectLevelButton\n"
                       "tap UISelect/Events/Buttons/Pass/#11\n"
                       "expect PassUI/Texts/PassText text \"第12关\"\n"
                       "tap PassUI/Events/Buttons/PromptButton\n"
                       "expect PassUI/Prompt shown\n"
                       "tap PassUI/Prompt/Prompt/PromptsButton\n"
                       // No ad service is ready: the request reveals nothing by itself.
                       "expect PassUI/Prompt/Prompt/Texts/PromptsText hidden\n"
                       "expect PassUI/Prompt/Prompt/PromptsButton shown\n");
    // The reward arrives: the hint of the level being played replaces its button.
    HomeEventDefine::RewardCallBack::SendEventMessage();
    EXPECT_PLAYS(game, "expect PassUI/Prompt/Prompt/Texts/PromptsText shown\n"
                       "expect PassUI/Prompt/Prompt/Texts/PromptsText text \"拖动气球试试。\"\n"
                       "expect PassUI/Prompt/Prompt/PromptsButton hidden\n"
                       "tap PassUI/Prompt/Prompt/AnswerButton\n");
    // The message carries no argument. Sent after the tap on AnswerButton, it brings up the
    // answer, and the hint revealed before stays visible.
    HomeEventDefine::RewardCallBack::SendEventMessage();
    EXPECT_PLAYS(game, "expect PassUI/Prompt/Prompt/Texts/AnswerText text \"将气球拖动到最上方。\"\n"
                       "expect PassUI/Prompt/Prompt/Texts/AnswerText shown\n"
                       "expect PassUI/Prompt/Prompt/Texts/PromptsText shown\n"
                       "expect PassUI/Prompt/Prompt/AnswerButton hidden\n");
}

// Presses k in a level, in the select window and at home, with 5 stored. The first two change
// nothing. At home the key alone does not erase anything either: the store still holds 5 until
// ConfirmButton is tapped, and only then drops to 0. The two buttons at the end fit the one level
// cleared since.
TEST_F(WindowsTest, KeyKResetsOnlyWhileTheHomeWindowIsShownAndOncePerPress) {
    GameSetup setup;
    setup.afterStart = RegisterTestPass;
    setup.storedPass = 5;
    GameHarness game(setup);
    EXPECT_PLAYS(game, "until UIHome shown\n"
                       "tap UIHome/Events/Buttons/StartGameButton\n"
                       "key k\n"
                       "expect store pass 5\n"
                       "tap PassUI/Events/Buttons/BackButton\n"
                       "tap UIHome/Events/Buttons/SelectLevelButton\n"
                       "key k\n"
                       "expect store pass 5\n"
                       "tap UISelect/Events/Buttons/BackButton\n"
                       "key k\n"
                       "expect store pass 5\n"
                       "tap UIHome/Confirm/Panel/ConfirmButton\n"
                       "expect store pass 0\n"
                       // The reset happened on the key's frame only: a clearance afterwards stays.
                       "tap UIHome/Events/Buttons/StartGameButton\n"
                       "tap Pass1/Events/Buttons/ExitButton\n"
                       "frames 30\n"
                       "expect store pass 1\n"
                       "tap PassUI/Clearance/Clearance/NextLevelButton\n"
                       "tap PassUI/Events/Buttons/BackButton\n"
                       "tap UIHome/Events/Buttons/SelectLevelButton\n"
                       "expect UISelect/Events/Buttons/Pass children 2\n");
}

// Going back treats the two windows differently: the level Pass1 is gone ("absent"), while PassUI
// is only hidden and keeps its state. That is why the prompt panel is still open at the next
// start, until its own button closes it. Leaving without a clearance stores nothing.
TEST_F(WindowsTest, BackFromALevelKeepsAnOpenPanelForNextTime) {
    GameSetup setup;
    setup.afterStart = RegisterTestPass;
    GameHarness game(setup);
    EXPECT_PLAYS(game, "until UIHome shown\n"
                       "tap UIHome/Events/Buttons/StartGameButton\n"
                       "tap PassUI/Events/Buttons/PromptButton\n"
                       "expect PassUI/Prompt shown\n"
                       "tap PassUI/Events/Buttons/BackButton\n"
                       "expect UIHome shown\n"
                       "expect PassUI hidden\n"
                       "expect Pass1 absent\n"
                       "expect store pass 0\n"
                       "tap UIHome/Events/Buttons/StartGameButton\n"
                       "expect PassUI shown\n"
                       "expect PassUI/Prompt shown\n"
                       "expect Pass1 shown\n"
                       "tap PassUI/Prompt/Prompt/CloseButton\n"
                       "expect PassUI/Prompt hidden\n");
}

TEST_F(WindowsTest, ExitClickedTwiceReportsAndPlaysTheWinSoundTwiceAndSavesOnce) {
    GameSetup setup;
    setup.afterStart = RegisterTestPass;
    GameHarness game(setup);
    EXPECT_PLAYS(game, "until UIHome shown\n"
                       "tap UIHome/Events/Buttons/StartGameButton\n"
                       "tap Pass1/Events/Buttons/ExitButton\n"
                       "expect PassUI/Clearance shown\n"
                       "expect store pass 1\n");
    auto* win = game.ComponentAt<engine::AudioSource>("Boot/Sounds/Win");
    ASSERT_NE(win, nullptr);
    EXPECT_EQ(win->PlayCount(), 1);
    // Read after the first clearance has been saved, so an equal count later means that the second
    // click wrote nothing. The win sound has no such limit and plays for each click.
    const int saves = engine::KeyValueStore::Instance().SaveCount();
    // The clearance panel covers the level, so the second click comes through the button itself.
    game.Find("Pass1/Events/Buttons/ExitButton")->GetComponent<engine::Button>()->OnPointerClick(engine::PointerEvent{});
    EXPECT_EQ(win->PlayCount(), 2);
    EXPECT_EQ(engine::KeyValueStore::Instance().SaveCount(), saves);
    EXPECT_PLAYS(game, "expect PassUI/Clearance shown\nexpect store pass 1\n");
}

// Clearing level 19 must still open the ordinary clearance panel; only level 20 opens the win
// panel. With 19 stored the list has 20 buttons, and #18 is level 19, so the script passes through
// both endings in one session. The two levels are replaced by plain ones that a single tap on the
// exit clears.
TEST_F(WindowsTest, LevelTwentyOpensTheWinPanelAndItsButtonGoesHome) {
    ContentFixture content("win");
    content.Write("UI/Pass19.json", TestLevel("Pass19", 19));
    content.Write("UI/Pass20.json", TestLevel("Pass20", 20));
    GameSetup setup;
    setup.afterStart = RegisterTestPass;
    setup.storedPass = 19;
    setup.contentDir = content.Dir();
    GameHarness game(setup);
    EXPECT_PLAYS(game, "until UIHome shown\n"
                       "tap UIHome/Events/Buttons/SelectLevelButton\n"
                       "tap UISelect/Events/Buttons/Pass/#18\n"
                       "tap Pass19/Events/Buttons/ExitButton\n"
                       "expect PassUI/Clearance shown\n"
                       "expect PassUI/Win hidden\n"
                       "tap PassUI/Clearance/Clearance/NextLevelButton\n"
                       "expect PassUI/Texts/PassText text \"第20关\"\n"
                       "tap Pass20/Events/Buttons/ExitButton\n"
                       "expect PassUI/Win shown\n"
                       "expect PassUI/Clearance hidden\n"
                       "expect store pass 20\n");
    auto* click = game.ComponentAt<engine::AudioSource>("Boot/Sounds/Click");
    auto* win = game.ComponentAt<engine::AudioSource>("Boot/Sounds/Win");
    ASSERT_TRUE(click && win);
    // One win sound for each of the two levels cleared above.
    EXPECT_EQ(win->PlayCount(), 2);
    // The taps so far have already played the click sound, so the count is taken just before the
    // last tap. That single tap on MainButton adds two plays, not one.
    const int clicks = click->PlayCount();
    EXPECT_PLAYS(game, "tap PassUI/Win/Win/MainButton\n"
                       "expect PassUI/Win hidden\n"
                       "expect PassUI hidden\n"
                       "expect UIHome shown\n"
                       "expect Pass20 absent\n");
    EXPECT_EQ(click->PlayCount(), clicks + 2);
}

// PassUI is created while the first start is under way and misses its StartPass, so it keeps the
// title from its template. At the second start the window already exists, handles the message and
// writes the title of level 1.
TEST_F(WindowsTest, LevelWindowMadeDuringTheFirstStartDoesNotReceiveIt) {
    // A title of the template's own shows whether the window handled that first StartPass.
    ContentFixture content("firststart");
    auto passUi = content.Read("UI/PassUI.json");
    auto* title = ContentFixture::NodeAt(passUi, "Texts/PassText");
    ASSERT_NE(title, nullptr);
    (*title)["components"][0]["text"] = "初始";
    // The title pointer leads into passUi, so the new text is part of what is written here. This
    // has to happen before the harness is built on the folder.
    content.Write("UI/PassUI.json", passUi);
    GameSetup setup;
    setup.afterStart = RegisterTestPass;
    setup.contentDir = content.Dir();
    GameHarness game(setup);
    EXPECT_PLAYS(game, "until UIHome shown\n"
                       "tap UIHome/Events/Buttons/StartGameButton\n"
                       "expect PassUI shown\n"
                       "expect PassUI/Texts/PassText text \"初始\"\n"
                       "expect Pass1 shown\n"
                       "tap PassUI/Events/Buttons/BackButton\n"
                       "tap UIHome/Events/Buttons/StartGameButton\n"
                       "expect PassUI/Texts/PassText text \"第1关\"\n");
}

}  // namespace
