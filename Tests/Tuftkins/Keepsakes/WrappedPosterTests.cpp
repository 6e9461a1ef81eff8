#include "Keepsakes/WrappedPoster.h"

#include "Companion/SessionLog.h"
#include "Engine/World.h"
#include "KeepsakeFixture.h"

#include <gtest/gtest.h>

namespace {

using KeepsakeTest::Home;
using KeepsakeTest::localTime;

DayLogDay day(std::int64_t edits, std::int64_t tasks)
{
    DayLogDay d;
    d.edits = edits;
    d.tasks = tasks;
    return d;
}

TEST(WrappedPoster, HoursShowOneDecimalBelowTenThenWholeHours)
{
    const std::vector<std::pair<double, std::string>> cases{
        {0, "0.0"}, {9.94, "9.9"}, {9.96, "10.0"}, {10.4, "10"}, {10.5, "11"}, {123.49, "123"}};
    for (const auto& [hours, text] : cases)
        EXPECT_EQ(WrappedPoster::hoursText(hours), text) << hours;
}

TEST(WrappedPoster, AMonthWithEverythingListsNineTilesOfWhichSixAreDrawn)
{
    WrappedPoster::Month month;
    month.year = 2025;
    month.month = 3;
    month.days[3] = day(10, 2);
    month.days[4] = day(1, 1);
    month.days[4].houses = 1;
    month.days[4].gems = 2;
    month.days[4].minutes = 90;
    month.sessions = 1;
    month.longestSession = 3900;
    month.greenRuns = 1;
    const auto tiles = WrappedPoster::tiles(month);
    ASSERT_EQ(tiles.size(), 9u);
    EXPECT_EQ(tiles[0], (std::pair<std::string, std::string>{"11", "file edits \u00B7 a leaf each"}));
    EXPECT_EQ(tiles[2], (std::pair<std::string, std::string>{"1.5", "hours beside Claude"}));
    EXPECT_EQ(tiles[3].second, "days you worked with Claude");
    EXPECT_EQ(tiles[4], (std::pair<std::string, std::string>{"2", "days in a row at best"}));
    EXPECT_EQ(tiles[5].second, "session \u00B7 longest 1 h 5 min");
    EXPECT_EQ(tiles[6].second, "green test run");
    EXPECT_EQ(tiles[7].second, "building added to the village");
    EXPECT_EQ(tiles[8].second, "gems dug up");
}

TEST(WrappedPoster, OneActiveDayHasNoStreakTileAndASingularDay)
{
    WrappedPoster::Month month;
    month.year = 2025;
    month.month = 3;
    month.days[9] = day(0, 1);
    month.days[10] = day(0, 0);
    EXPECT_EQ(month.streak(), 1);
    const auto tiles = WrappedPoster::tiles(month);
    ASSERT_EQ(tiles.size(), 4u);
    EXPECT_EQ(tiles[3], (std::pair<std::string, std::string>{"1", "day you worked with Claude"}));
}

TEST(WrappedPoster, CalendarStartsOnMondayAndSundayIsTheLastColumn)
{
    WrappedPoster::Month month;
    month.year = 2025;
    month.month = 6;  // 1 June 2025 was a Sunday
    EXPECT_EQ(WrappedPoster::firstColumn(month), 6);
    EXPECT_EQ(month.dayCount(), 30);
    month.month = 9;  // a Monday
    EXPECT_EQ(WrappedPoster::firstColumn(month), 0);
    month.year = 2024;
    month.month = 2;
    EXPECT_EQ(month.dayCount(), 29);
    EXPECT_EQ(month.title(), "February 2024");
}

TEST(WrappedPoster, GatherTakesTheMonthsDaysTreesAndSessions)
{
    KeepsakeTest::GuiApp gui;
    World world{3};
    const double inMarch = localTime(2025, 3, 10, 12, 0);
    Bonsai old = Bonsai::planted("old", localTime(2024, 12, 1, 9, 0));  // logged this month
    Bonsai seen = Bonsai::planted("seen", inMarch);                     // seen, nothing logged
    Bonsai other = Bonsai::planted("other", localTime(2025, 1, 5, 9, 0));
    world.bonsaiBook.trees = {seen, other, old};
    std::map<std::string, DayLogDay> log;
    log["2025-03-02"] = day(5, 1);
    log["2025-03-02"].projects = std::map<std::string, std::int64_t>{{"old", 0}};
    log["2025-02-28"] = day(99, 9);
    log["2025-03-31"] = day(2, 0);
    SessionRecord early;
    early.started = inMarch;
    early.ended = inMarch + 600;
    early.testsPassed = {1, 2};
    SessionRecord running;
    running.started = inMarch + 1000;
    SessionRecord april;
    april.started = localTime(2025, 4, 1, 9, 0);
    april.testsPassed = {1};

    const auto month = WrappedPoster::gather(2025, 3, world, log, {early, running, april}, inMarch + 4600);
    EXPECT_EQ(month.days.size(), 2u);
    EXPECT_EQ(month.edits(), 7);
    ASSERT_EQ(month.trees.size(), 2u);
    // A logged tree, even with 0 edits, before one only seen this month.
    EXPECT_EQ(month.trees[0].tree.project, "old");
    EXPECT_EQ(month.trees[0].edits, 0);
    EXPECT_EQ(month.trees[1].tree.project, "seen");
    EXPECT_EQ(month.trees[1].edits, std::nullopt);
    EXPECT_EQ(month.sessions, 2);
    EXPECT_DOUBLE_EQ(month.longestSession, 3600);
    EXPECT_EQ(month.greenRuns, 2);
    EXPECT_EQ(month.busiest(), (std::pair<int, std::int64_t>{2, 5}));
}

TEST(WrappedPoster, TheSampleIsTheSameEveryTime)
{
    const double now = localTime(2025, 3, 20, 12, 0);
    const auto a = WrappedPoster::sample(now);
    const auto b = WrappedPoster::sample(now);
    EXPECT_EQ(a.year, 2025);
    EXPECT_EQ(a.month, 3);
    EXPECT_EQ(a.days, b.days);
    ASSERT_EQ(a.trees.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(a.trees[i].tree, b.trees[i].tree);
        EXPECT_EQ(a.trees[i].edits, b.trees[i].edits);
    }
    EXPECT_EQ(a.trees[0].tree.project, "Lanternfold");
    EXPECT_EQ(a.trees[0].tree.sessions, 9);
    EXPECT_EQ(a.trees[2].tree.sessions, 3);
    EXPECT_GT(a.edits(), 0);
    EXPECT_EQ(a.sessions, 17);
    // Every record's projects add up to its edits.
    for (const auto& [d, record] : a.days) {
        std::int64_t sum = 0;
        for (const auto& [project, edits] : *record.projects)
            sum += edits;
        EXPECT_EQ(sum, record.edits);
        EXPECT_GE(record.tasks, 1);
    }
}

TEST(WrappedPoster, SavedAsTheMonthAtItsSize)
{
    KeepsakeTest::GuiApp gui;
    World world{3};
    Home home;
    const auto month = WrappedPoster::sample(home.now);
    const auto file = WrappedPoster::make(month, world, home.shelf());
    ASSERT_TRUE(file);
    EXPECT_EQ(file->filename().string(), "Wrapped 2025-03.png");
    EXPECT_EQ(QImage(QString::fromStdString(file->string())).size(), QSize(1080, 1350));
}

}  // namespace
