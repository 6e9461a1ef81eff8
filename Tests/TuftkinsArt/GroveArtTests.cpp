#include "GroveArt.h"
#include "PixelCanvas.h"
#include "TestPictures.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using GroveArt::Kind;
using Rows = std::vector<std::string>;

constexpr Kind allKinds[] = {Kind::sunberry, Kind::bouncecap, Kind::lanternbloom, Kind::skyvine,
                             Kind::snapjaw,  Kind::wishwillow, Kind::leafpile,   Kind::puffball};

std::shared_ptr<const Image> paint(Kind kind, double width, double height, int variant = 0, bool night = false,
                                   int level = 1, std::int64_t berries = 0, bool golden = false)
{
    return GroveArt::image({kind, level, berries, golden}, width, height, variant, night);
}

std::set<std::uint32_t> colours(const Image& image)
{
    std::set<std::uint32_t> out;
    for (std::uint32_t p : image.pixels())
        if (p != 0)
            out.insert(p & 0xFFFFFF);
    return out;
}

std::set<int> rowsHolding(const Image& image, std::uint32_t colour)
{
    std::set<int> rows;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == (0xFF000000u | colour))
                rows.insert(image.height() - 1 - y);  // counted up from the bottom, as the painters do
    return rows;
}

TEST(GroveArt, LeafpileMatchesItsPicture)
{
    const Legend legend{{0x976645, 'a'}, {0xF2B33A, 'b'}, {0xD9935A, 'c'}, {0x6E4028, 'd'}, {0x9C5523, 'e'},
                        {0xE07A2E, 'f'}, {0xA97D2C, 'g'}, {0x9E5C34, 'h'}, {0xF2C94C, 'i'}, {0xC2462E, 'j'},
                        {0x873123, 'k'}, {0xA98C3A, 'l'}};
    EXPECT_EQ(picture(*paint(Kind::leafpile, 60, 24), legend),
              (Rows{"....................",
                    "........aaa.........",
                    "........abcdaee.....",
                    ".......acccbcfe.....",
                    "...ggddhccbbiccgg...",
                    "..djiiiifcfffeacg...",
                    "..kjjjifffcfe..kjkl.",
                    ".kkkkkleeelkkk.kkkl."}));
}

TEST(GroveArt, PuffballMatchesItsPicture)
{
    const Legend legend{{0xFFFFFF, 'a'}, {0xF4F4EC, 'b'}, {0xC9B79C, 'c'}, {0x5E9E46, 'd'}, {0x6CC04A, 'e'}};
    EXPECT_EQ(picture(*paint(Kind::puffball, 30, 48), legend),
              (Rows{"...aaaa...", "..abbbba..", ".a.bbbb.a.", ".abbccbba.", "..bbccbb..", ".a.bbbb.a.",
                    "..aabbaa..", "....aa....", ".....d....", ".....d....", ".....d....", ".....d....",
                    "....ede...", "...e.d.e..", "..e..d..ee", ".e...d...."}));
}

TEST(GroveArt, SnapjawMatchesItsPicture)
{
    const Legend legend{{0x647C3C, 'a'}, {0xB6E25C, 'b'}, {0x7DBE3A, 'c'}, {0x446826, 'd'}, {0xFFFFF0, 'e'},
                        {0xC23B4A, 'f'}, {0x6A2031, 'g'}, {0x8A2233, 'h'}, {0x294B1B, 'i'}, {0x4C8A2A, 'j'},
                        {0x214326, 'k'}, {0x3D7A3A, 'l'}, {0x5BAA47, 'm'}, {0x325D2F, 'n'}};
    EXPECT_EQ(picture(*paint(Kind::snapjaw, 40, 44), legend),
              (Rows{"....aaaaa....", "..aabbcccdd..", ".acccccccccd.", "..effefeffe..", "..gfffffffg..",
                    "..ehhehehhe..", ".acccccccccd.", "..iijjjjjii..", "....ijjji....", ".....kllmnn..",
                    ".....klmnnnn.", ".nnnnmlk.....", ".....klk.....", ".....kkk....."}));
}

TEST(GroveArt, BouncecapSquashesAndSkipsSpotsBesideTheCap)
{
    const Legend legend{{0x84436D, 'a'}, {0xFFF4E8, 'b'}, {0x6B2650, 'c'}, {0xF07AA6, 'd'}, {0xC4467A, 'e'},
                        {0x4E173C, 'f'}, {0x8E2A5C, 'g'}, {0x6E6363, 'h'}, {0x817981, 'i'}};
    EXPECT_EQ(picture(*paint(Kind::bouncecap, 30, 24, 0), legend),
              (Rows{".aaabbccc.", "addbbeeeec", "aebbeebbec", ".ffggggff.", "...fgff...", "...hi.....",
                    "...hi.....", "...hi....."}));
    EXPECT_EQ(picture(*paint(Kind::bouncecap, 30, 24, 1), legend),
              (Rows{"..........", "..aabaac..", "aadbbbeecc", "aebbeebbec", ".ffggffff.", "...hi.....",
                    "...hi.....", "...hi....."}));
    // Only variant 1 squashes.
    EXPECT_EQ(*paint(Kind::bouncecap, 30, 24, 2), *paint(Kind::bouncecap, 30, 24, 0));
}

TEST(GroveArt, SnapjawTeethFollowTheMouth)
{
    // Open: upper teeth above the lower ones; closed: both jaws share a centre and the rows cross.
    auto open = paint(Kind::snapjaw, 120, 132, 0);
    EXPECT_EQ(rowsHolding(*open, 0xFFFFF0), (std::set<int>{26, 33}));
    EXPECT_TRUE(colours(*open).contains(0xC23B4A));
    for (int variant : {1, 2, -1}) {
        auto closed = paint(Kind::snapjaw, 120, 132, variant);
        EXPECT_EQ(rowsHolding(*closed, 0xFFFFF0), (std::set<int>{27, 32})) << variant;
        EXPECT_FALSE(colours(*closed).contains(0xC23B4A)) << variant;
        EXPECT_FALSE(colours(*closed).contains(0x8A2233)) << variant;
    }
}

TEST(GroveArt, SunberryDrawsAtMostFourteenBerries)
{
    auto none = paint(Kind::sunberry, 90, 75, 0, false, 3, 0);
    auto fourteen = paint(Kind::sunberry, 90, 75, 0, false, 3, 14);
    auto twenty = paint(Kind::sunberry, 90, 75, 0, false, 3, 20);
    auto three = paint(Kind::sunberry, 90, 75, 0, false, 3, 3);
    EXPECT_EQ(*fourteen, *twenty);
    EXPECT_NE(*three, *fourteen);
    for (std::uint32_t berry : {0xF2683Cu, 0xFFD45Eu, 0xB23A2Au})
        EXPECT_FALSE(colours(*none).contains(berry));
    EXPECT_TRUE(colours(*three).contains(0xF2683C));
    // More leaf clumps at a higher level.
    EXPECT_NE(*paint(Kind::sunberry, 90, 75, 0, false, 1), *paint(Kind::sunberry, 90, 75, 0, false, 5));
}

TEST(GroveArt, LanternbloomLightsUpAtNight)
{
    auto day = colours(*paint(Kind::lanternbloom, 68, 112, 0, false));
    auto night = colours(*paint(Kind::lanternbloom, 68, 112, 0, true));
    EXPECT_TRUE(day.contains(0xF2A93B));
    EXPECT_TRUE(day.contains(0xFFE9B0));
    EXPECT_FALSE(day.contains(0xFFC845));
    EXPECT_TRUE(night.contains(0xFFC845));
    EXPECT_TRUE(night.contains(0xFFFFFF));
    EXPECT_FALSE(night.contains(0xF2A93B));
    // The softer rim: the lantern's shade darkened by 0.8 at night, by 0.55 by day.
    EXPECT_TRUE(night.contains(PixelCanvas::darken(0xE08A1E, 0.8)));
    EXPECT_TRUE(day.contains(PixelCanvas::darken(0xB86A1C, 0.55)));
}

TEST(GroveArt, SkyvinePadsSitSixtyFourPointsApart)
{
    auto padAt = [](const Image& image, int j) {
        int y = static_cast<int>((j * 64 + 56) / 3.0 - 1.6);
        return image.pixel(15, image.height() - 1 - y) != 0;
    };
    auto tall = paint(Kind::skyvine, 84, 330);  // trunc(294 / 64) = 4 pads
    EXPECT_EQ(tall->height(), 110);
    for (int j = 0; j < 4; ++j)
        EXPECT_TRUE(padAt(*tall, j)) << j;
    EXPECT_FALSE(padAt(*tall, 4));
    auto shortVine = paint(Kind::skyvine, 84, 90);  // still one pad
    EXPECT_TRUE(padAt(*shortVine, 0));
}

TEST(GroveArt, SameArgumentsPaintTheSamePicture)
{
    for (Kind kind : allKinds) {
        for (bool night : {false, true}) {
            auto a = paint(kind, 90, 96, 0, night, 4, 9);
            auto b = paint(kind, 90, 96, 0, night, 4, 9);
            EXPECT_NE(a.get(), b.get());
            EXPECT_EQ(*a, *b) << static_cast<int>(kind);
            EXPECT_EQ(a->width(), 30);
            EXPECT_EQ(a->height(), 32);
        }
    }
}

TEST(GroveArt, GoldenPlantsAreTheirPlainPictureInGold)
{
    for (Kind kind : allKinds) {
        auto plain = paint(kind, 90, 96, 0, false, 5, 9, false);
        auto golden = paint(kind, 90, 96, 0, false, 5, 9, true);
        ASSERT_EQ(plain->pixels().size(), golden->pixels().size());
        for (std::size_t i = 0; i < plain->pixels().size(); ++i) {
            std::uint32_t p = plain->pixels()[i];
            std::uint32_t expected = p == 0 ? 0 : 0xFF000000u | GroveArt::goldify(p & 0xFFFFFF);
            ASSERT_EQ(golden->pixels()[i], expected) << static_cast<int>(kind) << " pixel " << i;
        }
    }
}

TEST(GroveArt, GoldifyKeepsLightAndDark)
{
    auto rgb = [](std::uint32_t r, std::uint32_t g, std::uint32_t b) { return r << 16 | g << 8 | b; };
    EXPECT_EQ(GroveArt::goldify(0x000000), rgb(120, 80, 20));
    EXPECT_EQ(GroveArt::goldify(0xFFFFFF), rgb(255, 220, 80));
    EXPECT_EQ(GroveArt::goldify(0x4E9A3C), rgb(191, 146, 48));
}

TEST(GroveArt, TinySizesStillGiveOneCell)
{
    for (Kind kind : allKinds) {
        auto image = paint(kind, 2, 1, 0, false, 9, -5);  // out-of-range level and berries are clamped
        EXPECT_EQ(image->width(), 1);
        EXPECT_EQ(image->height(), 1);
    }
}

TEST(GroveArt, GlowFadesFromTheCentre)
{
    auto glow = GroveArt::glow(1, 0.8, 0.35, 10);
    ASSERT_EQ(glow->width(), 20);
    ASSERT_EQ(glow->height(), 20);
    std::uint32_t centre = glow->pixel(10, 10);
    EXPECT_NEAR(Image::alphaOf(centre) / 255.0, 0.55, 0.05);
    for (auto [x, y] : {std::pair{0, 0}, {19, 0}, {0, 19}, {19, 19}})
        EXPECT_EQ(glow->pixel(x, y), 0u);
    // Premultiplied: red is the full colour times alpha, and alpha falls outward.
    EXPECT_EQ((centre >> 16) & 0xFF, Image::alphaOf(centre));
    EXPECT_NEAR(((centre >> 8) & 0xFF) / 255.0, 0.8 * Image::alphaOf(centre) / 255.0, 1.0 / 255);
    EXPECT_GT(Image::alphaOf(glow->pixel(10, 10)), Image::alphaOf(glow->pixel(14, 10)));
    EXPECT_GT(Image::alphaOf(glow->pixel(14, 10)), Image::alphaOf(glow->pixel(18, 10)));
    // Round: the same alpha at the same distance in all four directions.
    EXPECT_EQ(Image::alphaOf(glow->pixel(13, 10)), Image::alphaOf(glow->pixel(6, 9)));
    EXPECT_EQ(GroveArt::glow(1, 1, 1, 80)->width(), 160);
}

}  // namespace
