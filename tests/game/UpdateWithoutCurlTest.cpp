// A machine without libcurl: the update window tells the player as it does without a network,
// a retry fails the same way, and the installed content plays; the server is never asked.
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "GameHarness.h"
#include "UpdateFixture.h"
#include "engine/assets/CurlLibrary.h"
#include "engine/assets/UpdateSettings.h"
#include "engine/core/Log.h"
#include "engine/ui/Text.h"

namespace {

using namespace updatetest;

// A name the loader is not expected to find on a machine that runs the tests.
constexpr const char* kAbsent = "libbrainpass-absent-curl.so.4";

// Runs once per play mode, the test parameter, and keeps the error lines logged meanwhile so that
// a test can check their text and number.
class UpdateWithoutCurl : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        // The sink holds this fixture's address, so TearDown must remove it before the fixture is
        // destroyed.
        _sink = engine::Log::AddSink([this](engine::Log::Level level, std::string_view line) {
            if (level == engine::Log::Level::Error) errors.emplace_back(line);
        });
    }
    void TearDown() override { engine::Log::RemoveSink(_sink); }

    // Looks for the node before looking at the clock, so a node already shown costs no frame and
    // the last frames before the deadline still count. The limit is real time, not game time; the
    // short sleep lets work outside the frames go on.
    static bool WaitShown(GameHarness& game, const std::string& path, double seconds = 20) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (true) {
            if (engine::Node* n = game.Find(path); n && n->ActiveInHierarchy()) return true;
            if (std::chrono::steady_clock::now() >= end) return false;
            game.Frames(2);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    // A missing node or component gives a marker with the path, so a failed comparison names what
    // was not found.
    static std::string Text(GameHarness& game, const std::string& path) {
        engine::Node* n = game.Find(path);
        auto* t = n ? n->GetComponent<engine::Text>() : nullptr;
        return t ? t->GetText() : "<no text at " + path + ">";
    }

    std::vector<std::string> errors;

private:
    int _sink = -1;
};

TEST_P(UpdateWithoutCurl, PlayerIsToldAsOfflineAndTheInstalledContentPlays) {
    Published published;
    LoopbackServer server;
    published.PublishTo(server);
    GameSetup setup;
    setup.playMode = GetParam();
    setup.afterStart = [url = server.Url(), pem = published.publicPem] {
        auto& u = engine::UpdateSettings::Current();
        u.url = url;
        u.publicKeyPem = pem;
        // Replaces the whole list of names, which leaves no real libcurl name to fall back on.
        engine::Context::Current().Get<engine::CurlLibraryNames>().names = {kAbsent};
    };
    GameHarness game(setup);

    const std::string message = "获取版本信息失败，请检查网络后重试，或先使用当前内容";
    const std::string status = "获取版本信息失败：网络连接失败或中断";
    ASSERT_TRUE(WaitShown(game, "PatchWindow/Dialog/Panel/Buttons/SkipButton")) << Text(game, "PatchWindow/Status/Text");
    EXPECT_EQ(Text(game, "PatchWindow/Dialog/Panel/Message"), message);
    EXPECT_EQ(Text(game, "PatchWindow/Status/Text"), status);
    // Stops here when nothing was logged, because back() on an empty vector is undefined.
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors.back().find("libcurl cannot be loaded"), std::string::npos) << errors.back();
    EXPECT_NE(errors.back().find(kAbsent), std::string::npos) << errors.back();

    // A retry cannot find the library either; it fails the same way.
    const size_t failures = errors.size();
    EXPECT_PLAYS(game, "tap PatchWindow/Dialog/Panel/Buttons/RetryButton");
    ASSERT_TRUE(WaitShown(game, "PatchWindow/Dialog/Panel/Buttons/SkipButton"));
    // Exactly one more error shows that the retry did try to load the library again and reported
    // it once.
    EXPECT_EQ(errors.size(), failures + 1);
    EXPECT_EQ(Text(game, "PatchWindow/Status/Text"), status);

    // Skipping must lead to the home window with the old subtitle, although the server holds a
    // newer package.
    EXPECT_PLAYS(game, "tap PatchWindow/Dialog/Panel/Buttons/SkipButton");
    ASSERT_TRUE(WaitShown(game, "UIHome"));
    EXPECT_EQ(Text(game, "UIHome/Title/Subtitle"), kOldSubtitle);
    // No request arrived, so the failure came from the missing library and not from an answer of
    // the server.
    EXPECT_TRUE(server.Requests().empty());
}

// The host mode (2) and the web mode (3) both download.
INSTANTIATE_TEST_SUITE_P(PlayModes, UpdateWithoutCurl, ::testing::Values(2, 3),
                         [](const ::testing::TestParamInfo<int>& info) { return "Mode" + std::to_string(info.param); });

}  // namespace
