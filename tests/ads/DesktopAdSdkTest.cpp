/*
 * Drives the desktop ad service through initialisation, loading, showing and shutdown, and
 * compares the callbacks with exact expected lists. Each test calls Make to build an engine with
 * the service on it, then usually StartReady, Load or ShowOne, and moves time forward by stepping
 * fixed frames instead of waiting. The recorders turn each callback into a line in the fixture's
 * shared Journal, which also notes whether one came from another thread. Since whole lists are
 * compared, an extra, missing or reordered event fails a test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/ads/AdService.h"
#include "engine/ads/RewardVideoLayer.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/ui/Button.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Every callback as a line, and whether all came on the main thread.
struct Journal {
    std::vector<std::string> lines;
    bool offMainThread = false;
    // Taken when the journal is built, so a journal has to be created on the thread that steps the
    // engine.
    std::thread::id main = std::this_thread::get_id();
    void Add(std::string line) {
        if (std::this_thread::get_id() != main) offMainThread = true;
        lines.push_back(std::move(line));
    }
    bool Has(const std::string& line) const { return std::find(lines.begin(), lines.end(), line) != lines.end(); }
};

struct LoadRecorder : engine::IRewardVideoAdListener {
    Journal& j;
    // Keeps the loaded ad alive for as long as the recorder lives; ShowOne takes its own share
    // from here.
    std::shared_ptr<engine::RewardAd> ad;
    explicit LoadRecorder(Journal& journal) : j(journal) {}
    void OnError(int code, const std::string&) override { j.Add("error " + std::to_string(code)); }
    void OnRewardVideoAdLoad(std::shared_ptr<engine::RewardAd> a) override {
        j.Add("load");
        ad = std::move(a);
    }
};

struct ShowRecorder : engine::IRewardAdInteractionListener {
    Journal& j;
    explicit ShowRecorder(Journal& journal) : j(journal) {}
    void OnAdShow() override { j.Add("show"); }
    void OnRewardArrived(bool valid, const std::string& type, const std::string&) override {
        j.Add(std::string("reward ") + (valid ? "valid " : "invalid ") + type);
    }
    void OnVideoSkip() override { j.Add("skip"); }
    void OnVideoComplete() override { j.Add("complete"); }
    void OnVideoError(int code, const std::string&) override { j.Add("video error " + std::to_string(code)); }
    void OnAdClose() override { j.Add("close"); }
};

// A world with the desktop service installed, pumped at the frame's MainThread step.
class AdServiceTest : public ::testing::Test {
protected:
    void Make(engine::AdSettings s) {
        // Assigning the new engine alone would construct it before the old one is destroyed, and
        // two would exist for a moment.
        _engine.reset();  // one engine at a time
        _engine = std::make_unique<engine::Engine>();
        _sdk = &engine::AdService::Install(*_engine, std::move(s));
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) _engine->Step(kFrame);
    }
    // Adding 0.5 rounds to the nearest whole frame: 0.4 s gives 24 frames, and the 0.05 s margin
    // used after delays gives 3 more.
    void Seconds(float s) { Frames(static_cast<int>(s * 60.0f + 0.5f)); }
    void StartReady() {
        engine::AdSdkConfig c;
        c.appId = "app";
        _sdk->Init(c);
        _sdk->Start([this](bool ok, const std::string&) { _journal.Add(ok ? "init ok" : "init failed"); });
        Seconds(_sdk->Settings().initDelay + 0.05f);
        ASSERT_TRUE(_journal.Has("init ok"));
    }
    std::shared_ptr<LoadRecorder> Load() {
        // Callers may drop the returned recorder: the fill-rate test does, and still expects its
        // callbacks, so the service has to keep the listener until it has answered.
        auto l = std::make_shared<LoadRecorder>(_journal);
        engine::RewardAdRequest r;
        r.slotId = "slot";
        _sdk->LoadRewardVideoAd(r, l);
        return l;
    }
    engine::Node* Layer() { return _engine->PersistentRoot()->FindChild(engine::RewardVideoLayer::kNodeName); }
    // A loaded ad on screen, its events going to the journal.
    std::shared_ptr<engine::RewardAd> ShowOne() {
        auto l = Load();
        Seconds(_sdk->Settings().loadDelay + 0.05f);
        // ASSERT macros work only in functions returning void, so a missing ad is recorded as a
        // failure here and null goes back to the caller.
        EXPECT_TRUE(l->ad);
        if (!l->ad) return nullptr;
        // The listener has to be set before Show, or the show event could be missed.
        l->ad->SetInteractionListener(std::make_shared<ShowRecorder>(_journal));
        l->ad->Show();
        Frames(2);
        return l->ad;
    }

    // Declared before the engine and so destroyed after it: the recorders refer to this object,
    // and a callback during engine teardown would still find it alive.
    Journal _journal;
    std::unique_ptr<engine::Engine> _engine;
    // Set anew by each Make, and not to be used once its engine has been reset.
    engine::DesktopAdSdk* _sdk = nullptr;
};

TEST_F(AdServiceTest, InitAnswersAfterItsDelayOnTheMainThreadAtAFrame) {
    engine::AdSettings s;
    s.initDelay = 0.5f;
    Make(s);
    EXPECT_FALSE(engine::AdService::IsReady());
    engine::AdSdkConfig c;
    c.appId = "app";
    _sdk->Init(c);
    _sdk->Start([this](bool ok, const std::string& why) { _journal.Add(std::string(ok ? "ok " : "failed ") + why); });
    // Nothing arrives outside a frame, however long the service has had.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(_journal.lines.empty());
    Seconds(0.4f);
    EXPECT_TRUE(_journal.lines.empty());
    // That makes 36 frames, or 0.6 s, past the 0.5 s delay; the 24 frames before it, 0.4 s, were
    // still too few.
    Seconds(0.2f);
    EXPECT_EQ(_journal.lines, (std::vector<std::string>{"ok ok"}));
    EXPECT_FALSE(_journal.offMainThread);
    EXPECT_TRUE(engine::AdService::IsReady());
}

TEST_F(AdServiceTest, StartWithoutConfigurationOrWithAFailureCodeReportsFailure) {
    engine::AdSettings s;
    s.initErrorCode = 7;
    Make(s);
    _sdk->Start([this](bool ok, const std::string&) { _journal.Add(ok ? "ok" : "failed"); });  // no Init
    engine::AdSdkConfig c;
    c.appId = "app";
    _sdk->Init(c);
    // Init has now been called, so this failure comes from initErrorCode, and its reason carries
    // the 7.
    _sdk->Start([this](bool ok, const std::string& why) { _journal.Add((ok ? "ok " : "failed ") + why); });
    Seconds(1.0f);
    EXPECT_EQ(_journal.lines, (std::vector<std::string>{"failed", "failed init failed (7)"}));
    EXPECT_FALSE(engine::AdService::IsReady());
}

TEST_F(AdServiceTest, LoadsFillByTheFillRateOrFailWithTheirCodes) {
    const struct {
        float fillRate;
        int loadErrorCode;
        std::vector<std::string> want;
    } cases[] = {
        {1.0f, 0, {"load", "load", "load", "load"}},
        {0.0f, 0, {"error 20001", "error 20001", "error 20001", "error 20001"}},
        {0.5f, 0, {"error 20001", "load", "error 20001", "load"}},
        {1.0f, 555, {"error 555", "error 555", "error 555", "error 555"}},
    };
    // At rate 0.5 the outcomes alternate, starting with a miss, so filling follows a fixed pattern
    // and not chance. A nonzero loadErrorCode wins even at rate 1.
    for (const auto& c : cases) {
        engine::AdSettings s;
        s.fillRate = c.fillRate;
        s.loadErrorCode = c.loadErrorCode;
        _journal = Journal{};
        Make(s);
        StartReady();
        // Drops the "init ok" line so that only the load results are compared.
        _journal.lines.clear();
        for (int i = 0; i < 4; ++i) {
            Load();
            // Each load is answered before the next begins, which keeps the lines in request
            // order.
            Seconds(s.loadDelay + 0.05f);
        }
        EXPECT_EQ(_journal.lines, c.want) << "fill rate " << c.fillRate;
        EXPECT_EQ(_sdk->OutstandingLoads(), 0);
        EXPECT_FALSE(_journal.offMainThread);
    }
}

TEST_F(AdServiceTest, LoadBeforeReadyFails) {
    Make({});
    Load();
    // The refusal arrives through the listener like other load results, so frames must run before
    // it can be seen.
    Seconds(1.1f);
    EXPECT_EQ(_journal.lines, (std::vector<std::string>{"error 40001"}));
}

TEST_F(AdServiceTest, WatchedToTheEndRewardsOnceThenCloses) {
    engine::AdSettings s;
    s.videoLength = 2.0f;
    Make(s);
    StartReady();
    auto ad = ShowOne();
    ASSERT_TRUE(Layer());
    EXPECT_TRUE(_journal.Has("show"));
    // With the 2 frames from ShowOne this is about 1.53 s of a 2 s video; the next 0.6 s takes it
    // to about 2.13 s, past the end.
    Seconds(1.5f);
    EXPECT_FALSE(_journal.Has("reward valid hint"));
    Seconds(0.6f);
    EXPECT_TRUE(_journal.Has("reward valid hint"));
    ASSERT_TRUE(Layer()) << "the layer stays until the player closes it";
    Layer()->Find("CloseButton")->GetComponent<engine::Button>()->OnPointerClick({});
    Frames(2);
    EXPECT_FALSE(Layer());
    EXPECT_EQ(_journal.lines, (std::vector<std::string>{"init ok", "load", "show", "complete", "reward valid hint", "close"}));
    ad->Show();  // an ad shows once
    Frames(2);
    EXPECT_FALSE(Layer());
}

TEST_F(AdServiceTest, ClosedEarlyOrFailedGrantsNothing) {
    {
        Make({});
        StartReady();
        auto ad = ShowOne();  // a held ad: one nobody holds closes with its last owner
        Seconds(2.0f);
        engine::Node* layer = Layer();
        ASSERT_TRUE(layer);
        layer->GetComponent<engine::RewardVideoLayer>()->Close();
        // Runs on well after the close to show that no late reward or second close follows.
        Seconds(6.0f);
        EXPECT_EQ(_journal.lines, (std::vector<std::string>{"init ok", "load", "show", "skip", "close"}));
    }
    {
        engine::AdSettings s;
        s.videoErrorCode = 3001;
        // The error comes one second in; the layer then closes by itself, with neither a skip nor
        // a complete event.
        s.videoErrorAt = 1.0f;
        _journal = Journal{};
        Make(s);
        StartReady();
        auto ad = ShowOne();
        Seconds(6.0f);
        EXPECT_FALSE(Layer());
        EXPECT_EQ(_journal.lines, (std::vector<std::string>{"init ok", "load", "show", "video error 3001", "close"}));
    }
}

TEST_F(AdServiceTest, DisposedWhileOnScreenTheLayerGoesSilently) {
    Make({});
    StartReady();
    auto ad = ShowOne();
    ASSERT_TRUE(Layer());
    // Unlike Close, which reports skip and close, Dispose sends the listener nothing more.
    ad->Dispose();
    Frames(1);
    EXPECT_FALSE(Layer());
    Seconds(6.0f);
    EXPECT_EQ(_journal.lines, (std::vector<std::string>{"init ok", "load", "show"}));
}

TEST_F(AdServiceTest, StoppingWithWorkInFlightDropsItCleanly) {
    engine::AdSettings s;
    // Far longer than the 3 frames stepped below, so all 50 loads are still waiting when the
    // engine is destroyed.
    s.loadDelay = 30.0f;
    Make(s);
    StartReady();
    for (int i = 0; i < 50; ++i) Load();
    Frames(3);
    EXPECT_EQ(_sdk->OutstandingLoads(), 50);
    _engine.reset();
    EXPECT_EQ(engine::AdService::Current(), nullptr);
    EXPECT_FALSE(_journal.Has("load"));
}

}  // namespace
