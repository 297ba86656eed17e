// The host mode's update against a loopback server that injects faults, played through the update
// window with real pointer input: every case ends with the old content in use or the new content
// complete and verified, and the player is told what happened.
#include <sys/resource.h>

#include <chrono>
#include <csignal>
#include <set>
#include <thread>

#include <gtest/gtest.h>

#include "GameHarness.h"
#include "PatchLogic/PatchOperation.h"
#include "UpdateFixture.h"
#include "../support/UntrustedTlsServer.h"
#include "engine/assets/UpdateSettings.h"
#include "engine/core/Log.h"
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
constexpr const char* kBusySkip = "PatchWindow/Busy/SkipButton";
constexpr const char* kSubtitle = "UIHome/Title/Subtitle";

// The game in host mode against `url`, trusting `publicPem`.
class UpdatingGame {
public:
    UpdatingGame(const std::string& url, const std::string& publicPem, int playMode = 2,
                 std::function<void(const fs::path& cache)> before = {})
        : _game(Setup(url, publicPem, playMode, std::move(before))) {}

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
    static GameSetup Setup(const std::string& url, const std::string& publicPem, int playMode,
                           std::function<void(const fs::path& cache)> before) {
        GameSetup s;
        s.playMode = playMode;
        if (before) s.beforeStart = [before](const fs::path& data) { before(data / "Updates" / "DefaultPackage"); };
        s.afterStart = [url, publicPem] {
            auto& u = engine::UpdateSettings::Current();
            u.url = url;
            u.publicKeyPem = publicPem;
            // A trickle is given up on in about a second.
            u.lowSpeedBytesPerSecond = 1000;
            u.lowSpeedSeconds = 1;
            u.connectTimeoutSeconds = 5;
            // A drip just above that rate is given up on by the step's own deadline.
            u.stepTimeoutSeconds = 3;
        };
        return s;
    }
    GameHarness _game;
};

enum class Tls { None, PlainServer, UntrustedCertificate };

struct FaultCase {
    const char* name;
    // Sets the server up (publishing version 2 unless the case serves something else).
    std::function<void(LoopbackServer&, Published&)> serve;
    bool downloadStep;  // the fault shows after the player agreed to download
    // The prompt's message; one ending in "…" is its start (the download offer names a size).
    const char* message;
    const char* status;  // the status line (empty: not checked)
    // What the data folder's update cache holds before the start (an earlier session's version).
    std::function<void(const fs::path& cache, LoopbackServer&, Published&)> before;
    // The prompt's other button: retry after a failure, confirm on the offer to fetch again.
    const char* other;
    Tls tls;               // the update address is https: to this plain server, or to one not trusted
    long fileSizeLimit;    // while downloading, no file may grow past this (0: no limit)
};

void Standard(LoopbackServer& s, Published& p) { p.PublishTo(s); }

// The shipped package, signed as version `version` the way a switch leaves it in `cache`, and
// made current; `change` alters the folder before it is signed.
void PlantVersion(const fs::path& cache, const std::string& version, const std::string& privatePem,
                  const std::function<void(const fs::path& folder, engine::Manifest&)>& change, bool sign = true) {
    const fs::path folder = cache / ("v" + version);
    fs::create_directories(cache);
    fs::copy(fs::path(BP_BINARY_DIR) / "DefaultPackage", folder, fs::copy_options::recursive);
    std::string error;
    auto m = engine::Manifest::Load(folder / "manifest.json", error);
    ASSERT_TRUE(m) << error;
    m->version = version;
    change(folder, *m);
    const std::string text = m->ToJson();
    WriteAll(folder / "manifest.json", text);
    std::vector<unsigned char> sig;
    ASSERT_TRUE(engine::Ed25519Sign(privatePem, {reinterpret_cast<const unsigned char*>(text.data()), text.size()}, sig, error));
    if (sign) WriteAll(folder / "manifest.sig", engine::ToHex(sig) + "\n");
    WriteAll(cache / "current", "v" + version + "\n");
}

// A signed manifest for version 2 changed by `change` (files dropped, say).
void ServeChanged(LoopbackServer& s, Published& p, const std::function<void(engine::Manifest&)>& change) {
    Standard(s, p);
    std::string error;
    auto m = engine::Manifest::Parse(p.ManifestText(), "served", error);
    ASSERT_TRUE(m) << error;
    change(*m);
    Published::ServeManifest(s, "2", m->ToJson(), p.privatePem);
}

void DropFile(engine::Manifest& m, const std::string& path) {
    std::erase_if(m.files, [&](const engine::Manifest::File& f) { return f.path == path; });
}

constexpr const char* kManifestFailed = "获取资源清单失败，请检查网络后重试，或先使用当前内容";
constexpr const char* kVersionFailed = "获取版本信息失败，请检查网络后重试，或先使用当前内容";
constexpr const char* kOffer = "发现新内容：1 个文件，共 …";

const FaultCase kCases[] = {
    {"ServerDown", [](LoopbackServer&, Published&) {}, false, "获取版本信息失败，请检查网络后重试，或先使用当前内容",
     "获取版本信息失败：网络连接失败或中断", {}, kRetry, Tls::None, 0},
    {"VersionNotFound", [](LoopbackServer& s, Published& p) { Standard(s, p); s.SetFault("DefaultPackage.version", Fault::NotFound); },
     false, "获取版本信息失败，请检查网络后重试，或先使用当前内容", "获取版本信息失败：服务器返回错误（HTTP 404）", {}, kRetry, Tls::None, 0},
    {"ManifestServerError",
     [](LoopbackServer& s, Published& p) { Standard(s, p); s.SetFault("DefaultPackage_2.manifest.json", Fault::ServerError); }, false,
     "获取资源清单失败，请检查网络后重试，或先使用当前内容", "获取资源清单失败：服务器返回错误（HTTP 500）", {}, kRetry, Tls::None, 0},
    {"FileNotFound", [](LoopbackServer& s, Published& p) { Standard(s, p); s.SetFault(p.ChangedFile(), Fault::NotFound); }, true,
     "下载失败：UI/UIHome.json（服务器返回错误（HTTP 404）），请重试，或先使用当前内容", "", {}, kRetry, Tls::None, 0},
    {"FileOneByteTooLong", [](LoopbackServer& s, Published& p) { Standard(s, p); s.SetFault(p.ChangedFile(), Fault::ExtraByte); }, true,
     "下载失败：UI/UIHome.json（文件大小超出上限），请重试，或先使用当前内容", "", {}, kRetry, Tls::None, 0},
    {"FileWithAFlippedByte", [](LoopbackServer& s, Published& p) { Standard(s, p); s.SetFault(p.ChangedFile(), Fault::FlipByte); }, true,
     "下载失败：UI/UIHome.json（文件校验失败），请重试，或先使用当前内容", "", {}, kRetry, Tls::None, 0},
    {"EndlessFile", [](LoopbackServer& s, Published& p) { Standard(s, p); s.SetFault(p.ChangedFile(), Fault::Endless); }, true,
     "下载失败：UI/UIHome.json（文件大小超出上限），请重试，或先使用当前内容", "", {}, kRetry, Tls::None, 0},
    {"TrickleUnderTheLowSpeedLimit", [](LoopbackServer& s, Published& p) { Standard(s, p); s.SetFault(p.ChangedFile(), Fault::Trickle); },
     true, "下载失败：UI/UIHome.json（网络太慢，连接超时），请重试，或先使用当前内容", "", {}, kRetry, Tls::None, 0},
    {"ManifestSignedWithAnotherKey",
     [](LoopbackServer& s, Published& p) {
         Standard(s, p);
         std::string otherPrivate, otherPublic, error;
         ASSERT_TRUE(engine::Ed25519Generate(otherPrivate, otherPublic, error));
         Published::ServeManifest(s, "2", p.ManifestText(), otherPrivate);
     },
     false, "获取资源清单失败，请检查网络后重试，或先使用当前内容", "获取资源清单失败：更新内容的签名无效", {}, kRetry, Tls::None, 0},
    {"RollbackToAnOlderVersion", [](LoopbackServer& s, Published& p) { p.PublishTo(s, "0.9"); }, false,
     "获取资源清单失败，请检查网络后重试，或先使用当前内容", "获取资源清单失败：服务器上的版本比已安装的旧，已拒绝", {}, kRetry, Tls::None, 0},
    {"ManifestNamingAParentFolder",
     [](LoopbackServer& s, Published& p) {
         Standard(s, p);
         std::string text = p.ManifestText();
         const size_t at = text.find("\"UI/UIHome.json\"");
         ASSERT_NE(at, std::string::npos);
         text.replace(at, 16, "\"../x\"");
         Published::ServeManifest(s, "2", text, p.privatePem);
     },
     false, "获取资源清单失败，请检查网络后重试，或先使用当前内容", "获取资源清单失败：资源清单有误", {}, kRetry, Tls::None, 0},
    {"ManifestOf50Megabytes", [](LoopbackServer& s, Published& p) { Standard(s, p); s.SetFault("DefaultPackage_2.manifest.json", Fault::Huge); },
     false, "获取资源清单失败，请检查网络后重试，或先使用当前内容", "获取资源清单失败：文件大小超出上限", {}, kRetry, Tls::None, 0},
    // A signed version the game could not start from is refused before anything is fetched.
    {"SignedManifestListingNoFiles", [](LoopbackServer& s, Published& p) { ServeChanged(s, p, [](engine::Manifest& m) { m.files.clear(); }); },
     false, kManifestFailed, "获取资源清单失败：资源清单有误", {}, kRetry, Tls::None, 0},
    {"SignedManifestWithoutTheHomeScene",
     [](LoopbackServer& s, Published& p) { ServeChanged(s, p, [](engine::Manifest& m) { DropFile(m, "Scenes/scene_home.json"); }); }, false,
     kManifestFailed, "获取资源清单失败：资源清单有误", {}, kRetry, Tls::None, 0},
    // A version in use that cannot show the home (signed so by an earlier client) is dropped: the
    // shipped package plays and the update is offered again.
    {"VersionInUseWithoutTheHomeWindow", Standard, false, kOffer, "",
     [](const fs::path& cache, LoopbackServer&, Published& p) {
         PlantVersion(cache, "2", p.privatePem, [](const fs::path& folder, engine::Manifest& m) {
             DropFile(m, "UI/UIHome.json");
             fs::remove(folder / "UI" / "UIHome.json");
         });
     },
     kConfirm, Tls::None, 0},
    // A downloaded file of the version in use with one byte changed: dropped and fetched again.
    {"InstalledFileWithAFlippedByte", Standard, false, kOffer, "",
     [](const fs::path& cache, LoopbackServer& s, Published& p) {
         ASSERT_TRUE(InstallServed(cache, s.Url(), p.publicPem));
         FlipMiddleByte(cache / "v2" / "UI" / "UIHome.json");
     },
     kConfirm, Tls::None, 0},
    // A version folder planted with no signature beside its manifest is not used.
    {"PlantedVersionWithoutASignature", Standard, false, kOffer, "",
     [](const fs::path& cache, LoopbackServer&, Published& p) {
         PlantVersion(cache, "3", p.privatePem, [](const fs::path&, engine::Manifest&) {}, false);
     },
     kConfirm, Tls::None, 0},
    {"ManifestDrippedAboveTheLowSpeedLimit",
     [](LoopbackServer& s, Published& p) { Standard(s, p); s.SetFault("DefaultPackage_2.manifest.json", Fault::Drip); }, false,
     kManifestFailed, "获取资源清单失败：网络太慢，连接超时", {}, kRetry, Tls::None, 0},
    {"DiskFullDuringTheDownload", Standard, true, "下载失败：UI/UIHome.json（无法写入更新文件），请重试，或先使用当前内容", "", {}, kRetry,
     Tls::None, 1024},
    {"VersionFileRedirected", [](LoopbackServer& s, Published& p) { Standard(s, p); s.SetFault("DefaultPackage.version", Fault::Redirect); },
     false, kVersionFailed, "获取版本信息失败：服务器要求转到别的地址，已拒绝", {}, kRetry, Tls::None, 0},
    {"ServerWithoutTls", Standard, false, kVersionFailed, "获取版本信息失败：无法建立安全连接（证书无效或无法验证）", {}, kRetry, Tls::PlainServer, 0},
    {"UntrustedCertificate", Standard, false, kVersionFailed, "获取版本信息失败：无法建立安全连接（证书无效或无法验证）", {}, kRetry,
     Tls::UntrustedCertificate, 0},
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
    if (c.tls == Tls::PlainServer) url.replace(0, 4, "https");
    std::unique_ptr<UntrustedTlsServer> untrusted;
    if (c.tls == Tls::UntrustedCertificate) {
        untrusted = std::make_unique<UntrustedTlsServer>();
        url = untrusted->Url();
    }
    if (std::string(c.name) == "ServerDown") server.reset();  // nothing listens on that port now

    UpdatingGame game(url, published.publicPem, 2, [&](const fs::path& cache) {
        if (c.before) c.before(cache, *server, published);
    });
    struct rlimit unlimited {};
    if (c.fileSizeLimit) {
        // The download's writes fail as on a full disk (EFBIG), not by a signal.
        std::signal(SIGXFSZ, SIG_IGN);
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &unlimited), 0);
    }
    if (c.downloadStep) {
        ASSERT_TRUE(game.WaitShown(kConfirm)) << "no download offer";
        if (c.fileSizeLimit) {
            struct rlimit limited = unlimited;
            limited.rlim_cur = static_cast<rlim_t>(c.fileSizeLimit);
            ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
        }
        game.Tap(kConfirm);
    }
    const bool prompted = game.WaitShown(kSkip);
    if (c.fileSizeLimit) ::setrlimit(RLIMIT_FSIZE, &unlimited);
    ASSERT_TRUE(prompted) << "no prompt; status: " << game.Text(kStatus);
    const std::string message = c.message, shown = game.Text(kMessage);
    if (message.ends_with("…")) {
        EXPECT_EQ(shown.rfind(message.substr(0, message.size() - std::string("…").size()), 0), 0u) << shown;
    } else {
        EXPECT_EQ(shown, message);
    }
    if (*c.status) {
        EXPECT_EQ(game.Text(kStatus), c.status);
    }
    EXPECT_TRUE(game.WaitShown(c.other, 0));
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
        std::string warnings;  // outlives the game, whose log may still write to it
        UpdatingGame game(server.Url(), published.publicPem);
        const int sink = engine::Log::AddSink([&](engine::Log::Level level, std::string_view line) {
            if (level == engine::Log::Level::Warning) warnings += std::string(line) + "\n";
        });
        ASSERT_TRUE(game.WaitShown(kConfirm)) << game.Text(kStatus);
        // A file of a few kilobytes reads in kilobytes, rounded up, not as "0.0 MB".
        const auto size = fs::file_size(published.Package() / "UI" / "UIHome.json");
        EXPECT_EQ(game.Text(kMessage), "发现新内容：1 个文件，共 " + std::to_string((size + 1023) / 1024) + " KB，是否下载？");
        game.Tap(kConfirm);
        ASSERT_TRUE(game.WaitShown("UIHome")) << game.Text(kStatus);
        EXPECT_EQ(game.Text(kSubtitle), kNewSubtitle);
        // The package is initialised again from the new folder, not made a second time.
        engine::Log::RemoveSink(sink);
        EXPECT_EQ(warnings.find("already exists"), std::string::npos) << warnings;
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
    // The failure cancels the transfers still running, so which of the other files are in
    // before the retry depends on timing: what the staging folder holds decides what a retry
    // may ask for (a verified file nothing, a part with bytes the rest of it, else the whole).
    std::set<std::string> staged, resumable;
    for (const auto& e : fs::directory_iterator(game.Cache() / "staging")) {
        const std::string name = e.path().filename().string();
        if (e.path().extension() != ".part") staged.insert(name);
        else if (fs::file_size(e.path()) > 0) resumable.insert(e.path().stem().string());
    }
    const size_t before = server.Requests().size();
    game.Tap(kRetry);
    ASSERT_TRUE(game.WaitShown("UIHome")) << game.Text(kStatus);
    EXPECT_EQ(ConsistentContent(game.Cache(), published.publicPem), "new");
    const auto requests = server.Requests();
    const std::vector<std::string> retried(requests.begin() + static_cast<long>(before), requests.end());
    EXPECT_NE(std::find(retried.begin(), retried.end(), published.ChangedFile() + " range"), retried.end());
    for (const std::string& r : retried) {
        const bool ranged = r.size() > 6 && r.compare(r.size() - 6, 6, " range") == 0;
        const std::string sha = r.substr(6, r.size() - 6 - (ranged ? 6 : 0));  // after "files/"
        EXPECT_EQ(staged.count(sha), 0u) << "fetched again: " << r;
        EXPECT_EQ(ranged, resumable.count(sha) == 1) << r;
    }
}

// While a transfer runs (here a manifest that drips for as long as the step may take), the
// installed content is offered beside the progress; taking it ends the wait at once.
TEST(UpdateFlow, InstalledContentIsOfferedWhileATransferRuns) {
    Published published;
    LoopbackServer server;
    published.PublishTo(server);
    server.SetFault("DefaultPackage_2.manifest.json", Fault::Drip);
    UpdatingGame game(server.Url(), published.publicPem);
    engine::UpdateSettings::Current().stepTimeoutSeconds = 60;
    ASSERT_TRUE(game.WaitShown(kBusySkip)) << game.Text(kStatus);
    EXPECT_EQ(game.Text(kStatus), "正在获取资源清单…");
    EXPECT_FALSE(game.WaitShown(kDialog, 0));
    game.Tap(kBusySkip);
    ASSERT_TRUE(game.WaitShown("UIHome", 5)) << game.Text(kStatus);
    EXPECT_EQ(game.Text(kSubtitle), kOldSubtitle);
    EXPECT_FALSE(game.WaitShown(kDialog, 0));
    EXPECT_EQ(ConsistentContent(game.Cache(), published.publicPem), "old");
}

// A file of the version in use that fails its check when it is first read, long after the start
// (a level's template), drops that version: the next start plays the shipped package and fetches
// the update again, never a start that cannot show a level.
TEST(UpdateFlow, DamagedFileReadDuringPlayDropsTheVersionForTheNextStart) {
    Published published;
    LoopbackServer server;
    published.PublishTo(server);
    UpdatingGame game(server.Url(), published.publicPem, 2, [&](const fs::path& cache) {
        ASSERT_TRUE(InstallServed(cache, server.Url(), published.publicPem));
        FlipMiddleByte(cache / "v2" / "UI" / "Pass1.json");
    });
    ASSERT_TRUE(game.WaitShown("UIHome")) << game.Text(kStatus);
    EXPECT_EQ(game.Text(kSubtitle), kNewSubtitle);
    EXPECT_TRUE(fs::exists(game.Cache() / "current"));
    EXPECT_PLAYS(game.Game(), "tap UIHome/Events/Buttons/StartGameButton\n");
    game.Game().Frames(2);
    EXPECT_FALSE(fs::exists(game.Cache() / "current"));
    EXPECT_EQ(ConsistentContent(game.Cache(), published.publicPem), "old");
}

// The templates the client requires are the ones publish requires.
TEST(UpdateFlow, PublishAndTheClientRequireTheSameStartUpTemplates) {
    EXPECT_EQ(PublishOptions{}.required, PatchOperation::StartupLocations());
}

}  // namespace
