#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Line breaking for texts that mix Chinese and Latin script: lines may break after spaces and
// between CJK characters, never inside a Latin word unless the word alone is too wide, and
// closing punctuation never starts a line (nor opening punctuation end one).
class TextLayout {
public:
    // Width in pixels of a piece of text.
    using Measure = std::function<int(std::string_view)>;

    // Splits at '\n', then wraps each paragraph to maxWidth pixels (no wrapping when maxWidth <= 0).
    // Spaces at a wrapped line's ends are dropped.
    static std::vector<std::string> BreakLines(std::string_view text, int maxWidth, const Measure& measure);

    // Decodes one code point at `at`, advancing it; malformed bytes read as U+FFFD.
    static char32_t NextCodePoint(std::string_view text, size_t& at);
};

}  // namespace engine
