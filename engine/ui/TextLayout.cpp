/*
 * Wraps UTF-8 text greedily by a width the caller measures. The text is cut at newlines, each
 * paragraph is cut into pieces at the places where a break is allowed, and pieces are joined into
 * a line until the next one would make it too wide. A piece too wide for a line of its own is cut
 * between code points instead. Pieces are views into the caller's text, and only finished lines
 * are copied, so the text must outlive the call but not the result. No state is kept between
 * calls.
 */
#include "engine/ui/TextLayout.h"

namespace engine {
namespace {

enum class Kind { Space, Cjk, NoStart, NoEnd, Other };

bool IsCjk(char32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFF01 && c <= 0xFF60) || (c >= 0x20000 && c <= 0x2FFFF);
}

// The punctuation cases have to come before the IsCjk test, whose ranges also cover the
// ideographic space, 、 and 「; tested the other way round, these would count as ordinary CJK text.
Kind Classify(char32_t c) {
    switch (c) {
        case U' ': case U'\t': case 0x3000: return Kind::Space;
        // Closing punctuation: stays at the end of the line before it.
        case U'，': case U'。': case U'、': case U'；': case U'：': case U'！': case U'？': case U'）': case U'」':
        case U'』': case U'】': case U'》': case U'〉': case U'”': case U'’': case U'…': case U'·': case U'～':
        case U',': case U'.': case U';': case U':': case U'!': case U'?': case U')': case U']': case U'}': case U'%':
            return Kind::NoStart;
        // Opening punctuation: stays with the text after it.
        case U'（': case U'「': case U'『': case U'【': case U'《': case U'〈': case U'“': case U'‘': case U'(':
        case U'[': case U'{':
            return Kind::NoEnd;
        default: return IsCjk(c) ? Kind::Cjk : Kind::Other;
    }
}

// Wide punctuation (general punctuation and CJK forms) breaks like the CJK text around it.
bool Wide(char32_t c) { return c >= 0x2000; }

// The order of the tests matters. Spaces cling to what precedes them, and after a space a break is
// allowed whatever follows. Punctuation then forbids breaks before the CJK rule can grant them.
// The Wide test separates scripts: "好，ok" may break after the comma, while "3.14" and "f(x" stay
// whole.
bool BreakBetween(char32_t ca, Kind a, char32_t cb, Kind b) {
    if (b == Kind::Space) return false;
    if (a == Kind::Space) return true;
    if (b == Kind::NoStart || a == Kind::NoEnd) return false;
    return a == Kind::Cjk || b == Kind::Cjk || (a == Kind::NoStart && Wide(ca)) || (b == Kind::NoEnd && Wide(cb));
}

// The result is a view into the argument, even when it is empty; WrapParagraph relies on this when
// it subtracts data pointers.
std::string_view TrimSpaces(std::string_view s) {
    auto isSpace = [](std::string_view v, size_t at) {
        size_t i = at;
        return Classify(TextLayout::NextCodePoint(v, i)) == Kind::Space;
    };
    while (!s.empty() && isSpace(s, 0)) {
        size_t i = 0;
        TextLayout::NextCodePoint(s, i);
        s.remove_prefix(i);
    }
    while (!s.empty()) {
        // Step back to the start of the last code point.
        size_t start = s.size() - 1;
        while (start > 0 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) --start;
        if (!isSpace(s, start)) break;
        s.remove_suffix(s.size() - start);
    }
    return s;
}

// Cuts a piece that is too wide on its own at code points, as many per line as fit (at least one).
void BreakHard(std::string_view piece, int maxWidth, const TextLayout::Measure& measure, std::vector<std::string>& lines,
               std::string& current) {
    size_t at = 0;
    while (at < piece.size()) {
        size_t next = at;
        TextLayout::NextCodePoint(piece, next);
        size_t probe = at;
        const bool noStart = Classify(TextLayout::NextCodePoint(piece, probe)) == Kind::NoStart;
        std::string candidate = current + std::string(piece.substr(at, next - at));
        // Even a forced break keeps closing punctuation on the line before.
        if (!current.empty() && !noStart && measure(candidate) > maxWidth) {
            lines.push_back(current);
            current.clear();
            // The same code point is tried again with an empty line, where it is accepted whatever
            // its width, so the loop moves on. With 10-pixel letters and maxWidth 30, "abcdefg"
            // adds "abc" and "def" and leaves "g" in current for the text that follows.
            continue;
        }
        current = std::move(candidate);
        at = next;
    }
}

void WrapParagraph(std::string_view para, int maxWidth, const TextLayout::Measure& measure, std::vector<std::string>& lines) {
    // Pieces between break opportunities; each keeps its trailing spaces.
    std::vector<std::string_view> pieces;
    size_t start = 0, at = 0;
    Kind prev = Kind::Space;
    char32_t prevCp = U' ';
    bool first = true;
    while (at < para.size()) {
        const size_t here = at;
        const char32_t cp = TextLayout::NextCodePoint(para, at);
        const Kind k = Classify(cp);
        // prev starts as Space, which would allow a break before the first character; first
        // prevents that empty piece.
        if (!first && BreakBetween(prevCp, prev, cp, k)) {
            pieces.push_back(para.substr(start, here - start));
            start = here;
        }
        prev = k;
        prevCp = cp;
        first = false;
    }
    if (start < para.size()) pieces.push_back(para.substr(start));

    std::string current;
    for (std::string_view piece : pieces) {
        std::string candidate = current + std::string(piece);
        // The joined line is measured whole and without its outer spaces, so a trailing space
        // can't push a word that fits onto the next line.
        if (measure(TrimSpaces(candidate)) <= maxWidth) {
            current = std::move(candidate);
            continue;
        }
        if (!TrimSpaces(current).empty()) {
            lines.emplace_back(TrimSpaces(current));
            current.clear();
        }
        const std::string_view lead = TrimSpaces(piece);
        if (lead.empty()) continue;
        if (measure(lead) <= maxWidth) {
            // The new line starts without the spaces; trailing ones stay until the next piece.
            current = std::string(piece.substr(static_cast<size_t>(lead.data() - piece.data())));
        } else {
            BreakHard(lead, maxWidth, measure, lines, current);
            // Puts back the spaces trimmed from the piece's end, which separate it from the next
            // word.
            current += std::string(piece.substr(static_cast<size_t>(lead.data() - piece.data()) + lead.size()));
        }
    }
    // Runs for an empty paragraph too, so blank lines in the text survive as empty strings.
    lines.emplace_back(TrimSpaces(current));
}

}  // namespace

// Needs at < s.size(). Each path advances at by one byte or more, which is what ends the callers'
// loops. Example: EF BC 8C gives 0xF, then 0x3FC, then 0xFF0C, and at moves by 3.
char32_t TextLayout::NextCodePoint(std::string_view s, size_t& at) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char b0 = byte(at);
    int extra = 0;
    char32_t cp = 0;
    if (b0 < 0x80) {
        ++at;
        return b0;
    } else if ((b0 & 0xE0) == 0xC0) {
        extra = 1;
        cp = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
        extra = 2;
        cp = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
        extra = 3;
        cp = b0 & 0x07;
    } else {
        ++at;
        return 0xFFFD;
    }
    // A sequence cut off by the end of the text uses up all the remaining bytes as one U+FFFD.
    if (at + static_cast<size_t>(extra) >= s.size()) {
        at = s.size();
        return 0xFFFD;
    }
    for (int i = 1; i <= extra; ++i) {
        const unsigned char b = byte(at + static_cast<size_t>(i));
        if ((b & 0xC0) != 0x80) {
            // Stops at the byte that doesn't continue the sequence, so that byte is decoded afresh
            // as the start of the next character.
            at += static_cast<size_t>(i);
            return 0xFFFD;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    at += static_cast<size_t>(extra) + 1;
    return cp;
}

std::vector<std::string> TextLayout::BreakLines(std::string_view text, int maxWidth, const Measure& measure) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (true) {
        const size_t nl = text.find('\n', start);
        std::string_view para = text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
        if (!para.empty() && para.back() == '\r') para.remove_suffix(1);
        if (maxWidth <= 0) {
            lines.emplace_back(para);
        } else {
            WrapParagraph(para, maxWidth, measure, lines);
        }
        // Tested after the line is added: "a\n" gives "a" and an empty line, and empty text gives
        // one empty line.
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
    return lines;
}

}  // namespace engine
