#include "TestSpecies.h"
#include "TestWorld.h"
#include "Engine/World.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

constexpr double spriteWidth = 32 * 2.7;  // the test species: 86.4 points

// One 1000 x 800 screen with the doorway on the given side; the environment
// is taken after the door, so the first floor reaches past the doorway.
struct DoorDesk {
    World world{7};
    explicit DoorDesk(std::optional<double> door = 1, std::vector<WindowInfo> windows = {},
                     Rect screen = {0, 0, 1000, 800})
    {
        world.setDoor(door);
        world.setEnvironment({screen}, windows, {std::nullopt});
    }
    Creature& standing(Vec2 at, std::int64_t owner = -1, Activity activity = Activity::walk, double timer = 100)
    {
        Creature& c = world.spawn(TestSpecies::basic(), at);
        c.groundOwner = owner;
        c.enter(activity, timer);
        return c;
    }
};

}  // namespace

TEST(Doorway, FreeToLeaveOnlyWithoutTasksAwakeAndOutside)
{
    struct Case {
        const char* what;
        std::function<void(Creature&)> tie;
    };
    const Case cases[] = {
        {"job", [](Creature& c) { c.job = Job{}; }},
        {"expedition", [](Creature& c) { c.expedition = Expedition{}; }},
        {"stair", [](Creature& c) { c.stair = 1; }},
        {"rail", [](Creature& c) { c.rail = 1; }},
        {"building", [](Creature& c) { c.building = 1; }},
        {"play", [](Creature& c) { c.play = PlayState{}; }},
        {"grove task", [](Creature& c) { c.groveTask = GroveVisit{GroveVisit::Campfire{0}}; }},
        {"boost", [](Creature& c) { c.boost = Boost{}; }},
        {"helping", [](Creature& c) { c.helping = 2; }},
        {"at home", [](Creature& c) { c.homeUntil = 50; }},
        {"asleep", [](Creature& c) { c.enter(Activity::sleep, 10); }},
        {"yawning", [](Creature& c) { c.enter(Activity::yawn, 1); }},
    };
    DoorDesk d;
    Creature& free = d.standing({500, 0});
    EXPECT_TRUE(d.world.canUseDoor(free));
    for (const Case& k : cases) {
        Creature& c = d.standing({500, 0});
        k.tie(c);
        EXPECT_FALSE(d.world.canUseDoor(c)) << k.what;
    }
}

TEST(Doorway, DecidesOnlyCloseToTheEdgeAndFacingIt)
{
    struct Case {
        double door, x, facing;
        bool decides;
    };
    const Case cases[] = {
        {1, 921, 1, true},   // 79 points inside
        {1, 920, 1, false},  // 80 points inside
        {1, 921, -1, false},
        {1, 1010, 1, true},  // already beyond the edge
        {-1, 79, -1, true},
        {-1, 80, -1, false},
        {-1, 79, 1, false},
    };
    for (const Case& k : cases) {
        DoorDesk d(k.door);
        Creature& c = d.standing({k.x, 0});
        c.facing = k.facing;
        SplitMix64 expected = d.world.rng;
        const bool chooses = k.decides && expected.halfOpen(0, 1) < 0.3;
        d.world.doorDecision(c);
        EXPECT_EQ(c.doorDecided, k.decides) << k.door << " " << k.x << " " << k.facing;
        EXPECT_EQ(c.doorChoice, chooses) << k.x;
        EXPECT_EQ(d.world.rng, expected) << k.x;
    }
}

TEST(Doorway, ComingBackWithinRangeGivesNoSecondDraw)
{
    DoorDesk d;
    World& world = d.world;
    Creature& c = d.standing({921, 0});
    c.facing = 1;
    SplitMix64 expected = world.rng;
    const bool first = expected.halfOpen(0, 1) < 0.3;
    world.doorDecision(c);
    EXPECT_TRUE(c.doorDecided);
    EXPECT_EQ(c.doorChoice, first);

    // Turns around, wanders up to 160 points inside and comes back.
    c.facing = -1;
    for (double x : {900.0, 840.0}) {
        c.pos.x = x;
        world.doorDecision(c);
    }
    c.facing = 1;
    c.pos.x = 950;
    world.doorDecision(c);
    EXPECT_EQ(world.rng, expected);
    EXPECT_TRUE(c.doorDecided);
    EXPECT_EQ(c.doorChoice, first);

    // Beyond 160 points it forgets, and decides afresh on the way back.
    c.pos.x = 839;
    world.doorDecision(c);
    EXPECT_FALSE(c.doorDecided);
    c.pos.x = 930;
    const bool second = expected.halfOpen(0, 1) < 0.3;
    world.doorDecision(c);
    EXPECT_TRUE(c.doorDecided);
    EXPECT_EQ(c.doorChoice, second);
    EXPECT_EQ(world.rng, expected);
}

TEST(Doorway, SentCreatureKeepsItsDecisionFarFromTheEdge)
{
    DoorDesk d;
    Creature& c = d.standing({300, 0});
    c.doorDecided = true;
    c.doorChoice = true;
    c.doorForced = true;
    d.world.doorDecision(c);
    EXPECT_TRUE(c.doorDecided);
    EXPECT_TRUE(c.doorChoice);
}

TEST(Doorway, OnlyASettledFreeCreatureDraws)
{
    struct Case {
        double arrivedAgo;
        bool asleep;
        bool draws;
    };
    for (const Case& k : {Case{5, false, false}, Case{10, false, false}, Case{11, false, true},
                          Case{11, true, false}}) {
        DoorDesk d;
        World& world = d.world;
        world.clock = 100;
        Creature& c = d.standing({950, 0}, -1, k.asleep ? Activity::sleep : Activity::walk);
        c.facing = 1;
        c.arrivedAt = 100 - k.arrivedAgo;
        SplitMix64 expected = world.rng;
        const bool chooses = k.draws && expected.halfOpen(0, 1) < 0.3;
        world.doorDecision(c);
        EXPECT_TRUE(c.doorDecided) << k.arrivedAgo;
        EXPECT_EQ(c.doorChoice, chooses) << k.arrivedAgo;
        EXPECT_EQ(world.rng, expected) << k.arrivedAgo;
    }
}

TEST(Doorway, WithoutADoorNothingHappens)
{
    DoorDesk d(std::nullopt);
    World& world = d.world;
    Creature& c = d.standing({990, 0});
    c.facing = 1;
    c.doorDecided = true;
    const SplitMix64 before = world.rng;
    c.pos.x = 300;
    world.doorDecision(c);
    EXPECT_TRUE(c.doorDecided);  // not even forgotten
    EXPECT_FALSE(world.sendThroughDoor(c.id, true));
    EXPECT_EQ(c.activity, Activity::walk);
    c.pos.x = 1100;
    EXPECT_TRUE(world.creaturesPastDoor().empty());
    EXPECT_EQ(world.rng, before);
    EXPECT_TRUE(world.ecoEvents.empty());

    World bare(1);
    bare.setDoor(1);
    EXPECT_FALSE(bare.sendThroughDoor(std::nullopt, false));
    EXPECT_TRUE(bare.creaturesPastDoor().empty());
}

TEST(Doorway, ChoosingTheDoorLetsACreatureWalkOutAndBeListed)
{
    DoorDesk d;
    World& world = d.world;
    Creature& c = d.standing({900, 0});
    c.facing = 1;
    c.doorDecided = true;
    c.doorChoice = true;
    int steps = 0;
    while (world.creaturesPastDoor().empty() && steps < 100) {
        world.step(1.0 / 32);
        ++steps;
    }
    ASSERT_EQ(world.creaturesPastDoor().size(), 1u);
    EXPECT_EQ(world.creaturesPastDoor()[0].get(), &c);
    EXPECT_GT(c.pos.x, 1000 + 0.35 * spriteWidth);
    EXPECT_EQ(c.groundOwner, -1);  // still on the floor reaching past the edge
    EXPECT_EQ(c.facing, 1);
}

TEST(Doorway, SendPrefersTheGivenCreatureWhenItIsFree)
{
    DoorDesk d({1}, {window(4, {100, 100, 300, 200})});
    World& world = d.world;
    Creature& near = d.standing({990, 0}, -1, Activity::idle);
    Creature& sleeper = d.standing({200, 300}, 4, Activity::sleep, 20);
    sleeper.facing = -1;
    sleeper.friendID = near.id;
    sleeper.animSpeed = 2;
    sleeper.peekX = 150;
    sleeper.mossTask = MossTask{MossTask::Kind::Sweep{}};
    sleeper.carrying = "seed";
    sleeper.visitingID = near.id;
    sleeper.tendX = 220;
    sleeper.targetX = 250;
    sleeper.edgeDecisionMade = true;

    ASSERT_TRUE(world.sendThroughDoor(sleeper.id, false));
    EXPECT_EQ(sleeper.pos, (Vec2{200, 300}));  // walks out from where it is
    EXPECT_EQ(sleeper.activity, Activity::walk);
    EXPECT_EQ(sleeper.timer, 60);
    EXPECT_EQ(sleeper.facing, 1);
    EXPECT_TRUE(sleeper.doorDecided);
    EXPECT_TRUE(sleeper.doorChoice);
    EXPECT_TRUE(sleeper.doorForced);
    EXPECT_FALSE(sleeper.edgeDecisionMade);
    EXPECT_FALSE(sleeper.friendID || sleeper.peekX || sleeper.mossTask || sleeper.carrying ||
                 sleeper.visitingID || sleeper.tendX || sleeper.targetX);
    EXPECT_EQ(sleeper.animSpeed, 1);
    EXPECT_EQ(near.activity, Activity::idle);
    EXPECT_TRUE(world.ecoEvents.empty());
}

TEST(Doorway, SendFallsBackToTheFreeCreatureNearestTheEdge)
{
    DoorDesk d;
    World& world = d.world;
    Creature& flyer = d.standing({999, 300}, -1, Activity::fly);
    Creature& worker = d.standing({995, 0});
    worker.job = Job{};
    Creature& carried = d.standing({950, 0});
    Creature& rider = d.standing({992, 50}, -1000 - carried.id);
    Creature& held = d.standing({985, 0}, -1, Activity::dragged);
    Creature& digger = d.standing({980, 0});
    digger.mining = true;
    Creature& climber = d.standing({975, 0});
    climber.climb = VineClimb{};
    Creature& first = d.standing({700, 0}, -1, Activity::idle);
    Creature& tie = d.standing({700, 0}, -1, Activity::idle);
    Creature& far = d.standing({100, 0}, -1, Activity::idle);

    ASSERT_TRUE(world.sendThroughDoor(flyer.id, false));
    EXPECT_EQ(carried.activity, Activity::walk);  // the nearest free one, 50 points from the edge
    EXPECT_TRUE(carried.doorForced);
    for (const Creature* other : {&flyer, &worker, &rider, &held, &digger, &climber, &first, &tie, &far})
        EXPECT_FALSE(other->doorForced) << other->id;

    // Unknown ids fall back too; among equals the first in the list goes.
    carried.job = Job{};
    ASSERT_TRUE(world.sendThroughDoor(12345, false));
    EXPECT_TRUE(first.doorForced);
    EXPECT_FALSE(tie.doorForced);
}

TEST(Doorway, SendTakesACreatureOutOfItsHome)
{
    DoorDesk d;
    World& world = d.world;
    Creature& home = d.standing({400, 120}, -1, Activity::sleep);
    home.groundOwner.reset();
    home.homeUntil = 500;
    home.homeHouse = 3;
    Creature& busy = d.standing({900, 0});
    busy.boost = Boost{};
    ASSERT_TRUE(world.sendThroughDoor(std::nullopt, false));
    EXPECT_FALSE(home.homeUntil.has_value());
    EXPECT_FALSE(home.homeHouse.has_value());
    EXPECT_EQ(home.activity, Activity::walk);

    home.job = Job{};
    EXPECT_FALSE(world.sendThroughDoor(home.id, false));  // nobody free is left
}

TEST(Doorway, ExpressGoesByTunnelToTheFloorBesideTheDoor)
{
    struct Case {
        double door;
        double exitX;
    };
    for (const Case& k : {Case{1, 954}, Case{-1, 46}}) {
        DoorDesk d(k.door, {window(4, {100, 100, 300, 200})});
        World& world = d.world;
        Creature& c = d.standing({200, 300}, 4, Activity::idle);
        c.vel = {3, 0};
        ASSERT_TRUE(world.sendThroughDoor(c.id, true));
        EXPECT_EQ(c.pos, (Vec2{k.exitX, 0}));
        EXPECT_EQ(c.prevPos, c.pos);
        EXPECT_EQ(c.vel, Vec2::zero());
        EXPECT_EQ(c.groundOwner, -1);
        EXPECT_EQ(c.facing, k.door);
        EXPECT_EQ(c.activity, Activity::walk);
        const std::vector<EcoEvent> expected{EcoEvent::TunnelDive{{200, 300}, c.id},
                                             EcoEvent::TunnelPop{{k.exitX, 0}, c.id}};
        EXPECT_EQ(world.drainEcoEvents(), expected);
    }
}

TEST(Doorway, ExpressWithoutTheFirstFloorWalksFromWhereItIs)
{
    DoorDesk d;
    World& world = d.world;
    world.builtSurfaces.clear();
    Creature& c = d.standing({200, 0});
    ASSERT_TRUE(world.sendThroughDoor(c.id, true));
    EXPECT_EQ(c.pos, (Vec2{200, 0}));
    EXPECT_TRUE(world.ecoEvents.empty());
    EXPECT_EQ(c.activity, Activity::walk);
}

TEST(Doorway, PastTheDoorNeedsDistanceDirectionAndTime)
{
    struct Case {
        const char* what;
        double door;
        double past;  // in sprite widths beyond the edge
        Activity activity;
        bool grounded;
        double facing;
        double vx;
        double arrivedAgo;
        std::int64_t owner;
        bool listed;
    };
    const Case cases[] = {
        {"not far enough", 1, 0.3, Activity::walk, true, 1, 0, 100, -1, false},
        {"far enough", 1, 0.4, Activity::walk, true, 1, 0, 100, -1, true},
        {"facing back in", 1, 0.4, Activity::walk, true, -1, 0, 100, -1, false},
        {"just arrived", 1, 0.4, Activity::walk, true, 1, 0, 1, -1, false},
        {"arrived a while ago", 1, 0.4, Activity::walk, true, 1, 0, 2, -1, true},
        {"on the ferry deck", 1, 0.4, Activity::idle, true, 1, 0, 100, -480000, false},
        {"held in the hand", 1, 0.4, Activity::dragged, false, 1, 50, 100, -1, false},
        {"flying outward, facing in", 1, 0.4, Activity::airborne, false, -1, 50, 100, -1, true},
        {"falling back in, facing out", 1, 0.4, Activity::airborne, false, 1, -50, 100, -1, false},
        {"crouching off the ground", 1, 0.4, Activity::crouch, false, 1, -50, 100, -1, true},
        {"left doorway", -1, 0.4, Activity::walk, true, -1, 0, 100, -1, true},
        {"left doorway facing in", -1, 0.4, Activity::walk, true, 1, 0, 100, -1, false},
    };
    for (const Case& k : cases) {
        DoorDesk d(k.door);
        World& world = d.world;
        world.clock = 200;
        const double edge = k.door > 0 ? 1000 : 0;
        Creature& c = d.standing({edge + k.door * k.past * spriteWidth, 0}, k.owner, k.activity);
        if (!k.grounded)
            c.groundOwner.reset();
        c.facing = k.facing;
        c.vel = {k.vx, 0};
        c.arrivedAt = 200 - k.arrivedAgo;
        EXPECT_EQ(world.creaturesPastDoor().size(), k.listed ? 1u : 0u) << k.what;
    }
}

TEST(Doorway, PastTheDoorKeepsTheListOrder)
{
    DoorDesk d;
    World& world = d.world;
    Creature& a = d.standing({1060, 0});
    d.standing({980, 0});
    Creature& b = d.standing({1040, 0});
    a.facing = b.facing = 1;
    const auto past = world.creaturesPastDoor();
    ASSERT_EQ(past.size(), 2u);
    EXPECT_EQ(past[0].get(), &a);
    EXPECT_EQ(past[1].get(), &b);
}

TEST(Doorway, AirborneArrivalEntersJustOutsideTheEdge)
{
    struct Case {
        std::optional<double> door;
        Rect screen;
        double yFrac, vx;
        Vec2 pos;
        double enterSpeed;
    };
    const Case cases[] = {
        {1, {0, 0, 1000, 800}, 1.5, 50, {1000 + 0.4 * spriteWidth, 720}, -160},
        {std::nullopt, {0, 0, 1000, 800}, 0.5, -300, {1000 + 0.4 * spriteWidth, 360}, -300},
        {-1, {100, 50, 1000, 800}, -2, 200, {100 - 0.4 * spriteWidth, 50}, 200},
        {-1, {0, 0, 1000, 60}, 0.5, 0, {-0.4 * spriteWidth, 0.5}, 160},  // lower than the headroom
    };
    for (const Case& k : cases) {
        DoorDesk d(k.door, {}, k.screen);
        World& world = d.world;
        world.clock = 42;
        Creature* c = world.arriveThroughDoor(TestSpecies::basic(), k.yFrac, k.vx, -30, true);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(world.creatures.back().get(), c);
        EXPECT_DOUBLE_EQ(c->pos.x, k.pos.x) << k.yFrac;
        EXPECT_DOUBLE_EQ(c->pos.y, k.pos.y) << k.yFrac;
        EXPECT_EQ(c->vel, (Vec2{k.enterSpeed, -30})) << k.yFrac;
        EXPECT_EQ(c->facing, k.enterSpeed > 0 ? 1 : -1);
        EXPECT_EQ(c->activity, Activity::airborne);
        EXPECT_EQ(c->timer, 0);
        EXPECT_FALSE(c->groundOwner.has_value());
        EXPECT_EQ(c->arrivedAt, 42);
        EXPECT_TRUE(c->doorDecided);
        EXPECT_FALSE(c->doorChoice);
        EXPECT_FALSE(c->doorForced);
    }
}

TEST(Doorway, WalkingArrivalStepsInOnTheFloorAndDoesNotTurnBack)
{
    DoorDesk d;
    World& world = d.world;
    world.clock = 5;
    SplitMix64 expected = world.rng;
    expected.halfOpen(0, 1);  // the new creature's facing, then overridden
    const double walkFor = expected.range(2.5, 3.5);
    Creature* c = world.arriveThroughDoor(TestSpecies::basic(), 0.7, 70, 0, false);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(world.rng, expected);
    EXPECT_DOUBLE_EQ(c->pos.x, 1000 + 0.4 * spriteWidth);
    EXPECT_EQ(c->pos.y, 0);
    EXPECT_EQ(c->groundOwner, -1);
    EXPECT_EQ(c->vel, Vec2::zero());
    EXPECT_EQ(c->activity, Activity::walk);
    EXPECT_EQ(c->timer, walkFor);
    EXPECT_EQ(c->facing, -1);

    const double startX = c->pos.x;
    for (int i = 0; i < 32; ++i)
        world.step(1.0 / 32);
    EXPECT_TRUE(c->isGrounded());
    EXPECT_LT(c->pos.x, startX - 60);
    EXPECT_EQ(c->facing, -1);
    EXPECT_FALSE(c->doorChoice);
    EXPECT_TRUE(world.creaturesPastDoor().empty());
}

TEST(Doorway, NoArrivalWithoutScreens)
{
    World world(1);
    world.setDoor(1);
    EXPECT_EQ(world.arriveThroughDoor(TestSpecies::basic(), 0.5, 100, 0, true), nullptr);
    EXPECT_TRUE(world.creatures.empty());
    EXPECT_EQ(world.nextID, 1);
}
