// The office's rooms: reactions, tracking per room, coding-agent sessions
// and the read-outs.

#include "OfficeFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Severity = OfficeEvent::Severity;
using State = TerrariumStatus::State;

class OfficeRooms : public ::testing::Test, public OfficeFixture {
protected:
    std::optional<OfficeReaction> send(std::string source, std::string kind, std::string title, double at,
                                       Severity severity = Severity::info, std::optional<double> amount = std::nullopt,
                                       std::optional<std::string> detail = std::nullopt)
    {
        return office.receive(officeEvent(std::move(source), std::move(kind), std::move(title), at, severity, amount,
                                          std::move(detail)),
                              at);
    }
};

}  // namespace

TEST_F(OfficeRooms, SwitchedOffRoomIgnoresItsEvents)
{
    office.rooms.erase(OfficeRoom::railroad);
    EXPECT_FALSE(send("railroad", "sale", "Mug", officeNoon));
    EXPECT_TRUE(office.log().empty());
    EXPECT_TRUE(office.trains().empty());
    EXPECT_EQ(office.everSeen, std::set<OfficeRoom>{OfficeRoom::workshop});
}

TEST_F(OfficeRooms, ReactionFollowsSeverityAndWarningsLightTheRoomsLantern)
{
    const auto animate = send("factory", "run", "build", officeNoon);
    ASSERT_TRUE(animate && animate->as<OfficeReaction::Animate>());
    EXPECT_EQ(animate->as<OfficeReaction::Animate>()->room, OfficeRoom::factory);
    EXPECT_TRUE(send("factory", "run", "build", officeNoon, Severity::good)->as<OfficeReaction::Sparkle>());
    EXPECT_FALSE(office.lanternOn(OfficeRoom::factory, officeNoon));
    EXPECT_TRUE(send("factory", "run", "build", officeNoon, Severity::warn)->as<OfficeReaction::Lantern>());
    EXPECT_TRUE(office.lanternOn(OfficeRoom::factory, officeNoon));
    EXPECT_TRUE(send("board", "x", "t", officeNoon, Severity::urgent)->as<OfficeReaction::Urgent>());
    EXPECT_TRUE(office.lanternOn(OfficeRoom::board, officeNoon));
    EXPECT_EQ(office.everSeen, (std::set<OfficeRoom>{OfficeRoom::workshop, OfficeRoom::factory, OfficeRoom::board}));

    // No room: logged and answered, but no lantern anywhere.
    const auto demo = send("demo", "ping", "hello", officeNoon, Severity::urgent);
    ASSERT_TRUE(demo && demo->as<OfficeReaction::Urgent>());
    EXPECT_FALSE(demo->as<OfficeReaction::Urgent>()->room);
    EXPECT_EQ(office.log().back().source, "demo");
    EXPECT_EQ(office.lanternLit().size(), 2u);
    // A parsed source is lower case: "postoffice" names no room.
    EXPECT_FALSE(send("postoffice", "mail", "x", officeNoon)->as<OfficeReaction::Animate>()->room);
    EXPECT_TRUE(office.letters().empty());
}

TEST_F(OfficeRooms, LanternBurnsExactlyTwentyMinutes)
{
    send("farm", "x", "t", officeNoon, Severity::warn);
    EXPECT_TRUE(office.lanternOn(OfficeRoom::farm, officeNoon + 1200));
    EXPECT_FALSE(office.lanternOn(OfficeRoom::farm, officeNoon + 1200.5));
    office.douse(OfficeRoom::farm);
    EXPECT_FALSE(office.lanternOn(OfficeRoom::farm, officeNoon));
}

TEST_F(OfficeRooms, RailroadQueuesEightTrainsAndShowsTheSignal)
{
    for (int i = 0; i < 8; ++i)
        send("railroad", "sale", "Mug", officeNoon + i);
    send("railroad", "return", "Mug", officeNoon + 8);
    EXPECT_EQ(office.trains(), (std::vector<std::int64_t>{1, 1, 1, 1, 1, 1, 1, -1}));

    send("railroad", "problem", "Card declined", officeNoon + 10);
    EXPECT_TRUE(office.signalOn(officeNoon + 7209.9));
    EXPECT_FALSE(office.signalOn(officeNoon + 7210));
    send("railroad", "sale", "Mug", officeNoon + 20);
    EXPECT_FALSE(office.signalOn(officeNoon + 20));

    EXPECT_EQ(office.nextTrain(), 1);
    EXPECT_EQ(office.trains().size(), 7u);
}

TEST_F(OfficeRooms, FactoryQueuesEightCratesByOutcome)
{
    for (int i = 0; i < 8; ++i)
        send("factory", "run", "ci", officeNoon, Severity::good);
    send("factory", "run", "ci", officeNoon, Severity::urgent);
    ASSERT_EQ(office.crates().size(), 8u);
    EXPECT_FALSE(office.crates().back());
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(office.nextCrate(), true);
    EXPECT_EQ(office.nextCrate(), false);
    EXPECT_EQ(office.nextCrate(), std::nullopt);
}

TEST_F(OfficeRooms, PositionSetsProfitAndSize)
{
    struct Case {
        std::optional<double> amount;
        std::optional<std::string> detail;
        double pnl;
        double size;
    };
    const Case cases[] = {
        {-25, std::nullopt, -25, 3},          {2, std::nullopt, 2, 0.7},
        {0, std::nullopt, 0, 0.5},            {4, "now size 2.5 units", 4, 2.5},
        {4, "size2.5", 4, 0.9},               {4, "size\t 7.", 4, 7},
        {std::nullopt, "size 1.5", 0, 1.5},   {std::nullopt, "tiny", 0, 1},
        {4, "size 1.2.3", 4, 0.9},            {4, "grows: size x, size 2", 4, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.detail.value_or("no detail") + " " + std::to_string(c.amount.value_or(-1)));
        OfficeFixture fresh;
        fresh.office.receive(officeEvent("aquarium", "position", "grid-bot", officeNoon, Severity::info, c.amount,
                                         c.detail),
                             officeNoon);
        ASSERT_EQ(fresh.office.fish().count("grid-bot"), 1u);
        const Office::Fish& fish = fresh.office.fish().at("grid-bot");
        EXPECT_EQ(fish.pnl, c.pnl);
        EXPECT_NEAR(fish.size, c.size, 1e-12);
    }
}

TEST_F(OfficeRooms, BotKindsMakeFishOnlyWhereTheyHaveARule)
{
    send("aquarium", "event", "quiet-bot", officeNoon);
    send("aquarium", "closed", "quiet-bot", officeNoon);
    EXPECT_TRUE(office.fish().empty());
    send("aquarium", "paused", "dca", officeNoon);
    const Office::Fish expected{"dca", 0, 1, true, false, officeNoon};
    EXPECT_EQ(office.fish().at("dca"), expected);
    send("aquarium", "error", "dca", officeNoon + 1);
    send("aquarium", "resumed", "dca", officeNoon + 2);
    EXPECT_FALSE(office.fish().at("dca").paused);
    EXPECT_TRUE(office.fish().at("dca").error);
    send("aquarium", "event", "dca", officeNoon + 3);
    EXPECT_EQ(office.fish().at("dca").at, officeNoon + 3);
    send("aquarium", "closed", "dca", officeNoon + 4);
    EXPECT_TRUE(office.fish().empty());
    // The name is the title's first 24 characters.
    send("aquarium", "paused", std::string(30, 'n'), officeNoon);
    EXPECT_EQ(office.fish().begin()->first, std::string(24, 'n'));
}

TEST_F(OfficeRooms, NinthFishEvictsTheLeastRecentlyUpdated)
{
    for (int i = 0; i < 8; ++i)
        send("aquarium", "pnl", "bot" + std::to_string(i), officeNoon + i, Severity::info, 1);
    send("aquarium", "pnl", "bot0", officeNoon + 10, Severity::info, 1);  // bot1 is now the stalest
    send("aquarium", "pnl", "bot8", officeNoon + 11, Severity::info, 1);
    EXPECT_EQ(office.fish().size(), 8u);
    EXPECT_EQ(office.fish().count("bot1"), 0u);
    EXPECT_EQ(office.fish().count("bot0"), 1u);
}

TEST_F(OfficeRooms, DaysStartingTotalIsTakenBeforeTheEventWhenFishSwim)
{
    const double tomorrow = officeNoon + 86400;
    // Fish present: the new day starts from 0, so falling to -20 is a loss of 20.
    send("aquarium", "pnl", "bot", officeNoon, Severity::info, 0);
    send("aquarium", "pnl", "bot", tomorrow, Severity::info, -20);
    EXPECT_TRUE(office.badDay(tomorrow, calendar));
    EXPECT_EQ(office.report(tomorrow, calendar).pnl, -20);

    // No fish yet: the day starts from the first event's result, no loss.
    OfficeFixture fresh;
    fresh.office.receive(officeEvent("aquarium", "pnl", "bot", tomorrow, Severity::info, -20), tomorrow);
    EXPECT_FALSE(fresh.office.badDay(tomorrow, fresh.calendar));
    fresh.office.receive(officeEvent("aquarium", "pnl", "bot", tomorrow + 5, Severity::info, -36), tomorrow + 5);
    EXPECT_TRUE(fresh.office.badDay(tomorrow + 5, fresh.calendar));
    // The day after, the aquarium has not spoken yet: not a bad day.
    EXPECT_FALSE(fresh.office.badDay(tomorrow + 86400, fresh.calendar));
}

TEST_F(OfficeRooms, LettersKeepTheirFirstLine)
{
    send("demo", "x", "skip", officeNoon);
    office.receive(officeEvent("postOffice", "mail", std::string(50, 'f'), officeNoon, Severity::info, std::nullopt,
                               "\n\nfirst line " + std::string(90, 'a') + "\nsecond"),
                   officeNoon);
    ASSERT_EQ(office.letters().size(), 1u);
    EXPECT_EQ(office.letters()[0].from, std::string(40, 'f'));
    EXPECT_EQ(office.letters()[0].line, "first line " + std::string(69, 'a'));

    // CR LF is one character and no line feed: the detail stays whole.
    std::string crlf;
    for (int i = 0; i < 30; ++i)
        crlf += "ab\r\n";
    office.receive(officeEvent("postOffice", "mail", "x", officeNoon, Severity::info, std::nullopt, crlf), officeNoon);
    std::string first80;
    for (int i = 0; i < 80 / 3; ++i)
        first80 += "ab\r\n";
    first80 += "ab";
    EXPECT_EQ(office.letters()[1].line, first80);
    EXPECT_EQ(office.unreadLetters(), 2);
    office.readLetters();
    EXPECT_EQ(office.unreadLetters(), 0);

    office.receive(officeEvent("postOffice", "mail", "x", officeNoon), officeNoon);
    EXPECT_FALSE(office.letters()[2].line);
    for (int i = 0; i < 10; ++i)
        office.receive(officeEvent("postOffice", "mail", "n" + std::to_string(i), officeNoon), officeNoon);
    EXPECT_EQ(office.letters().size(), 10u);
    EXPECT_EQ(office.letters().front().from, "n0");
}

TEST_F(OfficeRooms, NotesAreReplacedInPlaceAndClearedByTrimmedTitle)
{
    send("board", "update", "Deploy", officeNoon);
    send("board", "reminder", "Call mum", officeNoon);
    send("board", "update", "Deploy", officeNoon + 5, Severity::info, std::nullopt, "v2");
    ASSERT_EQ(office.notes().size(), 2u);
    EXPECT_EQ(office.notes()[0].title, "Deploy");
    EXPECT_EQ(office.notes()[0].detail, "v2");
    EXPECT_EQ(office.notes()[0].at, officeNoon + 5);
    EXPECT_EQ(office.reminders().size(), 1u);

    send("board", "done", " Deploy\t", officeNoon + 6);
    ASSERT_EQ(office.notes().size(), 1u);
    EXPECT_EQ(office.notes()[0].title, "Call mum");

    for (int i = 0; i < 24; ++i)
        send("board", "update", "n" + std::to_string(i), officeNoon + 10);
    EXPECT_EQ(office.notes().size(), 24u);
    EXPECT_EQ(office.notes().front().title, "n0");
}

TEST_F(OfficeRooms, FarmRunsLapsAndKeepsItsHealth)
{
    send("farm", "trade", "BTC", officeNoon);
    send("farm", "test", "suite", officeNoon, Severity::info, 12.5);
    send("farm", "sow", "x", officeNoon, Severity::info, 3);
    EXPECT_EQ(office.laps(), (std::vector<double>{0, 12.5}));
    for (int i = 0; i < 6; ++i)
        send("farm", "trade", "t", officeNoon, Severity::info, i);
    EXPECT_EQ(office.laps(), (std::vector<double>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(office.nextLap(), 0);

    send("farm", "health", "barn", officeNoon, Severity::warn);
    EXPECT_FALSE(office.farmHealthy());
    send("farm", "health", "barn", officeNoon, Severity::info);
    EXPECT_TRUE(office.farmHealthy());
}

TEST_F(OfficeRooms, CodingSessionsFillTheWorkshop)
{
    EXPECT_FALSE(office.claudeState("s1", "tuftkins", State::thinking, officeNoon));
    EXPECT_FALSE(office.claudeState("s2", "site", State::thinking, officeNoon));
    EXPECT_EQ(office.workersAtDesks(), 2);

    const auto waiting = office.claudeState("s1", "tuftkins", State::waiting, officeNoon + 10);
    ASSERT_TRUE(waiting && waiting->as<OfficeReaction::Lantern>());
    EXPECT_FALSE(waiting->as<OfficeReaction::Lantern>()->room);
    EXPECT_EQ(waiting->event().title, "tuftkins: Claude needs you");
    EXPECT_EQ(waiting->event().source, "claude");
    EXPECT_FALSE(office.claudeState("s1", "tuftkins", State::waiting, officeNoon + 20));
    EXPECT_EQ(office.log().size(), 1u);

    // A waiting session keeps the workshop lit, dousing or not.
    EXPECT_TRUE(office.lanternOn(OfficeRoom::workshop, officeNoon + 5000));
    office.douse(OfficeRoom::workshop);
    EXPECT_TRUE(office.lanternOn(OfficeRoom::workshop, officeNoon + 5000));

    const auto done = office.claudeState("s1", "tuftkins", State::done, officeNoon + 100);
    ASSERT_TRUE(done && done->as<OfficeReaction::Sparkle>());
    EXPECT_EQ(done->event().title, "tuftkins: Claude is done");
    EXPECT_FALSE(office.lanternOn(OfficeRoom::workshop, officeNoon + 5000));
    EXPECT_TRUE(office.flagUp(officeNoon + 1899));
    EXPECT_FALSE(office.flagUp(officeNoon + 1900));

    EXPECT_FALSE(office.claudeState("s2", "site", std::nullopt, officeNoon));
    EXPECT_EQ(office.workersAtDesks(), 0);

    office.claudeState("s3", "x", State::waiting, officeNoon);
    office.rooms.erase(OfficeRoom::workshop);
    EXPECT_FALSE(office.claudeState("s4", "x", State::thinking, officeNoon));
    office.rooms.insert(OfficeRoom::workshop);
    EXPECT_FALSE(office.lanternOn(OfficeRoom::workshop, officeNoon + 5000));
}

TEST_F(OfficeRooms, LiveRoomsAreSeenRoomsThatAreOn)
{
    send("farm", "x", "t", officeNoon);
    send("board", "x", "t", officeNoon);
    office.rooms.erase(OfficeRoom::board);
    EXPECT_EQ(office.liveRooms(), (std::set<OfficeRoom>{OfficeRoom::workshop, OfficeRoom::farm}));
    EXPECT_EQ(officeRoomTitle(OfficeRoom::postOffice), "postOffice");
    EXPECT_EQ(parseOfficeRoom("postOffice"), OfficeRoom::postOffice);
    EXPECT_EQ(parseOfficeRoom("Farm"), std::nullopt);
}
