/*
 * Reads, fits and writes the window's stored position and size. Load yields either a fully checked
 * placement or nullopt, so a caller gets no half-read values. FittedInto works on a copy and
 * leaves the stored numbers alone, while Save writes the same keys and version number that Load
 * checks.
 */
#include "engine/platform/WindowPlacement.h"

#include <algorithm>
#include <cstdint>
#include <system_error>

#include "engine/core/FileRead.h"
#include "engine/core/FileWrite.h"
#include "engine/core/Json.h"
#include "engine/core/JsonLimits.h"
#include "engine/core/Log.h"

namespace engine {

namespace {
constexpr int kMinSize = 64, kMaxSize = 16384, kMaxOffset = 1 << 20;
constexpr std::size_t kMaxFileBytes = 4096;

// Sets out only on success. The value is compared as long long before narrowing, so 4294967396 is
// refused instead of wrapping to 100.
bool IntIn(const nlohmann::json& j, const char* key, int lo, int hi, int& out) {
    if (!j.contains(key) || !j[key].is_number_integer()) return false;
    const auto v = j[key].get<long long>();
    if (v < lo || v > hi) return false;
    out = static_cast<int>(v);
    return true;
}
}  // namespace

std::optional<WindowPlacement> WindowPlacement::Load(const std::filesystem::path& file) {
    std::error_code ec;
    // symlink_status does not follow links, so a dangling link counts as present instead of
    // passing for a first run.
    if (!std::filesystem::exists(std::filesystem::symlink_status(file, ec))) return std::nullopt;
    auto damaged = [&](const std::string& why) -> std::optional<WindowPlacement> {
        Log::Warning("window", file.string() + ": " + why + "; the window opens at its default place");
        return std::nullopt;
    };
    std::string text, why;
    if (!ReadRegularFile(file, kMaxFileBytes, text, why)) return damaged(why);
    const nlohmann::json j = ParseBoundedJson(text);
    if (j.is_discarded() || !j.is_object()) return damaged("not a JSON object");
    if (!j.contains("version") || j["version"] != 1) return damaged("unknown version");
    WindowPlacement p;
    if (!IntIn(j, "x", -kMaxOffset, kMaxOffset, p.x) || !IntIn(j, "y", -kMaxOffset, kMaxOffset, p.y) ||
        !IntIn(j, "width", kMinSize, kMaxSize, p.width) || !IntIn(j, "height", kMinSize, kMaxSize, p.height))
        return damaged("position or size missing or out of range");
    // Optional, unlike the position and size: without it the placement stays not maximised.
    if (j.contains("maximized")) {
        if (!j["maximized"].is_boolean()) return damaged("\"maximized\" is not true or false");
        p.maximized = j["maximized"].get<bool>();
    }
    return p;
}

WindowPlacement WindowPlacement::FittedInto(int areaX, int areaY, int areaWidth, int areaHeight) const {
    WindowPlacement p = *this;
    if (areaWidth <= 0 || areaHeight <= 0) return p;  // no display to fit: leave it to the window system
    // No larger than the area (but never below the smallest window), then moved wholly into it.
    p.width = std::clamp(width, std::min(kMinSize, areaWidth), areaWidth);
    // The min keeps clamp's lower bound from passing its upper one, which would be undefined: an
    // area 40 high gives 40.
    p.height = std::clamp(height, std::min(kMinSize, areaHeight), areaHeight);
    // Uses the fitted width, so the upper bound cannot fall below areaX. A saved x of 2500 with
    // width 540, in an area 1920 wide from 0, becomes 1380. The sum is taken in long long so it
    // cannot overflow int.
    p.x = static_cast<int>(std::clamp<long long>(x, areaX, static_cast<long long>(areaX) + areaWidth - p.width));
    p.y = static_cast<int>(std::clamp<long long>(y, areaY, static_cast<long long>(areaY) + areaHeight - p.height));
    return p;
}

bool WindowPlacement::Save(const std::filesystem::path& file) const {
    const nlohmann::json j = {{"version", 1}, {"x", x}, {"y", y}, {"width", width}, {"height", height}, {"maximized", maximized}};
    std::string error;
    if (!WriteFileAtomically(file, j.dump() + "\n", error)) {
        Log::Warning("window", "cannot save the window's place: " + error);
        return false;
    }
    return true;
}

}  // namespace engine
