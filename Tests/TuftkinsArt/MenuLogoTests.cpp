// The status item's logo, pixel for pixel, in its three variants, and the
// cache that lets the housekeeping notice a change by pointer.

#include "MenuLogo.h"
#include "TestPictures.h"

#include <gtest/gtest.h>

namespace {

const Legend logoLegend{{0x23331F, 'O'}, {0x4F9A3E, 'G'}, {0x8BD66A, 'g'}, {0x7CCF56, 'L'},
                        {0xF4E7C6, 'F'}, {0xE2CFA2, 'S'}, {0x2B2620, 'E'}, {0xF29AA8, 'P'},
                        {0x6B4428, 'B'}, {0xFFC845, 'Y'}, {0xFF9E2C, 'R'}, {0xFFE9A0, 'W'}};

struct LogoCase {
    MenuLogo::State state;
    std::vector<std::string> rows;  // top row first
};

class MenuLogoMaps : public testing::TestWithParam<LogoCase> {};

TEST_P(MenuLogoMaps, PixelMapMatchesTheDrawnLogo)
{
    EXPECT_EQ(picture(MenuLogo::pixels(GetParam().state), logoLegend), GetParam().rows);
}

TEST_P(MenuLogoMaps, ImageIsTheMapAtTwoPixelsPerPixel)
{
    const auto image = MenuLogo::image(GetParam().state);
    ASSERT_EQ(image->width(), 22);
    ASSERT_EQ(image->height(), 18);
    std::vector<std::string> doubled;
    for (const std::string& row : GetParam().rows) {
        std::string wide;
        for (char c : row)
            wide += std::string(2, c);
        doubled.push_back(wide);
        doubled.push_back(wide);
    }
    EXPECT_EQ(picture(*image, logoLegend), doubled);
}

INSTANTIATE_TEST_SUITE_P(States, MenuLogoMaps,
                         testing::Values(LogoCase{MenuLogo::State::idle,
                                                  {"..OLOLO....", "..OOGOO....", ".OFFFFFO...", "OFFFFFFFO..",
                                                   "OFFEFEFFO..", "OFPFFFPFO..", "GgGSSSGgGO.", "GgGGgGGgGO.",
                                                   "GGGGGGGGGO."}},
                                         LogoCase{MenuLogo::State::working,
                                                  {".OLLGLLO...", "..OOGOO....", ".OFFFFFO...", "OFFFFFFFO..",
                                                   "OFFEFEFFO..", "OFPFFFPFO..", "GgGSSSGgGO.", "GgGGgGGgGO.",
                                                   "GGGGGGGGGO."}},
                                         LogoCase{MenuLogo::State::waiting,
                                                  {"..OLOLO...O", "..OOGOO..OB", ".OFFFFFOOYY", "OFFFFFFFORW",
                                                   "OFFEFEFFOOO", "OFPFFFPFO..", "GgGSSSGgGO.", "GgGGgGGgGO.",
                                                   "GGGGGGGGGO."}}));

TEST(MenuLogoCache, SameStateGivesTheSameImageAndStatesDiffer)
{
    MenuLogo::Cache cache;
    const auto idle = cache.image(MenuLogo::State::idle);
    EXPECT_EQ(cache.image(MenuLogo::State::idle).get(), idle.get());
    EXPECT_NE(cache.image(MenuLogo::State::waiting).get(), idle.get());
    EXPECT_EQ(*cache.image(MenuLogo::State::working), *MenuLogo::image(MenuLogo::State::working));
}

}  // namespace
