// The home window on a desktop: K and Escape ask before acting, the music and sound switches.
#include <fstream>
#include <string>

#include "GameHarness.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "../support/TempDir.h"

namespace {

// Tries both ways to cancel and both ways to confirm, by button and by key. `stored` is the
// progress expected afterwards: 5 when cancelled, 0 when reset.
TEST(HomeDesktopTest, KAsksBeforeResettingAndOnlyAConfirmationResets) {
    struct Case {
        const char* answer;
        int stored;
    };
    const Case cases[] = {{"tap UIHome/Confirm/Panel/CancelButton", 5},
                          {"key escape", 5},
                          {"tap UIHome/Confirm/Panel/ConfirmButton", 0},
                          {"key return", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        GameSetup setup;
        // Any start value other than 0 would do; with 0, a reset could not be told from a cancel.
        setup.storedPass = 5;
        // Each case starts a new game in the same data folder, which is named after the test. The
        // harness empties it before the start, so a reset in one case does not reach the next.
        GameHarness game(setup);
        // K is pressed a second time while the question is open, yet a single answer must close
        // it: the key neither stacks a second question nor confirms the first. The store is read
        // before the answer as well, so a reset made on asking would show.
        EXPECT_PLAYS(game, std::string("until UIHome shown\n"
                                       "key k\n"
                                       "expect UIHome/Confirm shown\n"
                                       "expect UIHome/Confirm/Panel/Text text \"重置进度？\"\n"
                                       "expect store pass 5\n"
                                       // Beneath the question nothing takes a tap.
                                       "tap UIHome/Events/Buttons/StartGameButton\n"
                                       "expect PassUI absent\n"
                                       "key k\n") +
                               c.answer + "\n" +
                               "expect UIHome/Confirm hidden\n"
                               "expect UIHome shown\n"
                               "expect store pass " +
                               std::to_string(c.stored) + "\n");
        // Escape used as an answer must end with the question and not go on to ask for a quit.
        EXPECT_FALSE(game.App().GetEngine().QuitRequested());
    }
}

TEST(HomeDesktopTest, EscapeOnTheHomeWindowAsksWhetherToQuit) {
    GameHarness game;
    // The two frames after the second Escape would reveal a question opened late by the same key
    // press.
    EXPECT_PLAYS(game, "until UIHome shown\n"
                       "key escape\n"
                       "expect UIHome/Confirm shown\n"
                       "expect UIHome/Confirm/Panel/Text text \"退出游戏？\"\n"
                       // A second Escape answers the question; it does not ask again.
                       "key escape\n"
                       "expect UIHome/Confirm hidden\n"
                       "frames 2\n"
                       "expect UIHome/Confirm hidden\n");
    EXPECT_FALSE(game.App().GetEngine().QuitRequested());
    // Asking again after a cancel must work, so the question is opened once more, and this time
    // confirmed.
    EXPECT_PLAYS(game, "key escape\ntap UIHome/Confirm/Panel/ConfirmButton\n");
    EXPECT_TRUE(game.App().GetEngine().QuitRequested());
}

// In a browser tab the program cannot end itself: Escape on home asks nothing and ends nothing,
// while K still asks (the page keeps every other key).
TEST(HomeDesktopTest, WhereTheProgramCannotQuitEscapeOnHomeDoesNothing) {
    GameHarness game;
    // Set after the harness has started the game but before any key is played, so Escape meets the
    // changed setting.
    game.App().GetEngine().SetCanQuit(false);
    // K comes last as a control: it shows that keys still reach the home window, so the missing
    // question after Escape is not due to lost input.
    EXPECT_PLAYS(game, "until UIHome shown\n"
                       "key escape\n"
                       "frames 2\n"
                       "expect UIHome/Confirm hidden\n"
                       "expect UIHome shown\n"
                       "key k\n"
                       "expect UIHome/Confirm shown\n"
                       "expect UIHome/Confirm/Panel/Text text \"重置进度？\"\n");
    EXPECT_FALSE(game.App().GetEngine().QuitRequested());
}

// Follows one switch at a time through its label, the store and the audio source, then turns both
// back on.
TEST(HomeDesktopTest, SwitchesAreObeyedAtOnceAndKeptInTheStore) {
    GameHarness game;
    EXPECT_PLAYS(game, "until UIHome shown\nframes 2\n");
    // ComponentAt gives null when no node or more than one matches, hence the assert before use.
    // Both pointers are used again after the level select has opened and closed, so the test
    // relies on the nodes under Boot living on through that.
    engine::AudioSource* bgm = game.ComponentAt<engine::AudioSource>("Boot/Sounds/Bgm");
    engine::AudioSource* click = game.ComponentAt<engine::AudioSource>("Boot/Sounds/Click");
    ASSERT_TRUE(bgm && click);
    EXPECT_TRUE(bgm->IsPlaying());
    EXPECT_PLAYS(game, "expect UIHome/Events/Switches/MusicButton/Text text \"音乐：开\"\n"
                       "expect UIHome/Events/Switches/SoundButton/Text text \"音效：开\"\n"
                       "tap UIHome/Events/Switches/MusicButton\n"
                       "expect UIHome/Events/Switches/MusicButton/Text text \"音乐：关\"\n"
                       "expect store music 0\n");
    EXPECT_FALSE(bgm->IsPlaying());
    // Sounds off: a button asks for its click and hears nothing; the progress is untouched.
    const int clicks = click->PlayCount();
    // Three taps pass between the two readings of the play count, the first being the one that
    // turns sound off. The count must not move, so even that tap stays silent. The store starts
    // fresh, so untouched progress reads as 0.
    EXPECT_PLAYS(game, "tap UIHome/Events/Switches/SoundButton\n"
                       "expect store sound 0\n"
                       "expect UIHome/Events/Switches/SoundButton/Text text \"音效：关\"\n"
                       "tap UIHome/Events/Buttons/SelectLevelButton\n"
                       "tap UISelect/Events/Buttons/BackButton\n"
                       "expect store pass 0\n");
    EXPECT_EQ(click->PlayCount(), clicks);
    EXPECT_PLAYS(game, "tap UIHome/Events/Switches/SoundButton\n"
                       "tap UIHome/Events/Switches/MusicButton\n"
                       "expect store sound 1\n"
                       "expect store music 1\n");
    // The same source plays again within the running game, with no restart needed.
    EXPECT_TRUE(bgm->IsPlaying());
    // Asks only for more plays than before, leaving open which of the two taps was heard.
    EXPECT_GT(click->PlayCount(), clicks);
}

// The store as a player's disk may hold it before the game starts.
struct StoredSwitches {
    // Names the case in failure messages.
    const char* name;
    const char* storeJson;  // null: no store file at all
    // The state expected after the start, true meaning on.
    bool music, sound;
};

// Only an int 0 turns a switch off here. A missing key, a value of another type (even the float
// 0.0) and a file cut short read as on. In "music off" the sound key is absent, so music is off
// and sound on.
TEST(HomeDesktopTest, StoredSwitchesAreReadAtStartAndDamagedOnesReadAsOn) {
    const StoredSwitches cases[] = {
        {"absent", nullptr, true, true},
        {"both off", R"({"version":1,"values":{"pass":{"type":"int","value":3},"music":{"type":"int","value":0},"sound":{"type":"int","value":0}}})", false, false},
        {"music off", R"({"version":1,"values":{"music":{"type":"int","value":0}}})", false, true},
        {"wrong types", R"({"version":1,"values":{"music":{"type":"string","value":"off"},"sound":{"type":"float","value":0.0}}})", true, true},
        {"damaged file", "{\"version\":1,\"values\":{\"music\":", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir data("bp-switches");
        // The temporary stream closes at the end of the statement, so the file is complete before
        // the game starts and reads it.
        if (c.storeJson) std::ofstream(data.Path() / "store.json") << c.storeJson;
        GameOptions o;
        o.headless = true;
        o.seed = 1;
        o.dataDir = data.Path().string();
        o.packagesDir = BP_BINARY_DIR;
        {
            // Destroyed at the end of this block, before `data`, whose folder it uses.
            GameApp app(o);
            std::string error;
            ASSERT_TRUE(app.Start(error)) << error;
            ASSERT_TRUE(app.RunUntilHome(10.0f));
            app.StepFrame();
            std::ostringstream out, err;
            ScenarioRunner runner(app, out, err);
            const std::string music = c.music ? "音乐：开" : "音乐：关";
            const std::string sound = c.sound ? "音效：开" : "音效：关";
            // Run returns 0 when all lines held. For "music off" it looks for 音乐：关 and 音效：开.
            EXPECT_EQ(runner.Run("expect UIHome/Events/Switches/MusicButton/Text text \"" + music + "\"\n" +
                                 "expect UIHome/Events/Switches/SoundButton/Text text \"" + sound + "\"\n"),
                      0)
                << out.str() << err.str();
            // Stays false if the node or its audio source is not found, so the cases with music on
            // also prove that the source exists.
            bool bgmPlaying = false;
            for (engine::Node* top : app.TopLevelNodes())
                if (engine::Node* n = top->Find("Sounds/Bgm"))
                    if (auto* s = n->GetComponent<engine::AudioSource>()) bgmPlaying = s->IsPlaying();
            // Checks the sound source itself, since a label could be right while the music ignores
            // the stored value.
            EXPECT_EQ(bgmPlaying, c.music);
        }
    }
}

}  // namespace
