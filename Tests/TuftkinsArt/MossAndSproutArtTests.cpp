// The moss painters (strands, bridges, pads, carpets' decorations and the
// seasonal sprites) and the sprout painters against their pictures.

#include "MossArt.h"
#include "PainterPictures.h"
#include "SproutArt.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {

bool mossHasColour(const Image& image, std::uint32_t rgb)
{
    return std::any_of(image.pixels().begin(), image.pixels().end(),
                       [rgb](std::uint32_t p) { return (p >> 24) != 0 && (p & 0xFFFFFF) == rgb; });
}

bool mossOpaque(const Image& image, int x, int yFromBottom)
{
    return (image.pixel(x, image.height() - 1 - yFromBottom) >> 24) != 0;
}

}  // namespace

// ---- Moss ----

TEST(MossArt, SpritesHaveTheirSizesWhateverTheLengthAsked)
{
    struct Case {
        std::shared_ptr<const Image> image;
        int w, h;
    };
    const Case cases[] = {
        {MossArt::strand(2, 1, false), 7, 4},   {MossArt::strand(40, 1, true), 7, 40},
        {MossArt::bridge(5, 1, false), 8, 12},  {MossArt::bridge(60, 1, true), 60, 12},
        {MossArt::pad(3, false), 19, 9},        {MossArt::carpet(-5, 0.5, 1, false, false, false), 4, 14},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.image->width(), c.w);
        EXPECT_EQ(c.image->height(), c.h);
    }
    // The same arguments always paint the same picture.
    EXPECT_EQ(*MossArt::strand(30, 9, true), *MossArt::strand(30, 9, true));
    EXPECT_EQ(*MossArt::bridge(30, 9, true), *MossArt::bridge(30, 9, true));
    EXPECT_EQ(*MossArt::pad(9, true), *MossArt::pad(9, true));
}

TEST(MossArt, OnlyCarpetsThickerThanAThirdAndABitAreDecorated)
{
    // A flower's yellow heart sits inside its petals, so the outline never
    // darkens it: it shows wherever a flower was drawn.
    bool decorated = false;
    for (std::uint64_t seed = 0; seed < 30; ++seed) {
        EXPECT_FALSE(mossHasColour(*MossArt::carpet(120, 0.35, seed, false, false, false), 0xfff3a0)) << seed;
        EXPECT_FALSE(mossHasColour(*MossArt::carpet(120, 0.35, seed, false, false, false), 0xebddc3)) << seed;
        // Dry moss is never thick enough.
        EXPECT_FALSE(mossHasColour(*MossArt::carpet(120, 1, seed, false, true, false), 0xfff3a0)) << seed;
        decorated = decorated || mossHasColour(*MossArt::carpet(120, 0.36, seed, false, false, false), 0xfff3a0);
    }
    EXPECT_TRUE(decorated);
}

TEST(MossArt, SnowFrostsTheTopOfEveryColumnAndLeavesTheMossBelowAlone)
{
    const auto snowy = MossArt::carpet(60, 0.7, 5, false, false, true);
    const auto plain = MossArt::carpet(60, 0.7, 5, false, false, false);
    const std::set<std::uint32_t> frost{PixelCanvas::darken(0xf6faff, 0.8), PixelCanvas::darken(0xdce8f6, 0.8)};
    for (int x = 0; x < snowy->width(); ++x) {
        int top = 13;
        while (top >= 0 && !mossOpaque(*snowy, x, top))
            --top;
        ASSERT_GE(top, 0) << x;
        EXPECT_TRUE(frost.contains(snowy->pixel(x, 13 - top) & 0xFFFFFF)) << x;
    }
    // The tufts under the base line take no snow.
    for (int row = 11; row < 14; ++row)
        for (int x = 0; x < 60; ++x)
            EXPECT_EQ(snowy->pixel(x, row), plain->pixel(x, row)) << x << "," << row;
}

TEST(MossArt, AStrandHangsFromItsClumpAndABloomChangesOnlyItsLowerEnd)
{
    const auto strand = MossArt::strand(2, 4, false);
    // Four rows: the clump fills the top two across the middle columns.
    for (const int x : {2, 3, 4})
        EXPECT_TRUE(mossOpaque(*strand, x, 3)) << x;

    for (std::uint64_t seed = 0; seed < 10; ++seed) {
        const auto bare = MossArt::strand(60, seed, false);
        const auto bloom = MossArt::strand(60, seed, true);
        // Rows 0 to 3 hold the flower; row 4 may gain a rim above it.
        for (int y = 5; y < 60; ++y)
            for (int x = 0; x < 7; ++x)
                EXPECT_EQ(bare->pixel(x, 59 - y), bloom->pixel(x, 59 - y)) << seed << ": " << x << "," << y;
        EXPECT_TRUE(mossHasColour(*bloom, 0xff8fb1) || mossHasColour(*bloom, PixelCanvas::darken(0xff8fb1, 0.85)));
        EXPECT_FALSE(mossHasColour(*bare, PixelCanvas::darken(0xff8fb1, 0.85)));
        // The stem never leaves columns 2 to 4, so every row below the clump
        // has a pixel there.
        for (int y = 4; y < 56; ++y)
            EXPECT_TRUE(mossOpaque(*bare, 2, y) || mossOpaque(*bare, 3, y) || mossOpaque(*bare, 4, y)) << y;
    }
}

TEST(MossArt, TheBridgeRailSagsThreeRowsInTheMiddleAndGlowsOnlyAtNight)
{
    const auto bridge = MossArt::bridge(5, 2, false);
    ASSERT_EQ(bridge->width(), 8);
    // Both ends at row 9, a leaf over the right one (column 7 is 2 past a
    // multiple of five); nothing under them.
    for (const int x : {0, 7}) {
        EXPECT_TRUE(mossOpaque(*bridge, x, 9)) << x;
        EXPECT_FALSE(mossOpaque(*bridge, x, 8)) << x;
    }
    EXPECT_FALSE(mossOpaque(*bridge, 0, 10));
    EXPECT_TRUE(mossOpaque(*bridge, 7, 10));
    EXPECT_TRUE(mossOpaque(*bridge, 3, 6));
    for (const int y : {7, 8, 9})
        EXPECT_FALSE(mossOpaque(*bridge, 3, y)) << y;

    const std::uint32_t glow = PixelCanvas::darken(0x5fe8ff, 0.75);
    for (std::uint64_t seed = 0; seed < 10; ++seed) {
        EXPECT_TRUE(mossHasColour(*MossArt::bridge(40, seed, true), glow));
        EXPECT_FALSE(mossHasColour(*MossArt::bridge(40, seed, false), glow));
        EXPECT_FALSE(mossHasColour(*MossArt::pad(seed, false), glow));
    }
    bool padGlows = false;
    for (std::uint64_t seed = 0; seed < 20; ++seed)
        padGlows = padGlows || mossHasColour(*MossArt::pad(seed, true), glow);
    EXPECT_TRUE(padGlows);
    // The pad's pegs hang under its plank.
    const auto pad = MossArt::pad(1, false);
    for (const int x : {1, 5, 9, 13, 17})
        EXPECT_TRUE(mossOpaque(*pad, x, 3)) << x;
}

TEST(MossArt, SeasonalSpritesMatchTheirPicturesAndAreMadeOnce)
{
    EXPECT_EQ(hexRows(*MossArt::petal()),
              hexRows(*drawn({".ab", "bc."}, {{"a", 0xffd6e6}, {"b", 0xffb6d9}, {"c", 0xff8fb1}})));
    EXPECT_EQ(hexRows(*MossArt::snowflake()),
              hexRows(*drawn({".a.", "awa", ".a."}, {{"a", 0xf6faff}, {"w", 0xffffff}})));
    const auto& leaves = MossArt::autumnLeaves();
    ASSERT_EQ(leaves.size(), 3u);
    const std::uint32_t colours[3] = {0xe08a2c, 0xc8402e, 0xe8c04a};
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(hexRows(*leaves[i]), hexRows(*drawn({"..C.", "CCCC", ".CC.", ".s.."},
                                                     {{"C", colours[i]}, {"s", 0x7a4a24}}, Rim::plain, 0.7)))
            << i;
    EXPECT_EQ(MossArt::petal().get(), MossArt::petal().get());
    EXPECT_EQ(MossArt::autumnLeaves()[0].get(), leaves[0].get());
}

// ---- Sprouts ----

TEST(SproutArt, EveryKindGrowsAndRipensAsItsPicture)
{
    using K = SproutArt::Kind;
    const std::initializer_list<PaletteEntry> legend = {
        {"g", 0x5E9E46}, {"l", 0x8BD66A}, {"d", 0x3F7A34}, {"x", 0xFFFFFF}, {"b", 0xF2E6B0}, {"y", 0xF2C94C},
        {"o", 0xF5B82E}, {"k", 0xE0A030}, {"p", 0xEE7A6A}, {"r", 0xD9534F}, {"s", 0xF2E6D0}, {"t", 0xD8C8AE},
        {"u", 0xC4E39A}, {"v", 0x9CCB6A}, {"m", 0x9A84E8}, {"n", 0x6A4FC8}, {"h", 0xF5D75A}, {"f", 0xF5C431},
        {"e", 0xE8E4DA}, {"c", 0xC9C2B0}, {"T", 0xFF8FB1}};
    struct Case {
        K kind;
        int stage;
        std::initializer_list<std::string_view> rows;
    };
    const Case cases[] = {
        {K::daisy, 1, {".........", ".........", ".........", "....b....", "...glg...", "....g....", "....g.l..",
                       "..l.gl...", "...lg....", "....g....", "....g...."}},
        {K::daisy, 2, {".........", "...xxx...", "..xyoyx..", "..xxkxx..", "....x....", "....g....", "....g.l..",
                       "..l.gl...", "...lg....", "....g....", "....g...."}},
        {K::mushroom, 1, {".........", ".........", ".........", ".........", ".........", ".........", ".........",
                          "....p....", "...rrr...", "....s....", "..l.s.l.."}},
        {K::mushroom, 2, {".........", ".........", ".........", ".........", "...ppp...", "..rrrxr..", ".rxrrrrr.",
                          ".rrrrrxr.", "...sss...", "...sst..l", "l..sss.l."}},
        {K::berries, 1, {".........", ".........", ".........", "..l...l..", ".lg.l.gl.", "...glg...", "..u.gvu..",
                         "..v.g.v..", "...vg....", "....g....", "....g...."}},
        {K::berries, 2, {".........", ".........", ".........", "..l...l..", ".lg.l.gl.", "...glg...", "..m.gnm..",
                         "..nrg.n..", "...ngr...", "....g....", "....g...."}},
        {K::dandelion, 1, {".........", "....h....", "..fffff..", "...fff...", "....g....", "....g....", "....g....",
                           "....g....", "....gl...", "..llg.l..", ".d..g..d."}},
        {K::dandelion, 2, {"...xxx...", "..xeeex..", ".x.ece.x.", ".xxeeexx.", "....x....", "....g....", "....g....",
                           "....g....", "....gl...", "..llg.l..", ".d..g..d."}},
        {K::friendBloom, 1, {".........", "....T....", "...TTT...", "...TTT...", "....g....", "....g.l..", "....gl...",
                             "..l.g....", "...lg....", "....g....", "....g...."}},
        {K::friendBloom, 2, {"....T....", "..T.T.T..", ".T.TxT.T.", "...T.T...", "....g....", "....g.l..", "....gl...",
                             "..l.g....", "...lg....", "....g....", "....g...."}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hexRows(*SproutArt::image(c.kind, c.stage, false, std::nullopt)),
                  hexRows(*drawn(c.rows, legend, Rim::keepWhite, 0.66)))
            << SproutArt::name(c.kind) << c.stage;
}

TEST(SproutArt, TheGardenSpritesMatchTheirPictures)
{
    EXPECT_EQ(hexRows(*SproutArt::duck()),
              hexRows(*drawn({"...yy.", "...yeb", ".yyyy.", "yyyyy.", "sssss."},
                             {{"y", 0xFFD94A}, {"e", 0x2B2620}, {"b", 0xF29A2E}, {"s", 0xE8B830}}, Rim::plain, 0.6)));
    EXPECT_EQ(hexRows(*SproutArt::picnic()),
              hexRows(*drawn({".................hhh....", "................h...h...", "................mmmmm...",
                              ".....oa..g......kkkkk...", "ccrrccrrccrrccrrccrrccrr", "rrccrrccrrccrrccrrccrrcc"},
                             {{"c", 0xF6EFDF}, {"r", 0xE8574A}, {"o", 0xF5B82E}, {"a", 0xC0503C}, {"g", 0x6CC04A},
                              {"k", 0xC9A15A}, {"m", 0xA88445}, {"h", 0x8A5A35}},
                             Rim::plain, 0.6)));
    EXPECT_EQ(hexRows(*SproutArt::seed()),
              hexRows(*drawn({".x.", "xcx", ".s.", ".k."},
                             {{"x", 0xFFFFFF}, {"c", 0xF4F0E8}, {"s", 0xD9D2C5}, {"k", 0x9C8F78}})));
    EXPECT_EQ(SproutArt::duck().get(), SproutArt::duck().get());
}

TEST(SproutArt, ANegativeFlagNumberTakesItsNonNegativeRemainder)
{
    // -1 is 4 more than a multiple of five: the pink flag.
    EXPECT_EQ(*SproutArt::winFlag(-1), *SproutArt::winFlag(4));
    EXPECT_EQ(*SproutArt::winFlag(-5), *SproutArt::winFlag(0));
    EXPECT_EQ(*SproutArt::winFlag(-8), *SproutArt::winFlag(2));
}
