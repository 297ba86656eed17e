/*
 * Checks how ad settings are read from JSON and how faults in them are reported. LoadAdSettings
 * takes a list of paths and layers them in order over the built-in defaults, while ApplyAdSettings
 * applies one text to settings the caller already holds. A LogCapture built before the call
 * collects what is logged, so the tests pin both the resulting values and the number of log lines.
 * The files are written to a TempDir, except the shipped one, which is read from the source tree.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "../support/TempDir.h"
#include "engine/ads/AdSettings.h"
#include "engine/core/Log.h"

namespace {

// Error and warning lines written while alive.
struct LogCapture {
    std::vector<std::string> lines;
    int id;
    LogCapture() {
        // The sink holds this object's address, so a capture must stay where it was built; the
        // destructor unregisters the sink before the vector goes away.
        id = engine::Log::AddSink([this](engine::Log::Level level, std::string_view line) {
            if (level != engine::Log::Level::Debug) lines.emplace_back(line);
        });
    }
    ~LogCapture() { engine::Log::RemoveSink(id); }
};

void Write(const std::filesystem::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

TEST(AdSettingsTest, ShippedFileHoldsTheDefaultsTheCodeFallsBackTo) {
    LogCapture log;
    const engine::AdSettings shipped = engine::LoadAdSettings({std::filesystem::path(BP_SOURCE_DIR) / "content/Builtin/ads.json"});
    const engine::AdSettings code;
    // Calling front() on an empty vector would be undefined, but the streamed message is evaluated
    // only when the check fails, and then there is at least one line.
    EXPECT_TRUE(log.lines.empty()) << log.lines.front();
    // These two are pinned to literal numbers; the fields after them are compared with a
    // default-constructed AdSettings.
    EXPECT_EQ(shipped.fillRate, 1.0f);
    EXPECT_EQ(shipped.videoLength, 5.0f);
    EXPECT_EQ(shipped.appId, code.appId);
    EXPECT_EQ(shipped.rewardSlot, code.rewardSlot);
    EXPECT_EQ(shipped.mediationExtras, code.mediationExtras);
    EXPECT_EQ(shipped.loadDelay, code.loadDelay);
    EXPECT_EQ(shipped.initDelay, code.initDelay);
    EXPECT_EQ(shipped.countdownText, code.countdownText);
}

TEST(AdSettingsTest, DataFolderFileOverridesOnlyTheKeysItNames) {
    TempDir dir("bp-ads");
    Write(dir.Path() / "install.json", R"({"fillRate": 0.5, "videoLength": 8, "appName": "X"})");
    Write(dir.Path() / "data.json", R"({"fillRate": 0})");
    LogCapture log;
    // Later paths win key by key: fillRate goes from 0.5 to 0, while videoLength stays 8 because
    // data.json does not name it. The absent middle file is passed over without a log line.
    const auto s = engine::LoadAdSettings({dir.Path() / "install.json", dir.Path() / "missing.json", dir.Path() / "data.json"});
    EXPECT_TRUE(log.lines.empty());
    EXPECT_EQ(s.fillRate, 0.0f);
    EXPECT_EQ(s.videoLength, 8.0f);
    EXPECT_EQ(s.appName, "X");
}

TEST(AdSettingsTest, BadFileCostsOneLineAndKeepsEveryValue) {
    const struct {
        const char* text;
        const char* says;
    } cases[] = {
        {"", "not a JSON object"},
        {"{\"fillRate\": 0", "not a JSON object"},
        {"[1, 2]", "not a JSON object"},
        {"\"fillRate\"", "not a JSON object"},
        {"\xff\xfe{}", "not a JSON object"},
    };
    for (const auto& c : cases) {
        TempDir dir("bp-ads");
        Write(dir.Path() / "ads.json", c.text);
        LogCapture log;
        const auto s = engine::LoadAdSettings({dir.Path() / "ads.json"});
        // Stops the test unless there is exactly one line, since the checks below index lines[0].
        ASSERT_EQ(log.lines.size(), 1u) << c.text;
        EXPECT_NE(log.lines[0].find(c.says), std::string::npos) << log.lines[0];
        EXPECT_NE(log.lines[0].find("ads.json"), std::string::npos) << log.lines[0];
        EXPECT_EQ(s.fillRate, engine::AdSettings{}.fillRate);
        EXPECT_EQ(s.videoLength, engine::AdSettings{}.videoLength);
    }
}

TEST(AdSettingsTest, BadValueCostsOneLineAndKeepsThatValueOnly) {
    const struct {
        const char* text;
        const char* key;
    } cases[] = {
        {R"({"fillRate": 1.5, "appName": "Y"})", "fillRate"},
        {R"({"fillRate": -0.1, "appName": "Y"})", "fillRate"},
        {R"({"videoLength": 0, "appName": "Y"})", "videoLength"},
        {R"({"loadDelay": "soon", "appName": "Y"})", "loadDelay"},
        {R"({"initDelay": 1e300, "appName": "Y"})", "initDelay"},
        {R"({"noFillCode": -3, "appName": "Y"})", "noFillCode"},
        {R"({"noFillCode": 2.5, "appName": "Y"})", "noFillCode"},
        {R"({"appId": 5421630, "appName": "Y"})", "appId"},
        {R"({"useMediation": "yes", "appName": "Y"})", "useMediation"},
        {R"({"mediationExtras": {"a": 1}, "appName": "Y"})", "mediationExtras"},
    };
    // The refused values are out of range (fillRate 1.5, videoLength 0), of the wrong type (a
    // number for appId), or unfit for the field, such as 2.5 for a whole-number code.
    for (const auto& c : cases) {
        engine::AdSettings s;
        const engine::AdSettings before = s;
        LogCapture log;
        // The result is true even though one value is refused, because the text as a whole is a
        // JSON object.
        EXPECT_TRUE(engine::ApplyAdSettings(s, c.text, "ads.json"));
        ASSERT_EQ(log.lines.size(), 1u) << c.text;
        EXPECT_NE(log.lines[0].find(std::string("\"") + c.key + "\""), std::string::npos) << log.lines[0];
        EXPECT_EQ(s.appName, "Y") << "the good key next to a bad one still applies";
        EXPECT_EQ(s.fillRate, before.fillRate);
        EXPECT_EQ(s.videoLength, before.videoLength);
        EXPECT_EQ(s.loadDelay, before.loadDelay);
        EXPECT_EQ(s.noFillCode, before.noFillCode);
        EXPECT_EQ(s.appId, before.appId);
        EXPECT_EQ(s.mediationExtras, before.mediationExtras);
    }
}

TEST(AdSettingsTest, OpaqueMediationConfigIsNeverWrittenToTheLog) {
    engine::AdSettings s;
    LogCapture log;
    // The unknown key forces one log line, so the search for the secret text has something to look
    // through; with no line at all it would prove nothing.
    engine::ApplyAdSettings(s, R"({"mediationConfig": "S3CR3T-CIPHER", "typo": 1})", "ads.json");
    EXPECT_EQ(s.mediationConfig, "S3CR3T-CIPHER");
    ASSERT_EQ(log.lines.size(), 1u);  // the unknown key
    EXPECT_EQ(log.lines[0].find("S3CR3T"), std::string::npos);
}

}  // namespace
