#include "PropArt.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>

namespace {

using PropArt::PlantKind;
using PropArt::TextSprite;

PlantKind kindAt(int i) { return static_cast<PlantKind>(i); }

std::uint32_t gardenColour(char c)
{
    for (const PaletteEntry& e : PropArt::G())
        if (e.glyph == std::string_view(&c, 1))
            return e.colour;
    return 0xDEAD;  // not a garden colour
}

TEST(GardenPlants, PaletteHasThirtyDistinctCharactersWithTwoSharedColours)
{
    std::set<std::string_view> glyphs;
    for (const PaletteEntry& e : PropArt::G())
        glyphs.insert(e.glyph);
    EXPECT_EQ(PropArt::G().size(), 30u);
    EXPECT_EQ(glyphs.size(), 30u);
    EXPECT_EQ(gardenColour('b'), 0x7A4E2Au);
    EXPECT_EQ(gardenColour('m'), 0x7A4E2Au);
    EXPECT_EQ(gardenColour('v'), 0xA98BEAu);
    EXPECT_EQ(gardenColour('z'), 0xA98BEAu);
    EXPECT_EQ(gardenColour('P'), 0xE0588Fu);
    EXPECT_EQ(gardenColour('w'), 0xFFFFFFu);
}

TEST(GardenPlants, GrowthPicksTheStage)
{
    const auto& early = PropArt::earlyStages();
    const TextSprite tulipBloomTop = {"....r.r.r..."};
    struct Case {
        double growth;
        TextSprite expected;  // compared whole, or by its first row for the bloom
    };
    const Case cases[] = {
        {-1, early[0]},
        {0, early[0]},
        {0.0999, early[0]},
        {std::nan(""), early[0]},
        {0.1, early[1]},
        {0.3299, early[1]},
        {0.33, early[2]},
        {0.5999, early[2]},
        {0.6, PropArt::bud(PlantKind::tulip)},
        {0.9999, PropArt::bud(PlantKind::tulip)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PropArt::plantRows(PlantKind::tulip, c.growth), c.expected) << c.growth;
    for (double bloom : {1.0, 3.5, std::numeric_limits<double>::infinity()}) {
        TextSprite rows = PropArt::plantRows(PlantKind::tulip, bloom);
        ASSERT_EQ(rows.size(), 10u) << bloom;
        EXPECT_EQ(rows.front(), "....r.r.r...");
        EXPECT_EQ(rows.back(), ".....G......");
    }
    EXPECT_EQ(early[0], (TextSprite{".....mm....."}));
    EXPECT_EQ(early[1].size(), 3u);
    EXPECT_EQ(early[2].size(), 6u);
}

TEST(GardenPlants, GiantsGrowThroughTheirOwnSproutAndHalfSize)
{
    const TextSprite giantSprout = {"..gg...gg...", ".gggg.gggg..", "..ggGGGgg...", "....gGg.....",
                                    "...ggGgg....", ".....G......", ".....G......"};
    for (PlantKind giant : {PlantKind::giantPumpkin, PlantKind::wishingTree, PlantKind::bonsai}) {
        const int i = static_cast<int>(giant);
        EXPECT_EQ(PropArt::plantRows(giant, 0.05), PropArt::earlyStages()[0]) << i;
        EXPECT_EQ(PropArt::plantRows(giant, 0.1), PropArt::earlyStages()[1]) << i;
        EXPECT_EQ(PropArt::plantRows(giant, 0.5), giantSprout) << i;
        EXPECT_EQ(PropArt::plantRows(giant, 0.7), PropArt::giantRows(giant, true)) << i;
        EXPECT_EQ(PropArt::plantRows(giant, 1.0), PropArt::giantRows(giant, false)) << i;
    }
}

TEST(GardenPlants, BudsShareATemplateExceptCactusAndMushroom)
{
    const TextSprite tulip = PropArt::bud(PlantKind::tulip);
    ASSERT_EQ(tulip.size(), 9u);
    EXPECT_EQ(tulip[0], ".....r......");
    EXPECT_EQ(tulip[1], "....rrr.....");
    EXPECT_EQ(tulip[4], ".gggGG.Ggg..");
    const std::pair<PlantKind, char> colours[] = {
        {PlantKind::daisy, 'w'},     {PlantKind::carrot, 'g'},      {PlantKind::lavender, 'v'},
        {PlantKind::strawberry, 'w'}, {PlantKind::tomato, 'y'},      {PlantKind::bluebell, 'B'},
        {PlantKind::sunflower, 'y'}, {PlantKind::cherryBlossom, 'p'}, {PlantKind::frostbell, 'i'},
        {PlantKind::flytrap, 'R'},   {PlantKind::moonflower, 'l'},  {PlantKind::crystalRose, 'x'},
        {PlantKind::starLily, 'L'}};
    for (auto [kind, colour] : colours) {
        TextSprite expected = tulip;
        expected[0][5] = colour;
        expected[1].replace(4, 3, 3, colour);
        EXPECT_EQ(PropArt::bud(kind), expected) << static_cast<int>(kind);
    }
    EXPECT_EQ(PropArt::bud(PlantKind::cactus),
              (TextSprite{".....p......", "....ccc.....", "....cCc.....", "..c.cCc.....", "..cccCc.c...",
                          "....cCccc...", "....cCc....."}));
    EXPECT_EQ(PropArt::bud(PlantKind::mushroom),
              (TextSprite{"....WWW.....", "...WWWWW....", ".....W......", ".....W......", "..g..W..g..."}));
}

TEST(GardenPlants, BloomsAreTwelveWideInGardenColours)
{
    const std::size_t heights[] = {10, 10, 7, 10, 9, 10, 10, 10, 14, 8, 10, 10, 10, 13, 11, 11};
    for (int i = 0; i < 16; ++i) {
        const TextSprite rows = PropArt::plantRows(kindAt(i), 1);
        EXPECT_EQ(rows.size(), heights[i]) << i;
        for (const std::string& row : rows) {
            EXPECT_EQ(row.size(), 12u) << i << ": " << row;
            for (char c : row)
                EXPECT_TRUE(c == '.' || gardenColour(c) != 0xDEAD) << i << ": " << row;
        }
    }
}

TEST(GardenPlants, GiantSizesAndOrdinaryKindsHaveNoGiantRows)
{
    struct Case {
        PlantKind kind;
        bool half;
        std::size_t width, height;
    };
    const Case cases[] = {{PlantKind::giantPumpkin, false, 36, 16}, {PlantKind::giantPumpkin, true, 20, 9},
                          {PlantKind::wishingTree, false, 36, 26},  {PlantKind::wishingTree, true, 20, 14},
                          {PlantKind::bonsai, false, 36, 22},       {PlantKind::bonsai, true, 20, 12}};
    for (const Case& c : cases) {
        const TextSprite rows = PropArt::giantRows(c.kind, c.half);
        ASSERT_EQ(rows.size(), c.height) << static_cast<int>(c.kind) << c.half;
        for (const std::string& row : rows)
            EXPECT_EQ(row.size(), c.width);
    }
    EXPECT_TRUE(PropArt::giantRows(PlantKind::tulip, false).empty());
}

TEST(GardenPlants, HalfBonsaiMatchesItsPicture)
{
    EXPECT_EQ(PropArt::giantRows(PlantKind::bonsai, true),
              (TextSprite{"....................",
                          "......ggggggg.......",
                          "....ggGGGGGGGG......",
                          "..GGGGGGGGGGgggggg..",
                          "...GGGGG.sbGGGGGGGG.",
                          "......sb.s..sGGGG...",
                          "......sssb.ss.......",
                          "......GGGG.s........",
                          ".......GG.sb........",
                          "..........sb........",
                          "..........sb........",
                          "......sssssss......."}));
}

TEST(GardenPlants, PumpkinRibsAreEvenlySpaced)
{
    // Ribs on every sixth column (fourth at half size), counted from the centre;
    // the body spans columns 2 to 33 (2 to 17 at half size).
    for (auto [half, expected] : {std::pair{false, std::set<int>{2, 8, 14, 20, 26, 32}},
                                  std::pair{true, std::set<int>{2, 6, 10, 14}}}) {
        std::set<int> ribs;
        for (const std::string& row : PropArt::giantRows(PlantKind::giantPumpkin, half))
            for (std::size_t col = 0; col < row.size(); ++col)
                if (row[col] == 'O')
                    ribs.insert(static_cast<int>(col));
        EXPECT_EQ(ribs, expected) << half;
    }
    // The stem rises from the top of the body in the two centre columns.
    const TextSprite full = PropArt::giantRows(PlantKind::giantPumpkin, false);
    for (std::size_t row = 0; row <= 3; ++row)
        EXPECT_EQ(full[row].substr(17, 2), "GG") << row;
}

TEST(GardenPlants, WishingTreeHangsWishesAndStandsOnGround)
{
    const TextSprite tree = PropArt::giantRows(PlantKind::wishingTree, false);
    EXPECT_EQ(tree[12].substr(18, 2), "yY");
    EXPECT_EQ(tree[13][18], 'Y');
    EXPECT_EQ(tree[25].substr(13, 10), "ssssssssss");
    EXPECT_EQ(tree[25].find_first_not_of('.'), 13u);
    for (std::size_t row = 14; row < 25; ++row)
        for (std::size_t col = 16; col <= 19; ++col)
            EXPECT_TRUE(tree[row][col] == 's' || tree[row][col] == 'b') << row << "," << col;
}

}  // namespace
