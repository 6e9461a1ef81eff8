// The village's painters: the biome houses, the build-site house cut into
// blocks, overgrown and dressed for the season, the merchant, the amenities,
// the mine, the night spirit and the owner colours.

#include "AdventureArt.h"
#include "BuildArt.h"
#include "HouseArt.h"
#include "OwnerArt.h"
#include "StoryArt.h"
#include "TestPictures.h"
#include "VillageArt.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// The (x, y) cells, y up, in which two canvases differ.
std::vector<std::pair<int, int>> houseDiff(const PixelCanvas& a, const PixelCanvas& b)
{
    std::vector<std::pair<int, int>> out;
    for (int y = 0; y < a.h(); ++y)
        for (int x = 0; x < a.w(); ++x)
            if (a.get(x, y) != b.get(x, y))
                out.emplace_back(x, y);
    return out;
}

std::vector<std::pair<int, int>> imageDiff(const Image& a, const Image& b)
{
    std::vector<std::pair<int, int>> out;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                out.emplace_back(x, a.height() - 1 - y);
    return out;
}

std::uint32_t rgb(const Image& image, int x, int yUp)
{
    return image.pixel(x, image.height() - 1 - yUp) & 0xFFFFFF;
}

bool opaqueAt(const Image& image, int x, int yUp)
{
    return Image::alphaOf(image.pixel(x, image.height() - 1 - yUp)) == 255;
}

}  // namespace

// ---- Biome houses ----

TEST(HouseArt, EveryHouseHasItsSizeInWholeBlocksAndPaintsTheSameTwice)
{
    struct Row {
        const char* name;
        std::function<PixelCanvas(bool)> paint;
        int w, h;
        std::size_t litPixels;  // at most this many pixels change when lit
    };
    const std::vector<Row> rows{
        {"igloo", HouseArt::igloo, 35, 30, 120},
        {"adobe", HouseArt::adobe, 35, 35, 120},
        {"temple", HouseArt::temple, 35, 40, 120},
        {"mushroom", HouseArt::mushroomHouse, 35, 40, 700},  // the whole cap glows
        {"spire", HouseArt::spire, 30, 50, 120},
        {"lighthouse", HouseArt::lighthouse, 30, 50, 120},
        {"cottage", [](bool lit) { return HouseArt::cottage(Biome::meadow, lit); }, 35, 45, 120},
    };
    for (const Row& row : rows) {
        for (const bool lit : {false, true}) {
            const PixelCanvas house = row.paint(lit);
            EXPECT_EQ(house.w(), row.w) << row.name;
            EXPECT_EQ(house.h(), row.h) << row.name;
            EXPECT_EQ(house.w() % 5, 0);
            EXPECT_EQ(house.h() % 5, 0);
            EXPECT_EQ(house, row.paint(lit)) << row.name << " is the same every time";
        }
        const auto diff = houseDiff(row.paint(false), row.paint(true));
        EXPECT_FALSE(diff.empty()) << row.name << ": lit shows";
        EXPECT_LT(diff.size(), row.litPixels) << row.name << ": only the lights change";
    }
}

TEST(HouseArt, TheCottageRoofAndBushFlowerFollowTheBiome)
{
    struct Row {
        Biome biome;
        std::uint32_t roofLight;
        std::uint32_t flower;
    };
    for (const Row& row : std::vector<Row>{{Biome::cherry, 0xF7B6D2, 0xFF9EC7},
                                           {Biome::autumn, 0xE07A44, 0xFFE45C},
                                           {Biome::meadow, 0xE06060, 0xFFE45C},
                                           {Biome::snow, 0xE06060, 0xFFE45C}}) {
        const PixelCanvas c = HouseArt::cottage(row.biome, false);
        EXPECT_EQ(c.get(2, 26), row.roofLight) << row.biome.rawValue();
        EXPECT_EQ(c.get(1, 3), row.flower) << row.biome.rawValue();
    }
    // The four window panes: glass, and glint in their top-left corner.
    const PixelCanvas day = HouseArt::cottage(Biome::meadow, false);
    const PixelCanvas night = HouseArt::cottage(Biome::meadow, true);
    EXPECT_EQ(day.get(21, 11), 0x9FD8F0u);
    EXPECT_EQ(night.get(21, 11), 0xFFE08Au);
    EXPECT_EQ(night.get(20, 12), 0xFFF3C4u);
}

TEST(HouseArt, ScalingAColourMultipliesEachChannelAndClamps)
{
    EXPECT_EQ(PixelCanvas::scale(0xFF123456, 1), 0x123456u) << "bits above the colour are dropped";
    EXPECT_EQ(PixelCanvas::scale(0x10A0FF, 2), 0x20FFFFu);
    EXPECT_EQ(PixelCanvas::scale(0x808080, 0), 0u);
    EXPECT_EQ(PixelCanvas::scale(0x0A0A0A, 0.55), 0x050505u) << "truncated";
}

// ---- Build-site houses ----

TEST(BuildArt, CellsGrowFromTheBottomRowLeftToRightAndSkipTheAir)
{
    for (const Biome biome : Biome::allCases()) {
        const auto& cells = BuildArt::cells(biome);
        const PixelCanvas& house = BuildArt::sprite(biome, false);
        ASSERT_FALSE(cells.empty()) << biome.rawValue();
        EXPECT_LT(cells.size(), static_cast<std::size_t>(house.w() / 5 * (house.h() / 5)) + 1);
        for (std::size_t k = 1; k < cells.size(); ++k) {
            const auto& a = cells[k - 1];
            const auto& b = cells[k];
            EXPECT_TRUE(a.row < b.row || (a.row == b.row && a.column < b.column)) << biome.rawValue() << " " << k;
        }
        for (const auto& cell : cells)
            EXPECT_EQ(cell.mark, '#');
        EXPECT_EQ(&BuildArt::sprite(biome, false), &house) << "painted once";
    }
    // The cottage's roof leaves the air beside it out.
    const auto& cottage = BuildArt::cells(Biome::meadow);
    EXPECT_LT(cottage.size(), 7u * 9u);
}

TEST(BuildArt, BlocksShowTheFirstCellsAndOnlyACompleteHouseIsLit)
{
    const Biome biome = Biome::meadow;
    const auto& cells = BuildArt::cells(biome);
    const int all = static_cast<int>(cells.size());
    EXPECT_EQ(BuildArt::image(biome, 0, false), nullptr);
    EXPECT_EQ(BuildArt::image(biome, -3, true), nullptr);

    const auto one = BuildArt::image(biome, 1, false);
    ASSERT_NE(one, nullptr);
    const auto first = cells.front();
    for (int y = 0; y < one->height(); ++y)
        for (int x = 0; x < one->width(); ++x) {
            const int yUp = one->height() - 1 - y;
            const bool inFirst = x / 5 == first.column && yUp / 5 == first.row;
            if (!inFirst) {
                EXPECT_FALSE(opaqueAt(*one, x, yUp)) << x << "," << yUp;
            }
        }

    const auto almost = BuildArt::image(biome, all - 1, true);
    const auto complete = BuildArt::image(biome, all, true);
    const auto beyond = BuildArt::image(biome, all + 40, true);
    EXPECT_EQ(*complete, *beyond) << "more blocks than cells show the complete house";
    EXPECT_EQ(*complete, *BuildArt::sprite(biome, true).image());
    const PixelCanvas unlit = BuildArt::sprite(biome, false);
    const auto last = cells.back();
    for (int y = last.row * 5; y < last.row * 5 + 5; ++y)
        for (int x = last.column * 5; x < last.column * 5 + 5; ++x)
            EXPECT_FALSE(opaqueAt(*almost, x, y)) << "the last cell stays empty";
    EXPECT_EQ(rgb(*almost, 21, 11), 0x9FD8F0u) << "an unfinished house is never lit";
    EXPECT_EQ(*BuildArt::image(biome, all, false, 0, 1, std::nullopt), *unlit.image());
    EXPECT_EQ(*BuildArt::image(biome, all, false, 0, 9, 7), *unlit.image()) << "summer dresses nothing";
}

TEST(BuildArt, OvergrowthAndSeasonsAreSeededAndStayOnTheHouse)
{
    const Biome biome = Biome::snow;
    const int all = static_cast<int>(BuildArt::cells(biome).size());
    const auto plain = BuildArt::image(biome, all, false);
    std::size_t previous = 0;
    for (int stage = 1; stage <= 4; ++stage) {
        const auto grown = BuildArt::image(biome, all, false, stage, 5);
        EXPECT_EQ(*grown, *BuildArt::image(biome, all, false, stage, 5)) << "the same seed, the same moss";
        const auto diff = imageDiff(*plain, *grown);
        EXPECT_GT(diff.size(), previous) << "stage " << stage << " grows more";
        previous = diff.size();
    }
    // Moss and vines only recolour the house: stage 2 paints no new cell.
    const auto mossy = BuildArt::image(biome, all, false, 2, 5);
    for (int y = 0; y < mossy->height(); ++y)
        for (int x = 0; x < mossy->width(); ++x)
            if (opaqueAt(*mossy, x, y)) {
                EXPECT_TRUE(opaqueAt(*plain, x, y)) << x << "," << y;
            }

    // January snows on every top edge; the top row is never dressed.
    PixelCanvas winter = BuildArt::sprite(biome, false);
    const PixelCanvas before = winter;
    BuildArt::dressForSeason(winter, 1, 3);
    for (int x = 0; x < before.w(); ++x)
        for (int y = before.h() - 2; y >= 0; --y)
            if (before.get(x, y) && !before.get(x, y + 1)) {
                EXPECT_TRUE(winter.get(x, y + 1) == 0xFFFFFFu || winter.get(x, y + 1) == 0xEAF4FFu) << x << "," << y;
            }
    PixelCanvas summer = before;
    BuildArt::dressForSeason(summer, 7, 3);
    EXPECT_EQ(summer, before);
    PixelCanvas odd = before;
    BuildArt::dressForSeason(odd, 13, 3);
    EXPECT_EQ(odd, before);
}

TEST(BuildArt, ARoofTreeNeedsFiveRowsAboveTheRoof)
{
    PixelCanvas low(20, 20);
    low.rect(0, 0, 20, 6, 0x888888);
    PixelCanvas grown = low;
    BuildArt::overgrow(grown, 4, 1);
    bool trunk = false;
    for (int x = 0; x < 20; ++x)
        trunk = trunk || grown.get(x, 6) == 0x6B4428u;
    EXPECT_TRUE(trunk) << "room above: a tree";
    PixelCanvas tall(20, 20);
    tall.rect(0, 0, 20, 17, 0x888888);
    BuildArt::overgrow(tall, 4, 1);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            EXPECT_NE(tall.get(x, y), 0x6B4428u) << "no room: no tree";
}

// ---- Merchant, items, mine, spirit, owner colours ----

TEST(VillageArt, ItemsHaveTheirSizesAndOnlyTheirOwnPartsChange)
{
    using VillageArt::Item;
    struct Row {
        Item item;
        int w, h;
        bool nightChanges;
        bool frameChanges;
    };
    for (const Row& row : std::vector<Row>{{Item::lamps, 50, 20, true, false},
                                           {Item::well, 22, 24, false, false},
                                           {Item::spring, 40, 12, true, false},
                                           {Item::windmill, 26, 50, true, true},
                                           {Item::arch, 30, 32, true, false}}) {
        const auto day = VillageArt::item(row.item, false, 0);
        EXPECT_EQ(day->width(), row.w);
        EXPECT_EQ(day->height(), row.h);
        EXPECT_EQ(*VillageArt::item(row.item, true, 0) != *day, row.nightChanges) << static_cast<int>(row.item);
        EXPECT_EQ(*VillageArt::item(row.item, false, 1) != *day, row.frameChanges) << static_cast<int>(row.item);
        EXPECT_EQ(*VillageArt::item(row.item, false, 2), *day) << "only the parity counts";
    }
    // The windmill's night lights only its window.
    for (const auto& [x, y] : imageDiff(*VillageArt::item(Item::windmill, false, 0), *VillageArt::item(Item::windmill, true, 0))) {
        EXPECT_GE(x, 13);
        EXPECT_LE(x, 17);
        EXPECT_GE(y, 13);
        EXPECT_LE(y, 18);
    }
    // The lamps are never outlined: their posts keep their colour.
    EXPECT_EQ(rgb(*VillageArt::item(Item::lamps, false, 0), 4, 5), 0x3A3A44u);
}

TEST(VillageArt, TheMineLampIsTheOnlyDifferenceAtNight)
{
    const auto day = AdventureArt::mine(false);
    const auto night = AdventureArt::mine(true);
    EXPECT_EQ(day->width(), 40);
    EXPECT_EQ(day->height(), 22);
    const auto diff = imageDiff(*day, *night);
    EXPECT_EQ(diff.size(), 5u);
    EXPECT_EQ(rgb(*night, 27, 11), 0xFFF3A0u);
    EXPECT_EQ(rgb(*day, 20, 5), 0x1E1A22u) << "the dark tunnel";
}

TEST(VillageArt, TheSpiritFlipsItsAntennaeBetweenTwoSharedFrames)
{
    const auto& spread = StoryArt::spirit(0);
    const auto& upright = StoryArt::spirit(1);
    EXPECT_EQ(spread->width(), 6);
    EXPECT_EQ(spread->height(), 6);
    EXPECT_EQ(spread.get(), StoryArt::spirit(4).get());
    EXPECT_EQ(upright.get(), StoryArt::spirit(-1).get());
    const auto diff = imageDiff(*spread, *upright);
    for (const auto& [x, y] : diff)
        EXPECT_EQ(y, 5) << "only the antennae tips move";
    EXPECT_EQ(diff.size(), 4u);
}

TEST(VillageArt, OwnerColoursHashTheNameScalars)
{
    EXPECT_EQ(OwnerArt::color(""), 0xE8574Au);
    EXPECT_EQ(OwnerArt::color("a"), 0x3F7FE0u);
    EXPECT_EQ(OwnerArt::color("ab"), 0x3F7FE0u) << "97 × 31 + 98 = 3105, entry 1";
    // "é" is one scalar, 233: entry 1 too, not the entry of its two bytes.
    EXPECT_EQ(OwnerArt::color("\u00E9"), 0x3F7FE0u);
    EXPECT_EQ(OwnerArt::color("kindlet"), OwnerArt::color("kindlet"));
}
