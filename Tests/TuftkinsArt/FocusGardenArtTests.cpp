#include "FocusGardenArt.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <utility>

namespace focus_garden_art_tests {

using Cells = std::map<std::pair<int, int>, std::uint32_t>;

// The painted cells of one plant standing on (20, 2), as offsets from there.
Cells paint(std::int64_t kind, std::int64_t stage, bool droop)
{
    PixelCanvas canvas(40, 20);
    FocusGardenArt::plant(canvas, 20, 2, kind, stage, droop);
    Cells out;
    for (int x = 0; x < canvas.w(); ++x)
        for (int y = 0; y < canvas.h(); ++y)
            if (const auto c = canvas.get(x, y))
                out[{x - 20, y - 2}] = *c;
    return out;
}

constexpr std::uint32_t D = 0x5E9E46, L = 0x7FCB5A, white = 0xFFFFFF, gold = 0xF2C230, red = 0xE0453A,
                        pink = 0xF27BA0, stalk = 0xF3E8D2, trunk = 0x6B4428, dullD = 0x8A9A4A;

TEST(FocusGardenArt, PlantsMatchTheirPictures)
{
    struct Case {
        std::int64_t kind;
        std::int64_t stage;
        Cells cells;
    };
    const Case cases[] = {
        {0, 0, {{{0, 0}, 0xC9A15A}}},
        {0, 1, {{{0, 0}, D}, {{0, 1}, D}, {{-1, 1}, L}, {{1, 1}, L}}},
        {0,
         4,
         {{{0, 0}, D}, {{0, 1}, D}, {{0, 2}, D}, {{0, 3}, D}, {{0, 4}, D}, {{0, 5}, D}, {{-1, 1}, L}, {{1, 2}, L},
          {{-2, 3}, L}, {{-1, 3}, L}, {{0, 6}, white}, {{-1, 7}, white}, {{1, 7}, white}, {{0, 8}, white},
          {{0, 7}, gold}}},
        {1,
         4,
         {{{0, 0}, D}, {{0, 1}, D}, {{0, 2}, D}, {{0, 3}, D}, {{0, 4}, D}, {{0, 5}, D}, {{-1, 1}, L}, {{1, 2}, L},
          {{-2, 3}, L}, {{-1, 3}, L}, {{-1, 6}, red}, {{0, 6}, red}, {{1, 6}, red}, {{-1, 7}, red}, {{0, 7}, red},
          {{1, 7}, red}, {{-1, 8}, red}, {{1, 8}, red}, {{0, 8}, pink}}},
        {4, 1, {{{0, 0}, stalk}, {{-1, 1}, red}, {{0, 1}, red}, {{1, 1}, red}, {{-1, 2}, red}, {{0, 2}, red},
                {{1, 2}, red}, {{0, 3}, red}}},
        {5, 1, {{{0, 0}, trunk}, {{0, 1}, D}, {{0, 2}, D}}},
        {3,
         2,
         {{{0, 0}, D}, {{0, 1}, D}, {{0, 2}, D}, {{0, 3}, D}, {{-1, 1}, L}, {{-1, 2}, L}, {{1, 2}, L}, {{-2, 3}, L},
          {{-1, 3}, L}, {{1, 3}, L}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(paint(c.kind, c.stage, false), c.cells) << "kind " << c.kind << " stage " << c.stage;
}

TEST(FocusGardenArt, ADroopingDaisyLeansRight)
{
    const Cells cells = paint(0, 4, true);
    EXPECT_EQ(cells.at({1, 6}), gold);
    EXPECT_EQ(cells.count({0, 7}), 0U);
    EXPECT_EQ(cells.at({1, 4}), dullD);
    EXPECT_EQ(cells.at({0, 0}), dullD);
}

TEST(FocusGardenArt, ADroopingMushroomCapCoversItsStalk)
{
    const Cells cells = paint(4, 1, true);
    EXPECT_EQ(cells.at({0, 0}), red);
    EXPECT_EQ(cells.at({0, 2}), red);
    EXPECT_EQ(cells.count({0, 3}), 0U);
}

// The columns of the planter picture that hold anything above the soil.
std::set<int> plantColumns(const PixelCanvas& c)
{
    std::set<int> xs;
    for (int x = 0; x < c.w(); ++x)
        for (int y = 5; y < c.h(); ++y)
            if (c.get(x, y))
                xs.insert(x);
    return xs;
}

TEST(FocusGardenArt, ThePlanterShowsTheNewestEight)
{
    std::vector<FocusGardenArt::PlantLook> plants;
    for (int i = 0; i < 10; ++i)
        plants.push_back({5, 1});  // a one-pixel-wide pine
    const PixelCanvas c = FocusGardenArt::planter(plants, std::nullopt, false);
    EXPECT_EQ(c.w(), 80);
    EXPECT_EQ(c.h(), 19);
    EXPECT_EQ(plantColumns(c), (std::set<int>{8, 17, 26, 35, 44, 53, 62, 71}));
    // No seedling marker without a run.
    EXPECT_NE(c.get(35, 1), std::optional<std::uint32_t>(0xF2D27A));
}

TEST(FocusGardenArt, TheSeedlingFollowsTheHarvestedPlants)
{
    const std::vector<FocusGardenArt::PlantLook> plants(3, {5, 1});
    const PixelCanvas c = FocusGardenArt::planter(plants, FocusGardenArt::Growing{0, 0, false}, false);
    EXPECT_EQ(plantColumns(c), (std::set<int>{8, 17, 26, 35}));
    EXPECT_TRUE(c.get(35, 5));
    EXPECT_FALSE(c.get(35, 6));
    for (int x : {34, 35, 36})
        EXPECT_EQ(c.get(x, 1), std::optional<std::uint32_t>(0xF2D27A)) << x;
}

TEST(FocusGardenArt, ThirstTurnsTheSoilAndDroopsThePlants)
{
    const std::vector<FocusGardenArt::PlantLook> plants(1, {0, 1});
    const PixelCanvas wet = FocusGardenArt::planter(plants, std::nullopt, false);
    const PixelCanvas dry = FocusGardenArt::planter(plants, std::nullopt, true);
    // The soil's top edge is outlined like every edge.
    EXPECT_EQ(wet.get(40, 4), PixelCanvas::darken(0x5A3A22, 0.6));
    EXPECT_EQ(dry.get(40, 4), PixelCanvas::darken(0x8A6A4A, 0.6));
    EXPECT_NE(wet, dry);
}

}  // namespace focus_garden_art_tests
