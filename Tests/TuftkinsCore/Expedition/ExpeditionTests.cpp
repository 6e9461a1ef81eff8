// Starting, following and ending expeditions on a small desk.

#include "Building/BuildDesk.h"
#include "Engine/World.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// One window whose top is 200 pt above the floor, within jumping reach.
struct ExpeditionDesk : BuildDesk {
    ExpeditionDesk() : BuildDesk({Rect{600, 0, 300, 200}}) {}

    // Steps until the creature's expedition is over or the time runs out.
    bool runUntilOver(const Creature& c, double seconds)
    {
        for (double t = 0; t < seconds && c.expedition; t += 1.0 / 30)
            world.step(1.0 / 30);
        return !c.expedition;
    }

    template <class Case>
    std::vector<Case> expeditionEventsOf()
    {
        std::vector<Case> found;
        for (const ExpeditionEvent& e : world.expeditionEvents)
            if (const auto* c = e.as<Case>())
                found.push_back(*c);
        return found;
    }
};

}  // namespace

TEST(Expedition, ASummitTripJumpsUpPlantsAFlagAndWaves)
{
    ExpeditionDesk desk;
    Creature& c = desk.standing({300, 0});
    ASSERT_TRUE(desk.world.startExpedition(c, ExpeditionGoal::Summit{}));
    EXPECT_EQ(c.activity, Activity::react);
    EXPECT_EQ(desk.world.nextExpeditionAt, 90);
    EXPECT_GE(desk.world.nextSummitAt, 1500);
    EXPECT_LE(desk.world.nextSummitAt, 2700);
    ASSERT_EQ(desk.expeditionEventsOf<ExpeditionEvent::Started>().size(), 1u);
    EXPECT_EQ(desk.expeditionEventsOf<ExpeditionEvent::Started>()[0].legs, 1);
    EXPECT_EQ(c.expedition->methods(), std::vector<LegMethod>{LegMethod::jump});

    ASSERT_TRUE(desk.runUntilOver(c, 20));
    ASSERT_EQ(desk.world.flags.size(), 1u);
    const Flag& flag = desk.world.flags[0];
    EXPECT_EQ(flag.owner, "testkin");
    EXPECT_EQ(flag.windowID, 1);
    EXPECT_EQ(flag.pos.y, 200);
    EXPECT_EQ(flag.pos.x, c.pos.x + 14 * c.facing);
    EXPECT_EQ(c.activity, Activity::wave);
    const auto legsDone = desk.expeditionEventsOf<ExpeditionEvent::LegDone>();
    ASSERT_EQ(legsDone.size(), 1u);
    EXPECT_EQ(legsDone[0].method, LegMethod::jump);
    EXPECT_EQ(desk.expeditionEventsOf<ExpeditionEvent::Summit>().size(), 1u);
    EXPECT_TRUE(std::find(desk.world.events.begin(), desk.world.events.end(),
                          WorldEvent(WorldEvent::Special{c.id, "sparkle"})) != desk.world.events.end());
}

TEST(Expedition, ATreasureRunFetchesCarriesHomeAndOpensTheChest)
{
    ExpeditionDesk desk;
    Creature& c = desk.standing({300, 0});
    desk.world.chests.push_back(Chest{.id = 1, .pos = {700, 200}, .windowID = 1, .offsetX = 100});
    ASSERT_TRUE(desk.world.startExpedition(c, ExpeditionGoal::Treasure{1}));

    ASSERT_TRUE(desk.runUntilOver(c, 60));
    EXPECT_TRUE(desk.world.chests.empty());
    EXPECT_EQ(desk.expeditionEventsOf<ExpeditionEvent::ChestTaken>().size(), 1u);
    const auto opened = desk.expeditionEventsOf<ExpeditionEvent::ChestOpened>();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(desk.world.grove->gems[std::string(rawValue(opened[0].gem))], 1);
    // Opened on the floor at the opening spot, 300 pt in from the right.
    EXPECT_EQ(c.groundOwner, -1);
    EXPECT_NEAR(c.pos.x, 1140, 16);
    EXPECT_TRUE(desk.expeditionEventsOf<ExpeditionEvent::GaveUp>().empty());
}

TEST(Expedition, AChestThatMovesWhileFetchedIsFollowedAlongTheNewRoute)
{
    BuildDesk desk({Rect{600, 0, 300, 200}, Rect{901, 0, 300, 200}});
    Creature& c = desk.onTop(1, 650);
    desk.world.chests.push_back(Chest{.id = 1, .pos = {700, 200}, .windowID = 1, .offsetX = 100});
    ASSERT_TRUE(desk.world.startExpedition(c, ExpeditionGoal::Treasure{1}));
    EXPECT_EQ(c.expedition->phase, Expedition::Phase::fetching);
    EXPECT_TRUE(c.expedition->legs.empty());

    desk.world.chests[0].pos = {1100, 200};
    desk.world.chests[0].windowID = 2;
    desk.world.step(1.0 / 60);
    ASSERT_TRUE(c.expedition);
    EXPECT_EQ(c.expedition->phase, Expedition::Phase::outbound);
    EXPECT_FALSE(c.expedition->legs.empty());  // down and up again is cheaper than the long walk

    for (double t = 0; t < 20 && !desk.world.chests[0].carriedBy; t += 1.0 / 30)
        desk.world.step(1.0 / 30);
    EXPECT_EQ(desk.world.chests[0].carriedBy, c.id);
}

TEST(Expedition, StartingNeedsAFreeStandingCreatureAndARoute)
{
    ExpeditionDesk desk;
    Creature& c = desk.standing({300, 0});
    c.job = Job{};
    EXPECT_FALSE(desk.world.startExpedition(c, ExpeditionGoal::Summit{}));
    c.job.reset();
    c.activity = Activity::fly;
    EXPECT_FALSE(desk.world.startExpedition(c, ExpeditionGoal::Summit{}));
    c.activity = Activity::idle;
    // No window to plant on, no chest with that id.
    EXPECT_FALSE(desk.world.startExpedition(c, ExpeditionGoal::Plant{7}));
    EXPECT_FALSE(desk.world.startExpedition(c, ExpeditionGoal::Treasure{3}));
    EXPECT_TRUE(desk.world.expeditionEvents.empty());
    EXPECT_EQ(desk.world.nextSummitAt, 900);

    // Standing on the only high top, nothing is 150 pt higher: no summit.
    Creature& up = desk.onTop(1, 700);
    EXPECT_FALSE(desk.world.startExpedition(up, ExpeditionGoal::Summit{}));
    EXPECT_EQ(desk.world.nextSummitAt, 900);
}

TEST(Expedition, BesideTheChestAnExpeditionStartsFetchingWithNoLegs)
{
    ExpeditionDesk desk;
    Creature& c = desk.onTop(1, 650);
    desk.world.chests.push_back(Chest{.id = 4, .pos = {700, 200}, .windowID = 1});
    ASSERT_TRUE(desk.world.startExpedition(c, ExpeditionGoal::Treasure{4}));
    EXPECT_EQ(c.expedition->phase, Expedition::Phase::fetching);
    EXPECT_EQ(desk.expeditionEventsOf<ExpeditionEvent::Started>()[0].legs, 0);

    // A chest already carried by someone is no goal.
    Creature& other = desk.standing({300, 0});
    desk.world.chests[0].carriedBy = c.id;
    EXPECT_FALSE(desk.world.startExpedition(other, ExpeditionGoal::Treasure{4}));
}

TEST(Expedition, WithAnyoneClearsTheWaitAndRefusesWhenNobodyCanGo)
{
    ExpeditionDesk desk;
    desk.world.nextExpeditionAt = 500;
    EXPECT_FALSE(desk.world.startExpeditionWithAnyone(ExpeditionGoal::Summit{}));
    EXPECT_EQ(desk.world.nextExpeditionAt, 0);

    Creature& home = desk.standing({300, 0});
    home.homeUntil = 100;
    EXPECT_FALSE(desk.world.startExpeditionWithAnyone(ExpeditionGoal::Summit{}));

    Creature& free = desk.standing({350, 0});
    EXPECT_TRUE(desk.world.startExpeditionWithAnyone(ExpeditionGoal::Summit{}));
    EXPECT_TRUE(free.expedition);
    EXPECT_FALSE(home.expedition);
    EXPECT_EQ(desk.world.nextExpeditionAt, desk.world.clock + 90);
}

TEST(Expedition, GivingUpPutsTheChestDownAndRestsOnlyAStandingCreature)
{
    ExpeditionDesk desk;
    Creature& c = desk.onTop(1, 650);
    desk.world.chests.push_back(Chest{.id = 2, .pos = {650, 240}, .carriedBy = c.id});
    c.expedition = Expedition{.goal = ExpeditionGoal::Treasure{2}, .phase = Expedition::Phase::homebound};
    c.targetX = 900;
    desk.world.giveUp(c);
    EXPECT_FALSE(c.expedition);
    EXPECT_FALSE(c.targetX);
    EXPECT_EQ(c.activity, Activity::idle);
    EXPECT_EQ(c.timer, 1.0);
    const Chest& chest = desk.world.chests[0];
    EXPECT_FALSE(chest.carriedBy);
    EXPECT_EQ(chest.pos, c.pos);
    EXPECT_EQ(chest.windowID, 1);
    EXPECT_EQ(chest.offsetX, 50);
    EXPECT_EQ(desk.world.expeditionEvents,
              (std::vector<ExpeditionEvent>{ExpeditionEvent::ChestDropped{2}, ExpeditionEvent::GaveUp{c.id}}));

    Creature& falling = desk.standing({300, 100});
    falling.groundOwner.reset();
    falling.activity = Activity::airborne;
    falling.expedition = Expedition{};
    desk.world.giveUp(falling);
    EXPECT_EQ(falling.activity, Activity::airborne);
}

TEST(Expedition, TheWatchGivesUpOnOldTripsAndReplansStraysAfterAMoment)
{
    ExpeditionDesk desk;
    Creature& old = desk.standing({300, 0});
    ASSERT_TRUE(desk.world.startExpedition(old, ExpeditionGoal::Summit{}));
    old.expedition->startedAt = -361;
    desk.world.updateExpeditions(0);
    EXPECT_FALSE(old.expedition);

    // A creature whose ground is neither end of its leg has strayed.
    Creature& c = desk.standing({300, 0});
    ASSERT_TRUE(desk.world.startExpedition(c, ExpeditionGoal::Summit{}));
    Leg& leg = c.expedition->legs[0];
    leg.from.ownerID = 42;  // the floor it stands on is no longer the leg's start
    desk.world.updateExpeditions(0);
    ASSERT_TRUE(c.expedition->strayedSince);
    EXPECT_EQ(c.expedition->replans, 0);
    desk.world.clock += 0.5;
    desk.world.updateExpeditions(0);
    EXPECT_EQ(c.expedition->replans, 0);
    desk.world.clock += 0.2;
    desk.world.updateExpeditions(0);
    ASSERT_TRUE(c.expedition);
    EXPECT_EQ(c.expedition->replans, 1);
    EXPECT_FALSE(c.expedition->strayedSince);

    // On a bridge span being crossed the creature is on its way, however long.
    desk.world.surfaces.push_back(Surface{OwnerRange::bridgeSpan.owner(1), Surface::Kind::plant, 0, 250, 350});
    c.groundOwner = OwnerRange::bridgeSpan.owner(1);
    c.expedition->legStarted = desk.world.clock;
    for (int i = 0; i < 3; ++i) {
        desk.world.updateExpeditions(0);
        desk.world.clock += 0.5;
    }
    EXPECT_FALSE(c.expedition->strayedSince);
    EXPECT_EQ(c.expedition->replans, 1);

    // The fourth replan gives up.
    c.expedition->replans = 3;
    c.expedition->legStarted = -1000;
    desk.world.updateExpeditions(0);
    EXPECT_FALSE(c.expedition);
}

TEST(Expedition, APlantTripEndsInAPlantingErrandOnItsWindow)
{
    ExpeditionDesk desk;
    Creature& c = desk.standing({300, 0});
    ASSERT_TRUE(desk.world.startExpedition(c, ExpeditionGoal::Plant{1}));
    ASSERT_TRUE(desk.runUntilOver(c, 20));
    ASSERT_TRUE(c.mossTask);
    const auto* plant = c.mossTask->kind.as<MossTask::Kind::Plant>();
    ASSERT_NE(plant, nullptr);
    EXPECT_EQ(plant->window, 1);
}

TEST(Expedition, AZipLegStringsALineRidesItAndLandsOnTheLowerTop)
{
    // 150 pt down and 300 pt across: too shallow to glide, cheaper than
    // dropping to the floor and jumping up again.
    BuildDesk desk({Rect{100, 0, 300, 250}, Rect{700, 0, 500, 100}});
    Creature& c = desk.onTop(1, 200);
    ASSERT_TRUE(desk.world.startExpedition(c, ExpeditionGoal::Plant{2}));
    EXPECT_EQ(c.expedition->methods(), std::vector<LegMethod>{LegMethod::zip});

    for (double t = 0; t < 20 && c.expedition; t += 1.0 / 30)
        desk.world.step(1.0 / 30);
    EXPECT_FALSE(c.expedition);
    EXPECT_EQ(c.groundOwner, 2);
    ASSERT_EQ(desk.world.ziplines.size(), 1u);
    EXPECT_EQ(desk.world.ziplines[0].bottomOwner, 2);
    const std::vector<ExpeditionEvent>& events = desk.world.expeditionEvents;
    EXPECT_NE(std::find(events.begin(), events.end(), ExpeditionEvent(ExpeditionEvent::Zipped{c.id, 1})),
              events.end());
    EXPECT_NE(std::find(events.begin(), events.end(), ExpeditionEvent(ExpeditionEvent::LegDone{c.id, LegMethod::zip})),
              events.end());
}
