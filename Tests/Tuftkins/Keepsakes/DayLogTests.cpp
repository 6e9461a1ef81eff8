#include "Keepsakes/DayLog.h"

#include "Defaults.h"
#include "Store/StoredKeys.h"
#include "TempFolder.h"

#include <QDateTime>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using nlohmann::json;

// Noon local time of a calendar day, so the tests hold in any time zone.
double noon(int year, int month, int day)
{
    return static_cast<double>(QDateTime(QDate(year, month, day), QTime(12, 0)).toMSecsSinceEpoch()) / 1000.0;
}

struct LogDesk {
    Defaults defaults;
    double now = noon(2025, 3, 7);
    std::vector<std::string> lines;

    DayLog open()
    {
        return DayLog(defaults, [this] { return now; }, [this](const std::string& l) { lines.push_back(l); });
    }
};

double daysBefore(double date, int days) { return date - days * 86400.0; }

TEST(DayLog, KeysAreZeroPaddedLocalDates)
{
    EXPECT_EQ(DayLog::dayKey(noon(2025, 3, 7)), "2025-03-07");
    EXPECT_EQ(DayLog::dayKey(noon(987, 11, 20)), "0987-11-20");
}

TEST(DayLog, AddCreatesTheDayStoresTheWholeLogAndReadingCreatesNothing)
{
    LogDesk desk;
    DayLog log = desk.open();
    EXPECT_EQ(log[desk.now], DayLogDay{});
    EXPECT_TRUE(log.days().empty());
    log.add([](DayLogDay& d) {
        d.tasks += 3;
        d.projects = std::map<std::string, std::int64_t>{{"tuft", 41}};
        d.fireflies = 2;
    }, desk.now);
    const json stored = *desk.defaults.find(StoredKeys::dayLog);
    EXPECT_EQ(stored, json::parse(R"({"2025-03-07":{"tasks":3,"edits":0,"houses":0,"gems":0,"minutes":0.0,
        "projects":{"tuft":41},"fireflies":2}})"));
    EXPECT_EQ(desk.open()[desk.now], log[desk.now]);
}

TEST(DayLog, AHundredAndFirstDayDropsTheOldestKey)
{
    LogDesk desk;
    DayLog log = desk.open();
    const double first = noon(2025, 1, 1);
    for (int i = 0; i < 100; ++i)
        log.add([](DayLogDay& d) { d.tasks += 1; }, first + i * 86400.0);
    ASSERT_EQ(log.days().size(), 100u);
    log.add([](DayLogDay& d) { d.edits += 1; }, first + 50 * 86400.0);
    EXPECT_EQ(log.days().size(), 100u);
    EXPECT_EQ(log.days().begin()->first, "2025-01-01");

    log.add([](DayLogDay& d) { d.tasks += 1; }, first + 100 * 86400.0);
    EXPECT_EQ(log.days().size(), 100u);
    EXPECT_EQ(log.days().begin()->first, "2025-01-02");
    EXPECT_EQ(desk.defaults.find(StoredKeys::dayLog)->size(), 100u);

    // A clock set back before every stored day: the new day is the one dropped.
    log.add([](DayLogDay& d) { d.tasks += 1; }, noon(2024, 6, 1));
    EXPECT_EQ(log.days().count("2024-06-01"), 0u);
    EXPECT_EQ(log.days().size(), 100u);
}

TEST(DayLog, StreakCountsTheRunOfDaysWithTasks)
{
    struct Case {
        std::vector<int> tasksFromToday;
        std::int64_t streak;
    };
    const std::vector<Case> cases{
        {{2, 1, 0}, 2},
        {{0, 3, 1, 0}, 2},
        {{0, 0, 5}, 0},
        {{1}, 1},
        {{}, 0},
    };
    for (const Case& c : cases) {
        LogDesk desk;
        DayLog log = desk.open();
        for (std::size_t back = 0; back < c.tasksFromToday.size(); ++back) {
            const int tasks = c.tasksFromToday[back];
            log.add([tasks](DayLogDay& d) { d.tasks += tasks; }, daysBefore(desk.now, static_cast<int>(back)));
        }
        EXPECT_EQ(log.streak(), c.streak) << ::testing::PrintToString(c.tasksFromToday);
    }
}

TEST(DayLog, YesterdayLineCountsTheWorkAndTheRun)
{
    LogDesk desk;
    DayLog log = desk.open();
    for (int back = 2; back <= 4; ++back)
        log.add([](DayLogDay& d) { d.tasks = 1; }, daysBefore(desk.now, back));
    log.add([](DayLogDay& d) {
        d.tasks = 3;
        d.edits = 1;
        d.houses = 1;
    }, daysBefore(desk.now, 1));
    EXPECT_EQ(log.yesterdayLine(), "Yesterday: 3 Claude tasks, 1 edit, 1 new building. That's 4 days in a row.");

    LogDesk single;
    DayLog one = single.open();
    one.add([](DayLogDay& d) {
        d.tasks = 1;
        d.edits = 12;
        d.gems = 2;
    }, daysBefore(single.now, 1));
    EXPECT_EQ(one.yesterdayLine(), "Yesterday: 1 Claude task, 12 edits, 2 gems.");

    LogDesk idle;
    DayLog builder = idle.open();
    builder.add([](DayLogDay& d) {
        d.houses = 2;
        d.gems = 1;
    }, daysBefore(idle.now, 1));
    EXPECT_EQ(builder.yesterdayLine(), std::nullopt);
}

TEST(DayLog, YesterdayCardNamesThePresentCountsWithTheirPlurals)
{
    struct Case {
        std::function<void(DayLogDay&)> day;
        std::optional<std::string> card;
    };
    const std::vector<Case> cases{
        {[](DayLogDay& d) {
             d.tasks = 2;
             d.edits = 14;
             d.harvests = 1;
             d.birds = 3;
             d.lanterns = 1;
         },
         "2 Claude tasks \u00B7 14 edits \u00B7 1 picked from the patch \u00B7 3 bird visits \u00B7 1 lantern lit"},
        {[](DayLogDay& d) {
             d.harvests = 4;
             d.lanterns = 2;
             d.suppers = 0;
             d.fireflies = 1;
             d.tufts = 5;
         },
         "4 picked from the patch \u00B7 1 firefly \u00B7 2 lanterns lit \u00B7 5 tufts of moss"},
        {[](DayLogDay& d) {
             d.suppers = 1;
             d.birds = 0;
             d.houses = 3;
         },
         "1 porch supper"},
        {[](DayLogDay& d) { d.birds = 0; }, std::nullopt},
    };
    for (const Case& c : cases) {
        LogDesk desk;
        DayLog log = desk.open();
        log.add(c.day, daysBefore(desk.now, 1));
        EXPECT_EQ(log.yesterdayCard(), c.card);
    }
}

TEST(DayLog, RecentListsTheLastDaysOldestFirst)
{
    LogDesk desk;
    DayLog log = desk.open();
    log.add([](DayLogDay& d) { d.tasks = 7; }, daysBefore(desk.now, 13));
    const auto days = log.recent(14);
    ASSERT_EQ(days.size(), 14u);
    EXPECT_EQ(DayLog::dayKey(days.front().first), "2025-02-22");
    EXPECT_EQ(days.front().second.tasks, 7);
    EXPECT_EQ(DayLog::dayKey(days.back().first), "2025-03-07");
    EXPECT_EQ(days.back().second, DayLogDay{});
}

TEST(DayLog, ABadFieldCostsOnlyItselfNotTheDayAndTheStoredLogIsKept)
{
    LogDesk desk;
    const json stored = json::parse(R"({
        "2025-03-05":{"tasks":1,"edits":2,"houses":0,"gems":0,"minutes":0,"surprise":true},
        "2025-03-06":{"tasks":4,"edits":0,"houses":0,"gems":0,"fireflies":2},
        "2025-03-04":{"tasks":"two","edits":7,"houses":1,"gems":0,"minutes":12.5,"berries":"3",
                      "projects":{"tuftkins":5,"other":"x"},"anniversaries":["Kindlet: 30 days together",4]},
        "2025-03-03":"not a day"})");
    desk.defaults.set(StoredKeys::dayLog, stored);
    DayLog log = desk.open();
    ASSERT_EQ(log.days().size(), 3u);
    EXPECT_EQ(log.days().at("2025-03-05").edits, 2);
    const DayLogDay& noMinutes = log.days().at("2025-03-06");
    EXPECT_EQ(noMinutes.tasks, 4);
    EXPECT_EQ(noMinutes.minutes, 0);
    EXPECT_EQ(noMinutes.fireflies, 2);
    const DayLogDay& badTasks = log.days().at("2025-03-04");
    EXPECT_EQ(badTasks.tasks, 0);
    EXPECT_EQ(badTasks.edits, 7);
    EXPECT_EQ(badTasks.houses, 1);
    EXPECT_EQ(badTasks.minutes, 12.5);
    EXPECT_EQ(badTasks.berries, std::nullopt);
    EXPECT_EQ(badTasks.projects, (std::map<std::string, std::int64_t>{{"tuftkins", 5}}));
    EXPECT_EQ(badTasks.anniversaries, std::vector<std::string>{"Kindlet: 30 days together"});
    // What did not read is kept before the next add writes over it.
    EXPECT_EQ(*desk.defaults.find("daylog.v1.bad"), stored);
    ASSERT_EQ(desk.lines.size(), 1u);
    EXPECT_NE(desk.lines[0].find("daylog.v1.bad"), std::string::npos);

    log.add([](DayLogDay& d) { d.tasks += 1; }, desk.now);
    EXPECT_EQ(desk.defaults.find(StoredKeys::dayLog)->size(), 4u);
    EXPECT_EQ(*desk.defaults.find("daylog.v1.bad"), stored);
}

// The troupe's own doings at rest ride along with the store's next write;
// the day's work is written soon.
TEST(DayLog, TheTroupesOwnCountsWaitForAWriteAndTheDaysWorkDoesNot)
{
    TempFolder dir;
    Defaults defaults(dir.path() / "defaults.json", nullptr, 0);
    defaults.deferWrites();
    const double now = noon(2025, 3, 7);
    DayLog log(defaults, [now] { return now; }, nullptr);
    for (int i = 0; i < 20; ++i) {
        log.add([](DayLogDay& d) { d.daisies = d.daisies.value_or(0) + 1; }, now);
        log.add([](DayLogDay& d) { d.suppers = d.suppers.value_or(0) + 1; }, now);
        defaults.flush();
    }
    EXPECT_EQ(defaults.writes(), 0);
    EXPECT_EQ(log[now].daisies, 20);
    log.add([](DayLogDay& d) { d.tasks += 1; }, now);
    defaults.flush();
    EXPECT_EQ(defaults.writes(), 1);
    Defaults stored(dir.path() / "defaults.json", nullptr, 0);
    const DayLog reread(stored, [now] { return now; }, nullptr);
    EXPECT_EQ(reread[now].tasks, 1);
    EXPECT_EQ(reread[now].daisies, 20);
}

TEST(DayLog, AStoredLogThatIsNoMapIsKeptAsideAndReadsEmpty)
{
    LogDesk desk;
    desk.defaults.set(StoredKeys::dayLog, "garbage");
    DayLog log = desk.open();
    EXPECT_TRUE(log.days().empty());
    EXPECT_EQ(*desk.defaults.find("daylog.v1.bad"), "garbage");
    EXPECT_EQ(desk.lines.size(), 1u);

    LogDesk clean;
    clean.defaults.set(StoredKeys::dayLog, json::object());
    clean.open();
    EXPECT_EQ(clean.defaults.find("daylog.v1.bad"), nullptr);
    EXPECT_TRUE(clean.lines.empty());
}

}  // namespace
