#include "Companion/SpeechText.h"

#include <gtest/gtest.h>

namespace {

TEST(SpeechText, CleansOutsideText)
{
    struct Case {
        std::optional<std::string> in;
        std::optional<std::string> out;
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt},
        {"a+b%20c", "a b c"},
        {"50%", "50%"},                    // a lone percent: nothing decoded
        {"a%20b 100%", "a%20b 100%"},
        {"%zz", "%zz"},
        {" \t\r\n  ", std::nullopt},
        {"", std::nullopt},
        {"one\ttwo\nthree", "one two three"},
        {"  hi   there  ", "hi there"},
        {"caf%C3%A9", "caf\xC3\xA9"},
        {"bad%FFbyte", "bad%FFbyte"},      // not UTF-8 once decoded
        {"a\x01" "b", "a b"},
        {"zero\xE2\x80\x8Bwidth", "zero width"},  // U+200B, a format character
    };
    for (const Case& c : cases)
        EXPECT_EQ(SpeechText::clean(c.in), c.out) << c.in.value_or("(none)");
}

TEST(SpeechText, KeepsJoinedEmojiWhole)
{
    // Family: man, ZWJ, woman, ZWJ, girl is one character.
    const std::string family = "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7";
    EXPECT_EQ(SpeechText::clean(family), family);
    std::string long120;
    for (int i = 0; i < 120; ++i)
        long120 += family;
    EXPECT_EQ(SpeechText::clean(long120), long120);
}

TEST(SpeechText, CutsLongTextsTo120Characters)
{
    const std::string exact(120, 'x');
    EXPECT_EQ(SpeechText::clean(exact), exact);
    EXPECT_EQ(SpeechText::clean(exact + "y"), std::string(119, 'x') + "\xE2\x80\xA6");
}

}  // namespace
