/*
 * Builds the ad settings by laying JSON texts over the defaults of AdSettings. LoadAdSettings
 * passes one settings object through ApplyAdSettings for each file it could read, so the order of
 * the paths decides which value wins. ApplyAdSettings parses the text, warns about unknown keys,
 * then lets a short-lived Reader copy the known ones into their fields. Each check comes before
 * the assignment it guards, so a refused value leaves the earlier one standing.
 */
#include "engine/ads/AdSettings.h"

#include <cmath>

#include "engine/core/FileRead.h"
#include "engine/core/Json.h"
#include "engine/core/JsonLimits.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

constexpr const char* kTag = "ads";
constexpr std::size_t kMaxSettingsBytes = 64 * 1024;

// Holds references only, so the parsed JSON and the file name must outlive it. In its typed
// readers an absent key returns early and leaves `out` untouched, which is what lets files be
// layered.
struct Reader {
    const nlohmann::json& j;
    const std::string& file;

    // Logs the key and the expected form but not the refused value, so configuration text stays
    // out of the log.
    void Bad(const std::string& key, const char* want) const {
        Log::Error(kTag, file + ": \"" + key + "\" must be " + want + "; the previous value is kept");
    }
    void Text(const char* key, std::string& out) const {
        auto it = j.find(key);
        if (it == j.end()) return;
        if (it->is_string()) out = it->get<std::string>();
        else Bad(key, "a text");
    }
    void Flag(const char* key, bool& out) const {
        auto it = j.find(key);
        if (it == j.end()) return;
        if (it->is_boolean()) out = it->get<bool>();
        else Bad(key, "true or false");
    }
    void Code(const char* key, int& out) const {
        auto it = j.find(key);
        if (it == j.end()) return;
        // The type test comes first, so 5.0 is refused although it is whole. The range is tested
        // as long long before narrowing, and the upper limit fits a 32-bit int.
        if (it->is_number_integer() && it->get<long long>() >= 0 && it->get<long long>() <= 999999999) out = it->get<int>();
        else Bad(key, "a whole number from 0 to 999999999");
    }
    void Number(const char* key, float& out, float lo, float hi, const char* want) const {
        auto it = j.find(key);
        if (it == j.end()) return;
        if (it->is_number()) {
            const double v = it->get<double>();
            if (std::isfinite(v) && v >= lo && v <= hi) {
                out = static_cast<float>(v);
                return;
            }
        }
        Bad(key, want);
    }
};

// Used only for the unknown-key warning; a new setting needs an entry here and a read in
// ApplyAdSettings. "comment" is listed but not read, so a file can carry a note without a warning.
const char* const kKnownKeys[] = {"appId", "appName", "rewardSlot", "userId", "rewardName", "extra", "useMediation",
                                  "mediationExtras", "scenarioId", "bidNotify", "surfaceView", "mediationConfig",
                                  "initDelay", "loadDelay", "fillRate", "videoLength", "noFillCode", "noFillMessage",
                                  "loadErrorCode", "loadErrorMessage", "videoErrorCode", "videoErrorMessage",
                                  "videoErrorAt", "initErrorCode", "videoTitle", "countdownText", "rewardedText",
                                  "videoFont", "videoSprite", "comment"};

}  // namespace

bool ApplyAdSettings(AdSettings& s, const std::string& text, const std::string& file) {
    nlohmann::json j = ParseBoundedJson(text);
    // A failed parse shows up as a discarded value. Returning here, before the first write to `s`,
    // keeps a refused text from changing anything.
    if (j.is_discarded() || !j.is_object()) {
        Log::Error(kTag, file + ": not a JSON object of settings; this file is ignored");
        return false;
    }
    for (auto it = j.begin(); it != j.end(); ++it) {
        bool known = false;
        for (const char* k : kKnownKeys) known = known || it.key() == k;
        if (!known) Log::Warning(kTag, file + ": unknown setting \"" + it.key() + "\" is ignored");
    }
    const Reader r{j, file};
    r.Text("appId", s.appId);
    r.Text("appName", s.appName);
    r.Text("rewardSlot", s.rewardSlot);
    r.Text("userId", s.userId);
    r.Text("rewardName", s.rewardName);
    r.Text("extra", s.extra);
    r.Flag("useMediation", s.useMediation);
    if (auto it = j.find("mediationExtras"); it != j.end()) {
        bool ok = it->is_object();
        // Checks every entry before the map is cleared, so one non-text value keeps the whole old
        // map.
        if (ok)
            for (const auto& v : *it) ok = ok && v.is_string();
        if (ok) {
            // The map is replaced, not merged: over the defaults, {"source": "x"} leaves no
            // "placement", and {} empties it.
            s.mediationExtras.clear();
            for (auto e = it->begin(); e != it->end(); ++e) s.mediationExtras[e.key()] = e.value().get<std::string>();
        } else {
            r.Bad("mediationExtras", "an object of texts");
        }
    }
    r.Text("scenarioId", s.scenarioId);
    r.Flag("bidNotify", s.bidNotify);
    r.Flag("surfaceView", s.surfaceView);
    r.Text("mediationConfig", s.mediationConfig);
    r.Number("initDelay", s.initDelay, 0.0f, 3600.0f, "seconds from 0 to 3600");
    r.Number("loadDelay", s.loadDelay, 0.0f, 3600.0f, "seconds from 0 to 3600");
    r.Number("fillRate", s.fillRate, 0.0f, 1.0f, "a share from 0 to 1");
    r.Number("videoLength", s.videoLength, 0.1f, 600.0f, "seconds from 0.1 to 600");
    r.Code("noFillCode", s.noFillCode);
    r.Text("noFillMessage", s.noFillMessage);
    r.Code("loadErrorCode", s.loadErrorCode);
    r.Text("loadErrorMessage", s.loadErrorMessage);
    r.Code("videoErrorCode", s.videoErrorCode);
    r.Text("videoErrorMessage", s.videoErrorMessage);
    r.Number("videoErrorAt", s.videoErrorAt, 0.0f, 600.0f, "seconds from 0 to 600");
    r.Code("initErrorCode", s.initErrorCode);
    r.Text("videoTitle", s.videoTitle);
    r.Text("countdownText", s.countdownText);
    r.Text("rewardedText", s.rewardedText);
    r.Text("videoFont", s.videoFont);
    r.Text("videoSprite", s.videoSprite);
    return true;
}

AdSettings LoadAdSettings(const std::vector<std::filesystem::path>& files) {
    AdSettings s;
    for (const auto& path : files) {
        std::error_code ec;
        // symlink_status does not follow links, so a dangling link counts as present and goes on
        // to the read instead of being skipped as missing.
        if (!std::filesystem::exists(std::filesystem::symlink_status(path, ec))) continue;
        // Settings are a few hundred bytes; the cap keeps /dev/zero or a huge file from eating memory.
        std::string text, why;
        if (!ReadRegularFile(path, kMaxSettingsBytes, text, why)) {
            Log::Error(kTag, path.string() + ": " + why + "; this file is ignored");
            continue;
        }
        // The result can be ignored because a refused text leaves `s` as it was. If one file sets
        // loadDelay to 2 and the next to 5000, the second is out of range and 2 stays.
        ApplyAdSettings(s, text, path.string());
    }
    return s;
}

}  // namespace engine
