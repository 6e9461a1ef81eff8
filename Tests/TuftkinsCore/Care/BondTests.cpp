#include "Care/Care.h"

#include <gtest/gtest.h>

namespace {

struct LevelCase {
    Bond bond;
    std::int64_t level;
    std::string_view name;
    std::optional<double> toNext;
};

TEST(BondLevels, ScoreGivesLevelNameAndPointsToNext)
{
    const std::vector<LevelCase> cases{
        {{}, 0, "New friend", 4.0},
        {{.daysTogether = 1}, 0, "New friend", 2.5},
        {{.pets = 9}, 0, "New friend", 4.0 - 3.6},
        {{.pets = 10}, 1, "Pal", 11.0},
        {{.pokes = 39}, 0, "New friend", 4.0 - 3.9},
        {{.hoursTogether = 30}, 2, "Friend", 25.0},
        {{.daysTogether = 10, .pets = 1, .pokes = 1, .hoursTogether = 2, .focusSessions = 9}, 2, "Friend",
         40.0 - 25.5},
        {{.daysTogether = 59, .hoursTogether = 0.98, .focusSessions = 1}, 3, "Best friend", 90.0 - 89.99},
        {{.daysTogether = 60}, 4, "Kindred spirit", std::nullopt},
        {{.daysTogether = 600}, 4, "Kindred spirit", std::nullopt},
        // A negative score (never counted, only loaded) stays at the first level.
        {{.pets = -50}, 0, "New friend", 4.0 + 20.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bond.score());
        EXPECT_EQ(c.bond.level(), c.level);
        EXPECT_EQ(c.bond.name(), c.name);
        EXPECT_DOUBLE_EQ(c.bond.strength(), static_cast<double>(c.level) / 4.0);
        ASSERT_EQ(c.bond.pointsToNext().has_value(), c.toNext.has_value());
        if (c.toNext) {
            EXPECT_NEAR(*c.bond.pointsToNext(), *c.toNext, 1e-9);
        }
    }
}

TEST(BondLevels, ExactThresholdsReachTheirLevel)
{
    // 4, 15, 40 and 90 points exactly, made of focus sessions alone.
    for (std::int64_t level = 1; level < 5; ++level) {
        const Bond b{.focusSessions = static_cast<std::int64_t>(Bond::thresholds[static_cast<std::size_t>(level)])};
        EXPECT_EQ(b.level(), level);
        const Bond below{.hoursTogether = 2 * (Bond::thresholds[static_cast<std::size_t>(level)] - 0.02)};
        EXPECT_EQ(below.level(), level - 1);
    }
}

}  // namespace
