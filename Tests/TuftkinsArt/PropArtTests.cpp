#include "PropArt.h"
#include "TestPictures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Rows = std::vector<std::string>;
const Legend letters{{0x0000AA, 'a'}, {0x0000BB, 'b'}, {0x0000CC, 'c'}, {0x0000DD, 'd'}};
const std::initializer_list<PaletteEntry> abcd{{"a", 0x0000AA}, {"b", 0x0000BB}, {"c", 0x0000CC}, {"d", 0x0000DD}};

TEST(PropArt, TheLongestRowSetsTheWidth)
{
    auto shortFirst = PropArt::image({"ab", "abcd"}, abcd);
    EXPECT_EQ(picture(*shortFirst, letters), (Rows{"ab..", "abcd"}));
    auto longFirst = PropArt::image({"abcd", "ab"}, abcd);
    EXPECT_EQ(picture(*longFirst, letters), (Rows{"abcd", "ab.."}));
}

TEST(PropArt, UnlistedCharactersAreClearAndListedBlackIsOpaque)
{
    auto image = PropArt::image({". xa", "kbz."}, {{"a", 0x0000AA}, {"b", 0x0000BB}, {"k", 0x000000}});
    ASSERT_EQ(image->width(), 4);
    EXPECT_EQ(image->pixels(), (std::vector<std::uint32_t>{0, 0, 0, 0xFF0000AA, 0xFF000000, 0xFF0000BB, 0, 0}));
}

TEST(PropArt, CharactersOfSeveralCodePointsAreOnePixel)
{
    // e with a combining acute, a flag of two regional indicators, a family of
    // people joined by zero-width joiners, and a heart with a variation selector.
    const std::string_view accented = "e\xCC\x81";
    const std::string_view flag = "\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7";
    const std::string_view family =
        "\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7\xE2\x80\x8D\xF0\x9F\x91\xA6";
    const std::string_view heart = "\xE2\x9D\xA4\xEF\xB8\x8F";
    std::string row = std::string(accented) + "a" + std::string(flag) + std::string(family) + std::string(heart);
    auto image = PropArt::image({row, "a"}, {{accented, 0x0000BB}, {"a", 0x0000AA}, {flag, 0x0000CC},
                                             {family, 0x0000DD}, {"e", 0x123456}});
    EXPECT_EQ(picture(*image, letters), (Rows{"bacd.", "a...."}));
    EXPECT_EQ(TextRows::length(row), 5u);
    // Two flags side by side stay two characters.
    EXPECT_EQ(TextRows::length(std::string(flag) + std::string(flag)), 2u);
}

TEST(PropArt, MalformedTextStillSplitsIntoCharacters)
{
    // A stray byte and a sequence cut off at the end each count as one clear pixel.
    const std::string row = "a\xFF" "b\xC3";
    EXPECT_EQ(TextRows::length(row), 4u);
    EXPECT_EQ(picture(*PropArt::image({row}, abcd), letters), (Rows{"a.b."}));
    EXPECT_EQ(TextRows::length("\xE2\x80"), 2u);
}

TEST(PropArt, GridKeepsOnlyTheLowColourBitsAndPadsShortRows)
{
    std::vector<PropArt::PixelRow> grid{{0xFF0000AA, std::nullopt}, {}, {std::nullopt, std::nullopt, 0x0000BB}};
    auto image = PropArt::image(grid);
    EXPECT_EQ(picture(*image, letters), (Rows{"a..", "...", "..b"}));
    EXPECT_EQ(image->pixel(0, 0), 0xFF0000AAu);  // row 0, column 0 is the top left
}

TEST(PropArt, GridsWithoutPixelsGiveAnEmptyImage)
{
    EXPECT_TRUE(PropArt::image(std::span<const PropArt::PixelRow>{})->isEmpty());
    std::vector<PropArt::PixelRow> blankRows(3);
    EXPECT_TRUE(PropArt::image(blankRows)->isEmpty());
    EXPECT_TRUE(PropArt::image({"", ""}, abcd)->isEmpty());
}

TEST(PropArt, ButterfliesShareOneShapeInFourColours)
{
    const std::uint32_t wings[4][2] = {
        {0xFF8FBF, 0xFFD84A}, {0x6FB8F0, 0xFFFFFF}, {0xFFB35C, 0x7A4E2A}, {0xA98BEA, 0xFFE066}};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(picture(*PropArt::butterflies()[static_cast<std::size_t>(i)],
                          {{wings[i][0], 'a'}, {wings[i][1], 'b'}, {0x2B2620, 'k'}}),
                  (Rows{"a.a", "bkb", "a.a"}))
            << i;
}

}  // namespace
