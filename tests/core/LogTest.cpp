/*
 * Checks that a sink gets each line with its level and its finished text, prefix included, until
 * it is removed.
 */
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Log.h"

namespace {

TEST(Log, LinesReachSinksWithTheirLevelAndTag) {
    engine::Log::SetStderr(false);
    std::vector<std::pair<engine::Log::Level, std::string>> got;
    // The line arrives as a view and is copied into a string, so the record does not depend on the
    // caller's buffer.
    const int id = engine::Log::AddSink([&](engine::Log::Level level, std::string_view line) { got.emplace_back(level, line); });
    engine::Log::Debug("UIPass7 rotation 90");
    engine::Log::Warning("template", "Pass8.json: unknown component");
    engine::Log::Error("store", "damaged file");
    // The sink writes to a local by reference, so it must not outlive this test.
    engine::Log::RemoveSink(id);
    engine::Log::Debug("not seen");
    engine::Log::SetStderr(true);

    const std::vector<std::pair<engine::Log::Level, std::string>> expected = {
        {engine::Log::Level::Debug, "UIPass7 rotation 90"},
        {engine::Log::Level::Warning, "warning [template] Pass8.json: unknown component"},
        {engine::Log::Level::Error, "error [store] damaged file"},
    };
    EXPECT_EQ(got, expected);
}

}  // namespace
