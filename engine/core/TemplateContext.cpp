/*
 * Reads a component's settings out of a JSON object and checks each value before converting it.
 * The typed readers share one path: look the key up, return the fallback if it is absent, then
 * test the type and, for floats and vectors, the magnitude. A bad value is reported through Fail
 * and the fallback is still returned, so the caller carries on and one pass can report several
 * mistakes. Node references take another path, through ResolveNode.
 */
#include "engine/core/TemplateContext.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

#include "engine/core/Json.h"

namespace engine {

// Writes out only on success, so a caller's colour survives bad text. "#FF800040" gives red 1.0,
// green 128/255 (about 0.5), blue 0 and alpha 64/255 (about 0.25); the seven-character form gets
// alpha 1.
bool ParseColor(const std::string& text, Color& out) {
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return false;
    // strtoul would quietly stop at a bad digit, so each one is checked first. The cast matters
    // because isxdigit is undefined for negative char values.
    for (size_t i = 1; i < text.size(); ++i)
        if (!std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
    auto channel = [&](size_t at) { return static_cast<float>(std::strtoul(text.substr(at, 2).c_str(), nullptr, 16)) / 255.0f; };
    out = {channel(1), channel(3), channel(5), text.size() == 9 ? channel(7) : 1.0f};
    return true;
}

namespace {
// No setting of ours comes near this (the largest is a few thousand units); widths, radii,
// cells and points beyond it would overflow the pixel arithmetic they feed.
constexpr float kMaxSetting = 1000000.0f;
// Compares as double, before any narrowing to float, so a huge number is judged by its real size.
bool Sane(const nlohmann::json& v) { return v.is_number() && std::fabs(v.get<double>()) <= kMaxSetting; }
}  // namespace

// NaN fails too, since comparing it with the limit is false.
bool TemplateContext::InRange(float v) { return std::fabs(v) <= kMaxSetting; }

// Integers are accepted as well. The type test comes before Sane so that each mistake gets its own
// message.
float TemplateContext::Float(const nlohmann::json& s, const char* key, float fallback) {
    auto it = s.find(key);
    if (it == s.end()) return fallback;
    if (!it->is_number()) {
        Fail(std::string("\"") + key + "\" must be a number");
        return fallback;
    }
    if (!Sane(*it)) {
        Fail(std::string("\"") + key + "\" must lie within ±1000000");
        return fallback;
    }
    return it->get<float>();
}

int TemplateContext::Int(const nlohmann::json& s, const char* key, int fallback) {
    auto it = s.find(key);
    if (it == s.end()) return fallback;
    // A number written as 2.0 is stored as floating point and is refused here, even though it is
    // whole.
    if (!it->is_number_integer()) {
        Fail(std::string("\"") + key + "\" must be an integer");
        return fallback;
    }
    return it->get<int>();
}

bool TemplateContext::Bool(const nlohmann::json& s, const char* key, bool fallback) {
    auto it = s.find(key);
    if (it == s.end()) return fallback;
    if (!it->is_boolean()) {
        Fail(std::string("\"") + key + "\" must be true or false");
        return fallback;
    }
    return it->get<bool>();
}

std::string TemplateContext::String(const nlohmann::json& s, const char* key, const std::string& fallback) {
    auto it = s.find(key);
    if (it == s.end()) return fallback;
    if (!it->is_string()) {
        Fail(std::string("\"") + key + "\" must be a string");
        return fallback;
    }
    return it->get<std::string>();
}

Color TemplateContext::ColorValue(const nlohmann::json& s, const char* key, Color fallback) {
    auto it = s.find(key);
    if (it == s.end()) return fallback;
    Color c;
    // The type test must come first: get<std::string> throws on a value that is not a string.
    if (!it->is_string() || !ParseColor(it->get<std::string>(), c)) {
        Fail(std::string("\"") + key + "\" must be a colour \"#RRGGBB\" or \"#RRGGBBAA\"");
        return fallback;
    }
    return c;
}

Vec2 TemplateContext::Vec2Value(const nlohmann::json& s, const char* key, Vec2 fallback) {
    auto it = s.find(key);
    if (it == s.end()) return fallback;
    // The size is tested before the elements are indexed, because reading past the end of a const
    // array is undefined.
    if (!it->is_array() || it->size() != 2 || !(*it)[0].is_number() || !(*it)[1].is_number()) {
        Fail(std::string("\"") + key + "\" must be [x, y]");
        return fallback;
    }
    if (!Sane((*it)[0]) || !Sane((*it)[1])) {
        Fail(std::string("\"") + key + "\" must lie within ±1000000");
        return fallback;
    }
    return {(*it)[0].get<float>(), (*it)[1].get<float>()};
}

Vec3 TemplateContext::Vec3Value(const nlohmann::json& s, const char* key, Vec3 fallback) {
    auto it = s.find(key);
    if (it == s.end()) return fallback;
    if (!it->is_array() || it->size() < 2 || it->size() > 3) {
        Fail(std::string("\"") + key + "\" must be [x, y] or [x, y, z]");
        return fallback;
    }
    for (auto& v : *it)
        if (!v.is_number()) {
            Fail(std::string("\"") + key + "\" must hold numbers");
            return fallback;
        } else if (!Sane(v)) {
            Fail(std::string("\"") + key + "\" must lie within ±1000000");
            return fallback;
        }
    // Two elements keep the fallback's z: [10, 20] with a fallback z of 5 gives (10, 20, 5).
    return {(*it)[0].get<float>(), (*it)[1].get<float>(), it->size() == 3 ? (*it)[2].get<float>() : fallback.z};
}

Node* TemplateContext::NodeValue(const nlohmann::json& s, const char* key) {
    auto it = s.find(key);
    if (it == s.end()) return nullptr;
    return ResolveNode(*it);
}

int TemplateContext::Choice(const nlohmann::json& s, const char* key, std::initializer_list<const char*> names, int fallback) {
    auto it = s.find(key);
    if (it == s.end()) return fallback;
    // A value that is not a string is dumped as JSON text, so the error message can still show
    // what was given.
    const std::string given = it->is_string() ? it->get<std::string>() : it->dump();
    int index = 0;
    std::string list;
    for (const char* name : names) {
        if (given == name) return index;
        // The list of names grows while searching and is used only on failure. Three names read as
        // "a", "b" or "c".
        if (index > 0) list += index + 1 == static_cast<int>(names.size()) ? " or " : ", ";
        list += std::string("\"") + name + "\"";
        ++index;
    }
    Fail(std::string("\"") + key + "\" must be " + list + ", not \"" + given + "\"");
    return fallback;
}

}  // namespace engine
