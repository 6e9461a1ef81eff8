#include "Companion/Meetings.h"
#include "Companion/Quests.h"

#include "Defaults.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace meetings_quests_tests {

// 2024-03-04 10:00:00 UTC.
constexpr double tenOClock = 1709546400;

// A calendar with an all-day event, a long-titled meeting at 10:03, a
// weekly stand-up that began a week earlier at 10:04, and one at 11:00.
const char* const fixture = R"(BEGIN:VCALENDAR
VERSION:2.0
PRODID:-//Tuftkins tests//EN
BEGIN:VEVENT
UID:holiday
DTSTART;VALUE=DATE:20240304
DTEND;VALUE=DATE:20240305
SUMMARY:Holiday
END:VEVENT
BEGIN:VEVENT
UID:long
DTSTART:20240304T100300Z
DTEND:20240304T110000Z
SUMMARY:  Quarterly planning with the whole team  
END:VEVENT
BEGIN:VEVENT
UID:standup
DTSTART:20240226T100400Z
DTEND:20240226T101500Z
RRULE:FREQ=WEEKLY
SUMMARY:Stand-up
END:VEVENT
BEGIN:VEVENT
UID:later
DTSTART:20240304T110000Z
DTEND:20240304T113000Z
SUMMARY:Later
END:VEVENT
END:VCALENDAR
)";

class CalendarFolder : public ::testing::Test {
protected:
    fs::path root = fs::temp_directory_path() / ("tuftkins-cal-" + std::to_string(::getpid()));
    Defaults defaults;
    std::vector<std::string> logged;

    void SetUp() override
    {
        fs::create_directories(root / "evolution" / "calendar" / "system");
        std::ofstream(root / "evolution" / "calendar" / "system" / "calendar.ics") << fixture;
        defaults.set("care.meetings", true);
    }
    void TearDown() override { fs::remove_all(root); }

    MeetingWatcher watcher(std::vector<fs::path> folders)
    {
        return MeetingWatcher(defaults, [folders] { return CalendarFiles::find(folders); },
                              [this](const std::string& line) { logged.push_back(line); });
    }
};

TEST_F(CalendarFolder, EventsExpandRecurrencesAndMarkAllDay)
{
    std::ifstream in(root / "evolution" / "calendar" / "system" / "calendar.ics");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // From the start of the day, so the all-day event is inside.
    const auto events = CalendarFiles::events(text, tenOClock - 10 * 3600, tenOClock + 3600);
    ASSERT_TRUE(events);
    std::vector<std::pair<std::string, double>> timed;
    std::vector<std::string> allDay;
    for (const auto& e : *events) {
        if (e.allDay)
            allDay.push_back(e.uid);
        else
            timed.emplace_back(e.uid, e.start - tenOClock);
    }
    EXPECT_EQ(timed, (std::vector<std::pair<std::string, double>>{{"long", 180}, {"standup", 240}, {"later", 3600}}));
    EXPECT_EQ(allDay, std::vector<std::string>{"holiday"});
    EXPECT_FALSE(CalendarFiles::events("not a calendar", 0, 1));
}

TEST_F(CalendarFolder, UpcomingAnnouncesEachMeetingOnceAndCutsLongTitles)
{
    auto w = watcher({root});
    EXPECT_EQ(w.upcoming(5, tenOClock), "Quarterly planning with the\u2026");
    EXPECT_TRUE(w.granted());
    EXPECT_EQ(w.upcoming(5, tenOClock), "Stand-up");
    EXPECT_EQ(w.upcoming(5, tenOClock), std::nullopt);
    EXPECT_TRUE(logged.empty());
}

TEST_F(CalendarFolder, NothingWithTheSettingOffOrWithoutFiles)
{
    defaults.set("care.meetings", false);
    EXPECT_EQ(watcher({root}).upcoming(5, tenOClock), std::nullopt);
    defaults.set("care.meetings", true);
    auto empty = watcher({root / "nowhere"});
    EXPECT_EQ(empty.upcoming(5, tenOClock), std::nullopt);
    EXPECT_EQ(empty.upcoming(5, tenOClock), std::nullopt);
    EXPECT_FALSE(empty.granted());
    EXPECT_EQ(logged.size(), 1U);
}

// The process's time zone for one test, restored after it.
class TimeZone {
public:
    explicit TimeZone(const char* zone)
    {
        if (const char* old = std::getenv("TZ"))
            old_ = old;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~TimeZone()
    {
        if (old_)
            ::setenv("TZ", old_->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }
    TimeZone(const TimeZone&) = delete;
    TimeZone& operator=(const TimeZone&) = delete;

private:
    std::optional<std::string> old_;
};

std::string calendarWith(const std::string& start)
{
    return "BEGIN:VCALENDAR\nVERSION:2.0\nPRODID:-//Tuftkins tests//EN\nBEGIN:VEVENT\nUID:e\nDTSTART" + start +
           "\nSUMMARY:Event\nEND:VEVENT\nEND:VCALENDAR\n";
}

TEST(CalendarFiles, TimesWithoutATimeZoneAreLocalTime)
{
    const TimeZone berlin("Europe/Berlin");
    // 2024-07-04 10:00:00 UTC, in Berlin's summer time.
    constexpr double summerTen = 1720087200;
    struct Case {
        std::string start;
        double expected;
    };
    const std::vector<Case> cases{
        {":20240304T110300", tenOClock + 180},          // floating, winter: UTC+1
        {":20240704T120000", summerTen},                // floating, summer: UTC+2
        {":20240304T100300Z", tenOClock + 180},         // UTC stays UTC
        {";TZID=Europe/Berlin:20240304T110300", tenOClock + 180},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        const auto events = CalendarFiles::events(calendarWith(c.start), c.expected - 3600, c.expected + 3600);
        ASSERT_TRUE(events);
        ASSERT_EQ(events->size(), 1U);
        EXPECT_EQ(events->front().start, c.expected);
    }
}

TEST_F(CalendarFolder, AFileIsReadAgainOnlyWhenItChanged)
{
    const fs::path file = root / "evolution" / "calendar" / "system" / "calendar.ics";
    const auto write = [&](const std::string& title) {
        std::ofstream(file, std::ios::trunc) << "BEGIN:VCALENDAR\nVERSION:2.0\nPRODID:-//Tuftkins tests//EN\n"
                                                "BEGIN:VEVENT\nUID:" << title << "\nDTSTART:20240304T100300Z\nSUMMARY:"
                                             << title << "\nEND:VEVENT\nEND:VCALENDAR\n";
    };
    write("Alpha");
    auto w = watcher({root});
    EXPECT_EQ(w.upcoming(5, tenOClock), "Alpha");

    // Another meeting of the same size, written with the old modification
    // time: what was read stands.
    const auto modified = fs::last_write_time(file);
    write("Bravo");
    fs::last_write_time(file, modified);
    EXPECT_EQ(w.upcoming(5, tenOClock + 1), std::nullopt);

    fs::last_write_time(file, modified + std::chrono::seconds(10));
    EXPECT_EQ(w.upcoming(5, tenOClock + 2), "Bravo");
}

TEST(CalendarFiles, DefaultFoldersAreTheLocalCalendarStores)
{
    EXPECT_EQ(CalendarFiles::defaultFolders("/home/u"),
              (std::vector<fs::path>{"/home/u/.local/share/evolution/calendar", "/home/u/.local/share/calendars"}));
}

double wallAt2024() { return tenOClock; }

TEST(QuestStore, AFirstStartSeedsNineStepsAndWritesBothKeys)
{
    Defaults defaults;
    QuestStore store(defaults, wallAt2024);
    EXPECT_EQ(store.steps().size(), 9U);
    EXPECT_TRUE(defaults.contains("quest.v1"));
    EXPECT_TRUE(defaults.contains("quest.v1.progress"));
}

TEST(QuestStore, AddTickRemoveAndList)
{
    Defaults defaults;
    defaults.set("quest.v1", nlohmann::json::array({{{"text", "one"}, {"done", false}}}));
    QuestStore store(defaults, wallAt2024);
    EXPECT_EQ(store.add("   "), QuestStore::Added::noText);
    EXPECT_EQ(store.steps().size(), 1U);
    store.add(std::string(100, 'a'));
    EXPECT_EQ(store.steps().back().text, std::string(80, 'a'));
    EXPECT_TRUE(store.setDone(1, true));
    EXPECT_FALSE(store.setDone(1, true));
    EXPECT_FALSE(store.setDone(0, true));
    EXPECT_EQ(store.lastProgress(), tenOClock - 978307200);
    store.remove(3);
    EXPECT_EQ(store.listing(), "[x] 1. one\n[ ] 2. " + std::string(80, 'a') + "\n");
    EXPECT_TRUE(store.setDone(1, false));
    EXPECT_FALSE(store.steps()[0].doneAt);
    EXPECT_EQ(store.lastProgress(), tenOClock - 978307200);
    store.remove(1);
    store.remove(1);
    EXPECT_EQ(store.listing(), "\n");
}

TEST(QuestStore, AListThatGrowsWithoutEndStopsAtItsCap)
{
    Defaults defaults;
    QuestStore store(defaults, wallAt2024);
    for (int i = 0; i < 1000; ++i)
        store.add("step " + std::to_string(i));
    EXPECT_EQ(store.steps().size(), QuestStore::maxSteps);
    EXPECT_EQ(defaults.find("quest.v1")->size(), QuestStore::maxSteps);
    EXPECT_EQ(store.add("past the cap"), QuestStore::Added::full);
    store.remove(1);
    store.add("one more");
    EXPECT_EQ(store.steps().back().text, "one more");
}

TEST(QuestStore, AStepWithoutDoneIsSkippedAloneAndNoExamplesAreSeededOverTheList)
{
    Defaults defaults;
    const nlohmann::json stored = nlohmann::json::array({{{"text", "one"}}, {{"text", "two"}, {"done", true}}});
    defaults.set("quest.v1", stored);
    const QuestStore store(defaults, wallAt2024);
    EXPECT_EQ(store.steps(), (std::vector<QuestStore::Step>{{"two", true, std::nullopt}}));
    EXPECT_EQ(*defaults.find("quest.v1"), stored);  // nothing saved over it
    EXPECT_EQ(*defaults.find("quest.v1.bad"), stored);
}

TEST(QuestStore, AValueThatIsNoListIsKeptAsideAndTheExamplesSeeded)
{
    Defaults defaults;
    defaults.set("quest.v1", "one, two");
    EXPECT_EQ(QuestStore(defaults, wallAt2024).steps().size(), 9U);
    EXPECT_EQ(*defaults.find("quest.v1.bad"), "one, two");
}

}  // namespace meetings_quests_tests
