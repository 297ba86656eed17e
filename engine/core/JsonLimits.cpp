/*
 * Measures the nesting of JSON text in one pass without recursion, and parses only text that stays
 * within the limit.
 */
#include "engine/core/JsonLimits.h"

namespace engine {

std::size_t FindTooDeepJson(std::string_view text, int maxNesting) {
    int depth = 0;
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n; ++i) {
        const char c = text[i];
        if (c == '"') {
            // Skipping the byte after a backslash keeps an escaped quote from ending the string
            // early.
            for (++i; i < n && text[i] != '"'; ++i)
                if (text[i] == '\\') ++i;
        } else if (c == '[' || c == '{') {
            // With maxNesting 2, "[[[" returns 2.
            if (++depth > maxNesting) return i;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return std::string_view::npos;
}

nlohmann::json ParseBoundedJson(std::string_view text) {
    if (FindTooDeepJson(text) != std::string_view::npos) return nlohmann::json(nlohmann::json::value_t::discarded);
    return nlohmann::json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
}

}  // namespace engine
