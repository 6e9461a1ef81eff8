#include "Moss/MossDesk.h"

#include <gtest/gtest.h>

namespace {

// A 400-point-high window whose left strand is 150 points long, on an
// otherwise bare desk.
struct ClimbDesk : MossDesk {
    ClimbDesk() : MossDesk(100, {plain(1, {300, 100, 500, 400})})
    {
        world.edgeVines = true;
        world.strandGrowth["w1l"] = 116;
        world.rebuildVines();
    }
    const MossVine& vine(std::string_view key) { return *world.findVine(key); }
    void stepClimb(Creature& c, double dt)
    {
        world.clock += dt;
        world.updateClimb(c, dt);
    }
};

}  // namespace

TEST(VineClimb, StartingPutsTheCreatureOnTheVineNoHigherThanItsTop)
{
    ClimbDesk desk;
    Creature& c = desk.standing({330, 0});
    c.friendID = 9;
    c.social = SocialMode::follow;
    const MossVine left = desk.vine("w1l");  // x 298, top 500, bottom 350
    desk.world.startClimb(c, left, 900, std::nullopt);
    ASSERT_TRUE(c.climb);
    EXPECT_EQ(c.climb->target, 500);
    EXPECT_EQ(c.pos, (Vec2{298, 0}));  // keeps its height
    EXPECT_EQ(c.facing, -1);  // a window strand faces out of the window
    EXPECT_EQ(c.activity, Activity::float_);
    EXPECT_EQ(c.timer, 60);
    EXPECT_FALSE(c.groundOwner);
    EXPECT_FALSE(c.friendID);
    EXPECT_EQ(c.social, SocialMode::none);
    EXPECT_EQ(desk.world.drainMossEvents(), (std::vector<MossEvent>{MossEvent::Climbing{c.id}}));

    Creature& d = desk.standing({20, 0});
    desk.world.startClimb(d, desk.vine("e0l"), 100, 50.0);
    EXPECT_EQ(d.facing, 1);  // a screen-edge vine faces into the screen
    EXPECT_EQ(d.climb->padHeight, 50);
}

TEST(VineClimb, ClimbsUpSlowlyDownFasterSlidesFastAndArrivesWithinTwoPoints)
{
    struct Case {
        double from;
        double target;
        bool sliding;
        double after;  // y after one 0.1 s step
    };
    const Case cases[] = {
        {400, 450, false, 406.2}, {450, 400, false, 436}, {400, 450, true, 438},
        {450, 400, true, 412},    {447.99, 450, false, 450},  // 2.01 away: it still moves, no farther than the target
        {448, 450, false, 448},  // 2.0 away: arrived, it hangs instead
    };
    for (const Case& k : cases) {
        ClimbDesk desk;
        Creature& c = desk.standing({298, k.from});
        desk.world.startClimb(c, desk.vine("w1l"), k.target, std::nullopt);
        c.climb->sliding = k.sliding;
        c.pos.y = k.from;
        desk.stepClimb(c, 0.1);
        EXPECT_NEAR(c.pos.y, k.after, 1e-9) << k.from << " to " << k.target;
    }
}

TEST(VineClimb, BelowTheTopItHangsADrawnWhileThenClimbsDownAndDrops)
{
    ClimbDesk desk;
    World& world = desk.world;
    Creature& c = desk.standing({298, 420});
    world.startClimb(c, desk.vine("w1l"), 440, std::nullopt);
    c.pos.y = 440;
    SplitMix64 expected = world.rng;
    const double hang = expected.range(1.5, 3.0);
    desk.stepClimb(c, 0.05);
    ASSERT_TRUE(c.climb->hangUntil);
    EXPECT_DOUBLE_EQ(*c.climb->hangUntil, world.clock + hang);
    EXPECT_EQ(world.rng, expected);

    world.clock = *c.climb->hangUntil - 0.01;
    world.updateClimb(c, 0.05);
    EXPECT_TRUE(c.climb->hangUntil);
    world.clock = *c.climb->hangUntil;
    world.updateClimb(c, 0.05);
    EXPECT_FALSE(c.climb->hangUntil);
    EXPECT_EQ(c.climb->target, 350);  // the vine's bottom

    c.pos.y = 351;
    world.updateClimb(c, 0.05);
    EXPECT_FALSE(c.climb);
    EXPECT_EQ(c.activity, Activity::airborne);
    EXPECT_EQ(c.vel, Vec2::zero());  // it simply drops

    // The top of a screen-edge vine with no pad: a hang, then down.
    Creature& e = desk.standing({8, 0});
    world.startClimb(e, desk.vine("e0l"), 1000, std::nullopt);
    e.pos.y = desk.vine("e0l").top;
    world.updateClimb(e, 0.05);
    EXPECT_TRUE(e.climb && e.climb->hangUntil);
}

TEST(VineClimb, AtTheTopOfAWindowStrandItStepsOntoTheWindow)
{
    ClimbDesk desk;
    Creature& c = desk.standing({298, 499});
    desk.world.startClimb(c, desk.vine("w1l"), 500, std::nullopt);
    desk.stepClimb(c, 0.05);
    EXPECT_FALSE(c.climb);
    EXPECT_EQ(c.activity, Activity::airborne);
    EXPECT_EQ(c.pos, (Vec2{304, 502}));  // 16 points out, kept 4 inside the top
    EXPECT_EQ(c.vel, (Vec2{-30, 80}));
}

TEST(VineClimb, WeavingMakesAWalkablePadAndHopsOntoIt)
{
    ClimbDesk desk;
    World& world = desk.world;
    Creature& c = desk.standing({22, 0});
    world.startClimb(c, desk.vine("e0l"), 110, 110.0);
    c.pos.y = 110;
    world.drainMossEvents();
    desk.stepClimb(c, 0.05);
    ASSERT_TRUE(c.climb->weaving);
    EXPECT_DOUBLE_EQ(*c.climb->weaving, world.clock + 2.8);
    world.clock = *c.climb->weaving;
    world.updateClimb(c, 0.05);

    ASSERT_EQ(world.mossPads.size(), 1u);
    EXPECT_EQ(world.mossPads[0].id, 1);
    EXPECT_EQ(world.mossPads[0].vine, "e0l");
    EXPECT_EQ(world.mossPads[0].height, 110);
    const Surface pad{-462001, Surface::Kind::plant, 110, 0, 58};
    EXPECT_NE(std::find(world.surfaces.begin(), world.surfaces.end(), pad), world.surfaces.end());
    EXPECT_EQ(world.drainMossEvents(), (std::vector<MossEvent>{MossEvent::PadBuilt{1, c.id}}));
    EXPECT_FALSE(c.climb);
    EXPECT_EQ(c.pos, (Vec2{8 + 26, 112}));
    EXPECT_EQ(c.vel, (Vec2{40, 120}));

    // A later climb to that height hops onto the pad.
    Creature& d = desk.standing({22, 0});
    world.startClimb(d, desk.vine("e0l"), 110, std::nullopt);
    d.pos.y = 109;
    world.updateClimb(d, 0.05);
    EXPECT_FALSE(d.climb);
    EXPECT_EQ(d.pos, (Vec2{29, 112}));
    EXPECT_EQ(d.vel, (Vec2{20, 60}));
}

TEST(VineClimb, PruningCutsTheStrandBackAndClimbsUpAgain)
{
    ClimbDesk desk;
    World& world = desk.world;
    world.mossCare = 0.5;
    Creature& c = desk.standing({298, 425});
    c.climb = VineClimb{.vine = "w1l", .target = 425, .pruning = true};
    c.activity = Activity::float_;
    desk.stepClimb(c, 0.05);
    ASSERT_TRUE(c.climb->hangUntil);
    EXPECT_DOUBLE_EQ(*c.climb->hangUntil, world.clock + 2.4);
    world.clock = *c.climb->hangUntil;
    world.updateClimb(c, 0.05);
    EXPECT_EQ(world.strandGrowth["w1l"], 116);  // 0.35 x 400 - 24
    EXPECT_DOUBLE_EQ(world.mossCare, 0.55);
    EXPECT_EQ(world.drainMossEvents(), (std::vector<MossEvent>{MossEvent::Pruned{{298, 415}, c.id}}));
    EXPECT_FALSE(c.climb->pruning);
    EXPECT_EQ(c.climb->target, 500);
    // Cut back, the next main strand is 150 points long.
    world.rebuildVines();
    EXPECT_EQ(desk.vine("w1l").length(), 150);
}

TEST(VineClimb, ASlideJumpsOffAtTheBottomAndALostVineDropsTheClimber)
{
    ClimbDesk desk;
    World& world = desk.world;
    Creature& c = desk.standing({298, 351});
    c.climb = VineClimb{.vine = "w1l", .target = 350, .sliding = true};
    c.activity = Activity::float_;
    desk.stepClimb(c, 0.05);
    EXPECT_FALSE(c.climb);
    EXPECT_EQ(c.activity, Activity::airborne);
    EXPECT_EQ(c.vel, (Vec2{90, 160}));  // away from the window

    Creature& d = desk.standing({298, 400});
    world.startClimb(d, desk.vine("w1l"), 500, std::nullopt);
    desk.setWindows({});
    world.updateClimb(d, 0.05);
    EXPECT_FALSE(d.climb);
    EXPECT_EQ(d.activity, Activity::airborne);
    EXPECT_EQ(d.timer, 0);
}

TEST(VineClimb, ACreatureLiftedOffAVineOrAnErrandLetsGoOfBoth)
{
    ClimbDesk desk;
    World& world = desk.world;
    Creature& c = desk.standing({298, 400});
    world.startClimb(c, desk.vine("w1l"), 500, std::nullopt);
    world.beginDrag(c, {298, 410}, 0);
    world.endDrag(c, 0.1);
    EXPECT_FALSE(c.climb);
    EXPECT_TRUE(world.isFree(c));  // falling, but free again

    Creature& m = desk.standing({500, 500}, 1);
    world.startMossTask(m, MossTask::Kind::Mow{1, 100}, 500);
    m.mowing = true;
    world.beginDrag(m, {500, 510}, 1);
    EXPECT_FALSE(m.mossTask);
    EXPECT_FALSE(m.carrying);
    EXPECT_FALSE(m.mowing);
}
