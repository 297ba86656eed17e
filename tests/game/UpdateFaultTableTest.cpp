// The host mode's update against a loopback server that injects faults, played through the update
// window with real pointer input: every case ends with the old content in use or the new content
// complete and verified, and the player is told what happened.
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "GameHarness.h"
#include "UpdateFixture.h"
#include "engine/assets/UpdateSettings.h"
#include "engine/ui/Text.h"

namespace {

using namespace updatetest;
namespace fs = std::filesystem;

constexpr const char* kDialog = "PatchWindow/Dialog";
constexpr const char* kMessage = "PatchWindow/Dialog/Panel/Message";
constexpr const char* kStatus = "PatchWindow/Status/Text";
constexpr const char* kConfirm = "PatchWindow/Dialog/Panel/Buttons/ConfirmButton";
constexpr const char* kRetry = "PatchWindow/Dialog/Panel/Buttons/RetryButton";
constexpr const char* kSkip = "PatchWindow/Dialog/Panel/Buttons/SkipButton";
constexpr const char* kSubtitle = "UIHome/Title/Subtitle";

// The game in host mode against `url`, trusting `publicPem`.
class UpdatingGame {
public:
    UpdatingGame(const std::string& url, const std::string& publicPem, int playMode = 2) : _game(Setup(url, publicPem, playMode)) {}

    // Runs frames until the node is shown, for at most `seconds` of real time (the network runs on
    // the clock, not on game time).
    bool WaitShown(const std::string& path, double seconds = 20) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (true) {
            if (engine::Node* n = _game.Find(path); n && n->ActiveInHierarchy()) return true;
            if (std::chrono::steady_clock::now() >= end) return false;
            _game.Frames(2);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    std::string Text(const std::string& path) {
        engine::Node* n = _game.Find(path);
        auto* t = n ? n->GetComponent<engine::Text>() : nullptr;
        return t ? t->GetText() : "<no text at " + path + ">";
    }
    void Tap(const std::string& path) { EXPECT_PLAYS(_game, "tap " + path); }
    fs::path Cache() const { return _game.DataDir() / "Updates" / "DefaultPackage"; }
    GameHarness& Game() { return _game; }

private:
    static GameSetup Setup(const std::string& url, const std::string& publicPem, int playMode) {
        GameSetup s;
        s.playMode = playMode;
        s.afterStart = [url, publicPem] {
            auto& u = engine::UpdateSettings::Current();
            u.url = url;
            u.publicKeyPem = publicPem;
            // A trickle is given up on in about a second.
            u.lowSpeedBytesPerSecond = 1000;
            u.lowSpeedSeconds = 1;
            u.connectTimeoutSeconds = 5;
        };
        return s;
    }
    GameHarness _game;
};

struct FaultCase {
    const char* name;
    // Sets the server up (publishing version 2 unless the case serves something else).
    std::function<void(LoopbackServer&, Published&)> serve;
    bool downloadStep;  // the fault shows after the player agreed to download
    const char* message;
    const char* status;  // the status line (empty: not checked)
};

void Standard(LoopbackServer& s, Published& p) { p.PublishTo(s); }

const FaultCase kCases[] = {
    {"ServerDown", [](LoopbackServer&, Published&) {}, false, "获取版本信息失败，请检查网络后重试，或先使用当前内容",
     "获取版本信息失败：网络连接失败或中断"},
    {"VersionNotFound", [](LoopbackServer& s, Published& p) { Standard(s, p); s.SetFault("DefaultPackage.version", Fault::NotFound); },
     false, "获取版本信息失败，请检查网络后重试，或先使用当前内容", "获取版本信息失败：服务器返回错误（HTTP 404）"},
    {"ManifestServerError",
     [](LoopbackServer& s, Published& p) { Standard(s, p); s.SetFault("DefaultPackage_2.manifest.json", Fault::ServerError); }, false,
     "获取资源清单失败，请检查网络后重试，或先使用当前内容", "获取资源清单失败：服务器返回错误（HTTP 500）"},
    {"FileNotFound", [](LoopbackServer& s, Published& p) { Standard(s, p); s.SetFault(p.ChangedFile(), Fault::NotFound); }, true,
     "下载失败：UI/UIHome.json（服务器返回错误（HTTP 404）），请重试，或先使用当前内容", ""},
    {"FileOneByteTooLong", [](LoopbackServer& s, Published& p) { Standard(s, p); s.SetFault(p.ChangedFile(), Fault::ExtraByte); }, true,
     "下载失败：UI/UIHome.json（文件大小超出上限），请重试，或先使用当前内容", ""},
    {"FileWithAFlippedByte", [](LoopbackServer& s, Published& p) { Standard(s, p); s.SetFault(p.ChangedFile(), Fault::FlipByte); }, true,
     "下载失败：UI/UIHome.json（文件校验失败），请重试，或先使用当前内容", ""},
    {"EndlessFile", [](LoopbackServer& s, Published& p) { Standard(s, p); s.SetFault(p.ChangedFile(), Fault::Endless); }, true,
     "下载失败：UI/UIHome.json（文件大小超出上限），请重试，或先使用当前内容", ""},
    {"TrickleUnderTheLowSpeedLimit", [](LoopbackServer& s, Published& p) { Standard(s, p); s.SetFault(p.ChangedFile(), Fault::Trickle); },
     true, "下载失败：UI/UIHome.json（网络太慢，连接超时），请重试，或先使用当前内容", ""},
    {"ManifestSignedWithAnotherKey",
     [](LoopbackServer& s, Published& p) {
         Standard(s, p);
         std::string otherPrivate, otherPublic, error;
         ASSERT_TRUE(engine::Ed25519Generate(otherPrivate, otherPublic, error));
         Published::ServeManifest(s, "2", p.ManifestText(), otherPrivate);
     },
     false, "获取资源清单失败，请检查网络后重试，或先使用当前内容", "获取资源清单失败：更新内容的签名无效"},
    {"RollbackToAnOlderVersion", [](LoopbackServer& s, Published& p) { p.PublishTo(s, "0.9"); }, false,
     "获取资源清单失败，请检查网络后重试，或先使用当前内容", "获取资源清单失败：服务器上的版本比已安装的旧，已拒绝"},
    {"ManifestNamingAParentFolder",
     [](LoopbackServer& s, Published& p) {
         Standard(s, p);
         std::string text = p.ManifestText();
         const size_t at = text.find("\"UI/UIHome.json\"");
         ASSERT_NE(at, std::string::npos);
         text.replace(at, 16, "\"../x\"");
         Published::ServeManifest(s, "2", text, p.privatePem);
     },
     false, "获取资源清单失败，请检查网络后重试，或先使用当前内容", "获取资源清单失败：资源清单有误"},
    {"ManifestOf50Megabytes", [](LoopbackServer& s, Published& p) { Standard(s, p); s.SetFault("DefaultPackage_2.manifest.json", Fault::Huge); },
     false, "获取资源清单失败，请检查网络后重试，或先使用当前内容", "获取资源清单失败：文件大小超出上限"},
};

class UpdateFaultTable : public ::testing::TestWithParam<FaultCase> {};

// Each fault: told, then the player goes on with the installed content, which is intact.
TEST_P(UpdateFaultTable, PlayerIsToldAndTheInstalledContentStays) {
    const FaultCase& c = GetParam();
    Published published;
    std::string url;
    std::unique_ptr<LoopbackServer> server = std::make_unique<LoopbackServer>();
    c.serve(*server, published);
    url = server->Url();
    if (std::string(c.name) == "ServerDown") server.reset();  // nothing listens on that port now

    UpdatingGame game(url, published.publicPem);
    if (c.downloadStep) {
        ASSERT_TRUE(game.WaitShown(kConfirm)) << "no download offer";
        game.Tap(kConfirm);
    }
    ASSERT_TRUE(game.WaitShown(kSkip)) << "no failure prompt; status: " << game.Text(kStatus);
    EXPECT_EQ(game.Text(kMessage), c.message);
    if (*c.status) {
        EXPECT_EQ(game.Text(kStatus), c.status);
    }
    EXPECT_TRUE(game.WaitShown(kRetry, 0));
    game.Tap(kSkip);
    ASSERT_TRUE(game.WaitShown("UIHome"));
    EXPECT_EQ(game.Text(kSubtitle), kOldSubtitle);
    EXPECT_EQ(ConsistentContent(game.Cache(), published.publicPem), "old");
}

INSTANTIATE_TEST_SUITE_P(Faults, UpdateFaultTable, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

// The happy path: the player confirms, the changed template shows, and a second start uses it
// without asking again.
TEST(UpdateFlow, ConfirmedUpdateShowsTheChangedTemplateAndStays) {
    Published published;
    LoopbackServer server;
    published.PublishTo(server);
    fs::path cache;
    {
        UpdatingGame game(server.Url(), published.publicPem);
        ASSERT_TRUE(game.WaitShown(kConfirm)) << game.Text(kStatus);
        EXPECT_EQ(game.Text(kMessage).rfind("发现新内容：1 个文件", 0), 0u) << game.Text(kMessage);
        game.Tap(kConfirm);
        ASSERT_TRUE(game.WaitShown("UIHome")) << game.Text(kStatus);
        EXPECT_EQ(game.Text(kSubtitle), kNewSubtitle);
        EXPECT_EQ(ConsistentContent(game.Cache(), published.publicPem), "new");
        // Only what changed was fetched.
        size_t contentRequests = 0;
        for (auto& r : server.Requests()) contentRequests += r.rfind("files/", 0) == 0;
        EXPECT_EQ(contentRequests, 1u);
    }
}

// A cut transfer keeps its part: the retry asks only for the rest and completes the update; from
// a server that answers a range with the whole file, the part is started over.
TEST(UpdateFlow, TruncatedFileResumesOnRetryAndCompletes) {
    for (const bool serverDoesRanges : {true, false}) {
        SCOPED_TRACE(serverDoesRanges ? "ranges" : "no ranges");
        Published published;
        LoopbackServer server;
        published.PublishTo(server);
        server.SetFault(published.ChangedFile(), Fault::Truncate);
        if (!serverDoesRanges) server.IgnoreRange(published.ChangedFile());
        UpdatingGame game(server.Url(), published.publicPem);
        ASSERT_TRUE(game.WaitShown(kConfirm));
        game.Tap(kConfirm);
        ASSERT_TRUE(game.WaitShown(kRetry)) << game.Text(kStatus);
        EXPECT_EQ(game.Text(kMessage), "下载失败：UI/UIHome.json（网络连接失败或中断），请重试，或先使用当前内容");
        EXPECT_EQ(ConsistentContent(game.Cache(), published.publicPem), "old");
        game.Tap(kRetry);
        ASSERT_TRUE(game.WaitShown("UIHome")) << game.Text(kStatus);
        EXPECT_EQ(game.Text(kSubtitle), kNewSubtitle);
        EXPECT_EQ(ConsistentContent(game.Cache(), published.publicPem), "new");
        const auto requests = server.Requests();
        EXPECT_NE(std::find(requests.begin(), requests.end(), published.ChangedFile() + " range"), requests.end());
    }
}

// Many files come over at most three connections at once; the web mode shows the new content
// and keeps nothing of its downloads once the game ends.
TEST(UpdateFlow, WebModeDownloadsAFewAtATimeAndKeepsNoCache) {
    Published published;
    published.ChangeMore(12);
    LoopbackServer server;
    published.PublishTo(server);
    UpdatingGame game(server.Url(), published.publicPem, 3);
    ASSERT_TRUE(game.WaitShown(kConfirm)) << game.Text(kStatus);
    game.Tap(kConfirm);
    ASSERT_TRUE(game.WaitShown("UIHome")) << game.Text(kStatus);
    EXPECT_EQ(game.Text(kSubtitle), kNewSubtitle);
    EXPECT_LE(server.MaxConcurrent(), 3);
    const fs::path data = game.Game().DataDir();
    EXPECT_FALSE(fs::exists(data / "Updates"));
    EXPECT_TRUE(fs::exists(data / "WebSession" / "DefaultPackage" / "current"));
    game.Game().App().Shutdown();
    EXPECT_FALSE(fs::exists(data / "WebSession"));
}

// The player may also decline the download: nothing is fetched and the installed content plays.
TEST(UpdateFlow, DeclinedDownloadFetchesNothingAndPlaysTheInstalledContent) {
    Published published;
    LoopbackServer server;
    published.PublishTo(server);
    UpdatingGame game(server.Url(), published.publicPem);
    ASSERT_TRUE(game.WaitShown(kConfirm)) << game.Text(kStatus);
    EXPECT_TRUE(game.WaitShown(kSkip, 0));
    game.Tap(kSkip);
    ASSERT_TRUE(game.WaitShown("UIHome"));
    EXPECT_EQ(game.Text(kSubtitle), kOldSubtitle);
    for (auto& r : server.Requests()) EXPECT_NE(r.rfind("files/", 0), 0u) << r;
}

// A retry after one file failed fetches only what is still missing.
TEST(UpdateFlow, RetryFetchesOnlyTheFilesStillMissing) {
    Published published;
    published.ChangeMore(3);
    LoopbackServer server;
    published.PublishTo(server);
    server.SetFault(published.ChangedFile(), Fault::Truncate);
    UpdatingGame game(server.Url(), published.publicPem);
    ASSERT_TRUE(game.WaitShown(kConfirm));
    EXPECT_EQ(game.Text(kMessage).rfind("发现新内容：4 个文件", 0), 0u) << game.Text(kMessage);
    game.Tap(kConfirm);
    ASSERT_TRUE(game.WaitShown(kRetry)) << game.Text(kStatus);
    const size_t before = server.Requests().size();
    game.Tap(kRetry);
    ASSERT_TRUE(game.WaitShown("UIHome")) << game.Text(kStatus);
    EXPECT_EQ(ConsistentContent(game.Cache(), published.publicPem), "new");
    const auto requests = server.Requests();
    EXPECT_EQ(std::vector<std::string>(requests.begin() + static_cast<long>(before), requests.end()),
              std::vector<std::string>{published.ChangedFile() + " range"});
}

}  // namespace
