#include "Moss/MossDesk.h"

#include <gtest/gtest.h>

namespace {

// One 500-point-wide window whose top is at y 500, from x 300 to 800.
struct ErrandDesk : MossDesk {
    ErrandDesk() : MossDesk(100, {plain(1, {300, 100, 500, 400})}) { world.clock = 1000; }
    Creature& onTop(double x) { return standing({x, 500}, 1); }
    MossTask errand(MossTask::Kind kind, double started = 1000) { return MossTask{std::move(kind), false, 0, started}; }
    double reactLength(const Creature& c) { return c.animationLength(Activity::react); }
};

}  // namespace

// ---- Starting and the common rules ----

TEST(MossErrandStart, CarriesTheRightThingAndWalksThereForThirtySeconds)
{
    struct Case {
        MossTask::Kind kind;
        std::optional<std::string> carrying;
    };
    const Case cases[] = {
        {MossTask::Kind::Plant{1, 40}, "sprout"},
        {MossTask::Kind::Tend{3}, "can"},
        {MossTask::Kind::Water{1, 40}, "can"},
        {MossTask::Kind::Trim{1, 40}, std::nullopt},
        {MossTask::Kind::Sprout{2}, std::nullopt},
    };
    for (const Case& k : cases) {
        ErrandDesk desk;
        Creature& c = desk.onTop(500);
        c.carrying = "daisy";
        c.friendID = 4;
        c.peekX = 3;
        desk.world.startMossTask(c, k.kind, 500);  // toward its own x
        EXPECT_EQ(c.mossTask, desk.errand(k.kind));
        EXPECT_EQ(c.carrying, k.carrying);
        EXPECT_EQ(c.facing, -1);
        EXPECT_EQ(c.targetX, 500);
        EXPECT_EQ(c.activity, Activity::walk);
        EXPECT_EQ(c.timer, 30);
        EXPECT_FALSE(c.friendID);
        EXPECT_FALSE(c.peekX);
    }
}

TEST(MossErrandStart, TheNextErrandWaitsLongerOnAQuietDay)
{
    for (bool busy : {false, true}) {
        ErrandDesk desk;
        desk.world.dayFollowsClaude = busy;
        desk.world.claudeAround = false;
        Creature& c = desk.onTop(500);
        SplitMix64 expected = desk.world.rng;
        const double wait = busy ? expected.range(2, 4) : expected.range(4, 10);
        desk.world.startMossTask(c, MossTask::Kind::Trim{1, 40}, 600);
        EXPECT_EQ(c.facing, 1);
        EXPECT_DOUBLE_EQ(desk.world.nextMossTaskAt, 1000 + wait);
        EXPECT_EQ(desk.world.rng, expected);
    }
}

TEST(MossErrandDispatch, EndsAtItsTimeOutSixtySecondsOrTwoHundredForAPicnic)
{
    struct Case {
        MossTask::Kind kind;
        double age;
        bool ends;
    };
    const Case cases[] = {
        {MossTask::Kind::Trim{1, 200}, 60, false},
        {MossTask::Kind::Trim{1, 200}, 60.01, true},
        {MossTask::Kind::Picnic{400}, 200, false},
        {MossTask::Kind::Picnic{400}, 200.01, true},
    };
    for (const Case& k : cases) {
        ErrandDesk desk;
        Creature& c = desk.onTop(500);
        c.mossTask = desk.errand(k.kind, 1000 - k.age);
        c.carrying = "can";
        desk.decide(c);
        if (k.ends) {
            EXPECT_FALSE(c.mossTask) << k.age;
            EXPECT_EQ(c.activity, Activity::idle);
            EXPECT_EQ(c.timer, 0.3);
            EXPECT_FALSE(c.carrying);
        } else if (k.kind.as<MossTask::Kind::Trim>()) {
            EXPECT_TRUE(c.mossTask) << k.age;
            EXPECT_EQ(c.activity, Activity::work);  // already at the spot
        }
    }
}

// Another feature may hold the creature so long that its errand never comes
// to a decision (a friend pulls it into a game of tag, on and on): the errand
// still ends at its time-out, and whatever holds the creature runs on.
TEST(MossErrandDispatch, EndsAtItsTimeOutWhateverHoldsTheCreature)
{
    enum class Hold { walking, working, tag, following, falling };
    struct Case {
        const char* name;
        Hold hold;
        MossTask::Kind kind;
        double timeOut;
        Activity after;  // the creature's activity once the errand ended
    };
    const Case cases[] = {
        {"walking to its spot", Hold::walking, MossTask::Kind::Mow{1, 400}, 60, Activity::idle},
        {"working at its spot", Hold::working, MossTask::Kind::Trim{1, 200}, 60, Activity::idle},
        {"a game of tag", Hold::tag, MossTask::Kind::Water{1, 200}, 60, Activity::run},
        {"following a friend", Hold::following, MossTask::Kind::Sprout{3}, 60, Activity::follow},
        {"a picnic, then a game", Hold::tag, MossTask::Kind::Picnic{400}, 200, Activity::run},
        {"in the air", Hold::falling, MossTask::Kind::TendTree{7}, 60, Activity::airborne},
    };
    for (const Case& k : cases) {
        ErrandDesk desk;
        World& world = desk.world;
        Creature& c = desk.onTop(500);
        Creature& friendly = desk.onTop(560);
        c.mossTask = desk.errand(k.kind, world.clock - k.timeOut + 0.04);
        c.carrying = "can";
        c.mowing = k.hold == Hold::walking;
        switch (k.hold) {
        case Hold::walking:
            c.targetX = 790;
            c.enter(Activity::walk, 30);
            break;
        case Hold::working:
            c.enter(Activity::work, 2.6);
            break;
        case Hold::tag:
            world.startTag(friendly, c);
            break;
        case Hold::following:
            world.startFollow(c, friendly);
            break;
        case Hold::falling:
            c.groundOwner.reset();
            c.pos.y += 300;
            c.vel = {0, 0};
            c.enter(Activity::airborne, 0);
            break;
        }

        world.step(0.03);  // 0.01 s short of the time-out
        ASSERT_TRUE(c.mossTask) << k.name;
        world.step(0.03);
        EXPECT_FALSE(c.mossTask) << k.name;
        EXPECT_FALSE(c.carrying) << k.name;
        EXPECT_FALSE(c.mowing) << k.name;
        EXPECT_EQ(c.activity, k.after) << k.name;
        if (k.after == Activity::idle) {
            EXPECT_DOUBLE_EQ(c.timer, 0.3 - 0.03) << k.name;  // the common ending, stepped once
        }
        if (k.hold == Hold::tag || k.hold == Hold::following) {
            EXPECT_EQ(c.friendID, friendly.id) << k.name;  // the game goes on
        }
    }
}

TEST(MossErrandDispatch, KindsWhoseFeatureDoesNothingYetEndTheCommonWay)
{
    ErrandDesk desk;
    Creature& c = desk.onTop(500);
    c.mossTask = desk.errand(MossTask::Kind::QuestNag{});
    c.carrying = "acorn";
    desk.decide(c);
    EXPECT_FALSE(c.mossTask);
    EXPECT_FALSE(c.carrying);
    EXPECT_EQ(c.activity, Activity::idle);
    EXPECT_EQ(c.timer, 0.3);
}

TEST(MossErrandDispatch, TheBerryGivenToNobodyEndsWithALookAbout)
{
    ErrandDesk desk;
    Creature& c = desk.onTop(500);
    c.mossTask = desk.errand(MossTask::Kind::Gift{-1, MossSprout::Kind::berries});
    c.carrying = "berries";
    c.enter(Activity::work, 0);
    desk.decide(c);
    EXPECT_FALSE(c.mossTask);
    EXPECT_FALSE(c.carrying);
    EXPECT_EQ(c.activity, Activity::idle);
    EXPECT_EQ(c.idleVariant, "look");
    EXPECT_EQ(c.timer, 1.0);
}

// ---- The moss kinds ----

TEST(MossErrandSteps, PlantingWalksCrouchesAndLeavesANewPatch)
{
    ErrandDesk desk;
    World& world = desk.world;
    Creature& c = desk.onTop(500);
    world.startMossTask(c, MossTask::Kind::Plant{1, 300}, 600);
    desk.decide(c);
    EXPECT_EQ(c.targetX, 600);
    EXPECT_EQ(c.activity, Activity::walk);
    EXPECT_EQ(c.timer, 20);

    c.pos.x = 594;  // 6 points off: close enough
    desk.decide(c);
    EXPECT_TRUE(c.mossTask->acting);
    EXPECT_FALSE(c.carrying);
    EXPECT_EQ(c.activity, Activity::work);
    EXPECT_EQ(c.workPose, "crouch");
    EXPECT_EQ(c.timer, 2.4);

    desk.decide(c);
    ASSERT_EQ(world.mossPatches.size(), 1u);
    EXPECT_EQ(world.mossPatches[0], (MossPatch{1, 1, 300, 0.08, 1000}));
    EXPECT_EQ(world.drainMossEvents(), (std::vector<MossEvent>{MossEvent::Planted{1, c.id}}));
    EXPECT_FALSE(c.mossTask);
    EXPECT_EQ(c.activity, Activity::react);
    EXPECT_EQ(c.timer, desk.reactLength(c));

    // Pushed onto another window (here the floor), it plants nothing.
    Creature& d = desk.standing({600, 0}, -1);
    d.mossTask = desk.errand(MossTask::Kind::Plant{1, 300});
    d.mossTask->acting = true;
    desk.decide(d);
    EXPECT_FALSE(d.mossTask);
    EXPECT_EQ(world.mossPatches.size(), 1u);
}

TEST(MossErrandSteps, TendingAPatchGrowsItAndTheCare)
{
    ErrandDesk desk;
    World& world = desk.world;
    world.mossCare = 0.5;
    world.mossPatches = {{7, 1, 100, 0.95, 0}};
    Creature& c = desk.onTop(408);  // 8 points from the patch at 400
    c.mossTask = desk.errand(MossTask::Kind::Tend{7});
    desk.decide(c);
    EXPECT_EQ(c.timer, 2.2);
    EXPECT_EQ(world.drainMossEvents(), (std::vector<MossEvent>{MossEvent::Tended{7, c.id}}));
    desk.decide(c);
    EXPECT_EQ(world.mossPatches[0].size, 1);
    EXPECT_EQ(world.mossPatches[0].lastTended, 1000);
    EXPECT_DOUBLE_EQ(world.mossCare, 0.6);
    EXPECT_FALSE(c.mossTask);
    EXPECT_EQ(c.activity, Activity::idle);
    EXPECT_EQ(c.timer, 0.6);

    c.mossTask = desk.errand(MossTask::Kind::Tend{8});  // no such patch
    desk.decide(c);
    EXPECT_EQ(c.timer, 0.3);
}

TEST(MossErrandSteps, TrimmingTakesEightMinutesButNeverBelowNothing)
{
    for (double minutes : {100.0, 5.0}) {
        ErrandDesk desk;
        World& world = desk.world;
        world.mossMinutes = minutes;
        world.mossCare = 0.97;
        Creature& c = desk.onTop(440);
        c.mossTask = desk.errand(MossTask::Kind::Trim{1, 140});
        desk.decide(c);
        EXPECT_EQ(c.timer, 2.6);
        desk.decide(c);
        EXPECT_EQ(world.mossMinutes, std::max(0.0, minutes - 8));
        EXPECT_EQ(world.mossCare, 1);
        EXPECT_EQ(world.drainMossEvents(), (std::vector<MossEvent>{MossEvent::Trimmed{{440, 500}, c.id}}));
        EXPECT_EQ(c.timer, 0.6);
    }
}

TEST(MossErrandSteps, RainwaterWatersTwiceAsWell)
{
    for (bool rain : {false, true}) {
        ErrandDesk desk;
        World& world = desk.world;
        world.mossCare = 0.2;
        Creature& c = desk.onTop(440);
        c.hasRainwater = rain;
        c.mossTask = desk.errand(MossTask::Kind::Water{1, 140});
        desk.decide(c);
        EXPECT_EQ(c.timer, 2.2);
        desk.decide(c);
        EXPECT_DOUBLE_EQ(world.mossCare, rain ? 0.7 : 0.45);
        EXPECT_FALSE(c.hasRainwater);
        std::vector<MossEvent> events{MossEvent::Watered{{440, 500}, c.id}};
        if (rain)
            events.push_back(MossEvent::Watered{{460, 500}, c.id});
        EXPECT_EQ(world.drainMossEvents(), events) << rain;
        EXPECT_EQ(c.timer, 0.5);
    }
}

TEST(MossErrandSteps, PruningFetchesTheNearestFriendToHoldTheStrand)
{
    ErrandDesk desk;
    World& world = desk.world;
    const MossVine vine = *world.findVine("w1l");  // x 298, top 500
    Creature& pruner = desk.onTop(312);            // the stance: 14 points in
    Creature& far = desk.onTop(700);
    Creature& near = desk.onTop(600);
    Creature& asleep = desk.onTop(400);
    asleep.activity = Activity::sleep;
    pruner.mossTask = desk.errand(MossTask::Kind::Prune{"w1l"});
    desk.decide(pruner);

    EXPECT_FALSE(pruner.mossTask);
    ASSERT_TRUE(pruner.climb);
    EXPECT_TRUE(pruner.climb->pruning);
    EXPECT_EQ(pruner.climb->target, vine.top - vine.length() / 2);
    EXPECT_EQ(pruner.pos, (Vec2{298, 496}));
    EXPECT_EQ(pruner.activity, Activity::float_);
    EXPECT_EQ(pruner.facing, -1);
    EXPECT_EQ(world.drainMossEvents(), (std::vector<MossEvent>{MossEvent::Climbing{pruner.id}}));
    ASSERT_TRUE(near.mossTask);
    EXPECT_EQ(near.mossTask->kind, MossTask::Kind(MossTask::Kind::Hold{"w1l"}));
    EXPECT_EQ(near.targetX, 338);  // 26 points farther in than the stance
    EXPECT_FALSE(far.mossTask);
    EXPECT_FALSE(asleep.mossTask);

    // The holder's hold point lies 40 points out, past the end of the top:
    // it holds where it stands.
    near.pos.x = 338;
    desk.decide(near);
    EXPECT_TRUE(near.mossTask->acting);
    EXPECT_EQ(near.facing, -1);
    EXPECT_EQ(near.timer, 5);
    desk.decide(near);
    EXPECT_FALSE(near.mossTask);
    EXPECT_EQ(near.activity, Activity::react);
}

TEST(MossErrandSteps, PruningAloneAndSlidingDownStartFromTheTop)
{
    ErrandDesk desk;
    World& world = desk.world;
    Creature& c = desk.onTop(312);
    c.mossTask = desk.errand(MossTask::Kind::Prune{"w1l"});
    desk.decide(c);
    EXPECT_TRUE(c.climb);

    Creature& s = desk.onTop(788);  // right strand: x 802, stance 788
    s.mossTask = desk.errand(MossTask::Kind::Slide{"w1r"});
    world.drainMossEvents();
    desk.decide(s);
    ASSERT_TRUE(s.climb);
    EXPECT_TRUE(s.climb->sliding);
    EXPECT_EQ(s.climb->target, world.findVine("w1r")->bottom);
    EXPECT_EQ(world.drainMossEvents(), (std::vector<MossEvent>{MossEvent::Sliding{s.id}}));

    // From anywhere but the strand's top the errand ends.
    Creature& low = desk.standing({286, 0}, -1);
    low.mossTask = desk.errand(MossTask::Kind::Slide{"w1l"});
    desk.decide(low);
    EXPECT_FALSE(low.mossTask);
    EXPECT_FALSE(low.climb);
}

TEST(MossErrandSteps, MowingWalksAcrossThenCountsAsATrim)
{
    ErrandDesk desk;
    World& world = desk.world;
    world.mossCare = 0.5;
    Creature& c = desk.onTop(320);
    c.mossTask = desk.errand(MossTask::Kind::Mow{1, 486});
    desk.decide(c);
    EXPECT_TRUE(c.mossTask->acting);
    EXPECT_TRUE(c.mowing);
    EXPECT_EQ(c.targetX, 786);
    EXPECT_EQ(c.facing, 1);
    EXPECT_EQ(c.timer, 14);
    c.pos.x = 786;
    desk.decide(c);
    EXPECT_FALSE(c.mowing);
    EXPECT_DOUBLE_EQ(world.mossCare, 0.58);
    EXPECT_EQ(world.drainMossEvents(), (std::vector<MossEvent>{MossEvent::Trimmed{{786, 500}, c.id}}));
    EXPECT_EQ(c.activity, Activity::react);

    c.mossTask = desk.errand(MossTask::Kind::Mow{2, 486});  // not this window
    c.mowing = true;
    desk.decide(c);
    EXPECT_FALSE(c.mowing);
    EXPECT_FALSE(c.mossTask);
}

TEST(MossErrandSteps, TendingATreeWorksOnlyWhileStandingOnIt)
{
    ErrandDesk desk;
    World& world = desk.world;
    const Surface tree{-495003, Surface::Kind::plant, 600, 400, 460};
    world.attachedSurfaces.push_back(tree);
    world.setSurfacesDirty();
    Creature& c = desk.standing({430, 600}, -495003);
    c.mossTask = desk.errand(MossTask::Kind::TendTree{-495003});
    c.carrying = "can";
    desk.decide(c);
    EXPECT_EQ(c.timer, 2.6);
    EXPECT_EQ(world.drainMossEvents(), (std::vector<MossEvent>{MossEvent::TreeTended{{430, 600}, c.id}}));
    desk.decide(c);
    EXPECT_FALSE(c.mossTask);
    EXPECT_FALSE(c.carrying);
    EXPECT_EQ(c.idleVariant, "look");
    EXPECT_EQ(c.timer, 2.0);

    Creature& off = desk.onTop(500);
    off.mossTask = desk.errand(MossTask::Kind::TendTree{-495003});
    desk.decide(off);
    EXPECT_FALSE(off.mossTask);
    EXPECT_EQ(off.timer, 0.3);
}

TEST(MossErrandSteps, ClimbAndPadErrandsWalkToTheStanceThenClimb)
{
    ErrandDesk desk;
    Creature& c = desk.standing({100, 0}, -1);
    c.mossTask = desk.errand(MossTask::Kind::Climb{"w1l", 500});
    desk.decide(c);
    EXPECT_EQ(c.targetX, 284);  // 14 points out from the strand
    EXPECT_EQ(c.timer, 20);
    c.pos.x = 290;
    desk.decide(c);
    EXPECT_FALSE(c.mossTask);
    ASSERT_TRUE(c.climb);
    EXPECT_EQ(c.climb->target, 500);

    // Edge vine e0l at 100 minutes is 240 points long: a pad at 220 or more
    // is no longer worth weaving.
    Creature& p = desk.standing({22, 0}, -1);
    p.mossTask = desk.errand(MossTask::Kind::BuildPad{"e0l", 219});
    desk.decide(p);
    ASSERT_TRUE(p.climb);
    EXPECT_EQ(p.climb->padHeight, 219);
    EXPECT_EQ(p.climb->target, 219);
    Creature& q = desk.standing({22, 0}, -1);
    q.mossTask = desk.errand(MossTask::Kind::BuildPad{"e0l", 220});
    desk.decide(q);
    EXPECT_FALSE(q.climb);
    EXPECT_FALSE(q.mossTask);
}
