/*
 * Sends one line of each level to standard error and to a log file at once, then compares both
 * texts in full.
 */
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "../support/TempDir.h"

namespace {

// The terminal can be kept to warnings and errors while the log file keeps every line.
TEST(LogLevel, StandardErrorShowsFromItsLevelAndTheFileEverything) {
    TempDir dir("bp-loglevel");
    const auto file = dir.Path() / "game.log";
    engine::Log::SetFile(file.string());
    engine::Log::SetStderrLevel(engine::Log::Level::Warning);
    testing::internal::CaptureStderr();
    engine::Log::Debug("OnClickPrompts: tishi----1");
    engine::Log::Warning("store", "damaged");
    engine::Log::Error("assets", "missing");
    const std::string terminal = testing::internal::GetCapturedStderr();
    // The settings are made through static calls and no object here undoes them, so the level is
    // put back for tests that run later.
    engine::Log::SetStderrLevel(engine::Log::Level::Debug);
    engine::Log::SetFile("");

    // The two-argument calls gain a level and tag prefix; the Debug line is written bare.
    EXPECT_EQ(terminal, "warning [store] damaged\nerror [assets] missing\n");
    std::ifstream in(file);
    std::stringstream all;
    all << in.rdbuf();
    EXPECT_EQ(all.str(), "OnClickPrompts: tishi----1\nwarning [store] damaged\nerror [assets] missing\n");
}

}  // namespace
