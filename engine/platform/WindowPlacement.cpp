/*
 * Keeps the window's position, size and maximised flag in a small JSON file. Load checks each
 * value and returns either a complete placement or none; a missing file is passed over silently, a
 * damaged one is logged. Save writes a temporary file beside the target and renames it over the
 * old one, so a failed write leaves the previous placement as it was.
 */
#include "engine/platform/WindowPlacement.h"

#include <cstdint>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <system_error>

#include "engine/core/Log.h"

namespace engine {

namespace {
// Offsets may be negative, since a display can lie left of or above the primary one.
constexpr int kMinSize = 64, kMaxSize = 16384, kMaxOffset = 1 << 20;
constexpr std::uintmax_t kMaxFileBytes = 4096;

bool IntIn(const nlohmann::json& j, const char* key, int lo, int hi, int& out) {
    if (!j.contains(key) || !j[key].is_number_integer()) return false;
    // The range is checked before narrowing: 4294967396 is refused rather than wrapping to 100 as
    // an int.
    const auto v = j[key].get<long long>();
    if (v < lo || v > hi) return false;
    out = static_cast<int>(v);
    return true;
}
}  // namespace

std::optional<WindowPlacement> WindowPlacement::Load(const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return std::nullopt;
    const auto size = std::filesystem::file_size(file, ec);
    auto damaged = [&](const std::string& why) -> std::optional<WindowPlacement> {
        Log::Warning("window", file.string() + ": " + why + "; the window opens at its default place");
        return std::nullopt;
    };
    // Checked before reading, so an oversized file is never loaded into memory.
    if (ec || size > kMaxFileBytes) return damaged("unreadable or too large");
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // With exceptions turned off, bad JSON comes back as a discarded value.
    const nlohmann::json j = nlohmann::json::parse(text.str(), nullptr, false);
    if (j.is_discarded() || !j.is_object()) return damaged("not a JSON object");
    if (!j.contains("version") || j["version"] != 1) return damaged("unknown version");
    WindowPlacement p;
    if (!IntIn(j, "x", -kMaxOffset, kMaxOffset, p.x) || !IntIn(j, "y", -kMaxOffset, kMaxOffset, p.y) ||
        !IntIn(j, "width", kMinSize, kMaxSize, p.width) || !IntIn(j, "height", kMinSize, kMaxSize, p.height))
        return damaged("position or size missing or out of range");
    // Optional: when absent the struct's default stays, but a wrong type rejects the whole file.
    if (j.contains("maximized")) {
        if (!j["maximized"].is_boolean()) return damaged("\"maximized\" is not true or false");
        p.maximized = j["maximized"].get<bool>();
    }
    return p;
}

bool WindowPlacement::Save(const std::filesystem::path& file) const {
    const nlohmann::json j = {{"version", 1}, {"x", x}, {"y", y}, {"width", width}, {"height", height}, {"maximized", maximized}};
    std::filesystem::path temp = file;
    temp += ".tmp";
    {
        // The inner block closes the stream before the rename, which Windows can refuse for an
        // open file.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << j.dump() << "\n";
        if (!out) {
            Log::Warning("window", "cannot write " + temp.string());
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temp, file, ec);
    if (ec) {
        Log::Warning("window", "cannot replace " + file.string() + ": " + ec.message());
        // This reuses ec, so the rename's message has to be logged first.
        std::filesystem::remove(temp, ec);
        return false;
    }
    return true;
}

}  // namespace engine
