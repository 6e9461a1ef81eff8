// The office's log: pruning, the stored JSON lines and their reload, the
// day's report and the sample events.

#include "OfficeFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

using Severity = OfficeEvent::Severity;

class OfficeLog : public ::testing::Test, public OfficeFixture {
protected:
    void send(std::string source, std::string kind, std::string title, double at, Severity severity = Severity::info,
              std::optional<double> amount = std::nullopt, std::optional<std::string> detail = std::nullopt)
    {
        office.receive(officeEvent(std::move(source), std::move(kind), std::move(title), at, severity, amount,
                                   std::move(detail)),
                       at);
    }
};

// 2026-03-10 00:00:00 UTC, the start of officeNoon's day.
constexpr double midnight = officeNoon - 43200;

}  // namespace

TEST_F(OfficeLog, PruningKeepsAWeekAndFadesTexts)
{
    send("demo", "x", "old", officeNoon - 604800);
    send("discord", "msg", "chat", officeNoon - 86401, Severity::info, std::nullopt, "hi");
    send("github", "msg", "pr", officeNoon - 86401 * 3, Severity::info, std::nullopt, "kept");
    send("board", "reminder", "renew", officeNoon - 86400 * 10);
    send("board", "update", "stale", officeNoon - 86400 * 3);
    send("postOffice", "mail", "letter", officeNoon - 86401);
    office.prune(officeNoon);
    // Exactly a week old survives; the reminder's ten-day-old event does not.
    ASSERT_EQ(office.log().size(), 5u);
    EXPECT_EQ(office.log()[0].title, "old");
    EXPECT_FALSE(office.log()[1].detail);
    EXPECT_EQ(office.log()[2].detail, "kept");
    ASSERT_EQ(office.notes().size(), 1u);
    EXPECT_EQ(office.notes()[0].title, "renew");
    EXPECT_TRUE(office.letters().empty());

    office.prune(officeNoon + 0.5);
    EXPECT_EQ(office.log().front().title, "chat");
    EXPECT_EQ(office.log().size(), 4u);
}

TEST_F(OfficeLog, EncodedLogIsSortedJsonLines)
{
    EXPECT_EQ(office.encodedLog(), "");
    send("railroad", "sale", "Mug", 1773140000.5, Severity::good, 12);
    OfficeEvent linked = officeEvent("board", "update", "Ship \"it\"", 1773140001, Severity::info, std::nullopt, "a\nb");
    linked.link = "https://x.test";
    office.receive(linked, 1773140001);
    EXPECT_EQ(office.encodedLog(),
              R"({"amount":12.0,"at":1773140000.5,"kind":"sale","severity":"good","source":"railroad","title":"Mug"})"
              "\n"
              R"({"at":1773140001.0,"detail":"a\nb","kind":"update","link":"https://x.test","severity":"info","source":"board","title":"Ship \"it\""})"
              "\n");

    // What the writer refuses is left out; the rest is still stored.
    send("demo", "x", "bad \xFF text", officeNoon);
    OfficeEvent endless = officeEvent("demo", "x", "t", officeNoon, Severity::info, HUGE_VAL);
    office.receive(endless, officeNoon);
    const std::string stored = office.encodedLog();
    EXPECT_EQ(std::count(stored.begin(), stored.end(), '\n'), 2);
}

TEST_F(OfficeLog, ReloadSkipsBrokenLinesAndLeavesNothingQueued)
{
    send("railroad", "sale", "Mug", officeNoon - 100, Severity::info, 5);
    send("factory", "run", "ci", officeNoon - 90, Severity::warn);
    send("farm", "trade", "BTC", officeNoon - 80, Severity::info, -3);
    send("aquarium", "pnl", "grid", officeNoon - 70, Severity::info, 4);
    send("aquarium", "paused", "grid", officeNoon - 60);
    send("board", "reminder", "renew", officeNoon - 40);
    send("railroad", "problem", "declined", officeNoon - 30);
    const std::string stored = office.encodedLog();
    const std::string withJunk = "\n\n" + stored.substr(0, stored.find('\n') + 1) + "{broken\n\n" +
                                 stored.substr(stored.find('\n') + 1) + "[]\n";

    OfficeFixture again;
    again.office.rooms.erase(OfficeRoom::farm);
    again.office.loadLog(withJunk, officeNoon);
    EXPECT_EQ(again.office.log(), office.log());
    EXPECT_TRUE(again.office.trains().empty());
    EXPECT_TRUE(again.office.crates().empty());
    EXPECT_TRUE(again.office.laps().empty());
    // Switched-off rooms are tracked and seen too.
    EXPECT_TRUE(again.office.everSeen.contains(OfficeRoom::farm));
    EXPECT_FALSE(again.office.rooms.contains(OfficeRoom::farm));
    ASSERT_EQ(again.office.fish().size(), 1u);
    EXPECT_EQ(again.office.fish().at("grid").at, officeNoon - 60);
    EXPECT_TRUE(again.office.fish().at("grid").paused);
    EXPECT_EQ(again.office.notes(), office.notes());
    EXPECT_TRUE(again.office.signalOn(officeNoon));
    EXPECT_TRUE(again.office.lanternLit().empty());

    // Bytes with no good line give an empty, reset office.
    again.office.loadLog("nothing here\n", officeNoon);
    EXPECT_TRUE(again.office.log().empty());
    EXPECT_TRUE(again.office.fish().empty());
    EXPECT_FALSE(again.office.signalOn(officeNoon));
}

TEST_F(OfficeLog, ReloadDropsEventsOlderThanAWeek)
{
    // Stored yesterday with a sale of 8 days ago: reloading must not date
    // that sale to now, where it would never expire and count as today's.
    const std::string stored =
        R"({"amount":40.0,"at":)" + std::to_string(officeNoon - 8 * 86400) +
        R"(,"kind":"sale","severity":"info","source":"railroad","title":"Old mug"})" "\n"
        R"({"amount":5.0,"at":)" + std::to_string(officeNoon - 3600) +
        R"(,"kind":"sale","severity":"info","source":"railroad","title":"New mug"})" "\n"
        R"({"at":)" + std::to_string(officeNoon - 604800) +
        R"(,"kind":"x","severity":"info","source":"demo","title":"Week old"})" "\n"
        R"({"at":"soon","kind":"x","severity":"info","source":"demo","title":"No time"})" "\n";
    office.loadLog(stored, officeNoon);
    ASSERT_EQ(office.log().size(), 3u);
    EXPECT_EQ(office.log()[0].title, "New mug");
    EXPECT_EQ(office.log()[1].at, officeNoon - 604800);
    EXPECT_EQ(office.log()[2].at, officeNoon);
    const Office::Report today = office.report(officeNoon, calendar);
    EXPECT_EQ(today.sales, 1);
    EXPECT_EQ(today.salesTotal, 5);
}

TEST_F(OfficeLog, ReportCountsTheCalendarDay)
{
    send("railroad", "sale", "late", midnight - 0.1, Severity::info, 100);
    send("railroad", "sale", "Mug", midnight, Severity::info, 20);
    send("railroad", "sale", "Cup", midnight + 10);
    send("railroad", "return", "Mug", midnight + 20, Severity::info, 5);
    send("aquarium", "pnl", "a", midnight + 30, Severity::info, 7);
    send("aquarium", "error", "b", midnight + 31);
    send("postOffice", "mail", "Ann", midnight + 40);
    send("workshop", "done", "job", midnight + 50);
    send("factory", "run", "ci", midnight + 60, Severity::good);
    send("factory", "run", "ci", midnight + 61, Severity::urgent);
    send("board", "reminder", "renew", midnight + 70);
    send("board", "update", "ship", midnight + 71);
    send("farm", "trade", "BTC", midnight + 80, Severity::info, 2.5);
    send("farm", "test", "x", midnight + 81, Severity::info, 9);
    office.claudeState("s1", "p", TerrariumStatus::State::done, midnight + 90);
    send("railroad", "sale", "next day", midnight + 86400, Severity::info, 1);

    const Office::Report report = office.report(midnight, calendar);
    Office::Report expected;
    expected.sales = 2;
    expected.returns = 1;
    expected.salesTotal = 15;
    expected.pnl = 7;
    expected.bots = 2;
    expected.botTrouble = 1;
    expected.messages = 1;
    expected.claudeDone = 1;  // the workshop's own "done", not the agent's
    expected.runs = 2;
    expected.runsFailed = 1;
    expected.reminders = 1;
    expected.updates = 1;
    expected.farmTrades = 1;
    expected.farmPnl = 2.5;
    expected.events = 14;
    EXPECT_EQ(report, expected);
    EXPECT_EQ(office.today(midnight + 86399.9, calendar).size(), 14u);
    EXPECT_EQ(office.day(midnight - 1, calendar).size(), 1u);
    EXPECT_TRUE(office.milestones(midnight, calendar).empty());
    EXPECT_FALSE(office.standup(midnight, calendar));
}

TEST_F(OfficeLog, BadDayByTheFarmOnlyWhileItIsOn)
{
    send("farm", "trade", "BTC", officeNoon, Severity::info, -1);
    EXPECT_TRUE(office.badDay(officeNoon, calendar));
    office.rooms.erase(OfficeRoom::farm);
    EXPECT_FALSE(office.badDay(officeNoon, calendar));
    office.rooms.insert(OfficeRoom::farm);
    send("farm", "trade", "ETH", officeNoon, Severity::info, 1.5);
    EXPECT_FALSE(office.badDay(officeNoon, calendar));
}

TEST_F(OfficeLog, BadDayByTheBotsOnlyForToday)
{
    send("aquarium", "pnl", "bot", officeNoon, Severity::info, 0);
    send("aquarium", "pnl", "bot", officeNoon + 1, Severity::info, -16);
    EXPECT_TRUE(office.badDay(officeNoon + 1, calendar));
    office.rooms.erase(OfficeRoom::aquarium);
    EXPECT_FALSE(office.badDay(officeNoon + 1, calendar));
    office.rooms.insert(OfficeRoom::aquarium);
    EXPECT_FALSE(office.badDay(officeNoon + 86400, calendar));
}

TEST(OfficeDemo, EveryWholeNumberGivesTheSampleEvent)
{
    const OfficeEvent hello{"demo", "ping", "A script said hello", std::nullopt, std::nullopt, OfficeEvent::Severity::info,
                            std::nullopt, 42};
    EXPECT_EQ(Office::demoEvents(42), std::vector<OfficeEvent>{hello});
    EXPECT_EQ(Office::demoCount, 1);
    EXPECT_EQ(Office::demoEvent(-1, 42), hello);
    EXPECT_EQ(Office::demoEvent(5, 42), hello);
    EXPECT_EQ(Office::demoEvent(-1, 42), Office::demoEvent(5, 42));
}
