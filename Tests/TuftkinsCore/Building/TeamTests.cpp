// Team boosts, held signs and the machine signals that raise them.

#include "BuildDesk.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A window whose top lies `rise` above the floor, 200 wide from x 600.
BuildDesk teamDeskWithRise(double rise)
{
    return BuildDesk({Rect{600, rise - 50, 200, 50}});
}

}  // namespace

TEST(TeamBoosts, TargetsMustLieStrictlyInsideTheReachBand)
{
    const double reach = 320;  // maxJumpHeight x jumpPower 1
    struct Row {
        double rise;
        double width;
        bool plan;
    };
    for (const Row row : {Row{0.92 * reach, 200, false}, Row{0.92 * reach + 0.5, 200, true},
                          Row{1.45 * reach + 40, 200, false}, Row{400, 59.9, false}, Row{400, 60, true}}) {
        BuildDesk desk({Rect{600, row.rise - 50, row.width, 50}});
        Creature& c = desk.standing({400, 0});
        desk.standing({500, 0});
        EXPECT_EQ(desk.world.boostCandidate(c, true).has_value(), row.plan) << row.rise << " " << row.width;
        EXPECT_FALSE(desk.world.boostCandidate(c, false));  // before 180 s
    }
}

TEST(TeamBoosts, TheLeftApproachOfTheFirstSurfaceWinsTiesAndHelpersAreNeeded)
{
    BuildDesk desk = teamDeskWithRise(400);
    Creature& c = desk.standing({700, 0});
    EXPECT_FALSE(desk.world.boostCandidate(c, true));  // nobody to help
    Creature& h = desk.standing({700, 0});
    const auto plan = desk.world.boostCandidate(c, true);
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->helper, h.id);
    EXPECT_EQ(plan->dir, 1);
    EXPECT_DOUBLE_EQ(plan->helperX, 572);
    EXPECT_DOUBLE_EQ(plan->landX, 634);

    // A surface 12 pt above the floor over the helper spot blocks that side.
    BuildDesk blocked({Rect{600, 350, 200, 50}, Rect{540, 2, 60, 10}});
    Creature& c2 = blocked.standing({700, 0});
    blocked.standing({700, 0});
    const auto other = blocked.world.boostCandidate(c2, true);
    ASSERT_TRUE(other);
    EXPECT_EQ(other->dir, -1);
}

TEST(TeamBoosts, AnyoneNeedsTwoCreatures)
{
    BuildDesk desk = teamDeskWithRise(400);
    desk.standing({700, 0});
    EXPECT_FALSE(desk.world.startBoostWithAnyone());
    desk.standing({650, 0});
    EXPECT_TRUE(desk.world.startBoostWithAnyone());
    EXPECT_GE(desk.world.nextBoostAt, 240);
    EXPECT_LE(desk.world.nextBoostAt, 600);
}

TEST(TeamBoosts, ThePairClimbsOntoTheWindowTopOverTime)
{
    BuildDesk desk = teamDeskWithRise(400);
    Creature& c = desk.standing({450, 0});
    Creature& h = desk.standing({500, 0});
    desk.world.startBoost(c, *desk.world.boostCandidate(c, true));
    EXPECT_EQ(h.helping, c.id);
    std::vector<TeamEvent> events;
    for (int i = 0; i < 60 * 20 && c.boost; ++i) {
        desk.world.step(1.0 / 60);
        for (TeamEvent& e : desk.world.drainTeamEvents())
            events.push_back(e);
    }
    std::vector<std::size_t> kinds;
    for (const TeamEvent& e : events)
        kinds.push_back(e.value.index());
    EXPECT_EQ(kinds, (std::vector<std::size_t>{0, 1, 2}));  // started, heave, done
    EXPECT_EQ(c.groundOwner, 1);
    EXPECT_DOUBLE_EQ(c.pos.y, 400);
    EXPECT_FALSE(c.boost);
    EXPECT_FALSE(h.helping);
}

TEST(TeamBoosts, TheWatchdogEndsABoostAfterThirtySecondsOrWithoutItsHelper)
{
    BuildDesk desk = teamDeskWithRise(400);
    Creature& c = desk.standing({450, 0});
    Creature& h = desk.standing({500, 0});
    desk.world.startBoost(c, *desk.world.boostCandidate(c, true));
    desk.world.drainTeamEvents();
    desk.world.clock = 30;
    desk.world.updateBoosts();
    EXPECT_TRUE(c.boost);
    desk.world.clock = 30.01;
    desk.world.updateBoosts();
    EXPECT_FALSE(c.boost);
    EXPECT_FALSE(h.helping);
    EXPECT_EQ(h.activity, Activity::idle);
    EXPECT_EQ(desk.world.drainTeamEvents(), (std::vector<TeamEvent>{TeamEvent::BoostFailed{c.id}}));

    // A helper left without its climber is let go.
    h.helping = c.id;
    desk.world.updateBoosts();
    EXPECT_FALSE(h.helping);
}

TEST(TeamBoosts, MissedClimbsReturnToGatherTwiceThenFail)
{
    BuildDesk desk = teamDeskWithRise(400);
    Creature& c = desk.standing({516, 0});
    Creature& h = desk.standing({572, 0});
    desk.world.startBoost(c, *desk.world.boostCandidate(c, true));
    for (const std::int64_t tries : {1, 2}) {
        c.boost->phase = Boost::Phase::climb;
        desk.world.boostDecide(c);
        ASSERT_TRUE(c.boost);
        EXPECT_EQ(c.boost->phase, Boost::Phase::gather);
        EXPECT_EQ(c.boost->tries, tries);
    }
    c.boost->phase = Boost::Phase::climb;
    desk.world.boostDecide(c);
    EXPECT_FALSE(c.boost);
    (void)h;
}

TEST(TeamBoosts, LandingWithinThreePointsOfTheTargetCounts)
{
    for (const double off : {2.9, 3.0}) {
        BuildDesk desk = teamDeskWithRise(400);
        Creature& c = desk.standing({516, 0});
        desk.standing({572, 0});
        desk.world.startBoost(c, *desk.world.boostCandidate(c, true));
        desk.world.drainTeamEvents();
        c.boost->phase = Boost::Phase::launch;
        c.groundOwner = 1;
        c.pos = {640, 400 - off};
        desk.world.boostDecide(c);
        const auto events = desk.world.drainTeamEvents();
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].as<TeamEvent::BoostDone>() != nullptr, off < 3) << off;
    }
}

TEST(HeldSigns, SignalsRaiseAndLowerTheirSigns)
{
    struct Row {
        MachineSignal raise;
        HeldSign sign;
        double seconds;
        MachineSignal lower;
    };
    const std::vector<Row> rows{
        {MachineSignal::BatteryLow{3}, HeldSign::battery, 14, MachineSignal::PluggedIn{}},
        {MachineSignal::BatteryLow{15}, HeldSign::battery, 14, MachineSignal::PluggedIn{}},
        {MachineSignal::Offline{}, HeldSign::noSignal, 180, MachineSignal::Online{}},
        {MachineSignal::MeetingSoon{}, HeldSign::meeting, 25, MachineSignal::Screenshot{}},
        {MachineSignal::Hungry{}, HeldSign::hungry, 20, MachineSignal::Fed{}},
        {MachineSignal::Distracted{}, HeldSign::waiting, 600, MachineSignal::FocusBack{}},
        {MachineSignal::LateNight{}, HeldSign::bedtime, 18, MachineSignal::Screenshot{}},
    };
    for (const Row& row : rows) {
        BuildDesk desk;
        Creature& a = desk.standing({100, 0});
        desk.standing({200, 0});
        desk.world.clock = 50;
        desk.world.machineSignal(row.raise);
        EXPECT_EQ(a.sign, row.sign);
        EXPECT_DOUBLE_EQ(a.signUntil, 50 + row.seconds);
        EXPECT_EQ(desk.world.drainTeamEvents(), (std::vector<TeamEvent>{TeamEvent::SignUp{a.id, row.sign}}));
        desk.world.machineSignal(row.raise);  // a second raise changes nothing
        EXPECT_TRUE(desk.world.drainTeamEvents().empty());
        desk.world.machineSignal(row.lower);
        const auto events = desk.world.drainTeamEvents();
        const bool lowered = row.lower.as<MachineSignal::Screenshot>() == nullptr;
        EXPECT_EQ(a.sign.has_value(), !lowered);
        if (lowered) {
            EXPECT_EQ(events, (std::vector<TeamEvent>{TeamEvent::SignDown{a.id, row.sign, true}}));
        }
    }
}

TEST(HeldSigns, ThePointerPicksTheHolderAndExpiryLowersWithoutACheer)
{
    BuildDesk desk;
    Creature& a = desk.standing({100, 0});
    Creature& b = desk.standing({500, 0});
    desk.world.cursor = Vec2{480, 300};
    desk.world.machineSignal(MachineSignal::Offline{});
    EXPECT_FALSE(a.sign);
    EXPECT_EQ(b.sign, HeldSign::noSignal);
    EXPECT_EQ(b.facing, -1);
    EXPECT_EQ(b.idleVariant, "look");
    desk.world.drainTeamEvents();

    b.job = Job{};
    desk.world.step(0.01);
    EXPECT_FALSE(b.sign);
    const auto events = desk.world.drainTeamEvents();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events[0], TeamEvent(TeamEvent::SignDown{b.id, HeldSign::noSignal, false}));
}

TEST(HeldSigns, AllClearLowersEveryHolderEvenAsleep)
{
    BuildDesk desk;
    Creature& a = desk.standing({100, 0});
    Creature& b = desk.standing({200, 0});
    a.sign = HeldSign::waiting;
    b.sign = HeldSign::waiting;
    b.activity = Activity::sleep;
    desk.world.machineSignal(MachineSignal::FocusBack{});
    EXPECT_FALSE(a.sign);
    EXPECT_FALSE(b.sign);
    EXPECT_EQ(b.activity, Activity::sleep);
    EXPECT_EQ(desk.world.drainTeamEvents().size(), 2u);
}

TEST(HeldSigns, ScreenshotPosesCycleAndWaitMoreThanSixSeconds)
{
    BuildDesk desk;
    std::vector<std::int64_t> ids;
    for (int i = 0; i < 5; ++i)
        ids.push_back(desk.standing({100.0 + 100 * i, 0}).id);
    Creature& busy = desk.standing({900, 0});
    busy.stair = 4;
    desk.world.clock = 10;
    desk.world.machineSignal(MachineSignal::Screenshot{});
    EXPECT_EQ(desk.world.drainTeamEvents(), (std::vector<TeamEvent>{TeamEvent::Posed{ids}}));
    EXPECT_EQ(desk.world.creatures[0]->activity, Activity::wave);
    EXPECT_EQ(desk.world.creatures[2]->idleVariant, "look");
    EXPECT_EQ(desk.world.creatures[3]->activity, Activity::wave);

    desk.world.clock = 16;
    desk.world.machineSignal(MachineSignal::Screenshot{});
    EXPECT_TRUE(desk.world.drainTeamEvents().empty());
    desk.world.clock = 16.01;
    desk.world.machineSignal(MachineSignal::Screenshot{});
    EXPECT_EQ(desk.world.drainTeamEvents().size(), 1u);
}

TEST(HeldSigns, MusicDancesAtMostEveryHundredFiftySecondsWithOneOrTwo)
{
    BuildDesk desk;
    desk.world.machineSignal(MachineSignal::Music{});
    EXPECT_TRUE(desk.world.drainTeamEvents().empty());
    Creature& a = desk.standing({100, 0});
    desk.world.clock = 100;
    desk.world.machineSignal(MachineSignal::Music{});
    EXPECT_TRUE(desk.world.drainTeamEvents().empty());  // within 150 s of the last
    desk.world.lastMusicDanceReset();
    desk.world.machineSignal(MachineSignal::Music{});
    EXPECT_EQ(desk.world.drainTeamEvents(), (std::vector<TeamEvent>{TeamEvent::Danced{a.id}}));
}
