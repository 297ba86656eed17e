// What the command line promises a player: scenario runs leave the real save alone, a missing
// display or option value is said plainly.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GameApp.h"
#include "engine/core/Log.h"
#include "engine/platform/SdlWindowPlatform.h"
#include "engine/storage/DataFolder.h"
#include "engine/storage/KeyValueStore.h"
#include "../support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// Takes the arguments by value because argv points into these strings, which must be writable and
// stay alive through the call. The program name goes in first: inserting after the pointers were
// taken would leave them dangling.
bool Parse(std::vector<std::string> args, GameOptions& o, std::string& error) {
    args.insert(args.begin(), "game");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    return o.Parse(static_cast<int>(argv.size()), argv.data(), error);
}

// Sets or clears an environment variable for one scope, restoring what was there.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : _name(name) {
        // Copied into a string because a later setenv may invalidate what getenv returned. _had
        // tells a variable that was unset from one that was set but empty, which _old alone could
        // not.
        if (const char* old = std::getenv(name)) _old = old, _had = true;
        // Null removes the variable, while an empty string sets it to an empty value.
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (_had)
            ::setenv(_name, _old.c_str(), 1);
        else
            ::unsetenv(_name);
    }

private:
    // Only the pointer is kept, so the name must outlive the scope, as literals and constants do.
    const char* _name;
    std::string _old;
    bool _had = false;
};

TEST(CommandLineTest, AnOptionWithoutItsValueNamesWhatIsMissing) {
    struct Case {
        std::vector<std::string> args;
        std::string error;
    };
    // A value can be missing because the line ends or because another option follows: in "--script
    // --seed 1" the word "--seed" must not be taken as the file name.
    const Case cases[] = {
        {{"--headless", "--script"}, "--script needs a file name"},
        {{"--headless", "--script", "--seed", "1"}, "--script needs a file name"},
        {{"--screenshot", "--headless"}, "--screenshot needs a file name"},
        {{"--data-dir"}, "--data-dir needs a folder"},
        {{"--size", "--headless"}, "--size needs WxH"},
    };
    for (const Case& c : cases) {
        GameOptions o;
        std::string error;
        EXPECT_FALSE(Parse(c.args, o, error)) << c.error;
        EXPECT_EQ(error, c.error);
    }
    GameOptions o;
    std::string error;
    ASSERT_TRUE(Parse({"--script", "a.scn", "--seed", "1"}, o, error)) << error;
    EXPECT_EQ(o.script, "a.scn");
    // --headless was not among the arguments: naming a script turns it on by itself.
    EXPECT_TRUE(o.headless);
}

// SDL's dummy driver is what it falls back to without a display.
TEST(CommandLineTest, AVideoDriverThatShowsNothingIsOneLineOfExplanation) {
    const char* before = std::getenv("SDL_VIDEODRIVER");
    // Copied before the variable is overwritten. The pointer itself is still tested at the end, to
    // choose between restoring and unsetting.
    const std::string kept = before ? before : "";
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    const std::string problem = engine::SdlWindowPlatform::DisplayProblem();
    EXPECT_NE(problem.find("no display"), std::string::npos) << problem;
    EXPECT_NE(problem.find("\"dummy\""), std::string::npos) << problem;
    EXPECT_NE(problem.find("--headless"), std::string::npos) << problem;
    EXPECT_EQ(problem.find('\n'), std::string::npos) << problem;

    TempDir data("bp-nodisplay");
    GameOptions o;  // a window was asked for
    o.dataDir = data.Path().string();
    GameApp app(o);
    std::string error;
    EXPECT_FALSE(app.Start(error));
    // Start must fail with the very text DisplayProblem gives, so both ways of asking tell the
    // player the same thing.
    EXPECT_EQ(error, problem);
    // The checks above are all EXPECT, so a failed one still reaches this restore and later tests
    // see the original driver.
    if (before) {
        ::setenv("SDL_VIDEODRIVER", kept.c_str(), 1);
    } else {
        ::unsetenv("SDL_VIDEODRIVER");
    }
}

// Without DISPLAY or WAYLAND_DISPLAY there is no desktop to open a window on: said in one line,
// before any video driver is tried (their own complaints would come first otherwise).
TEST(CommandLineTest, NoDisplayIsSaidPlainlyBeforeAnyDriverIsTried) {
    const ScopedEnv driver("SDL_VIDEODRIVER", nullptr);
    const ScopedEnv x11("DISPLAY", nullptr);
    const ScopedEnv wayland("WAYLAND_DISPLAY", "");
    // Capturing begins before the call, so anything a video driver printed while being tried would
    // show up in the comparison below.
    testing::internal::CaptureStderr();
    const std::string problem = engine::SdlWindowPlatform::DisplayProblem();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(problem, "no display: neither DISPLAY nor WAYLAND_DISPLAY is set; run with --headless to play without a window");
}

// The window is known to the desktop by the class its entry's StartupWMClass names; one the
// user set in the environment wins.
TEST(CommandLineTest, TheWindowClassIsSetUnlessTheUserChoseOne) {
    {
        // With both variables cleared, SetWindowClass has to fill in both. Leaving this block
        // removes what it wrote, so the second half starts from the surrounding environment again.
        const ScopedEnv x11("SDL_VIDEO_X11_WMCLASS", nullptr);
        const ScopedEnv wayland("SDL_VIDEO_WAYLAND_WMCLASS", nullptr);
        engine::SdlWindowPlatform::SetWindowClass("brainpass");
        EXPECT_STREQ(std::getenv("SDL_VIDEO_X11_WMCLASS"), "brainpass");
        EXPECT_STREQ(std::getenv("SDL_VIDEO_WAYLAND_WMCLASS"), "brainpass");
    }
    const ScopedEnv x11("SDL_VIDEO_X11_WMCLASS", "mine");
    const ScopedEnv wayland("SDL_VIDEO_WAYLAND_WMCLASS", nullptr);
    engine::SdlWindowPlatform::SetWindowClass("brainpass");
    EXPECT_STREQ(std::getenv("SDL_VIDEO_X11_WMCLASS"), "mine");
}

TEST(CommandLineTest, AScenarioWithoutDataDirUsesAFreshFolderAndLeavesTheSaveAlone) {
    TempDir player("bp-player-save");
    {
        // A separate store object writes the player's save, and the block closes it before any
        // game starts. The value 5 is what must still be there at the end.
        engine::KeyValueStore store(player.Path());
        store.SetInt("pass", 5);
        store.Save();
    }
    ::setenv(engine::DataFolder::EnvVar, player.Path().c_str(), 1);
    std::vector<std::string> lines;
    // The sink writes into the local lines vector, so it is removed before that goes out of scope.
    const int sink = engine::Log::AddSink([&](engine::Log::Level, std::string_view l) { lines.emplace_back(l); });
    std::vector<fs::path> used;
    for (int run = 0; run < 2; ++run) {
        GameOptions o;
        o.headless = true;
        // The script is only named, never played. With dataDir left unset, naming it is what sends
        // the run to a folder of its own.
        o.script = "unused.scn";
        o.packagesDir = BP_BINARY_DIR;
        GameApp app(o);
        std::string error;
        ASSERT_TRUE(app.Start(error)) << error;
        const fs::path data = engine::KeyValueStore::Instance().DataDir();
        EXPECT_NE(data, player.Path());
        EXPECT_EQ(app.StoredInt("pass"), 0) << "a fresh store";
        // Leaves a mark: if the second run shared this store, its check for 0 could find 9
        // instead.
        engine::KeyValueStore::Instance().SetInt("pass", 9);
        used.push_back(data);
    }
    engine::Log::RemoveSink(sink);
    ::unsetenv(engine::DataFolder::EnvVar);
    EXPECT_NE(used[0], used[1]) << "each run starts fresh";
    for (const fs::path& d : used) {
        bool said = false;
        for (const auto& l : lines) said = said || (l.find(d.string()) != std::string::npos);
        EXPECT_TRUE(said) << "the log names " << d;
        // The run folders outlast their apps, so the test deletes them itself once the log has
        // been searched for their paths.
        fs::remove_all(d);
    }
    // Opened anew to read what is on disk: 5 means neither run's 9 reached the player's folder.
    engine::KeyValueStore store(player.Path());
    EXPECT_EQ(store.GetInt("pass"), 5);
}

size_t RasterEntries(const fs::path& folder) {
    std::error_code ec;
    size_t n = 0;
    // With an error code given, a folder that does not exist yields no entries and a count of 0
    // instead of an exception. Subfolders are not searched.
    for (const auto& e : fs::directory_iterator(folder, ec))
        if (e.path().extension() == ".raster") ++n;
    return n;
}

// Starts the game headless to its home screen and draws one frame, which rasterises the sprites.
void RunToHome(GameOptions o, const fs::path& shot) {
    // The options are a copy, so these settings do not reach the caller's. dataDir is left as
    // given, since it decides where the sprites are cached.
    o.headless = true;
    o.seed = 1;
    o.packagesDir = BP_BINARY_DIR;
    GameApp app(o);
    std::string error;
    // A failed ASSERT returns from this helper only; the calling test carries on and its own
    // folder checks still run.
    ASSERT_TRUE(app.Start(error)) << error;
    ASSERT_TRUE(app.RunUntilHome(10.0f));
    ASSERT_TRUE(app.Screenshot(shot.string(), error)) << error;
    app.Shutdown();
}

// Sprites the player's own run rasterises go to the user's cache folder (and what an earlier
// version left in the data folder goes away); a data folder named for a run keeps them itself,
// so such a run writes nothing into the user's folders.
TEST(CommandLineTest, SpritesAreCachedInTheUsersCacheFolderUnlessTheDataFolderIsNamed) {
    TempDir home("bp-home");
    const fs::path cache = home.Path() / "cache";
    // Home, cache and data folders all point below one temporary folder, so nothing here touches
    // the real user's files. The variable naming a data folder directly is cleared, as the usual
    // location is what is being tested.
    const ScopedEnv h("HOME", home.Path().c_str());
    const ScopedEnv x("XDG_CACHE_HOME", cache.c_str());
    const ScopedEnv d("XDG_DATA_HOME", (home.Path() / "share").c_str());
    const ScopedEnv b(engine::DataFolder::EnvVar, nullptr);
    const fs::path data = engine::DataFolder::Resolve(std::nullopt);
    // The data folder lies two levels below XDG_DATA_HOME, hence the parent taken twice.
    ASSERT_EQ(data.parent_path().parent_path(), home.Path() / "share") << "the usual data folder, under XDG_DATA_HOME";
    fs::create_directories(data / "raster-cache");
    // The temporary stream is destroyed at the end of this statement, so the file is written and
    // closed before the game starts.
    std::ofstream(data / "raster-cache" / "0000000000000000-1x1.raster") << "old";

    RunToHome(GameOptions{}, home.Path() / "home.png");
    EXPECT_GT(RasterEntries(cache / "brainpass" / "raster"), 0u);
    EXPECT_FALSE(fs::exists(data / "raster-cache")) << "the old cache in the data folder is gone";

    const fs::path otherCache = home.Path() / "cache2";
    // Points at a folder not yet created, so its mere existence afterwards would show that the
    // named run wrote there. Scopes end in reverse order, so the first cache setting comes back
    // before the original one.
    const ScopedEnv x2("XDG_CACHE_HOME", otherCache.c_str());
    TempDir named("bp-named");
    GameOptions o;
    o.dataDir = named.Path().string();
    RunToHome(o, home.Path() / "named.png");
    EXPECT_GT(RasterEntries(named.Path() / "raster-cache"), 0u);
    EXPECT_FALSE(fs::exists(otherCache)) << "a run with --data-dir leaves the user's cache folder alone";
}

TEST(CommandLineTest, TheTerminalShowsDebugLinesOnlyWhenVerbose) {
    for (const bool verbose : {false, true}) {
        SCOPED_TRACE(verbose ? "--verbose" : "quiet");
        TempDir data("bp-verbose");
        GameOptions o;
        o.headless = true;
        o.seed = 1;
        o.verbose = verbose;
        o.dataDir = data.Path().string();
        o.packagesDir = BP_BINARY_DIR;
        // Started before the app is built, so its earliest output is caught too. The checks inside
        // the block are EXPECT, because an early return would leave stderr captured.
        testing::internal::CaptureStderr();
        {
            GameApp app(o);
            std::string error;
            EXPECT_TRUE(app.Start(error)) << error;
            EXPECT_TRUE(app.RunUntilHome(10.0f));
        }
        const std::string terminal = testing::internal::GetCapturedStderr();
        // Read only after the block has destroyed the app, so the log file is no longer being
        // written.
        std::ifstream in(data.Path() / "game.log");
        std::stringstream log;
        log << in.rdbuf();
        const std::string line = "资源系统运行模式：Offline";
        EXPECT_NE(log.str().find(line), std::string::npos) << log.str();
        // Compares presence with the flag itself, so one line checks both directions: shown when
        // verbose, absent when quiet. The log file must hold the line either way.
        EXPECT_EQ(terminal.find(line) != std::string::npos, verbose) << terminal;
    }
}

}  // namespace
