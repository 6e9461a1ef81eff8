#include "TestSpecies.h"
#include "Engine/World.h"

#include <gtest/gtest.h>

namespace {

// A world with one 1000 x 800 screen and no windows.
struct PointerDesk {
    World world{7};
    PointerDesk() { world.setEnvironment({Rect{0, 0, 1000, 800}}, {}, {std::nullopt}); }
    Creature& standing(Vec2 at, Activity activity = Activity::idle, double timer = 100)
    {
        Creature& c = world.spawn(TestSpecies::basic(), at);
        c.groundOwner = -1;
        c.enter(activity, timer);
        return c;
    }
};

}  // namespace

TEST(PointerPick, TopmostCreatureOutsideAHome)
{
    PointerDesk desk;
    World& world = desk.world;
    Creature& below = desk.standing({500, 0});
    Creature& above = desk.standing({520, 0});
    // Both sprites (86.4 points wide, opaque from the ninth row down) cover x 510.
    EXPECT_EQ(world.creatureAt({510, 40}), &above);
    above.homeUntil = 10;
    EXPECT_EQ(world.creatureAt({510, 40}), &below);
    below.homeUntil = 10;
    EXPECT_EQ(world.creatureAt({510, 40}), nullptr);
    below.homeUntil.reset();
    // Inside the box but over the transparent top rows.
    EXPECT_EQ(world.creatureAt({510, 81}), nullptr);
    EXPECT_EQ(world.creatureAt({700, 40}), nullptr);
}

TEST(PointerPoke, WakesSleepersUnlessTheWorldIsCalm)
{
    struct Case {
        Activity asleep;
        bool calm;
    };
    for (const Case& k : {Case{Activity::sleep, false}, Case{Activity::yawn, false}, Case{Activity::sleep, true},
                          Case{Activity::yawn, true}}) {
        PointerDesk desk;
        World& world = desk.world;
        world.calm = k.calm;
        Creature& c = desk.standing({500, 0}, k.asleep, 5);
        c.energy = 0.5;
        world.poke(c);
        EXPECT_EQ(c.energy, 0.5);
        ASSERT_EQ(world.events.size(), 1u);
        if (k.calm) {
            EXPECT_EQ(c.activity, k.asleep);
            EXPECT_EQ(c.timer, 5);
            EXPECT_EQ(world.events[0], WorldEvent(WorldEvent::Poked{c.id}));
        } else {
            EXPECT_EQ(c.activity, Activity::wake);
            EXPECT_EQ(c.timer, c.animationLength(Activity::wake));
            EXPECT_EQ(world.events[0], WorldEvent(WorldEvent::WokeUp{c.id}));
        }
    }
}

TEST(PointerPoke, AwakeCreatureReactsAndGainsEnergy)
{
    for (const auto& [before, after] : {std::pair{0.95, 1.0}, std::pair{0.5, 0.6}}) {
        PointerDesk desk;
        World& world = desk.world;
        Creature& c = desk.standing({500, 0}, Activity::walk);
        c.animTime = 3;
        c.energy = before;
        c.friendID = 4;
        c.animSpeed = 2;
        c.peekX = 300;
        world.poke(c);
        EXPECT_DOUBLE_EQ(c.energy, after);
        EXPECT_FALSE(c.friendID.has_value());
        EXPECT_EQ(c.animSpeed, 1);
        EXPECT_FALSE(c.peekX.has_value());
        EXPECT_EQ(c.activity, Activity::react);
        EXPECT_EQ(c.animTime, 0);
        EXPECT_DOUBLE_EQ(c.timer, 0.4 + 0.15);  // the test species' react lasts 0.4 s
        ASSERT_EQ(world.events.size(), 1u);
        EXPECT_EQ(world.events[0], WorldEvent(WorldEvent::Poked{c.id}));
    }
}

TEST(PointerPoke, IgnoredWhileOffTheGround)
{
    struct Case {
        Activity activity;
        bool grounded;
    };
    for (const Case& k : {Case{Activity::idle, false}, Case{Activity::sleep, false}, Case{Activity::airborne, true},
                          Case{Activity::dragged, true}, Case{Activity::fly, true}, Case{Activity::float_, true}}) {
        PointerDesk desk;
        Creature& c = desk.standing({500, 0}, k.activity, 5);
        if (!k.grounded)
            c.groundOwner.reset();
        c.energy = 0.5;
        desk.world.poke(c);
        EXPECT_EQ(c.activity, k.activity) << name(k.activity);
        EXPECT_EQ(c.energy, 0.5);
        EXPECT_TRUE(desk.world.events.empty());
    }
}

TEST(PointerPet, FiresOnceTheStrokesAddUpBeyond220Points)
{
    PointerDesk desk;
    World& world = desk.world;
    Creature& c = desk.standing({500, 0}, Activity::idle);
    c.energy = 0.5;
    c.friendID = 2;
    world.pet(c, 220);  // exactly the threshold is not enough
    EXPECT_EQ(c.petAmount, 220);
    EXPECT_TRUE(world.events.empty());

    c.petAmount = 0;
    world.pet(c, 100);
    world.pet(c, 100);
    EXPECT_EQ(c.activity, Activity::idle);
    EXPECT_TRUE(world.events.empty());
    world.pet(c, 100);
    EXPECT_EQ(c.petAmount, 0);
    EXPECT_EQ(c.activity, Activity::pet);
    EXPECT_DOUBLE_EQ(c.timer, 1.4);
    EXPECT_DOUBLE_EQ(c.energy, 0.55);
    EXPECT_FALSE(c.friendID.has_value());
    ASSERT_EQ(world.events.size(), 1u);
    EXPECT_EQ(world.events[0], WorldEvent(WorldEvent::Petted{c.id}));

    // Counting starts again from nothing.
    world.pet(c, 200);
    EXPECT_EQ(c.petAmount, 200);
    EXPECT_EQ(world.events.size(), 1u);
}

TEST(PointerPet, SleeperSpendsItsStrokesWithoutAPet)
{
    PointerDesk desk;
    Creature& c = desk.standing({500, 0}, Activity::sleep, 5);
    c.energy = 0.5;
    desk.world.pet(c, 300);
    EXPECT_EQ(c.petAmount, 0);
    EXPECT_EQ(c.activity, Activity::sleep);
    EXPECT_EQ(c.energy, 0.5);
    EXPECT_TRUE(desk.world.events.empty());

    // Only deep sleep keeps the pet away: a yawning creature still enjoys it.
    Creature& yawning = desk.standing({300, 0}, Activity::yawn, 1);
    desk.world.pet(yawning, 300);
    EXPECT_EQ(yawning.activity, Activity::pet);
    EXPECT_EQ(desk.world.events.size(), 1u);
}

TEST(PointerPet, StrokesDoNotCountWhileBusyOrOffTheGround)
{
    struct Case {
        Activity activity;
        bool grounded;
    };
    for (const Case& k : {Case{Activity::react, true}, Case{Activity::wake, true}, Case{Activity::dizzy, true},
                          Case{Activity::run, true}, Case{Activity::airborne, true}, Case{Activity::dragged, true},
                          Case{Activity::fly, true}, Case{Activity::float_, true}, Case{Activity::idle, false}}) {
        PointerDesk desk;
        Creature& c = desk.standing({500, 0}, k.activity, 5);
        if (!k.grounded)
            c.groundOwner.reset();
        desk.world.pet(c, 300);
        EXPECT_EQ(c.petAmount, 0) << name(k.activity);
        EXPECT_EQ(c.activity, k.activity);
        EXPECT_TRUE(desk.world.events.empty());
    }
}

TEST(PointerPet, CloseFriendsSometimesShowTheirSpecialMove)
{
    struct Case {
        double bond;
        bool calm;
        bool draws;
    };
    for (const Case& k : {Case{0.3, false, false}, Case{0.8, true, false}, Case{0.5, false, true}}) {
        PointerDesk desk;
        World& world = desk.world;
        world.calm = k.calm;
        Creature& c = desk.standing({500, 0});
        c.bond = k.bond;
        SplitMix64 expected = world.rng;
        const bool special = k.draws && expected.halfOpen(0, 1) < 0.5;
        world.pet(c, 300);
        EXPECT_EQ(world.rng, expected) << k.bond;
        EXPECT_EQ(c.activity == Activity::pet, !special) << k.bond;
        // Petted either way; a special move adds its own event.
        EXPECT_EQ(world.events.size(), special ? 2u : 1u);
    }

    // Over many seeds both outcomes come up for a close friend.
    int specials = 0;
    int poses = 0;
    for (std::uint64_t seed = 1; seed <= 40; ++seed) {
        World world(seed);
        world.setEnvironment({Rect{0, 0, 1000, 800}}, {}, {std::nullopt});
        Creature& c = world.spawn(TestSpecies::basic(), Vec2{500, 0});
        c.groundOwner = -1;
        c.enter(Activity::idle, 100);
        c.bond = 0.8;
        SplitMix64 expected = world.rng;
        const bool special = expected.halfOpen(0, 1) < 0.5;
        world.pet(c, 300);
        EXPECT_EQ(c.activity == Activity::pet, !special) << seed;
        (special ? specials : poses) += 1;
    }
    EXPECT_GT(specials, 0);
    EXPECT_GT(poses, 0);
}

TEST(PointerDrag, CarriesTheCreatureAtItsGripAndTurnsIt)
{
    PointerDesk desk;
    World& world = desk.world;
    Creature& c = desk.standing({500, 0}, Activity::walk);
    c.facing = 1;
    c.vel = {30, 0};
    c.friendID = 3;
    c.animTime = 2;
    world.beginDrag(c, {510, 40}, 10);
    EXPECT_EQ(c.grabOffset, (Vec2{-10, -40}));
    EXPECT_FALSE(c.groundOwner.has_value());
    EXPECT_FALSE(c.friendID.has_value());
    EXPECT_EQ(c.vel, Vec2::zero());
    EXPECT_EQ(c.activity, Activity::dragged);
    EXPECT_EQ(c.timer, 0);
    EXPECT_EQ(c.animTime, 0);
    EXPECT_EQ(world.dragSamples, (std::vector<World::DragSample>{{10, {510, 40}}}));

    world.drag(c, {400, 100}, 10.25);
    EXPECT_EQ(c.pos, (Vec2{390, 60}));
    EXPECT_EQ(c.facing, -1);
    world.drag(c, {400, 300}, 10.5);  // straight up: the facing stays
    EXPECT_EQ(c.pos, (Vec2{390, 260}));
    EXPECT_EQ(c.facing, -1);
    world.drag(c, {450, 300}, 10.75);
    EXPECT_EQ(c.facing, 1);
}

TEST(PointerDrag, KeepsOnlyTheLastTenthOfASecond)
{
    PointerDesk desk;
    World& world = desk.world;
    Creature& c = desk.standing({500, 0});
    world.beginDrag(c, {500, 10}, 0);
    world.drag(c, {510, 10}, 0.0625);
    world.drag(c, {520, 10}, 0.1);  // exactly 0.1 s after the first: kept
    EXPECT_EQ(world.dragSamples.size(), 3u);
    world.drag(c, {530, 10}, 0.125);
    EXPECT_EQ(world.dragSamples,
              (std::vector<World::DragSample>{{0.0625, {510, 10}}, {0.1, {520, 10}}, {0.125, {530, 10}}}));
    // The throw uses the kept samples: 20 points in 0.0625 s.
    world.endDrag(c, 0.125);
    EXPECT_EQ(c.vel, (Vec2{320, 0}));
}

TEST(PointerDrag, ReleaseThrowsWithTheLastMovement)
{
    struct Case {
        const char* what;
        Vec2 moved;     // pointer travel between grabbing and the last movement
        double span;    // seconds between them
        double holdFor;  // seconds from the last movement to the release
        Vec2 velocity;
    };
    const Case cases[] = {
        {"slow toss", {30, 40}, 0.0625, 0, {480, 640}},
        {"hard flick capped along its direction", {300, -400}, 0.0625, 0, {1440, -1920}},
        {"released just in time", {30, 40}, 0.0625, 0.078125, {480, 640}},
        {"held still before release", {30, 40}, 0.0625, 0.09375, Vec2::zero()},
        {"dropped after a pause", {30, 40}, 0.0625, 0.2, Vec2::zero()},
        {"too short a movement", {30, 40}, 0.0078125, 0, Vec2::zero()},
        {"short but long enough", {3, 4}, 0.015625, 0, {192, 256}},
        {"never moved", {0, 0}, 0, 0, Vec2::zero()},
    };
    for (const Case& k : cases) {
        PointerDesk desk;
        World& world = desk.world;
        Creature& c = desk.standing({500, 0});
        world.beginDrag(c, {500, 40}, 3);
        if (k.span > 0)
            world.drag(c, Vec2{500, 40} + k.moved, 3 + k.span);
        world.endDrag(c, 3 + k.span + k.holdFor);
        EXPECT_DOUBLE_EQ(c.vel.x, k.velocity.x) << k.what;
        EXPECT_DOUBLE_EQ(c.vel.y, k.velocity.y) << k.what;
        EXPECT_EQ(c.activity, Activity::airborne) << k.what;
        EXPECT_EQ(c.timer, 0);
        EXPECT_TRUE(world.dragSamples.empty());
    }
}

TEST(PointerDrag, FlickOf200PointsIn50MsIsCappedAt2400)
{
    PointerDesk desk;
    World& world = desk.world;
    Creature& c = desk.standing({500, 0});
    world.beginDrag(c, {500, 40}, 1);
    world.drag(c, {700, 40}, 1.05);
    world.endDrag(c, 1.06);
    EXPECT_NEAR(c.vel.x, 2400, 1e-9);
    EXPECT_NEAR(c.vel.y, 0, 1e-9);
}

TEST(PointerDrag, CallsAfterAFeatureTookTheCreatureAreIgnored)
{
    PointerDesk desk;
    World& world = desk.world;
    Creature& c = desk.standing({500, 0});
    world.beginDrag(c, {500, 40}, 0);
    world.drag(c, {520, 40}, 0.03125);
    c.enter(Activity::float_, 3);  // a ride picked it up mid-drag
    c.vel = {5, 6};
    const Vec2 at = c.pos;
    world.drag(c, {600, 40}, 0.0625);
    EXPECT_EQ(c.pos, at);
    EXPECT_EQ(world.dragSamples.size(), 2u);
    world.endDrag(c, 0.0625);
    EXPECT_EQ(c.activity, Activity::float_);
    EXPECT_EQ(c.vel, (Vec2{5, 6}));
    EXPECT_EQ(world.dragSamples.size(), 2u);
}

TEST(PointerDrag, ThrownCreatureFliesOffAndLands)
{
    PointerDesk desk;
    World& world = desk.world;
    Creature& c = desk.standing({500, 0});
    world.beginDrag(c, {500, 40}, 0);
    world.drag(c, {500, 240}, 0.5);  // lifted slowly
    world.drag(c, {530, 240}, 0.53125);
    world.endDrag(c, 0.53125);
    ASSERT_EQ(c.vel, (Vec2{960, 0}));
    for (int i = 0; i < 200 && !c.isGrounded(); ++i)
        world.step(1.0 / 32);
    EXPECT_TRUE(c.isGrounded());
    EXPECT_EQ(c.groundOwner, -1);
    EXPECT_GT(c.pos.x, 530);
}
