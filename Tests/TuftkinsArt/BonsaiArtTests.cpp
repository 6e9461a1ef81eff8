// The bonsai painters: the fixtures cell for cell, and the tree's size,
// anchor, seasons, age marks, flowers and outline.

#include "BonsaiArt.h"
#include "TestPictures.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using BonsaiArt::Species;
using Rows = std::vector<std::string>;

std::uint32_t bonsaiCell(const Image& image, int x, int y)  // y counted up from the bottom row
{
    return image.pixel(x, image.height() - 1 - y);
}

bool bonsaiHas(const Image& image, std::uint32_t colour)
{
    for (std::uint32_t p : image.pixels())
        if (p == (0xFF000000u | colour))
            return true;
    return false;
}

int bonsaiCount(const Image& image, std::uint32_t colour)
{
    int n = 0;
    for (std::uint32_t p : image.pixels())
        n += p == (0xFF000000u | colour);
    return n;
}

// A small upright tree: a trunk of three points, two limbs with a pad each
// and a crown pad, one root; bounds from -30 to 30 across and -6 to 66 up.
BonsaiArt::Layout bonsaiLayout()
{
    BonsaiArt::Layout l;
    l.trunk = {{0, 0}, {1, 20}, {0, 40}};
    l.limbs = {{{{0, 18}, {-12, 26}, {-20, 30}}, 4}, {{{0, 26}, {10, 32}, {18, 36}}, 3}};
    l.roots = {{{0, 0}, {-6, -2}, {-10, -3}}};
    l.pads = {{{-20, 32}, 10, 5, {}, {}}, {{18, 38}, 9, 5, {}, {}}, {{0, 48}, 14, 7, {}, {}}};
    l.potWidth = 26;
    l.thickness = 6;
    l.bx = -30;
    l.by = -6;
    l.bw = 60;
    l.bh = 72;
    return l;
}

BonsaiArt::Tree bonsaiTree(Species species, std::uint64_t seed = 42, int milestones = 0)
{
    return {seed, species, milestones};
}

}  // namespace

TEST(BonsaiArt, IvyOfAShortLengthIsThreeByFiveCellsWithOneLeafWhoseSecondCellFallsOutside)
{
    for (int length : {0, 1, 2, 3}) {
        const auto image = BonsaiArt::ivy(length, 0);
        ASSERT_EQ(image->width(), 3);
        ASSERT_EQ(image->height(), 7);
    }
    // Seed 0: phase 0, so the stems of columns 0 to 2 lie on row 1; the leaf
    // of column 2 lies above or below the stem, and its second cell would be
    // in column 3.
    const auto image = BonsaiArt::ivy(3, 0);
    for (int x = 0; x < 3; ++x)
        EXPECT_EQ(bonsaiCell(*image, x, 1), 0xFF3e7a34u) << x;
    auto leafy = [&](int y) {
        const std::uint32_t c = bonsaiCell(*image, 2, y) & 0xFFFFFF;
        return c == 0x5dbb46 || c == 0x7dbe52;
    };
    EXPECT_TRUE(leafy(2) || leafy(0));
    for (int x = 0; x < 2; ++x)
        for (int y : {0, 2})
            EXPECT_EQ(bonsaiCell(*image, x, y), 0u) << x << "," << y;
}

TEST(BonsaiArt, IvyOfFortyCellsHasLeavesEveryFourthColumnMushroomsAt11And34AndATendrilAt25)
{
    const auto image = BonsaiArt::ivy(40, 5);
    ASSERT_EQ(image->width(), 40);
    ASSERT_EQ(image->height(), 7);
    for (int x : {11, 34}) {
        EXPECT_EQ(bonsaiCell(*image, x + 1, 0), 0xFFebddc3u) << x;
        EXPECT_EQ(bonsaiCell(*image, x + 1, 4), 0xFFf07aa6u) << x;
        const std::uint32_t cap = bonsaiCell(*image, x, 3) & 0xFFFFFF;
        EXPECT_TRUE(cap == 0xc4467a || cap == 0xd9855a) << x;
    }
    EXPECT_EQ(bonsaiCell(*image, 25, 0), 0xFF4f8a3au);
    EXPECT_EQ(bonsaiCell(*image, 27, 5), 0xFF4f8a3au);
    EXPECT_EQ(bonsaiCell(*image, 25, 1), 0xFF8bd66au);
    // Nothing but leaves, tips, stems, mushrooms and the tendril.
    const std::set<std::uint32_t> allowed{0x3e7a34, 0x5dbb46, 0x7dbe52, 0x9be36a, 0xebddc3, 0xc4467a,
                                          0xd9855a, 0xf07aa6, 0x4f8a3a, 0x8bd66a};
    for (std::uint32_t p : image->pixels())
        if (p) {
            EXPECT_TRUE(allowed.count(p & 0xFFFFFF)) << std::hex << p;
        }
    // Mushrooms only where columns mod 23 are 11, and the strand repeats itself for the same seed.
    EXPECT_EQ(*image, *BonsaiArt::ivy(40, 5));
}

TEST(BonsaiArt, LedgeIsTwentyFiveByTenAndTwoIndexesDifferOnlyInTheirMoss)
{
    const auto a = BonsaiArt::ledge(0);
    const auto b = BonsaiArt::ledge(3);
    ASSERT_EQ(a->width(), 25);
    ASSERT_EQ(a->height(), 10);
    EXPECT_NE(*a, *b);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 25; ++x) {
            const bool mossCell = x >= 1 && x <= 23 && (y == 5 || y == 7 || y == 8);
            // The outline may darken the cells next to the moss too.
            const bool nearMoss = x >= 0 && x <= 24 && y >= 4 && y <= 9;
            if (!mossCell && !nearMoss) {
                EXPECT_EQ(bonsaiCell(*a, x, y), bonsaiCell(*b, x, y)) << x << "," << y;
            }
        }
    // The slab's left end, the corbels' middle and the two flowers.
    EXPECT_EQ(bonsaiCell(*a, 0, 4) & 0xFFFFFF, PixelCanvas::darken(0x5e5b55, 0.65));
    EXPECT_EQ(bonsaiCell(*a, 5, 2) & 0xFFFFFF, 0xd9855au);
    EXPECT_EQ(bonsaiCell(*a, 9, 9) & 0xFFFFFF, PixelCanvas::darken(0xff6b6b, 0.65));
    EXPECT_EQ(bonsaiCell(*a, 16, 9) & 0xFFFFFF, PixelCanvas::darken(0xffd45e, 0.65));
    EXPECT_EQ(bonsaiCell(*a, 24, 6), 0u);  // the open corner
}

TEST(BonsaiArt, BracketIsAtLeastTenWideAndHangsOneVineUpToNineteenTwoUpToThirty)
{
    EXPECT_EQ(BonsaiArt::bracket(4, false)->width(), 10);
    EXPECT_EQ(BonsaiArt::bracket(4, false)->height(), 14);
    auto vines = [](int width) {
        const auto image = BonsaiArt::bracket(width, true);
        std::set<int> columns;
        for (int x = 2; x < image->width(); ++x)
            for (int y = 3; y <= 8; ++y) {
                const std::uint32_t c = bonsaiCell(*image, x, y) & 0xFFFFFF;
                if (c == 0x3e7a34 || c == 0x5dbb46 || c == PixelCanvas::darken(0x3e7a34, 0.7) ||
                    c == PixelCanvas::darken(0x5dbb46, 0.7))
                    columns.insert(x);
            }
        return columns;
    };
    EXPECT_EQ(vines(10), (std::set<int>{6}));
    EXPECT_EQ(vines(19), (std::set<int>{6}));
    EXPECT_EQ(vines(20), (std::set<int>{6, 17}));
    EXPECT_EQ(vines(30), (std::set<int>{6, 17}));
    EXPECT_TRUE(vines(31).count(28));
    // Without hanging: only the plank, post, strut and nail marks.
    const auto plain = BonsaiArt::bracket(20, false);
    EXPECT_EQ(bonsaiCell(*plain, 3, 12) & 0xFFFFFF, 0x5e3b22u);
    EXPECT_EQ(bonsaiCell(*plain, 12, 12) & 0xFFFFFF, 0x5e3b22u);
    EXPECT_EQ(bonsaiCell(*plain, 6, 12) & 0xFFFFFF, 0xc98b4au);
    EXPECT_EQ(bonsaiCell(*plain, 1, 8) & 0xFFFFFF, 0x7a5232u);
    EXPECT_EQ(bonsaiCell(*plain, 5, 13) & 0xFFFFFF, PixelCanvas::darken(0xe0a866, 0.7));
}

TEST(BonsaiArt, NestAndCarriedPotMatchTheirPictures)
{
    const Legend nestLegend{{0x5fb8ff, 'b'}, {0xffc845, 'y'}, {0x8a5a35, 't'}};
    EXPECT_EQ(picture(*BonsaiArt::nest(), nestLegend),
              (Rows{"..b...b...", ".bbb.bbb..", "..y...y...", "tttttttttt", ".ttttttt..", "..ttttt..."}));
    const Legend potLegend{{0x6cc04a, 'g'}, {0x6b4428, 'k'}, {0x5e9e46, 'm'}, {0x8bd66a, 'L'}, {0x3e7a34, 'd'}};
    EXPECT_EQ(picture(*BonsaiArt::carriedPot(), potLegend),
              (Rows{"...g...", "..ggg..", "...k...", ".LmLmL.", "mmLmmLm", "mdmmdmm", ".ddmdd."}));
    EXPECT_EQ(BonsaiArt::nest().get(), BonsaiArt::nest().get());
}

TEST(BonsaiArt, TreeSizeAndAnchorFollowTheBoundsAndTheScale)
{
    const auto layout = bonsaiLayout();
    const auto at1 = BonsaiArt::image(bonsaiTree(Species::pine), layout, 1, 6, false, 0);
    EXPECT_EQ(at1.image->width(), 20);   // ceil(60 / 3)
    EXPECT_EQ(at1.image->height(), 24);  // ceil(72 / 3)
    EXPECT_DOUBLE_EQ(at1.anchor.x, 10.0 / 20);
    EXPECT_DOUBLE_EQ(at1.anchor.y, 2.0 / 24);
    const auto at2 = BonsaiArt::image(bonsaiTree(Species::pine), layout, 1.5, 6, false, 0);
    EXPECT_EQ(at2.image->width(), 30);
    EXPECT_EQ(at2.image->height(), 36);

    // Tiny bounds give four-pixel sides, and the anchor uses them.
    BonsaiArt::Layout tiny;
    tiny.bx = -3;
    tiny.by = 0;
    tiny.bw = 6;
    tiny.bh = 3;
    const auto small = BonsaiArt::image(bonsaiTree(Species::olive), tiny, 1, 6, false, 0);
    EXPECT_EQ(small.image->width(), 4);
    EXPECT_EQ(small.image->height(), 4);
    EXPECT_DOUBLE_EQ(small.anchor.x, 1.0 / 4);
    EXPECT_DOUBLE_EQ(small.anchor.y, 0.0);
}

TEST(BonsaiArt, TheSameTreePaintsTheSamePixelsAndAnotherSeedChangesOnlyTheSeededParts)
{
    const auto layout = bonsaiLayout();
    const auto a = BonsaiArt::image(bonsaiTree(Species::maple, 42), layout, 3, 6, false, 30);
    const auto b = BonsaiArt::image(bonsaiTree(Species::maple, 42), layout, 3, 6, false, 30);
    EXPECT_EQ(*a.image, *b.image);
    const auto c = BonsaiArt::image(bonsaiTree(Species::maple, 43), layout, 3, 6, false, 30);
    EXPECT_NE(*a.image, *c.image);
    EXPECT_EQ(a.image->width(), c.image->width());
}

TEST(BonsaiArt, MapleIsBareWithWhiteTippedTwigsInJanuaryAndRedInOctober)
{
    const auto layout = bonsaiLayout();
    const auto january = BonsaiArt::image(bonsaiTree(Species::maple), layout, 3, 1, false, 0);
    const auto summer = BonsaiArt::palette(Species::maple, 6);
    const auto autumn = BonsaiArt::palette(Species::maple, 10);
    EXPECT_FALSE(bonsaiHas(*january.image, summer.leaf));
    EXPECT_FALSE(bonsaiHas(*january.image, summer.leafDark));
    EXPECT_GE(bonsaiCount(*january.image, 0xffffff), 8);  // white twig tips and snow on the mound

    const auto october = BonsaiArt::image(bonsaiTree(Species::maple), layout, 3, 10, false, 0);
    EXPECT_TRUE(bonsaiHas(*october.image, autumn.leaf));
    EXPECT_TRUE(bonsaiHas(*october.image, autumn.leafDark));
    EXPECT_FALSE(bonsaiHas(*october.image, summer.leaf));
    EXPECT_EQ(autumn.leaf, 0xe0582cu);

    // A pine keeps its pads in January, with a white line on top.
    const auto pine = BonsaiArt::image(bonsaiTree(Species::pine), layout, 3, 1, false, 0);
    EXPECT_TRUE(bonsaiHas(*pine.image, BonsaiArt::palette(Species::pine, 1).leaf));
    EXPECT_GT(bonsaiCount(*pine.image, 0xffffff), 10);
    EXPECT_EQ(BonsaiArt::palette(Species::cherry, 4).leaf, 0xf7b6d2u);
    EXPECT_EQ(BonsaiArt::palette(Species::cherry, 13), BonsaiArt::palette(Species::cherry, 7));
}

TEST(BonsaiArt, WhiteCellsStayWhiteAfterTheOutlineAndOtherEdgesDarken)
{
    const auto layout = bonsaiLayout();
    const auto image = BonsaiArt::image(bonsaiTree(Species::pine), layout, 3, 1, false, 0).image;
    const int w = image->width();
    const int h = image->height();
    int whiteEdges = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::uint32_t p = image->pixel(x, y);
            if (!p)
                continue;
            const bool edge = x == 0 || y == 0 || x == w - 1 || y == h - 1 || !image->pixel(x - 1, y) ||
                              !image->pixel(x + 1, y) || !image->pixel(x, y - 1) || !image->pixel(x, y + 1);
            if (edge && (p & 0xFFFFFF) == 0xffffff)
                ++whiteEdges;
            // No edge keeps the pine's plain leaf colour: the outline darkened it.
            if (edge) {
                EXPECT_NE(p & 0xFFFFFF, BonsaiArt::palette(Species::pine, 1).leaf) << x << "," << y;
            }
        }
    EXPECT_GT(whiteEdges, 0);
}

TEST(BonsaiArt, BarkMossComesAfterAWeekAndJuniperDeadwoodAfterTwoWeeks)
{
    const auto layout = bonsaiLayout();
    auto mossCells = [&](Species s, double age) {
        const auto image = BonsaiArt::image(bonsaiTree(s, 7), layout, 6, 6, false, age).image;
        return bonsaiCount(*image, 0x7fb85a) + bonsaiCount(*image, PixelCanvas::darken(0x7fb85a, 0.66));
    };
    EXPECT_EQ(mossCells(Species::olive, 6.9), 0);
    EXPECT_GT(mossCells(Species::olive, 300), 0);
    auto deadwood = [&](double age) {
        const auto image = BonsaiArt::image(bonsaiTree(Species::juniper, 7), layout, 6, 6, false, age).image;
        return bonsaiCount(*image, 0xe8e4da) + bonsaiCount(*image, PixelCanvas::darken(0xe8e4da, 0.66));
    };
    EXPECT_EQ(deadwood(14), 0);
    EXPECT_GT(deadwood(14.5), 0);
    // The age never reaches other species' bark.
    const auto pine = BonsaiArt::image(bonsaiTree(Species::pine, 7), layout, 6, 6, false, 100).image;
    EXPECT_EQ(bonsaiCount(*pine, 0xe8e4da), 0);
}

TEST(BonsaiArt, MilestonesPutUpToFiveFlowersOnTheMound)
{
    const auto layout = bonsaiLayout();
    const std::uint32_t flowers[] = {0xff8fb1, 0xffe45c, 0x8fd3ff, 0xb98cff};
    auto shown = [&](int milestones) {
        const auto image = BonsaiArt::image(bonsaiTree(Species::pine, 11, milestones), layout, 3, 6, false, 0).image;
        int n = 0;
        for (std::uint32_t f : flowers)
            n += bonsaiHas(*image, f) || bonsaiHas(*image, PixelCanvas::darken(f, 0.66));
        return n;
    };
    EXPECT_EQ(shown(0), 0);
    EXPECT_EQ(shown(1), 1);
    EXPECT_EQ(shown(5), 4);
    EXPECT_EQ(shown(7), 4);  // the fifth is white, kept white
    const auto seven = BonsaiArt::image(bonsaiTree(Species::pine, 11, 7), layout, 3, 6, false, 0).image;
    EXPECT_GE(bonsaiCount(*seven, 0xffffff), 1);
}

TEST(BonsaiArt, NightAddsTheGlowingMushroomAndYellowerFruit)
{
    auto layout = bonsaiLayout();
    layout.pads[2].fruit = {{0, 48}};
    const auto day = BonsaiArt::image(bonsaiTree(Species::olive), layout, 3, 6, false, 0).image;
    const auto night = BonsaiArt::image(bonsaiTree(Species::olive), layout, 3, 6, true, 0).image;
    EXPECT_TRUE(bonsaiHas(*day, 0xf2b33a));
    EXPECT_FALSE(bonsaiHas(*night, 0xf2b33a));
    EXPECT_TRUE(bonsaiHas(*night, 0xffd84a));
    EXPECT_FALSE(bonsaiHas(*day, 0x5fe8ff) || bonsaiHas(*day, PixelCanvas::darken(0x5fe8ff, 0.66)));
    EXPECT_TRUE(bonsaiHas(*night, 0x5fe8ff) || bonsaiHas(*night, PixelCanvas::darken(0x5fe8ff, 0.66)));
}

TEST(BonsaiArt, ShortTrunksRootsAndLimbsDrawNothingAndDoNotStopThePainting)
{
    auto layout = bonsaiLayout();
    layout.trunk = {{0, 0}};
    layout.limbs = {{{}, 3}, {{{0, 10}}, 3}};
    layout.roots = {{}, {{1, 1}}};
    const auto image = BonsaiArt::image(bonsaiTree(Species::pine), layout, 3, 6, false, 30).image;
    const auto pal = BonsaiArt::palette(Species::pine, 6);
    EXPECT_FALSE(bonsaiHas(*image, pal.bark));
    EXPECT_TRUE(bonsaiHas(*image, pal.leaf));
}
