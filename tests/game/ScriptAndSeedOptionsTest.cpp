/*
 * Checks the input a player gives at start-up: option values on the command line and the scenario
 * file to play. Both tests run tables of good and bad input through the real parser or reader, and
 * on refusal also look for the option, mode or file in the message.
 */
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GameOptions.h"
#include "ScenarioRunner.h"
#include "../support/TempDir.h"

namespace {

struct OptionCase {
    std::vector<std::string> args;
    bool ok;
    std::string errorHas;  // part of the message on refusal
};

// Takes args by value because Parse wants writable char pointers. The program name goes in before
// the pointers are collected, since an insertion could move the strings; the pointers die when
// this returns.
bool ParseCommandLine(std::vector<std::string> args, GameOptions& o, std::string& error) {
    args.insert(args.begin(), "game");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    return o.Parse(static_cast<int>(argv.size()), argv.data(), error);
}

TEST(CommandLine, SeedsFillSixtyFourBitsAndNoMorePlayModesAreAllNamed) {
    // The first two seeds are 2^64 - 1, the largest that fits, and one more. A plain unsigned
    // conversion would wrap -1 round to that same maximum, so a sign must be refused.
    const std::vector<OptionCase> cases = {
        {{"--seed", "18446744073709551615"}, true, ""},
        {{"--seed", "18446744073709551616"}, false, "--seed"},
        {{"--seed", "99999999999999999999999"}, false, "--seed"},
        {{"--seed", "-1"}, false, "--seed"},
        {{"--seed", "12x"}, false, "--seed"},
        {{"--play-mode", "3"}, true, ""},
        {{"--play-mode", "4"}, false, "3 (web)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        GameOptions o;
        std::string error;
        EXPECT_EQ(ParseCommandLine(c.args, o, error), c.ok) << error;
        if (!c.ok) {
            EXPECT_NE(error.find(c.errorHas), std::string::npos) << error;
        }
    }
    // Acceptance alone would not show a seed cut to fewer bits, so the stored value is compared
    // too.
    GameOptions o;
    std::string error;
    ASSERT_TRUE(ParseCommandLine({"--seed", "18446744073709551615"}, o, error));
    EXPECT_EQ(o.seed, UINT64_MAX);
}

TEST(CommandLine, AScriptThatCannotBeReadOrIsTooLargeIsAnError) {
    TempDir dir;
    const auto good = dir.Path() / "good.scn";
    std::ofstream(good) << "frames 1\n";
    const auto large = dir.Path() / "large.scn";
    // One byte over the limit, the smallest size that must be refused.
    std::ofstream(large) << std::string(ScenarioMaxBytes + 1, '#');
    struct Case {
        std::filesystem::path file;
        bool ok;
    };
    // /dev/zero has no end, so the reader has to stop by itself instead of reading until the file
    // runs out.
    for (const Case& c : {Case{good, true}, Case{dir.Path(), false}, Case{"/dev/zero", false}, Case{large, false},
                          Case{dir.Path() / "absent.scn", false}}) {
        SCOPED_TRACE(c.file.string());
        std::string text, error;
        EXPECT_EQ(ReadScenarioFile(c.file.string(), text, error), c.ok) << error;
        if (c.ok) {
            EXPECT_EQ(text, "frames 1\n");
        } else {
            EXPECT_NE(error.find(c.file.string()), std::string::npos) << "the message names the file: " << error;
        }
    }
}

}  // namespace
