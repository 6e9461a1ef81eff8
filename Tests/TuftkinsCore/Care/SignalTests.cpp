#include "Engine/World.h"
#include "TestEvents.h"
#include "TestWorld.h"

#include <gtest/gtest.h>

namespace {

struct SignalDesk {
    World world{3};

    SignalDesk() { world.setEnvironment({screen0}, {}, {std::nullopt}); }

    Creature& onFloor(std::int64_t id, double x, Activity a = Activity::idle)
    {
        auto c = addIdleCreature(world, id, {x, 0});
        c->groundOwner = -1;
        c->activity = a;
        c->timer = 5;
        return *c;
    }
};

TEST(CareSignals, ParsingKnowsTheTenNamesOnly)
{
    for (Signal s : allSignals)
        EXPECT_EQ(parseSignal(name(s)), s);
    EXPECT_FALSE(parseSignal("Pass"));
    EXPECT_FALSE(parseSignal("party"));
}

TEST(CareSignals, FailMakesEveryFreeCreatureDizzy)
{
    SignalDesk d;
    Creature& a = d.onFloor(1, 100);
    a.friendID = 2;
    Creature& dragged = d.onFloor(2, 200, Activity::dragged);
    d.world.receive(Signal::fail);
    EXPECT_EQ(a.activity, Activity::dizzy);
    EXPECT_EQ(a.timer, 2.2);
    EXPECT_FALSE(a.friendID);
    EXPECT_EQ(dragged.activity, Activity::dragged);
    EXPECT_EQ(eventsOf<WorldEvent::Dizzy>(d.world), (std::vector{WorldEvent::Dizzy{1}}));
}

TEST(CareSignals, DoneAndWaveAlertTheCreatureNearestThePointer)
{
    for (Signal s : {Signal::done, Signal::wave}) {
        SignalDesk d;
        d.onFloor(1, 100);
        Creature& b = d.onFloor(2, 600);
        d.world.cursor = Vec2{700, 50};
        d.world.receive(s);
        EXPECT_EQ(b.activity, Activity::wave);
        EXPECT_EQ(b.facing, 1);
        EXPECT_EQ(eventsOf<WorldEvent::Alert>(d.world), (std::vector{WorldEvent::Alert{2}}));
    }
}

TEST(CareSignals, DoneWithNobodyFreeDoesNothing)
{
    SignalDesk d;
    Creature& a = d.onFloor(1, 100, Activity::airborne);
    Creature& b = d.onFloor(2, 100, Activity::dragged);
    d.world.receive(Signal::done);
    EXPECT_EQ(a.activity, Activity::airborne);
    EXPECT_EQ(b.activity, Activity::dragged);
    EXPECT_TRUE(d.world.events.empty());
}

TEST(CareSignals, WaterAndStretchGiveTheirEffects)
{
    for (auto [s, effect] : {std::pair{Signal::water, "rain"}, std::pair{Signal::stretch, "sparkle"}}) {
        SignalDesk d;
        d.onFloor(1, 100);
        d.world.receive(s);
        EXPECT_EQ(eventsOf<WorldEvent::Special>(d.world), (std::vector{WorldEvent::Special{1, effect}}));
    }
}

TEST(CareSignals, SleepYawnsOnceAndWakeWakesTheSleepers)
{
    SignalDesk d;
    Creature& a = d.onFloor(1, 100);
    Creature& b = d.onFloor(2, 300, Activity::sleep);
    d.world.receive(Signal::sleep);
    EXPECT_EQ(a.activity, Activity::yawn);
    EXPECT_EQ(b.activity, Activity::sleep);
    a.animTime = 0.3;
    a.timer = 0.1;
    d.world.receive(Signal::sleep);
    EXPECT_EQ(a.animTime, 0.3);  // not restarted
    EXPECT_EQ(a.timer, 0.1);
    d.world.receive(Signal::wake);
    EXPECT_EQ(a.activity, Activity::wake);
    EXPECT_EQ(b.activity, Activity::wake);
    EXPECT_EQ(eventsOf<WorldEvent::WokeUp>(d.world).size(), 2u);
}

TEST(CareSignals, SpecialPlaysEachSpeciesMoveButLetsSleepersBe)
{
    SignalDesk d;
    Creature& a = d.onFloor(1, 100);
    d.onFloor(2, 300, Activity::sleep);
    d.world.receive(Signal::special);
    EXPECT_EQ(a.activity, Activity::special);
    EXPECT_EQ(eventsOf<WorldEvent::Special>(d.world),
              (std::vector{WorldEvent::Special{1, a.species.special}}));
}

TEST(CareSignals, PassEndsCalmWithoutSettlingAndWakesSleepers)
{
    SignalDesk d;
    d.world.calm = true;
    Creature& sleeper = d.onFloor(1, 100, Activity::sleep);
    Creature& idle = d.onFloor(2, 300);
    d.world.receive(Signal::pass);
    EXPECT_FALSE(d.world.calm);
    EXPECT_EQ(idle.activity, Activity::dance);  // celebrating, not sent to rest
    EXPECT_EQ(eventsOf<WorldEvent::WokeUp>(d.world), (std::vector{WorldEvent::WokeUp{sleeper.id}}));

    d.world.calm = true;
    d.world.receive(Signal::dance);
    EXPECT_TRUE(d.world.calm);
}

TEST(CareAttention, AnEmptyListGivesNobody)
{
    SignalDesk d;
    d.onFloor(1, 100);
    EXPECT_EQ(d.world.getAttention(std::vector<Creature*>{}), nullptr);
}

TEST(CareAttention, WithNobodyFreeTheNearestOfAllAnswersButStaysDragged)
{
    SignalDesk d;
    d.onFloor(1, 100, Activity::airborne);
    Creature& b = d.onFloor(2, 500, Activity::dragged);
    d.world.cursor = Vec2{520, 0};
    EXPECT_EQ(d.world.getAttention(), &b);
    EXPECT_EQ(b.activity, Activity::dragged);
}

TEST(CareAttention, TiesGoToTheEarlierAndNoPointerKeepsTheFacing)
{
    SignalDesk d;
    Creature& a = d.onFloor(1, 100);
    d.onFloor(2, 300);
    d.world.cursor = Vec2{200, 0};
    EXPECT_EQ(d.world.getAttention(), &a);

    SignalDesk e;
    Creature& f = e.onFloor(1, 100);
    f.facing = -1;
    e.onFloor(2, 300);
    EXPECT_EQ(e.world.getAttention(), &f);
    EXPECT_EQ(f.facing, -1);
    EXPECT_EQ(f.activity, Activity::wave);
}

TEST(CareAttention, SayAlertsTheSpeakerOrGivesNothing)
{
    SignalDesk d;
    EXPECT_EQ(d.world.say(), std::nullopt);
    d.onFloor(4, 100);
    EXPECT_EQ(d.world.say(), 4);
    EXPECT_EQ(eventsOf<WorldEvent::Alert>(d.world), (std::vector{WorldEvent::Alert{4}}));
}

TEST(CareAttention, HelloLeavesAWorkerAtItsWork)
{
    SignalDesk d;
    Creature& w = d.onFloor(1, 100, Activity::work);
    w.job = Job(Craft::garden, Job::Kind::claude, std::nullopt, 1, 0);
    d.world.sayHello(w);
    EXPECT_EQ(w.activity, Activity::work);
    EXPECT_EQ(eventsOf<WorldEvent::Alert>(d.world).size(), 1u);
    Creature& flying = d.onFloor(2, 100, Activity::fly);
    d.world.sayHello(flying);
    EXPECT_EQ(eventsOf<WorldEvent::Alert>(d.world).size(), 1u);
}

TEST(CareFocus, FocusModeSettlesTheFreeCreaturesWithoutJobsOnce)
{
    SignalDesk d;
    Creature& a = d.onFloor(1, 100);
    Creature& w = d.onFloor(2, 300, Activity::work);
    w.job = Job(Craft::garden, Job::Kind::hobby, std::nullopt, 1, 0);
    d.world.setFocusMode(true);
    EXPECT_TRUE(d.world.focusMode());
    EXPECT_EQ(a.activity, Activity::yawn);
    EXPECT_EQ(w.activity, Activity::work);
    a.enter(Activity::idle, 3);
    d.world.setFocusMode(true);
    EXPECT_EQ(a.activity, Activity::idle);
}

TEST(CareBonds, BondStrengthIsClampedPerSpecies)
{
    SignalDesk d;
    Creature& a = d.onFloor(1, 100);
    d.world.setBond(1.7, a.species.id);
    EXPECT_EQ(a.bond, 1);
    d.world.setBond(-0.2, a.species.id);
    EXPECT_EQ(a.bond, 0);
    d.world.setBond(0.5, "nobody");
    EXPECT_EQ(a.bond, 0);
}

TEST(CarePlaces, PlaceNamesFollowTheGround)
{
    SignalDesk d;
    d.world.setEnvironment({screen0}, {window(7, {300, 100, 400, 300})}, {std::nullopt});
    Creature& a = d.onFloor(1, 100);
    EXPECT_EQ(d.world.placeName(a), "the mossy floor");
    a.pos = {500, 400};
    a.groundOwner = 7;
    EXPECT_EQ(d.world.placeName(a), "the tops of your windows");
    Creature& w = d.onFloor(2, 900);
    w.job = Job(Craft::garden, Job::Kind::claude, 7, 1, 0);
    EXPECT_EQ(d.world.placeName(a), "the top of Claude's window");
    a.groundOwner = OwnerRange::bonsaiTree.owner(3);
    EXPECT_EQ(d.world.placeName(a), "up in the bonsai");
    a.groundOwner = OwnerRange::mossBridge.owner(1);
    EXPECT_EQ(d.world.placeName(a), "the moss bridges");
    a.groundOwner = -430009;
    EXPECT_EQ(d.world.placeName(a), "the corner branches");
    a.activity = Activity::fly;
    EXPECT_EQ(d.world.placeName(a), std::nullopt);
    a.homeUntil = 10;
    EXPECT_EQ(d.world.placeName(a), "the hanging house");
}

}  // namespace
