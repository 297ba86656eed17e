// A shipped file with the right size but other bytes: the game still starts (nothing is hashed
// before the home window), and the file is refused where it is first read, as a missing one would
// be: a sprite draws flat, a sound is silent, a template does not load. Nothing crashes.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../support/TempDir.h"
#include "GameHarness.h"
#include "engine/audio/Audio.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"

namespace {

namespace fs = std::filesystem;

// The shipped packages, copied, with one byte changed in each of `files` (the size stays).
struct DamagedCopy {
    // Paths in `files` start with the package name, as in "Builtin/Sounds/click.wav", because both
    // packages are copied side by side below one folder. The packages in the build folder stay as
    // they are for other tests.
    explicit DamagedCopy(const std::vector<std::string>& files) {
        for (const char* package : {"DefaultPackage", "Builtin"})
            fs::copy(fs::path(BP_BINARY_DIR) / package, dir.Path() / package, fs::copy_options::recursive);
        for (const std::string& f : files) {
            // Opened for reading and writing together, the file is not truncated, so its size
            // holds. It must exist and have at least one byte, or there is nothing to change.
            std::fstream io(dir.Path() / f, std::ios::binary | std::ios::in | std::ios::out);
            io.seekg(0, std::ios::end);
            const std::streamoff middle = io.tellg() / 2;
            io.seekg(middle);
            const char c = static_cast<char>(io.get());
            // Reading the byte moved the position on by one, so it is set back; otherwise the next
            // byte would be overwritten instead.
            io.seekp(middle);
            // Flipping one bit gives a different byte whatever was there: 0x61 becomes 0x41.
            io.put(static_cast<char>(c ^ 0x20));
        }
    }
    // The game reads its packages from here, so a test declares the copy before its GameHarness,
    // which is then destroyed first.
    TempDir dir;
};

// Collects log lines above Debug while it lives. The sink holds `this`, so the object must not be
// copied or moved, and it is declared before the game to catch the lines of the start.
struct Lines {
    Lines() {
        sink = engine::Log::AddSink([this](engine::Log::Level level, std::string_view l) {
            if (level != engine::Log::Level::Debug) all.emplace_back(l);
        });
    }
    ~Lines() { engine::Log::RemoveSink(sink); }
    int Count(const std::string& part) const {
        int n = 0;
        // Adds one for a line that holds `part`, however often it occurs in that line.
        for (auto& l : all) n += l.find(part) != std::string::npos;
        return n;
    }
    int sink = 0;
    std::vector<std::string> all;
};

TEST(DamagedFileTest, ADamagedSpriteDrawsFlatAndADamagedSoundIsSilentAndTheGamePlaysOn) {
    DamagedCopy copy({"DefaultPackage/Sprites/UI/banner.svg", "Builtin/Sounds/click.wav"});
    Lines lines;
    GameHarness::Setup setup;
    setup.packagesDir = copy.dir.Path().string();
    GameHarness game(setup);
    ASSERT_TRUE(game.Started());
    // Home is shown twice, so a file reported again on the second visit would break the counts of
    // one below.
    EXPECT_PLAYS(game,
                 "until UIHome shown 5\n"
                 "expect PatchWindow absent\n"
                 "screenshot " + (copy.dir.Path() / "home.png").string() + "\n"
                 "tap UIHome/Events/Buttons/StartGameButton\n"
                 "until Pass1 shown 5\n"
                 "tap PassUI/Events/Buttons/BackButton\n"
                 "until UIHome shown 5\n"
                 "screenshot " + (copy.dir.Path() / "again.png").string() + "\n");
    EXPECT_EQ(lines.Count("sprite \"Sprites/UI/banner.svg\" is damaged"), 1) << ::testing::PrintToString(lines.all);
    EXPECT_EQ(lines.Count("DefaultPackage: damaged package: "), 1) << ::testing::PrintToString(lines.all);
    EXPECT_EQ(lines.Count("'Sprites/UI/banner.svg' has SHA-256"), 1);
    EXPECT_EQ(lines.Count("Builtin: damaged package: "), 1) << ::testing::PrintToString(lines.all);
    EXPECT_EQ(lines.Count("'Sounds/click.wav' has SHA-256"), 1);
    EXPECT_EQ(engine::Audio::Instance().Clip("Sounds/click.wav"), nullptr);
    // An undamaged clip still loads: the refusal concerns one file, not sound as a whole.
    EXPECT_NE(engine::Audio::Instance().Clip("Sounds/win.ogg"), nullptr);
    // Counts the word in lines from the whole game, so a new message that uses it changes this
    // total too.
    EXPECT_EQ(lines.Count("damaged"), 4) << "each refusal is reported once: " << ::testing::PrintToString(lines.all);
}

TEST(DamagedFileTest, ADamagedHomeWindowTemplateIsNotLoadedAndNothingCrashes) {
    DamagedCopy copy({"DefaultPackage/UI/UIHome.json"});
    Lines lines;
    GameHarness::Setup setup;
    setup.packagesDir = copy.dir.Path().string();
    GameHarness game(setup);
    ASSERT_TRUE(game.Started());
    // The scene itself still arrives. The two seconds after it give a late window time to appear
    // before its absence is checked.
    EXPECT_PLAYS(game,
                 "until scene_home shown 5\n"
                 "wait 2\n"
                 "expect UIHome absent\n"
                 "expect PatchWindow absent\n");
    // The refusal may be logged more than once, but the hash mismatch behind it just once.
    EXPECT_GE(lines.Count("UI/UIHome.json: is damaged"), 1) << ::testing::PrintToString(lines.all);
    EXPECT_EQ(lines.Count("'UI/UIHome.json' has SHA-256"), 1);
}

}  // namespace
