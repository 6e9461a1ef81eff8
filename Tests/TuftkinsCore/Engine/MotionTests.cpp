#include "TestEvents.h"
#include "TestSpecies.h"
#include "TestWorld.h"
#include "Engine/World.h"

#include <gtest/gtest.h>

namespace {

constexpr double frameStep = 1.0 / 32;  // exact in binary, so speeds add up exactly

// A world with one screen and the given windows, front to back.
struct MotionDesk {
    World world{7};
    explicit MotionDesk(std::vector<WindowInfo> windows = {}, std::vector<Rect> screens = {screen0})
    {
        world.setEnvironment(screens, windows, std::vector<std::optional<MenuBar>>(screens.size()));
    }
    Creature& standing(Vec2 at, std::int64_t owner, Activity activity = Activity::idle, double timer = 100)
    {
        Creature& c = world.spawn(TestSpecies::basic(), at);
        c.groundOwner = owner;
        c.enter(activity, timer);
        return c;
    }
    template <class Case>
    std::vector<Case> eventsOf() const
    {
        return ::eventsOf<Case>(world);
    }
};

}  // namespace

TEST(WorldStep, ClampsTheTimeStep)
{
    World world(1);
    world.step(2);
    EXPECT_DOUBLE_EQ(world.clock, 0.05);
    world.step(-1);
    EXPECT_DOUBLE_EQ(world.clock, 0.05);
}

TEST(WorldStep, PointerSpeedIsARunningAverage)
{
    World world(1);
    world.cursor = Vec2{0, 0};
    world.step(0.05);
    EXPECT_EQ(world.cursorSpeed, 0);  // first sample only remembers the pointer
    world.cursor = Vec2{30, 40};      // 50 points in 0.05 s: 1000 points/s
    world.step(0.05);
    EXPECT_DOUBLE_EQ(world.cursorSpeed, 500);
    world.step(0.05);
    EXPECT_DOUBLE_EQ(world.cursorSpeed, 250);
}

TEST(WorldStep, APointerReadEveryFewStepsIsMeasuredOverAllOfTheirTime)
{
    World world(1);
    world.cursor = Vec2{0, 0};
    world.step(0.02);
    // Two steps go by on the old reading; the next reading is 60 points on,
    // 0.06 s later: 1000 points/s, not 60 points in one step's 0.02 s.
    world.cursorStale = true;
    world.step(0.02);
    world.step(0.02);
    world.cursorStale = false;
    world.cursor = Vec2{36, 48};
    world.step(0.02);
    EXPECT_DOUBLE_EQ(world.cursorSpeed, 500);
}

TEST(WorldStep, MossRecedesWhenThirstyAndGrowsWithBusyWork)
{
    struct Case {
        double care, minutes, expected;
    };
    // Thirsty moss shrinks by dt / 400 toward 15 and never below it; moss already below stays.
    for (const Case& k : {Case{0.2, 100, 100 - 0.05 / 400}, Case{0.2, 15.00001, 15}, Case{0.2, 10, 10}}) {
        World world(1);
        world.mossCare = k.care;
        world.mossMinutes = k.minutes;
        world.step(0.05);
        EXPECT_DOUBLE_EQ(world.mossMinutes, k.expected) << k.minutes;
    }

    MotionDesk desk;
    World& world = desk.world;
    Creature& worker = desk.standing({500, 0}, -1);
    worker.job = Job{};
    worker.job->kind = Job::Kind::claude;
    worker.job->phase = Job::Phase::working;
    worker.job->lastToolTime = 0;
    world.mossMinutes = 0;
    world.step(0.05);
    const double care = 1 - 0.05 / 2400;
    EXPECT_DOUBLE_EQ(world.mossMinutes, (0.4 + care) * 0.05 / 28);
    EXPECT_DOUBLE_EQ(world.lastClaudeWorkAt, 0);
    world.mossMinutes = 299.999;
    world.step(0.05);
    EXPECT_EQ(world.mossMinutes, 300);
}

TEST(WorldStep, DesiredTickRate)
{
    MotionDesk desk;
    World& world = desk.world;
    EXPECT_EQ(world.desiredTickRate(), 12);
    Creature& a = desk.standing({100, 0}, -1, Activity::sleep);
    Creature& b = desk.standing({300, 0}, -1, Activity::idle);
    EXPECT_EQ(world.desiredTickRate(), 12);
    a.activity = Activity::yawn;
    EXPECT_EQ(world.desiredTickRate(), 24);
    b.activity = Activity::run;
    EXPECT_EQ(world.desiredTickRate(), 60);
}

TEST(WorldStep, SignsComeDownWithAJobOrAHome)
{
    MotionDesk desk;
    Creature& c = desk.standing({100, 0}, -1);
    c.sign = HeldSign::battery;
    c.signUntil = 100;
    desk.world.step(frameStep);
    EXPECT_TRUE(c.sign.has_value());
    c.homeUntil = 50;
    desk.world.step(frameStep);
    EXPECT_FALSE(c.sign.has_value());
    const auto drained = desk.world.drainTeamEvents();
    ASSERT_EQ(drained.size(), 1u);
    EXPECT_EQ(drained[0], TeamEvent(TeamEvent::SignDown{c.id, HeldSign::battery, false}));
}

TEST(Environment, SpawnDropsInUnderTheTopOfTheFirstScreen)
{
    MotionDesk desk;
    SplitMix64 expected(7);
    const double x = expected.range(80, 920);
    const double facing = expected.halfOpen(0, 1) < 0.5 ? 1 : -1;
    Creature& c = desk.world.spawn(TestSpecies::basic());
    EXPECT_EQ(c.id, 1);
    EXPECT_EQ(desk.world.nextID, 2);
    EXPECT_DOUBLE_EQ(c.pos.x, x);
    EXPECT_DOUBLE_EQ(c.pos.y, 800 - 32 * 2.7 - 10);
    EXPECT_EQ(c.facing, facing);
    EXPECT_EQ(c.activity, Activity::airborne);
    EXPECT_EQ(c.prevPos, c.pos);

    World empty(3);
    EXPECT_EQ(empty.spawn(TestSpecies::basic()).pos, Vec2::zero());
}

TEST(Motion, SpawnedCreatureFallsAndLandsDizzyFromTheTop)
{
    MotionDesk desk;
    World& world = desk.world;
    Creature& c = world.spawn(TestSpecies::basic());
    int steps = 0;
    while (c.activity == Activity::airborne && steps < 200) {
        world.step(frameStep);
        ++steps;
    }
    const auto landed = desk.eventsOf<WorldEvent::Landed>();
    ASSERT_EQ(landed.size(), 1u);
    // Dropped from rest under 2200 points/s², capped at 2600: the impact is
    // the speed reached after the steps of the fall.
    EXPECT_DOUBLE_EQ(landed[0].impact, 2200 * frameStep * steps);
    EXPECT_GT(landed[0].impact, world.dizzyImpact);
    EXPECT_EQ(c.activity, Activity::dizzy);
    EXPECT_DOUBLE_EQ(c.timer, 1.9);
    EXPECT_EQ(c.pos.y, 0);
    EXPECT_EQ(c.groundOwner, -1);
    ASSERT_EQ(world.events.size(), 2u);
    EXPECT_TRUE(world.events[1].as<WorldEvent::Dizzy>());  // landed is queued before dizzy
}

TEST(Motion, LandingReactionDependsOnImpact)
{
    struct Case {
        double impact;
        Activity activity;
        double timer;
    };
    // The land animation of the test species is missing: "react" lasts 0.4 s.
    for (const Case& k : {Case{1700, Activity::land, 0.4}, Case{1701, Activity::dizzy, 1.9},
                          Case{900, Activity::land, 0.14}, Case{901, Activity::land, 0.4}}) {
        MotionDesk desk;
        Creature& c = desk.world.spawn(TestSpecies::basic(), Vec2{500, 5});
        c.vel = {0, -k.impact + 2200 * frameStep};
        desk.world.step(frameStep);
        EXPECT_EQ(c.activity, k.activity) << k.impact;
        EXPECT_DOUBLE_EQ(c.timer, k.timer) << k.impact;
    }
}

TEST(Motion, FallCrossingTwoSurfacesLandsOnTheHigher)
{
    MotionDesk desk({window(2, {450, 0, 100, 45})});
    // Half a point below the window top still counts as crossing it; the floor is crossed too.
    Creature& c = desk.world.spawn(TestSpecies::basic(), Vec2{500, 44.5});
    c.vel = {0, -2000};
    desk.world.step(frameStep);
    EXPECT_EQ(c.groundOwner, 2);
    EXPECT_EQ(c.pos.y, 45);
}

TEST(Motion, LandingOnAHeadStacksAndRidesAlong)
{
    MotionDesk desk;
    World& world = desk.world;
    Creature& carrier = desk.standing({500, 0}, -1, Activity::idle);
    const double head = carrier.species.headTop;
    Creature& rider = world.spawn(TestSpecies::basic(), Vec2{500, head + 1});
    rider.vel = {0, -100};
    world.step(frameStep);
    EXPECT_EQ(rider.groundOwner, -1000 - carrier.id);
    EXPECT_EQ(rider.activity, Activity::react);
    const auto stacked = desk.eventsOf<WorldEvent::Stacked>();
    ASSERT_EQ(stacked.size(), 1u);
    EXPECT_EQ(stacked[0].rider, rider.id);
    EXPECT_EQ(stacked[0].carrier, carrier.id);

    // The carrier is lower, so it moves first and the rider follows within the same step.
    carrier.enter(Activity::walk, 100);
    carrier.facing = 1;
    rider.enter(Activity::idle, 100);
    world.step(frameStep);
    EXPECT_GT(carrier.pos.x, 500);
    EXPECT_DOUBLE_EQ(rider.pos.x, carrier.pos.x);
    EXPECT_EQ(rider.groundOwner, -1000 - carrier.id);
}

TEST(Motion, RidersMoveWithTheirWindow)
{
    MotionDesk desk({window(9, {100, 100, 400, 300})});
    World& world = desk.world;
    Creature& onTop = desk.standing({300, 400}, 9);
    Creature& onHead = desk.standing({300, 400 + onTop.species.headTop}, -1000 - onTop.id);
    Creature& flying = desk.standing({200, 450}, 9, Activity::fly);
    world.setEnvironment({screen0}, {window(9, {150, 130, 400, 300})}, {std::nullopt});
    EXPECT_EQ(onTop.pos, (Vec2{350, 430}));
    EXPECT_DOUBLE_EQ(onHead.pos.y, 430 + onTop.species.headTop);
    EXPECT_EQ(flying.pos, (Vec2{200, 450}));

    // Growing downwards keeps the top edge: nobody moves.
    world.setEnvironment({screen0}, {window(9, {150, 30, 400, 400})}, {std::nullopt});
    EXPECT_EQ(onTop.pos, (Vec2{350, 430}));
}

TEST(Motion, WalkersTurnAtTheScreenSides)
{
    MotionDesk desk;
    Creature& c = desk.standing({1000 - 0.3 * 86.4 - 1, 0}, -1, Activity::walk);
    c.facing = 1;
    desk.world.step(frameStep);
    EXPECT_EQ(c.facing, -1);
    EXPECT_LE(c.pos.x, 1000 - 0.3 * 86.4);
}

TEST(Motion, LedgeDecisionIsDrawnOncePerEdge)
{
    MotionDesk desk({window(1, {100, 0, 300, 300})});
    World& world = desk.world;
    Creature& c = desk.standing({399.5, 300}, 1, Activity::walk);
    c.facing = 1;
    const SplitMix64 before = world.rng;
    SplitMix64 expected = before;
    const bool turns = expected.halfOpen(0, 1) < 0.65;
    world.step(frameStep);
    EXPECT_TRUE(c.edgeDecisionMade);
    EXPECT_EQ(world.rng, expected);
    EXPECT_EQ(c.facing, turns ? -1 : 1);
    if (!turns) {
        world.step(frameStep);  // off the edge, no new draw, falls
        EXPECT_EQ(world.rng, expected);
        EXPECT_EQ(c.activity, Activity::airborne);
    }
}

TEST(Motion, TopEdgeContinuingBeyondItsSurfaceTurnsWithoutADraw)
{
    // Under the menu bar only the clear stretch (200, 400) of the top is walkable,
    // while the window's top edge goes on to 500.
    World world(7);
    world.setEnvironment({screen0}, {window(1, {100, 370, 400, 400})}, {MenuBar{24, {{200, 400}}}});
    Creature& c = world.spawn(TestSpecies::basic(), Vec2{399.5, 770});
    c.groundOwner = 1;
    c.enter(Activity::walk, 100);
    c.facing = 1;
    const SplitMix64 before = world.rng;
    world.step(frameStep);
    EXPECT_EQ(c.facing, -1);
    EXPECT_FALSE(c.edgeDecisionMade);
    EXPECT_EQ(world.rng, before);
}

TEST(Motion, HushedWorldSlowsCreaturesWithoutAJob)
{
    MotionDesk desk;
    World& world = desk.world;
    world.hushed = true;
    Creature& c = desk.standing({500, 0}, -1, Activity::walk);
    c.facing = 1;
    world.step(frameStep);
    EXPECT_DOUBLE_EQ(c.pos.x, 500 + 70 * 0.55 * frameStep);
}

TEST(Motion, JumpReachesTheChosenSurface)
{
    MotionDesk desk({window(1, {300, 0, 300, 100})});
    World& world = desk.world;
    Creature& c = desk.standing({200, 0}, -1);
    const auto launch = world.jumpTarget(c);
    ASSERT_TRUE(launch.has_value());
    EXPECT_NEAR(launch->y, std::sqrt(2 * 2200 * 140.0), 1e-9);  // ~784.9
    c.pendingLaunch = *launch;
    c.enter(Activity::crouch, 0);
    world.step(1.0 / 120);  // the crouch ends and the creature takes off
    EXPECT_EQ(c.activity, Activity::airborne);
    for (int i = 0; i < 240 && !c.isGrounded(); ++i)
        world.step(1.0 / 120);
    EXPECT_EQ(c.groundOwner, 1);
    EXPECT_EQ(c.pos.y, 100);
    EXPECT_GE(c.pos.x, 312);
    EXPECT_LE(c.pos.x, 588);
}

TEST(Motion, JumpTargetSkipsLowNarrowAndFarSurfaces)
{
    MotionDesk desk({window(1, {100, 0, 300, 25}), window(2, {500, 0, 39, 200}),
               window(3, {200 + 420 + 16, 0, 200, 200})});
    Creature& c = desk.standing({200, 0}, -1);
    EXPECT_FALSE(desk.world.jumpTarget(c).has_value());
}

TEST(Motion, BumpsNeedFacingWalkers)
{
    struct Case {
        double chance;
        double facingB;
        bool meet, bounce;
    };
    for (const Case& k : {Case{1, -1, true, true}, Case{0, -1, true, false}, Case{1, 1, false, false}}) {
        MotionDesk desk;
        World& world = desk.world;
        world.bumpChance = k.chance;
        Creature& a = desk.standing({500, 0}, -1, Activity::walk);
        Creature& b = desk.standing({510, 0}, -1, Activity::walk);
        a.facing = 1;
        b.facing = k.facingB;
        world.step(frameStep);
        EXPECT_EQ(a.bumpCooldown, k.bounce ? 4 : (k.meet ? 2 : 0));
        EXPECT_EQ(a.activity, k.bounce ? Activity::airborne : Activity::walk);
        if (k.bounce) {
            EXPECT_EQ(a.vel, (Vec2{-150, 340}));
            EXPECT_EQ(b.vel, (Vec2{150, 340}));
            EXPECT_EQ(desk.eventsOf<WorldEvent::Bump>().size(), 1u);
        }
    }
}

TEST(Motion, FastPointerStartlesAwakeCreaturesOnce)
{
    MotionDesk desk;
    World& world = desk.world;
    Creature& idle = desk.standing({500, 0}, -1, Activity::idle);
    Creature& sleeper = desk.standing({700, 0}, -1, Activity::sleep);
    world.calm = true;  // keeps the sleeper asleep whatever its timer
    // Sweep at 3000 points/s past both creatures' middles.
    auto sweep = [&](double x) {
        world.cursor = Vec2{x - 100, 35};
        world.lastCursor = world.cursor;
        world.cursorSpeed = 3000;
        world.cursor = Vec2{x, 35};
        world.step(1.0 / 30);  // 100 points in 1/30 s
    };
    sweep(480);
    EXPECT_EQ(idle.activity, Activity::airborne);
    EXPECT_EQ(idle.facing, 1);  // away from the pointer on its left
    EXPECT_EQ(idle.vel, (Vec2{200, 460}));
    EXPECT_EQ(idle.startleCooldown, 6);
    sweep(700);
    EXPECT_EQ(sleeper.activity, Activity::sleep);
    EXPECT_EQ(desk.eventsOf<WorldEvent::Startled>().size(), 1u);
}

TEST(Motion, FallingBelowEveryScreenComesBackAtTheTop)
{
    MotionDesk desk;
    Creature& c = desk.world.spawn(TestSpecies::basic(), Vec2{2000, -150});  // beside the screen: no floor
    c.vel = {0, -2600};
    desk.world.step(frameStep);
    EXPECT_EQ(c.pos, (Vec2{500, 800 - 86.4 - 10}));
    EXPECT_EQ(c.vel, Vec2::zero());
    EXPECT_EQ(c.activity, Activity::airborne);
}

TEST(Motion, SleepAfterAYawnScalesWithSleepiness)
{
    for (const auto& [sleepiness, factor] : {std::pair{3.0, 1.6}, std::pair{0.2, 0.6}}) {
        MotionDesk desk;
        SpeciesInfo species = TestSpecies::basic();
        species.sleepiness = sleepiness;
        Creature& c = desk.world.spawn(species, Vec2{500, 0});
        c.groundOwner = -1;
        c.enter(Activity::yawn, 0.01);
        SplitMix64 expected = desk.world.rng;
        desk.world.step(frameStep);
        EXPECT_EQ(c.activity, Activity::sleep);
        EXPECT_DOUBLE_EQ(c.timer, factor * expected.range(12, 28));
        EXPECT_EQ(desk.eventsOf<WorldEvent::FellAsleep>().size(), 1u);
    }
}

TEST(Motion, DanceBeatsEveryHalfSecondOrSo)
{
    MotionDesk desk;
    Creature& c = desk.standing({500, 0}, -1, Activity::dance, 100);
    for (int i = 0; i < 64; ++i)  // 2 s
        desk.world.step(frameStep);
    // The first beat comes at once, then one every 0.55 s (in whole steps of 1/32 s).
    EXPECT_EQ(desk.eventsOf<WorldEvent::DanceBeat>().size(), 4u);
    EXPECT_GT(c.beatTimer, 0);
}

TEST(Motion, WalkingOffALedgeKeepsSomeSpeed)
{
    for (const auto& [activity, vx] : {std::pair{Activity::walk, 70 * 0.6}, std::pair{Activity::idle, 0.0}}) {
        MotionDesk desk;
        Creature& c = desk.standing({500, 300}, 5, activity);  // window 5 does not exist: no footing
        c.facing = 1;
        desk.world.step(frameStep);
        EXPECT_EQ(c.activity, Activity::airborne);
        EXPECT_DOUBLE_EQ(c.vel.x, vx);
    }
}

TEST(Motion, CreatureAboveTheScreenTopIsHeldAtTheCeiling)
{
    // Let go above the usable top (the hand can carry it into the menu bar),
    // it is brought down to the highest its feet may reach on the display it
    // is over, not left to rise or float there.
    const std::vector<Rect> single{screen0};
    const std::vector<Rect> stacked{screen0, Rect{0, 820, 1000, 800}};  // a second display above the first
    struct Case {
        const char* what;
        std::vector<Rect> screens;
        Vec2 at;
        Activity activity;
        Vec2 vel;
        double cap;
    };
    const Case cases[] = {
        {"dropped", single, {500, 900}, Activity::airborne, {0, 0}, 800 - 86.4},
        {"thrown up", single, {500, 900}, Activity::airborne, {0, 1500}, 800 - 86.4},
        {"flying", single, {500, 900}, Activity::fly, {0, 0}, 800 - 86.4},
        {"over the upper display", stacked, {500, 1640}, Activity::airborne, {0, 0}, 1620 - 86.4},
        {"flying over the upper display", stacked, {500, 1640}, Activity::fly, {0, 0}, 1620 - 86.4},
    };
    for (const Case& k : cases) {
        MotionDesk desk({}, k.screens);
        Creature& c = desk.world.spawn(TestSpecies::basic(), k.at);
        c.enter(k.activity, 5);
        c.vel = k.vel;
        if (k.activity == Activity::fly)
            c.flyTarget = Vec2{k.at.x, 0};
        desk.world.step(frameStep);
        EXPECT_DOUBLE_EQ(c.pos.y, k.cap) << k.what;
        EXPECT_LE(c.vel.y, 0) << k.what;
    }
}
