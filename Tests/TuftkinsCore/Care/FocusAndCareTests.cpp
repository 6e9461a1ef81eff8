#include "Care/Care.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <map>
#include <string>

namespace focus_and_care_tests {

// Day keys of a small calendar, each with the day before it.
const std::map<std::string, std::string> dayBefore{
    {"2024-03-01", "2024-02-29"}, {"2024-03-02", "2024-03-01"}, {"2024-03-03", "2024-03-02"},
    {"2024-03-04", "2024-03-03"}, {"2024-03-05", "2024-03-04"}};
std::string previous(const std::string& key)
{
    const auto it = dayBefore.find(key);
    return it == dayBefore.end() ? std::string() : it->second;
}

TEST(DailyCare, StreaksAndMilestonesAcrossDays)
{
    DailyCare care;
    EXPECT_EQ(care.feed("2024-03-01", "2024-02-29"), std::nullopt);
    EXPECT_EQ(care.streakCount, 1);
    EXPECT_EQ(care.best, 1);
    EXPECT_EQ(care.snacksToday, 1);
    EXPECT_EQ(care.feed("2024-03-02", "2024-03-01"), std::nullopt);
    EXPECT_EQ(care.feed("2024-03-03", "2024-03-02"), 3);
    // A second snack on one day keeps the streak.
    EXPECT_EQ(care.feed("2024-03-03", "2024-03-02"), std::nullopt);
    EXPECT_EQ(care.streakCount, 3);
    EXPECT_EQ(care.snacksToday, 2);
    // Alive the day after, gone two days later.
    EXPECT_EQ(care.streak("2024-03-04", "2024-03-03"), 3);
    EXPECT_EQ(care.streak("2024-03-05", "2024-03-04"), 0);
    // A gap starts over but keeps the best.
    EXPECT_EQ(care.feed("2024-03-05", "2024-03-04"), std::nullopt);
    EXPECT_EQ(care.streakCount, 1);
    EXPECT_EQ(care.best, 3);
}

TEST(DailyCare, AClockADayAheadForAFewMinutesKeepsAThirtyDayStreak)
{
    DailyCare care;
    care.lastFed = "2024-03-03";
    care.streakCount = 30;
    care.best = 30;
    // Fed today; then the clock jumps a day ahead and a snack is given then.
    EXPECT_EQ(care.feed("2024-03-04", "2024-03-03"), std::nullopt);
    EXPECT_EQ(care.streakCount, 31);
    // Back to the true day: the day stored later than today counts as today.
    EXPECT_TRUE(care.fedToday("2024-03-03"));
    EXPECT_FALSE(care.hungry("2024-03-03", 16));
    EXPECT_EQ(care.streak("2024-03-03", "2024-03-02"), 31);
    EXPECT_EQ(care.feed("2024-03-03", "2024-03-02"), std::nullopt);
    EXPECT_EQ(care.streakCount, 31);
    // The days after carry the streak on.
    EXPECT_EQ(care.streak("2024-03-04", "2024-03-03"), 31);
    care.feed("2024-03-05", "2024-03-04");
    EXPECT_EQ(care.streakCount, 32);
}

TEST(DailyCare, EveryMilestoneAndNoneBetween)
{
    for (std::int64_t before : {2, 6, 13, 29, 49, 99, 199, 364, 365, 3, 10}) {
        DailyCare care;
        care.lastFed = "2024-03-01";
        care.streakCount = before;
        const auto got = care.feed("2024-03-02", "2024-03-01");
        const bool milestone = std::find(DailyCare::milestones.begin(), DailyCare::milestones.end(), before + 1) !=
                               DailyCare::milestones.end();
        EXPECT_EQ(got, milestone ? std::optional<std::int64_t>(before + 1) : std::nullopt) << before;
    }
}

TEST(DailyCare, HungryFromThreeInTheAfternoonUntilFed)
{
    DailyCare care;
    EXPECT_FALSE(care.hungry("2024-03-01", 14));
    EXPECT_TRUE(care.hungry("2024-03-01", 15));
    care.feed("2024-03-01", "2024-02-29");
    EXPECT_FALSE(care.hungry("2024-03-01", 23));
    EXPECT_TRUE(care.hungry("2024-03-02", 15));
}

TEST(FocusLog, RecordsKeepSixtyDaysAndSkipNothingMinutes)
{
    FocusLog log;
    log.record(0, "2024-01-01");
    log.record(-3, "2024-01-01");
    EXPECT_EQ(log.sessions, 0);
    EXPECT_TRUE(log.minutesByDay.empty());
    for (int d = 1; d <= 61; ++d) {
        char key[16];
        std::snprintf(key, sizeof key, "2024-%02d-%02d", 1 + (d - 1) / 28, 1 + (d - 1) % 28);
        log.record(25, key);
    }
    EXPECT_EQ(log.minutesByDay.size(), 60U);
    EXPECT_EQ(log.minutes("2024-01-01"), 0);
    EXPECT_EQ(log.minutes("2024-01-02"), 25);
    EXPECT_EQ(log.sessions, 61);
}

TEST(FocusLog, StreakCountsBackFromTodayOrYesterday)
{
    FocusLog log;
    EXPECT_EQ(log.streak("2024-03-03", previous), 0);
    log.record(10, "2024-03-01");
    log.record(10, "2024-03-02");
    EXPECT_EQ(log.streak("2024-03-03", previous), 2);
    log.record(5, "2024-03-03");
    EXPECT_EQ(log.streak("2024-03-03", previous), 3);
    EXPECT_EQ(log.streak("2024-03-05", previous), 0);
    // A key that does not parse ends the walk.
    EXPECT_EQ(log.streak("garbage", previous), 0);
}

TEST(FocusRun, StagesOfATwentyFiveMinuteRun)
{
    struct Case {
        double focused;
        std::int64_t stage;
    };
    for (const Case c : {Case{374, 0}, Case{375, 1}, Case{1499, 3}, Case{1500, 4}, Case{3000, 4}}) {
        FocusRun run(25, 0);
        EXPECT_EQ(run.planned, 1500);
        run.advance(c.focused, false);
        EXPECT_EQ(run.stage(), c.stage) << c.focused;
    }
    EXPECT_EQ(FocusRun(0.25, 0).planned, 60);
}

TEST(FocusRun, DistractionDoesNotGrowThePlant)
{
    FocusRun run(25, 2);
    EXPECT_FALSE(run.advance(100, false));
    EXPECT_TRUE(run.advance(5, true));
    EXPECT_FALSE(run.advance(5, true));
    EXPECT_EQ(run.currentDistraction, 10);
    EXPECT_TRUE(run.advance(1, false));
    EXPECT_EQ(run.focused(), 101);
    EXPECT_EQ(run.distractedFor, 10);
}

TEST(FocusRun, HarvestRoundsMinutesAndGivesAtLeastStageOne)
{
    FocusRun run(25, 3);
    run.advance(90, false);
    const FocusPlant plant = run.harvest("2024-03-01");
    EXPECT_EQ(plant, (FocusPlant{3, 1, "2024-03-01", 2}));
}

TEST(FocusGarden, KeepsTheNewestEightAndCountsAll)
{
    FocusGarden garden;
    for (std::int64_t i = 0; i < 9; ++i)
        garden.add(FocusPlant{i % 6, 1, "d" + std::to_string(i), i});
    ASSERT_EQ(garden.plants.size(), 8U);
    EXPECT_EQ(garden.plants.front().day, "d1");
    EXPECT_EQ(garden.total, 9);
}

TEST(FocusGarden, NextKindNeverRepeatsTheNewest)
{
    FocusGarden garden;
    EXPECT_EQ(garden.nextKind(13), 1);
    EXPECT_EQ(garden.nextKind(-13), 1);
    EXPECT_EQ(garden.nextKind(std::numeric_limits<std::int64_t>::min()), 2);
    garden.add(FocusPlant{1, 2, "d", 3});
    EXPECT_EQ(garden.nextKind(13), 2);
    garden.add(FocusPlant{5, 2, "d", 3});
    EXPECT_EQ(garden.nextKind(11), 0);
}

TEST(FocusGarden, ThirstyFromNoonUnlessWateredToday)
{
    FocusGarden garden;
    EXPECT_FALSE(garden.thirsty("2024-03-02", 13));
    garden.add(FocusPlant{0, 1, "2024-03-01", 3});
    garden.lastWatered = "2024-03-01";
    EXPECT_FALSE(garden.thirsty("2024-03-02", 11));
    EXPECT_TRUE(garden.thirsty("2024-03-02", 12));
    garden.lastWatered = "2024-03-02";
    EXPECT_FALSE(garden.thirsty("2024-03-02", 20));
    EXPECT_EQ(garden.plantsOn("2024-03-01"), 1);
}

TEST(Distraction, AppsAndTitleWords)
{
    struct Case {
        std::optional<std::string> app;
        std::optional<std::string> title;
        bool distracting;
    };
    const Case cases[] = {
        {"com.hnc.Discord", std::nullopt, true},
        {"discord", std::nullopt, true},
        {"XTerm", std::nullopt, false},
        {"XTerm", "Watching YouTube - Browser", true},
        {std::nullopt, "X", false},
        {std::nullopt, "Home / X", true},
        {std::nullopt, "", false},
        {std::nullopt, std::nullopt, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Distraction::isDistracting(c.app, c.title), c.distracting)
            << c.app.value_or("-") << " " << c.title.value_or("-");
}

}  // namespace focus_and_care_tests
