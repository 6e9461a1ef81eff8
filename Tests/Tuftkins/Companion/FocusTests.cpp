#include "Companion/Focus.h"

#include "Defaults.h"
#include "Store/StoredKeys.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace focus_service_tests {

// 2024-03-04 10:00:00 UTC.
constexpr double tenOClock = 1709546400;

TEST(FocusTimer, FocusBreakAndIdleWithOneCallbackEach)
{
    FocusTimer timer;
    int starts = 0, breaks = 0, ends = 0;
    timer.onFocusStart = [&] { ++starts; };
    timer.onBreakStart = [&] {
        // The phase changes before the callback runs.
        EXPECT_EQ(timer.phase(), FocusTimer::Phase::rest);
        ++breaks;
    };
    timer.onBreakEnd = [&] { ++ends; };

    timer.startFocus(25, tenOClock);
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(timer.label(tenOClock), "25:00");
    timer.update(tenOClock + 1499);
    EXPECT_EQ(breaks, 0);
    // Forty seconds late: the break still lasts five minutes from here.
    timer.update(tenOClock + 1540);
    EXPECT_EQ(breaks, 1);
    EXPECT_EQ(timer.end(), tenOClock + 1840);
    EXPECT_EQ(timer.label(tenOClock + 1541), "Break 4:59");
    timer.update(tenOClock + 1541);
    EXPECT_EQ(breaks, 1);
    timer.update(tenOClock + 1840);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(timer.phase(), FocusTimer::Phase::idle);
    EXPECT_EQ(timer.label(tenOClock + 1840), std::nullopt);
    timer.update(tenOClock + 9999);
    EXPECT_EQ(starts + breaks + ends, 3);
}

TEST(FocusTimer, Labels)
{
    struct Case {
        double minutes;
        double after;
        const char* label;
    };
    for (const Case c : {Case{180, 0, "180:00"}, Case{25, 0, "25:00"}, Case{25, 0.5, "25:00"},
                         Case{25, 1, "24:59"}, Case{1, 59.8, "0:01"}, Case{1, 60.5, "0:00"}, Case{1, 55, "0:05"}}) {
        FocusTimer timer;
        timer.startFocus(c.minutes, tenOClock);
        EXPECT_EQ(timer.label(tenOClock + c.after), c.label) << c.minutes << " " << c.after;
    }
}

TEST(FocusTimer, StopRunsNoCallbackAndStartReplacesABreak)
{
    FocusTimer timer;
    int calls = 0;
    timer.onBreakStart = [&] { ++calls; };
    timer.onBreakEnd = [&] { ++calls; };
    timer.startFocus(5, tenOClock);
    timer.stop();
    timer.update(tenOClock + 10000);
    EXPECT_EQ(calls, 0);

    int starts = 0;
    timer.onFocusStart = [&] { ++starts; };
    timer.startFocus(1, tenOClock);
    timer.update(tenOClock + 60);
    ASSERT_EQ(timer.phase(), FocusTimer::Phase::rest);
    timer.startFocus(10, tenOClock + 70);
    EXPECT_EQ(timer.phase(), FocusTimer::Phase::focus);
    EXPECT_EQ(starts, 2);
    EXPECT_EQ(timer.focusMinutes, 10);
}

TEST(DayKeys, PreviousIsTheCalendarDayWhateverItsLength)
{
    // The days a clock changes (23 and 25 hours long in many zones), month
    // and year ends and a leap day.
    EXPECT_EQ(DayKeys::previous("2024-03-11"), "2024-03-10");
    EXPECT_EQ(DayKeys::previous("2024-03-31"), "2024-03-30");
    EXPECT_EQ(DayKeys::previous("2024-10-28"), "2024-10-27");
    EXPECT_EQ(DayKeys::previous("2024-03-01"), "2024-02-29");
    EXPECT_EQ(DayKeys::previous("2025-01-01"), "2024-12-31");
    EXPECT_EQ(DayKeys::previous("2024-02-30"), "");
    EXPECT_EQ(DayKeys::previous("yesterday!"), "");
    EXPECT_EQ(DayKeys::previous("2024-3-1"), "");
}

TEST(FocusLogStore, StreakCrossesADaylightSavingChange)
{
    Defaults defaults;
    {
        FocusLogStore store(defaults);
        // Europe moved its clocks on 2024-03-31: that day had 23 hours, so
        // a day taken as 86400 s before 2024-04-01 00:30 would be 03-30.
        store.record(25, "2024-03-30");
        store.record(25, "2024-03-31");
        store.record(0, "2024-04-01");
    }
    FocusLogStore reloaded(defaults);
    EXPECT_EQ(reloaded.log.sessions, 2);
    EXPECT_EQ(reloaded.streak("2024-04-01"), 2);
    EXPECT_EQ(reloaded.todayMinutes("2024-03-31"), 25);
}

TEST(FocusLogStore, ALogMissingItsCountKeepsItsDaysAndIsKeptAside)
{
    Defaults defaults;
    defaults.set(StoredKeys::focusLog, nlohmann::json{{"minutesByDay", {{"2024-01-01", 3}}}});
    FocusLogStore store(defaults);
    EXPECT_EQ(store.log.minutesByDay, (std::map<std::string, double>{{"2024-01-01", 3}}));
    EXPECT_EQ(store.log.sessions, 0);
    EXPECT_TRUE(defaults.contains(std::string(StoredKeys::focusLog) + ".bad"));
}

TEST(FocusGardenModel, DroopsAfterEightSecondsAndRecovers)
{
    Defaults defaults;
    FocusGardenModel model(defaults);
    model.begin(25, tenOClock);
    EXPECT_EQ(model.advance(7.9, true), 0);
    EXPECT_FALSE(model.waiting);
    EXPECT_EQ(model.advance(0.1, true), 1);
    EXPECT_TRUE(model.waiting);
    EXPECT_EQ(model.advance(3, true), 0);
    EXPECT_EQ(model.advance(1, false), -1);
    EXPECT_EQ(model.run->focused(), 1);
    EXPECT_EQ(FocusGardenModel(defaults).advance(1, true), 0);  // no run
}

TEST(FocusGardenModel, FinishHarvestsOnlyWithEnoughFocus)
{
    Defaults defaults;
    FocusGardenModel model(defaults);
    model.begin(25, tenOClock);
    model.advance(299, false);
    EXPECT_EQ(model.finish(300, "2024-03-04"), std::nullopt);
    EXPECT_FALSE(model.run);
    EXPECT_TRUE(model.garden.plants.empty());

    model.begin(25, tenOClock);
    model.advance(300, false);
    const auto plant = model.finish(300, "2024-03-04");
    ASSERT_TRUE(plant);
    EXPECT_EQ(plant->minutes, 5);
    EXPECT_EQ(FocusGardenModel(defaults).garden.plants, std::vector<FocusPlant>{*plant});
}

TEST(FocusGardenModel, VersionGrowsOnEveryVisibleChange)
{
    Defaults defaults;
    FocusGardenModel model(defaults);
    std::int64_t last = model.version;
    const auto grew = [&] {
        const bool changed = model.version > last;
        last = model.version;
        return changed;
    };
    model.begin(1, tenOClock);
    EXPECT_TRUE(grew());
    model.advance(10, false);
    EXPECT_FALSE(grew());  // still stage 0
    model.advance(5, false);
    EXPECT_TRUE(grew());  // stage 1
    model.finish(0, "2024-03-04");
    EXPECT_TRUE(grew());
    model.water("2024-03-04");
    EXPECT_TRUE(grew());
}

TEST(FocusGardenModel, StatusJsonIsExactAndEscaped)
{
    Defaults defaults;
    FocusGardenModel model(defaults);
    model.garden.plants = {FocusPlant{1, 4, "2024-03-03", 25}, FocusPlant{9, 2, "2024-03-04\"x", 7}};
    model.garden.total = 5;
    model.begin(25, tenOClock);
    model.run->kind = 0;
    model.advance(400, false);
    EXPECT_EQ(model.statusJSON("2024-03-04", 11),
              R"({"ok":true,"plants":[{"kind":"tulip","stage":4,"day":"2024-03-03","minutes":25},)"
              R"({"kind":null,"stage":2,"day":"2024-03-04\"x","minutes":7}],"total":5,"thirsty":false,)"
              R"("watered":"","run":{"stage":1,"focusedMin":6,"plannedMin":25,"waiting":false},)"
              R"("fedToday":false,"hungry":false,"streak":0,"best":0})");
    EXPECT_TRUE(nlohmann::json::parse(model.statusJSON("2024-03-04", 16)).is_object());
}

TEST(FocusGardenModel, SnackStreakUsesTheCalendarDay)
{
    Defaults defaults;
    FocusGardenModel model(defaults);
    EXPECT_EQ(model.fed("2024-03-30"), std::nullopt);
    EXPECT_EQ(model.fed("2024-03-31"), std::nullopt);
    EXPECT_EQ(model.fed("2024-04-01"), 3);
    EXPECT_EQ(model.streak("2024-04-02"), 3);
    EXPECT_EQ(model.streak("2024-04-03"), 0);
    FocusGardenModel reloaded(defaults);
    EXPECT_EQ(reloaded.care, model.care);
}

}  // namespace focus_service_tests
