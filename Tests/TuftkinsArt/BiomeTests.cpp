#include "Biome.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <unordered_set>

namespace {

using Shelf = Biome::ShelfStyle;

TEST(Biome, RawTextsRoundTripInDeclarationOrder)
{
    const std::string_view texts[] = {"meadow", "snow", "desert", "jungle", "glowshroom",
                                      "crystal", "cherry", "autumn", "sky"};
    ASSERT_EQ(Biome::allCases().size(), 9u);
    for (std::size_t i = 0; i < 9; ++i) {
        Biome biome = Biome::allCases()[i];
        EXPECT_EQ(static_cast<std::size_t>(static_cast<Biome::Case>(biome)), i);
        EXPECT_EQ(biome.rawValue(), texts[i]);
        EXPECT_EQ(Biome::fromRawValue(texts[i]), biome);
    }
}

TEST(Biome, OnlyExactRawTextsAreBiomes)
{
    for (std::string_view text : {"", "Meadow", "SNOW", " sky", "sky ", "glow shroom", "mine", "item:spring"})
        EXPECT_EQ(Biome::fromRawValue(text), std::nullopt) << text;
    // A string with an embedded NUL is not cut short at it.
    EXPECT_EQ(Biome::fromRawValue(std::string_view("sky\0x", 5)), std::nullopt);
}

TEST(Biome, HashesApartForCacheKeys)
{
    std::unordered_set<Biome> seen(Biome::allCases().begin(), Biome::allCases().end());
    EXPECT_EQ(seen.size(), 9u);
}

TEST(Biome, PickFollowsShelfSeedAndSeason)
{
    constexpr std::uint64_t largest = std::numeric_limits<std::uint64_t>::max();
    struct Case {
        Shelf shelf;
        std::uint64_t seed;
        int month;
        Biome expected;
    };
    const Case cases[] = {
        // Four shelves force their biome in every month, also outside the calendar.
        {Shelf::stone, 3, 7, Biome::crystal},
        {Shelf::stone, largest, 0, Biome::crystal},
        {Shelf::leaf, 6, 1, Biome::jungle},
        {Shelf::cloud, 0, 13, Biome::sky},
        {Shelf::mushroom, 8, 4, Biome::glowshroom},
        // Seed 0 and 6 fall in the shared start of every list.
        {Shelf::plank, 0, 1, Biome::meadow},
        {Shelf::plank, 0, 7, Biome::meadow},
        {Shelf::plank, 6, 4, Biome::snow},
        {Shelf::plank, 6, 10, Biome::snow},
        {Shelf::plank, 6, 7, Biome::snow},
        // Seed 7 reaches the season's first extra entry, or wraps in summer.
        {Shelf::plank, 7, 12, Biome::snow},
        {Shelf::plank, 7, 4, Biome::cherry},
        {Shelf::plank, 7, 10, Biome::autumn},
        {Shelf::plank, 7, 7, Biome::meadow},
        {Shelf::plank, 8, 1, Biome::snow},
        {Shelf::plank, 8, 7, Biome::meadow},
        {Shelf::plank, 8, 5, Biome::cherry},
        {Shelf::plank, 8, 9, Biome::autumn},
        {Shelf::plank, 8, 2, Biome::snow},
        {Shelf::plank, 9, 3, Biome::meadow},
        // Months outside 1 to 12 behave like summer.
        {Shelf::plank, 7, 0, Biome::meadow},
        {Shelf::plank, 7, 13, Biome::meadow},
        {Shelf::plank, 7, -1, Biome::meadow},
        // The seed is an unsigned remainder: 2^64 - 1 is 1 mod 7 and 6 mod 9.
        {Shelf::plank, largest, 7, Biome::meadow},
        {Shelf::plank, largest, 1, Biome::snow},
        // Every other shelf draws from the same list.
        {Shelf::branch, 2, 7, Biome::desert},
        {Shelf::swing, 3, 7, Biome::jungle},
        {Shelf::basket, 4, 7, Biome::autumn},
        {Shelf::carpet, 5, 7, Biome::cherry},
        {Shelf::treehouse, 6, 7, Biome::snow},
        {Shelf::snail, 16, 3, Biome::cherry},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Biome::pick(c.shelf, c.seed, c.month), c.expected)
            << "shelf " << static_cast<int>(c.shelf) << " seed " << c.seed << " month " << c.month;
}

TEST(Biome, TheListNeverGivesTheForcedBiomes)
{
    for (int month = 0; month <= 13; ++month)
        for (std::uint64_t seed = 0; seed < 20; ++seed) {
            Biome b = Biome::pick(Shelf::plank, seed, month);
            EXPECT_TRUE(b != Biome::glowshroom && b != Biome::crystal && b != Biome::sky);
        }
}

}  // namespace
