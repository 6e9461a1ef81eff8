#include "Companion/CreationLog.h"
#include "Companion/SessionLog.h"
#include "Defaults.h"
#include "Store/StoredKeys.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace {

struct LogDesk {
    Defaults defaults;
    double now = 1'000'000;
    std::vector<std::string> lines;
    SessionLog make()
    {
        return SessionLog(defaults, [this] { return now; }, [this](const std::string& l) { lines.push_back(l); });
    }
};

TEST(SessionLog, ToolsCountIntoTheMinuteSinceTheStart)
{
    LogDesk desk;
    SessionLog log = desk.make();
    log.begin("s", "proj", std::nullopt);
    desk.now += 30;
    log.tool("s", true, false, false);
    ASSERT_EQ(log.active("s")->minutes.size(), 1u);
    desk.now += 31;  // 61 s in
    log.tool("s", false, false, true);
    desk.now += 1;
    log.tool("s", false, true, true);
    log.task("s");
    const SessionRecord& r = *log.active("s");
    EXPECT_EQ(r.minutes, (std::vector<SessionRecord::Minute>{{1, 0, 0}, {0, 1, 1}}));
    EXPECT_EQ(r.testsPassed, std::vector<std::int64_t>{1});
    EXPECT_EQ(r.testsFailed, std::vector<std::int64_t>{1});
    EXPECT_EQ(r.tasks, std::vector<std::int64_t>{1});

    // A clock set back counts into minute 0; a day and more into minute 1440.
    desk.now -= 3600;
    log.tool("s", true, false, false);
    EXPECT_EQ(log.active("s")->minutes[0].edits, 2);
    desk.now += 3 * 86400;
    log.tool("s", true, false, false);
    EXPECT_EQ(log.active("s")->minutes.size(), 1441u);
}

TEST(SessionLog, EndCoversEveryMinuteAndIsStoredAndReadBack)
{
    LogDesk desk;
    {
        SessionLog log = desk.make();
        log.begin("s", "proj", std::nullopt);
        desk.now += 600;
        const auto r = log.end("s");
        ASSERT_TRUE(r);
        EXPECT_EQ(r->minutes.size(), 11u);
        EXPECT_EQ(r->ended, desk.now);
        EXPECT_FALSE(log.end("s"));
        EXPECT_FALSE(log.active("s"));
    }
    const auto& stored = *desk.defaults.find(StoredKeys::sessions);
    ASSERT_TRUE(stored.is_array());
    EXPECT_FALSE(stored[0].contains("before"));
    EXPECT_EQ(stored[0]["minutes"].size(), 11u);
    SessionLog again = desk.make();
    ASSERT_EQ(again.recent().size(), 1u);
    EXPECT_EQ(again.recent()[0].minutes.size(), 11u);
}

TEST(SessionLog, KeepsTheLatestThirtyAndFindsTheLastOfAProject)
{
    LogDesk desk;
    SessionLog log = desk.make();
    for (int i = 0; i < 31; ++i) {
        const std::string id = "s" + std::to_string(i);
        log.begin(id, i % 2 ? "odd" : "even", std::nullopt);
        desk.now += 1;
        log.end(id);
    }
    ASSERT_EQ(log.recent().size(), 30u);
    EXPECT_EQ(log.recent().front().session, "s1");
    EXPECT_EQ(desk.defaults.find(StoredKeys::sessions)->size(), 30u);
    EXPECT_EQ(log.last("odd")->session, "s29");
    EXPECT_EQ(log.last("")->session, "s30");
    EXPECT_FALSE(log.last("none"));
}

TEST(SessionLog, ARepeatedStartKeepsCountingButAnotherProjectStartsAfresh)
{
    LogDesk desk;
    SessionLog log = desk.make();
    log.begin("s", "a", std::nullopt);
    log.tool("s", true, false, false);
    log.begin("s", "a", std::nullopt);
    EXPECT_EQ(log.active("s")->minutes.size(), 1u);
    log.begin("s", "b", std::nullopt);
    EXPECT_TRUE(log.active("s")->minutes.empty());
    EXPECT_EQ(log.active("s")->project, "b");
}

TEST(SessionLog, AResumedSessionContinuesItsRecordWithoutTheTimeBetween)
{
    LogDesk desk;
    const double first = desk.now;
    {
        SessionLog log = desk.make();
        log.begin("s", "proj", std::nullopt);
        desk.now += 90;
        log.tool("s", true, false, false);  // minute 1
        log.task("s");
        log.end("s");
        log.begin("other", "proj", std::nullopt);
        log.end("other");
    }
    // An hour later, in a later launch, the agent resumes the conversation.
    desk.now += 3600;
    SessionLog log = desk.make();
    log.begin("s", "proj", std::nullopt);
    EXPECT_EQ(log.recent().size(), 1u);
    desk.now += 20;
    log.tool("s", true, false, false);  // minute 1 still: the hour is no part of it
    desk.now += 60;
    log.task("s");
    const auto r = log.end("s");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->started, first);
    EXPECT_EQ(r->paused, 3600);
    EXPECT_EQ(r->length(desk.now), 170);
    EXPECT_EQ(r->minutes, (std::vector<SessionRecord::Minute>{{0, 0, 0}, {2, 0, 0}, {0, 0, 0}}));
    EXPECT_EQ(r->tasks, (std::vector<std::int64_t>{1, 2}));
    EXPECT_EQ(r->postcard(desk.now)->text, "3 min · 2 edits · 2 tasks done");

    // One record of the session is kept, and the pause survives its stored form.
    const SessionLog again = desk.make();
    ASSERT_EQ(again.recent().size(), 2u);
    EXPECT_EQ(again.recent()[0].session, "other");
    EXPECT_EQ(again.recent()[1], *r);
    EXPECT_FALSE(encodeSessionRecord(again.recent()[0]).contains("paused"));
    nlohmann::json negative = encodeSessionRecord(*r);
    negative["paused"] = -1;
    EXPECT_FALSE(decodeSessionRecord(negative));

    // The same session in another project is another record.
    log.begin("s", "elsewhere", std::nullopt);
    EXPECT_EQ(log.active("s")->paused, 0);
    EXPECT_EQ(log.recent().size(), 2u);
}

TEST(SessionLog, AnEndGivenATimeEndsTheRecordThere)
{
    LogDesk desk;
    SessionLog log = desk.make();
    log.begin("s", "proj", std::nullopt);
    desk.now += 10;
    log.tool("s", true, false, false);
    const double last = desk.now;
    desk.now += 2700;
    const auto r = log.end("s", last);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->ended, last);
    EXPECT_EQ(r->minutes.size(), 1u);
    EXPECT_EQ(r->postcard(desk.now)->text, "a minute · 1 edit");
}

TEST(SessionLog, AStoredListThatDoesNotReadIsKeptAsideAndTheLogStartsEmpty)
{
    LogDesk desk;
    const nlohmann::json bad = nlohmann::json::array({{{"session", "x"}, {"project", "p"}}});
    desk.defaults.set(StoredKeys::sessions, bad);
    SessionLog log = desk.make();
    EXPECT_TRUE(log.recent().empty());
    ASSERT_TRUE(desk.defaults.find(std::string(StoredKeys::sessions) + ".bad"));
    EXPECT_EQ(*desk.defaults.find(std::string(StoredKeys::sessions) + ".bad"), bad);
    EXPECT_EQ(desk.lines.size(), 1u);
}

TEST(SessionLog, DurationsReadAsPeopleSayThem)
{
    const std::vector<std::pair<double, std::string>> cases{
        {0, "under a minute"}, {59, "under a minute"}, {60, "1 min"},   {3540, "59 min"},
        {3600, "1 h"},         {3900, "1 h 5 min"},     {7200, "2 h"}, {-5, "under a minute"},
    };
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(SessionRecord::duration(seconds), text) << seconds;
}

TEST(SessionLog, WorthRecappingAtItsEdges)
{
    struct Case {
        std::int64_t edits;
        std::size_t tasks;
        double length;
        bool worth;
    };
    for (const Case& c : std::vector<Case>{{9, 0, 5000, false},
                                           {10, 0, 10, true},
                                           {0, 1, 899, false},
                                           {0, 1, 900, true},
                                           {0, 0, 5000, false}}) {
        SessionRecord r;
        r.started = 100;
        r.ended = 100 + c.length;
        r.minutes = {{c.edits, 0, 0}};
        r.tasks.assign(c.tasks, 0);
        EXPECT_EQ(r.worthRecapping(0), c.worth) << c.edits << " edits, " << c.tasks << " tasks, " << c.length;
    }
    // A session still running is measured up to now.
    SessionRecord running;
    running.started = 100;
    running.tasks = {0};
    EXPECT_TRUE(running.worthRecapping(1000));
    EXPECT_FALSE(running.worthRecapping(999));
}

TEST(SessionLog, TheDemonstrationSessionIsWholeAndSurvivesItsStoredForm)
{
    const double now = 1'800'000'000;
    const auto [record, after] = SessionRecord::sample("demo", now);
    EXPECT_EQ(record.minutes.size(), 49u);
    EXPECT_EQ(SessionRecord::duration(*record.ended - record.started), "48 min");
    ASSERT_TRUE(record.before);
    EXPECT_EQ(record.before->branches.size(), 3u);
    EXPECT_EQ(record.before->edits(), 61);
    EXPECT_EQ(record.before->fruit(), 1);
    std::int64_t edits = 0;
    for (const auto& m : record.minutes)
        edits += m.edits;
    ASSERT_EQ(after.branches.size(), 4u);
    EXPECT_EQ(after.branches.back(), (BonsaiBranch{after.branches.back().side, edits, 3, 2}));
    EXPECT_TRUE(record.worthRecapping(now));
    // The same every time, and the stored form reads back to the same record.
    EXPECT_EQ(SessionRecord::sample("demo", now).first, record);
    EXPECT_EQ(decodeSessionRecord(encodeSessionRecord(record)), record);
    EXPECT_EQ(decodeSessionRecord(nlohmann::json{{"session", "x"}}), std::nullopt);
}

TEST(CreationLog, CountsTodayOnlyAndSaysWhatWasMade)
{
    Defaults defaults;
    std::string today = "2026-12-15";
    CreationLog log(defaults, [&] { return today; });
    EXPECT_EQ(log.todaySummary(), std::nullopt);
    log.add(Craft::garden);
    EXPECT_EQ(log.todaySummary(), "1 window box");
    log.add(Craft::garden);
    EXPECT_EQ(log.todaySummary(), "2 window boxes");
    today = "2026-12-16";
    EXPECT_EQ(log.todaySummary(), std::nullopt);
    EXPECT_EQ((*defaults.find(StoredKeys::creations))["2026-12-15"]["garden"], 2);

    // Read back; an edited count of 0 says nothing.
    defaults.set(StoredKeys::creations,
                 nlohmann::json{{"2026-12-16", {{"garden", 0}}}, {"2026-12-15", {{"garden", 2}}}});
    CreationLog again(defaults, [&] { return today; });
    EXPECT_EQ(again.todaySummary(), std::nullopt);
    EXPECT_EQ(again.days().at("2026-12-15").at("garden"), 2);

    // A record that does not read is kept aside before the next add replaces it.
    const nlohmann::json unreadable{{"2026-12-15", {{"garden", 2.0}}}};
    defaults.set(StoredKeys::creations, unreadable);
    std::vector<std::string> said;
    CreationLog replaced(defaults, [&] { return today; }, [&](const std::string& line) { said.push_back(line); });
    replaced.add(Craft::garden);
    EXPECT_EQ(*defaults.find(StoredKeys::creations), (nlohmann::json{{"2026-12-16", {{"garden", 1}}}}));
    EXPECT_EQ(*defaults.find(std::string(StoredKeys::creations) + ".bad"), unreadable);
    EXPECT_EQ(said.size(), 1U);
}

TEST(CreationLog, TheDayChangesAtLocalMidnight)
{
    // 2026-12-15 23:59 and 2026-12-16 00:01 in a zone an hour ahead of UTC.
    const double late = 1797379140 - 3600;
    EXPECT_EQ(CreationLog::dayKey(late, 3600), "2026-12-15");
    EXPECT_EQ(CreationLog::dayKey(late + 120, 3600), "2026-12-16");
    EXPECT_EQ(CreationLog::dayKey(0, 0), "1970-01-01");
    EXPECT_EQ(CreationLog::dayKey(-1, 0), "1969-12-31");
}

}  // namespace
