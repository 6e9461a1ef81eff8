#include "TextMetrics.h"

#include <gtest/gtest.h>

#include <limits>

using namespace stage;

TEST(FixedTextMetrics, WrapsAtSpacesWithinTheWidth)
{
    const FixedTextMetrics m(0.5, 1.25);
    const Font font{13, FontWeight::semibold};  // 6.5 points a character
    // 240 points hold 36 characters.
    const std::string text = "Tuftkins live on the desktop and like to climb windows";
    EXPECT_EQ(m.lines(text, font, 240),
              (std::vector<std::string>{"Tuftkins live on the desktop and", "like to climb windows"}));
    const Size size = m.measure(text, font, 240);
    EXPECT_DOUBLE_EQ(size.width, 32 * 6.5);
    EXPECT_DOUBLE_EQ(size.height, 2 * 16.25);
    EXPECT_EQ(m.measure("hi", font, 240), (Size{13, 16.25}));
    EXPECT_EQ(m.measure("", font, 240), (Size{0, 0}));
}

TEST(FixedTextMetrics, CutsLongWordsAndKeepsLineFeedsAndMultibyteCharacters)
{
    const FixedTextMetrics m(1, 1);
    const Font font{1, FontWeight::regular};
    EXPECT_EQ(m.lines("abcdefgh", font, 3), (std::vector<std::string>{"abc", "def", "gh"}));
    EXPECT_EQ(m.lines("a b\nc", font, 10), (std::vector<std::string>{"a b", "c"}));
    EXPECT_EQ(m.lines("éé ü", font, 2), (std::vector<std::string>{"éé", "ü"}));
}

TEST(FixedTextMetrics, AnUnlimitedWidthKeepsParagraphsWhole)
{
    const FixedTextMetrics m(1, 1);
    const Font font{1, FontWeight::regular};
    EXPECT_EQ(m.lines("one two three", font, std::numeric_limits<double>::infinity()),
              (std::vector<std::string>{"one two three"}));
    EXPECT_EQ(m.lines("ab", font, std::numeric_limits<double>::quiet_NaN()), (std::vector<std::string>{"ab"}));
    EXPECT_EQ(m.lines("ab", font, -5), (std::vector<std::string>{"a", "b"}));
}
