#include "Sky/SkyClock.h"

#include <gtest/gtest.h>

namespace {
// Tuesday 14 November 2023, 22:13:20 UTC.
constexpr double skyWall = 1.7e9;
}  // namespace

TEST(SkyClock, LocalMonthAndHourFollowTheOffset)
{
    struct Case {
        double wall;
        double offset;
        std::int64_t month;
        std::int64_t hour;
    };
    const Case cases[] = {
        {skyWall, 0, 11, 22},
        {skyWall, 7200, 11, 0},                // past midnight two hours ahead
        {1704067199, 0, 12, 23},               // 31 December 2023, 23:59:59 UTC
        {1704067199, 1, 1, 0},                 // a second later, locally
        {1709208000, -5 * 3600, 2, 7},         // 29 February 2024, 12:00 UTC, five hours behind
        {951782400, 0, 2, 0},                  // 29 February 2000
        {-86400, 0, 12, 0},                    // 31 December 1969
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SkyClock::localMonth(c.wall, c.offset), c.month) << c.wall;
        EXPECT_EQ(SkyClock::localHour(c.wall, c.offset), c.hour) << c.wall;
    }
}

TEST(SkyClock, OverridesHoldUntilTheirEndThenClear)
{
    std::optional<SkyClock::SeasonOverride> season = SkyClock::SeasonOverride{4, skyWall + 600};
    EXPECT_EQ(SkyClock::month(season, skyWall + 599, 0), 4);
    EXPECT_TRUE(season);
    EXPECT_EQ(SkyClock::month(season, skyWall + 600, 0), 11);
    EXPECT_FALSE(season);

    std::optional<SkyClock::NightOverride> night = SkyClock::NightOverride{false, skyWall + 600};
    EXPECT_FALSE(SkyClock::night(night, skyWall, 0));
    EXPECT_TRUE(SkyClock::night(night, skyWall + 600, 0));
    EXPECT_FALSE(night);
    // Night runs from 19:00 to 06:00.
    EXPECT_FALSE(SkyClock::night(night, skyWall, -3 * 3600 - 801));  // 18:59:59 local
    EXPECT_TRUE(SkyClock::night(night, skyWall, -3 * 3600 - 800));   // 19:00:00 local
    EXPECT_TRUE(SkyClock::night(night, skyWall, 7 * 3600 + 2799));   // 05:59:59 local
    EXPECT_FALSE(SkyClock::night(night, skyWall, 7 * 3600 + 2800));  // 06:00:00 local
}
