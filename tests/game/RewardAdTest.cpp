/*
 * Plays the reward video from the prompt panel through scripted sessions of the whole game: a tap
 * on a button asks for a video, and the hidden text appears once the video has run long enough.
 * The ad settings passed to the harness decide whether ads come late, come empty or fail. Scripts
 * check what the player sees, while the adapter, the service and the log show the loads behind it.
 * The opening script has to run before steps that touch the prompt panel, since it starts the
 * level and opens that panel.
 */
#include <gtest/gtest.h>

#include <string>

#include "EventDefine/HomeEventDefine.h"
#include "Example/Example.h"
#include "Example/ExampleRewardAd.h"
#include "GameHarness.h"
#include "GameLogic/GameManager.h"
#include "WindowLogic/Pass/UIPassWindow.h"
#include "engine/ads/AdService.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace {

const char* const kHint = "PassUI/Prompt/Prompt/Texts/PromptsText";
const char* const kNote = "PassUI/Prompt/Prompt/Note";
// Shown in the note when a request ends without a video, whether from empty loads, errors or the
// wait limit.
const char* const kNoVideo = "暂时没有可观看的视频，请稍后再试";

// The service of the running game.
engine::DesktopAdSdk& Service() { return engine::AdService::Install(engine::Engine::Current(), {}); }
// Null until the adapter has registered, and its node can be destroyed mid-game, so the tests ask
// for it afresh instead of keeping the pointer.
Example* Adapter() { return GameManager::Instance()->_example.Get(); }

// Debug lines containing `part`, counted while alive.
struct LineCounter {
    std::string part;
    int count = 0;
    int id;
    // The sink captures this, so a counter must stay where it was built and not be copied. Lines
    // logged before it was built are not counted.
    explicit LineCounter(std::string p) : part(std::move(p)) {
        id = engine::Log::AddSink([this](engine::Log::Level, std::string_view line) {
            if (line.find(part) != std::string_view::npos) ++count;
        });
    }
    // The sink has to go first, or a later log line would write to a dead counter.
    ~LineCounter() { engine::Log::RemoveSink(id); }
};

// Ends with a newline so that further steps can be appended directly.
const char* const kOpenPrompt =
    "until UIHome shown\n"
    "tap UIHome/Events/Buttons/StartGameButton\n"
    "tap PassUI/Events/Buttons/PromptButton\n";

GameSetup WithAds(const std::string& json) {
    GameSetup s;
    s.adSettings = json;
    return s;
}

// Loads take 3 seconds here, so one second after the panel opens no ad is held and the button
// still reads as loading.
TEST(RewardAdTest, RequestWithNoAdStartsALoadAndRevealsNothingUntilShownAndRewarded) {
    GameHarness game(WithAds(R"({"loadDelay": 3})"));
    EXPECT_PLAYS(game, std::string(kOpenPrompt) +
                           "wait 1\n"
                           "expect PassUI/Prompt/Prompt/PromptsButton/Text text \"视频加载中…\"\n");
    ASSERT_TRUE(Adapter());
    ASSERT_FALSE(Adapter()->rewardAd);
    // Other loads may already be out at this point, so the tap is judged by the rise of one and
    // not by a fixed count.
    const int before = Service().OutstandingLoads();
    EXPECT_PLAYS(game, "tap PassUI/Prompt/Prompt/PromptsButton\n");
    EXPECT_EQ(Service().OutstandingLoads(), before + 1) << "the request itself starts a load";
    // The reward falls 5 seconds into the video: after 4 seconds the hint is still hidden, and 1.2
    // more bring it to 5.2, when it must show.
    EXPECT_PLAYS(game, std::string("expect ") + kHint + " hidden\n" +
                           "expect " + kNote + " text \"视频加载中，加载好后自动播放\"\n"
                           "until RewardVideo shown 5\n"  // opens by itself once an ad has loaded
                           "wait 4\n"
                           "expect " + kHint + " hidden\n"
                           "wait 1.2\n"
                           "expect " + kHint + " shown\n"
                           "expect " + kHint + " text \"点击出口试试。\"\n"
                           "expect PassUI/Prompt/Prompt/PromptsButton hidden\n"
                           "tap RewardVideo/CloseButton\n"
                           "expect RewardVideo absent\n");
}

// Runs once for the hint and once for the answer. The other button must stay, which shows that a
// reward opens just the text that was asked for.
TEST(RewardAdTest, WatchedVideoRevealsTheRequestedTextOfTheLevelBeingPlayed) {
    const struct {
        const char* button;
        const char* text;
        const char* want;
        const char* other;
    } cases[] = {
        {"PassUI/Prompt/Prompt/PromptsButton", kHint, "点击出口试试。", "PassUI/Prompt/Prompt/AnswerButton"},
        {"PassUI/Prompt/Prompt/AnswerButton", "PassUI/Prompt/Prompt/Texts/AnswerText", "点击出口即可。", "PassUI/Prompt/Prompt/PromptsButton"},
    };
    // A fresh game for each case, so a text revealed by the first cannot pass for the second.
    for (const auto& c : cases) {
        GameHarness game;
        // The 3 seconds before the tap let an ad load under the default settings, so the video
        // opens within two frames. The expected label depends on which button the case names.
        EXPECT_PLAYS(game, std::string(kOpenPrompt) + "wait 3\n"
                               "expect " + c.button + "/Text text \"" + (std::string(c.button).ends_with("PromptsButton") ? "看视频获取提示" : "看视频获取答案") + "\"\n"
                               "tap " + c.button + "\n"
                               "frames 2\n"
                               "expect RewardVideo shown\n"
                               "expect RewardVideo/Countdown/Text text \"5 秒后获得奖励\"\n"
                               "expect " + c.text + " hidden\n"
                               "wait 5.1\n"
                               "expect " + c.text + " shown\n"
                               "expect " + c.text + " text \"" + c.want + "\"\n"
                               "expect " + c.button + " hidden\n"
                               "expect " + c.other + " shown\n"
                               "tap RewardVideo/CloseButton\n"
                               "expect RewardVideo absent\n");
    }
}

// The video is closed after 3 of its 5 seconds. The 6 seconds that follow outlast the remaining 2,
// so a reward that still came late would be caught.
TEST(RewardAdTest, ClosingEarlyRevealsNothingAndTheNextCycleLoadsAnotherAd) {
    GameHarness game;
    EXPECT_PLAYS(game, std::string(kOpenPrompt) + "wait 3\n"
                           "tap PassUI/Prompt/Prompt/PromptsButton\n"
                           "frames 2\n"
                           "wait 3\n"
                           "tap RewardVideo/CloseButton\n"
                           "expect RewardVideo absent\n"
                           "wait 6\n"
                           "expect " + kHint + " hidden\n"
                           "expect PassUI/Prompt/Prompt/PromptsButton shown\n");
    ASSERT_TRUE(Adapter());
    ASSERT_TRUE(Adapter()->rewardAd) << "the preload loop loaded the next ad";
    // Number 2 shows that the ad already played is not the one held again.
    EXPECT_EQ(Adapter()->rewardAd->Describe(), "RewardAd#2");
}

TEST(RewardAdTest, RequestBeforeTheServiceIsUpReachesNoAdapterYetOpensTheVideoOnceOneLoads) {
    GameHarness game(WithAds(R"({"initDelay": 4})"));
    // Sent with no adapter to receive it: the message must pass without effect or crash.
    HomeEventDefine::ShowRewardAd::SendEventMessage(std::string("tishi"));
    EXPECT_FALSE(Adapter());
    EXPECT_PLAYS(game, std::string(kOpenPrompt) + "tap PassUI/Prompt/Prompt/PromptsButton\n");
    EXPECT_FALSE(Adapter()) << "the adapter registers only when the service reports back";
    EXPECT_EQ(Service().OutstandingLoads(), 0);
    // Nothing is tapped again before the video opens, so the request made while the service was
    // still starting must have been kept.
    EXPECT_PLAYS(game, std::string("expect ") + kHint + " hidden\n"
                           "until RewardVideo shown 8\n"
                           "wait 5.1\n"
                           "expect " + kHint + " shown\n");
}

TEST(RewardAdTest, NoVideoTellsThePlayerAndRevealsNothing) {
    const struct {
        const char* settings;
        const char* name;
        float seconds;  // after the tap, the message is up by then
        const char* again;  // the note after a second tap
    } cases[] = {
        // Loads that keep coming back empty: no ad can come, and a second tap says so at once.
        {R"({"fillRate": 0})", "no fill: once the loads keep coming back empty", 2.1f, kNoVideo},
        {R"({"loadErrorCode": 1234})", "load error: at once", 1.1f, kNoVideo},
        // Loads still out when the wait runs out: loading, not failed, so a second tap waits again.
        {R"({"loadDelay": 15})", "slow loads: after the wait limit", 10.1f, "视频加载中，加载好后自动播放"},
        // Ads still load after a failed video: the request is remembered anew.
        {R"({"videoErrorCode": 3001, "videoErrorAt": 1})", "video error", 1.2f, "视频加载中，加载好后自动播放"},
    };
    for (const auto& c : cases) {
        GameHarness game(WithAds(c.settings));
        // The first request must end with the message and leave its button usable. The second tap
        // goes to the answer button, and its note tells a known failure from loads that may still
        // succeed.
        EXPECT_PLAYS(game, std::string(kOpenPrompt) + "wait 3\n"
                               "tap PassUI/Prompt/Prompt/PromptsButton\n"
                               "frames 2\n"
                               "wait " + std::to_string(c.seconds) + "\n"
                               "expect " + kNote + " text \"" + kNoVideo + "\"\n"
                               "expect RewardVideo absent\n"
                               "expect " + kHint + " hidden\n"
                               "expect PassUI/Prompt/Prompt/PromptsButton interactable\n"
                               "tap PassUI/Prompt/Prompt/AnswerButton\n"
                               "expect " + kNote + " text \"" + c.again + "\"\n")
            << c.name;
    }
}

TEST(RewardAdTest, AMinuteOfLoadsThatNeverFillLeavesTheGameWorking) {
    GameHarness game(WithAds(R"({"fillRate": 0})"));
    // Built after the game and so destroyed before it, which keeps the sink within the life of the
    // run it watches.
    LineCounter loads("GameManager.Instance._currExampleType: LoadRewardAd");
    EXPECT_PLAYS(game, std::string(kOpenPrompt) + "wait 60\n");
    // The loop asks about once a second, so 60 seconds give some 60 tries; 55 leaves room for
    // timing.
    EXPECT_GE(loads.count, 55);
    EXPECT_FALSE(Adapter()->rewardAd);
    EXPECT_EQ(Adapter()->ErrorCount(), 0) << "no fill is not an error";
    // Without ads the level can still be cleared.
    EXPECT_PLAYS(game, std::string("expect ") + kHint + " hidden\n"
                           "tap PassUI/Prompt/Prompt/CloseButton\n"
                           "tap Pass1/Events/Buttons/ExitButton\n"
                           "expect PassUI/Clearance shown\n");
}

// With about one try a second and a 20 second delay, some 20 loads go out before the first ad
// arrives and stops the loop. The last of them answer near second 40, so a wait of 45 sees them
// all in.
TEST(RewardAdTest, LoadsThatAllArriveLateLeaveOneAdHeldAndTheVideoWorking) {
    GameHarness game(WithAds(R"({"loadDelay": 20})"));
    LineCounter loads("GameManager.Instance._currExampleType: LoadRewardAd");
    EXPECT_PLAYS(game, std::string(kOpenPrompt) + "wait 45\n");
    EXPECT_GE(loads.count, 15);
    EXPECT_LE(loads.count, 25) << "no more loads once an ad is held";
    EXPECT_EQ(Service().OutstandingLoads(), 0);
    ASSERT_TRUE(Adapter()->rewardAd);
    // The first ad to arrive stays the held one; those behind it do not replace it.
    EXPECT_EQ(Adapter()->rewardAd->Describe(), "RewardAd#1");
    EXPECT_PLAYS(game, "tap PassUI/Prompt/Prompt/PromptsButton\n"
                       "until RewardVideo shown 1\n"
                       "wait 5.1\n"
                       "expect " + std::string(kHint) + " shown\n");
}

TEST(RewardAdTest, LeavingTheLevelWhileTheVideoShowsLeavesTheNextLevelUntouched) {
    GameHarness game;
    EXPECT_PLAYS(game, std::string(kOpenPrompt) + "wait 3\n"
                           "tap PassUI/Prompt/Prompt/PromptsButton\n"
                           "frames 2\n"
                           "expect RewardVideo shown\n");
    // The video covers everything; the level is left from underneath it.
    game.Find("PassUI")->GetComponent<UIPassWindow>()->OnClickBack();
    // The 6 seconds carry the video past its reward with the level already gone. Starting the
    // level again must show the hint still hidden, so that reward was not saved up for it.
    EXPECT_PLAYS(game, "wait 6\n"
                       "expect UIHome shown\n"
                       "expect Pass1 absent\n"
                       "tap RewardVideo/CloseButton\n"
                       "tap UIHome/Events/Buttons/StartGameButton\n"
                       "expect PassUI/Texts/PassText text \"第1关\"\n"
                       "expect " + std::string(kHint) + " hidden\n"
                       "expect PassUI/Prompt/Prompt/PromptsButton shown\n");
}

// Destroys the adapter while its video is showing and a load is still out, then checks that
// neither one's late result has any effect.
TEST(RewardAdTest, AdapterGoneMidVideoAndMidLoadTouchesNothing) {
    GameHarness game(WithAds(R"({"loadDelay": 2})"));
    EXPECT_PLAYS(game, std::string(kOpenPrompt) + "wait 4\n"
                           "tap PassUI/Prompt/Prompt/PromptsButton\n"
                           "frames 2\n"
                           "expect RewardVideo shown\n");
    engine::Node* node = game.Find("scene_home/Example");
    ASSERT_TRUE(node);
    // Outstanding loads answer after the adapter is gone.
    ExampleRewardAd::LoadReward(Adapter(), false);
    engine::Node::Destroy(node);
    // Waiting 8 seconds outlasts both the 5 second reward and the 2 second load. The later tap
    // finds no adapter, and 11 seconds take it past the ten second wait limit to the failure note.
    EXPECT_PLAYS(game, "frames 2\n"
                       "expect RewardVideo absent\n"
                       "wait 8\n"
                       "expect " + std::string(kHint) + " hidden\n"
                       "tap PassUI/Prompt/Prompt/PromptsButton\n"
                       "wait 11\n"
                       "expect " + kNote + " text \"" + kNoVideo + "\"\n");
    EXPECT_EQ(Service().OutstandingLoads(), 0);
}

}  // namespace
