#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/TextLayout.h"

namespace {

using engine::TextLayout;
using Lines = std::vector<std::string>;

// Every code point is 10 pixels wide.
int Measure(std::string_view s) {
    int n = 0;
    for (size_t i = 0; i < s.size();) {
        TextLayout::NextCodePoint(s, i);
        ++n;
    }
    return n * 10;
}

struct BreakCase {
    const char* text;
    int width;
    Lines expected;
};

TEST(TextLayoutTest, BreaksLinesByTheTable) {
    const BreakCase cases[] = {
        {"一二三四五六七八九十", 35, {"一二三", "四五六", "七八九", "十"}},
        {"一二三", 30, {"一二三"}},
        // Closing punctuation stays with the character before it.
        {"你好，世界", 20, {"你", "好，", "世界"}},
        {"你好。", 20, {"你", "好。"}},
        // Opening punctuation stays with the character after it.
        {"说「好」", 30, {"说", "「好」"}},
        {"hello world foo", 110, {"hello world", "foo"}},
        {"hello world foo", 60, {"hello", "world", "foo"}},
        {"abcdefghij", 40, {"abcd", "efgh", "ij"}},
        {"ab abcdefghij cd", 40, {"ab", "abcd", "efgh", "ij", "cd"}},
        {"第1关 点击出口", 40, {"第1关", "点击出口"}},
        {"好！Yes（ok）", 40, {"好！", "Yes", "（ok）"}},
        {"Level 1 第一关", 70, {"Level 1", "第一关"}},
        {"a\n\nb", 100, {"a", "", "b"}},
        {"x\r\ny", 100, {"x", "y"}},
        {"", 100, {""}},
        {"   ", 100, {""}},
        {"no wrap at all here", 0, {"no wrap at all here"}},
        {"一二三\n四五", 0, {"一二三", "四五"}},
        // A single character wider than the line still gets a line of its own.
        {"一二", 5, {"一", "二"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << '"' << c.text << "\" at " << c.width);
        EXPECT_EQ(TextLayout::BreakLines(c.text, c.width, Measure), c.expected);
    }
}

TEST(TextLayoutTest, WrappedLinesFitAndKeepEveryCharacter) {
    const std::string texts[] = {
        "点击出口试试看，这是一个很长的中文句子，没有空格，需要换行才能显示完整。",
        "把放大镜拖到屏幕中间（出口在那里），然后点击出口。",
        "Mixed 中英文 text with 一些 words and 标点！Yes.",
    };
    for (const auto& text : texts) {
        for (int width : {25, 40, 75, 130, 333}) {
            SCOPED_TRACE(::testing::Message() << text << " at " << width);
            const Lines lines = TextLayout::BreakLines(text, width, Measure);
            std::string joined, original;
            for (const auto& line : lines) {
                // A line wider than allowed only when one piece cannot be split further (one
                // character kept with the punctuation around it).
                if (Measure(line) > width) {
                    EXPECT_LE(Measure(line), 30) << line;
                }
                EXPECT_NE(line.rfind("，", 0), 0u) << "line starts with a comma: " << line;
                EXPECT_NE(line.rfind("。", 0), 0u) << line;
                for (char ch : line)
                    if (ch != ' ') joined += ch;
            }
            for (char ch : text)
                if (ch != ' ') original += ch;
            EXPECT_EQ(joined, original);
        }
    }
}

TEST(TextLayoutTest, DecodesUtf8AndReplacesBrokenBytes) {
    const std::string s = "a\xE4\xBD\xA0\xF0\x9F\x98\x80\xFF\xE4\xBD";
    size_t at = 0;
    EXPECT_EQ(TextLayout::NextCodePoint(s, at), U'a');
    EXPECT_EQ(TextLayout::NextCodePoint(s, at), U'你');
    EXPECT_EQ(TextLayout::NextCodePoint(s, at), char32_t{0x1F600});
    EXPECT_EQ(TextLayout::NextCodePoint(s, at), char32_t{0xFFFD});
    EXPECT_EQ(TextLayout::NextCodePoint(s, at), char32_t{0xFFFD});  // cut short at the end
    EXPECT_EQ(at, s.size());
}

}  // namespace
