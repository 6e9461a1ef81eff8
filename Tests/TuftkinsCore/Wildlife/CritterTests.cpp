#include "Engine/World.h"

#include "TestWorld.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// One screen and one 400-point-wide window whose whole top is open.
struct CritterDesk {
    World world{7};
    CritterDesk()
    {
        world.setEnvironment({screen0}, {window(1, Rect{100, 200, 400, 300})}, {});
        world.crittersOn = true;
        world.mossMinutes = 60;
        world.mossCare = 1;
    }

    // Runs the update often enough, with the clock far apart, for every
    // wanted critter to come; the steps are too short to send any away.
    std::int64_t settle()
    {
        for (int i = 0; i < 12; ++i) {
            world.clock += 40;
            world.updateCritters(0.001);
        }
        return std::count_if(world.critters.begin(), world.critters.end(),
                             [](const Critter& k) { return !k.leaving; });
    }
};

}  // namespace

TEST(Critters, WantedNumberFollowsMossCareNightAndFreeDays)
{
    struct Case {
        double minutes;
        double care;
        bool night;
        bool freeDay;
        std::int64_t wanted;
    };
    const Case cases[] = {
        {13.9, 1, false, false, 0}, {14, 0.34, false, false, 0}, {14, 0.35, false, false, 2},
        {14, 1, false, true, 3},    {150, 1, false, false, 4},   {300, 1, false, false, 6},
        {300, 1, false, true, 6},   {300, 1, true, false, 0},
    };
    for (const Case& c : cases) {
        CritterDesk desk;
        desk.world.mossMinutes = c.minutes;
        desk.world.mossCare = c.care;
        desk.world.isNight = c.night;
        desk.world.dayFollowsClaude = c.freeDay;
        desk.world.claudeAround = !c.freeDay;
        EXPECT_EQ(desk.settle(), c.wanted) << c.minutes << " minutes, care " << c.care;
    }
}

TEST(Critters, SurplusThinsOutOneAtATime)
{
    CritterDesk desk;
    ASSERT_EQ(desk.settle(), 3);
    desk.world.mossCare = 0.2;
    // A whole second per step: a 5 % chance each, so never all at once.
    desk.world.updateCritters(1);
    EXPECT_LE(std::count_if(desk.world.critters.begin(), desk.world.critters.end(),
                            [](const Critter& k) { return k.leaving; }),
              1);
}

TEST(Critters, CommandBringsOneOfEachEvenWhenSwitchedOffAndFull)
{
    CritterDesk desk;
    desk.world.crittersOn = false;
    for (int i = 0; i < 6; ++i)
        ASSERT_TRUE(desk.world.spawnCritter(Critter::Kind::snail));
    EXPECT_EQ(desk.world.crittersNow(), 3);
    ASSERT_EQ(desk.world.critters.size(), 9u);
    EXPECT_EQ(desk.world.critters[6].kind, Critter::Kind::ladybug);
    EXPECT_EQ(desk.world.critters[7].kind, Critter::Kind::bee);
    EXPECT_EQ(desk.world.critters[8].kind, Critter::Kind::snail);
    EXPECT_EQ(desk.world.critters[8].id, 9);
    // A bee starts high above the top, the others on it.
    EXPECT_EQ(desk.world.critters[7].local.y, 70);
    EXPECT_EQ(desk.world.critters[6].local.y, 0);
}

TEST(Critters, NoBirthWithoutAWideEnoughWindowTop)
{
    World world(7);
    world.setEnvironment({screen0}, {window(1, Rect{100, 200, 60, 300})}, {});
    EXPECT_FALSE(world.spawnCritter(std::nullopt));
    EXPECT_EQ(world.crittersNow(), 0);
    EXPECT_EQ(world.nextCritterID, 0);
}

TEST(Critters, CompactModeSendsAllAwayAtOnceAndFreezesThem)
{
    CritterDesk desk;
    ASSERT_EQ(desk.world.crittersNow(), 3);
    auto c = addIdleCreature(desk.world, 5, {300, 500});
    desk.world.critters[0].onHand = 5;
    desk.world.critters[0].handUntil = desk.world.clock + 10;
    desk.world.setCompact(true);
    const auto before = desk.world.critters;
    desk.world.updateCritters(0.5);
    ASSERT_EQ(desk.world.critters.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_TRUE(desk.world.critters[i].leaving);
        EXPECT_FALSE(desk.world.critters[i].onHand);
        EXPECT_EQ(desk.world.critters[i].local, before[i].local);
    }
}

TEST(Critters, VanishedWindowDropsItsCritters)
{
    CritterDesk desk;
    ASSERT_EQ(desk.world.crittersNow(), 3);
    desk.world.setEnvironment({screen0}, {}, {});
    desk.world.updateCritters(0.01);
    EXPECT_TRUE(desk.world.critters.empty());
}

TEST(Critters, CrawlersStayEightPointsInsideTheirTop)
{
    CritterDesk desk;
    desk.world.crittersOn = false;
    ASSERT_TRUE(desk.world.spawnCritter(Critter::Kind::ladybug));
    Critter& k = desk.world.critters[0];
    k.local.x = 9;
    k.homeX = 9;
    k.facing = -1;
    for (int i = 0; i < 200; ++i) {
        desk.world.clock += 0.05;
        desk.world.updateCritters(0.05);
        if (desk.world.critters.empty() || desk.world.critters[0].leaving)
            break;
        EXPECT_GE(desk.world.critters[0].local.x, 8);
        EXPECT_LE(desk.world.critters[0].local.x, 392);
    }
}

TEST(Critters, LadybugClimbsOntoTheHandOthersGetAReact)
{
    for (const Critter::Kind kind : Critter::allKinds) {
        CritterDesk desk;
        ASSERT_TRUE(desk.world.spawnCritter(kind));
        desk.world.critters[0].local.x = 200;  // mid-window, so the creature stands on the top too
        const Critter critter = desk.world.critters[0];
        const Vec2 at = *desk.world.position(critter);
        auto c = addIdleCreature(desk.world, 5, {at.x - 40, 500});
        c->groundOwner = 1;
        const Surface top = *desk.world.supportingSurface(*c);
        desk.world.startMossTask(*c, MossTask::Kind::Critter{critter.id}, at.x);
        MossTask task = *c->mossTask;

        desk.world.critterDecide(*c, task, critter.id, top);  // 22 points away: walk up
        ASSERT_EQ(c->activity, Activity::walk) << name(kind);
        EXPECT_EQ(*c->targetX, at.x - 18);
        c->pos.x = at.x - 18;
        task = *c->mossTask;
        desk.world.critterDecide(*c, task, critter.id, top);  // arrived: crouch or wave
        ASSERT_TRUE(c->mossTask && c->mossTask->acting);
        EXPECT_EQ(c->activity, kind == Critter::Kind::bee ? Activity::wave : Activity::work);
        task = *c->mossTask;
        desk.world.critterDecide(*c, task, critter.id, top);  // the greeting
        EXPECT_FALSE(c->mossTask);
        ASSERT_EQ(desk.world.ecoEvents.size(), 1u);
        const auto* hello = desk.world.ecoEvents[0].as<EcoEvent::CritterHello>();
        ASSERT_TRUE(hello);
        EXPECT_EQ(hello->kind, kind);
        if (kind == Critter::Kind::ladybug) {
            EXPECT_EQ(desk.world.critters[0].onHand, 5);
            EXPECT_EQ(c->activity, Activity::idle);
            EXPECT_EQ(c->timer, 3.2);
            // Held, it sits at the creature's hand, and it flies off from there.
            const Vec2 hand = *desk.world.position(desk.world.critters[0]);
            EXPECT_NEAR(hand.x, c->pos.x + c->size().x * 0.22, 1e-9);
            desk.world.clock += 3.2;
            desk.world.updateCritters(0.01);
            ASSERT_EQ(desk.world.ecoEvents.size(), 2u);
            EXPECT_EQ(desk.world.ecoEvents[1], EcoEvent(EcoEvent::CritterFlew{hand}));
            EXPECT_TRUE(desk.world.critters[0].leaving);
            EXPECT_FALSE(desk.world.critters[0].onHand);
        } else {
            EXPECT_EQ(c->activity, Activity::react);
            EXPECT_FALSE(desk.world.critters[0].onHand);
        }
    }
}

TEST(Critters, MeetingEndsAfterTwentyFiveSecondsWithoutAGreeting)
{
    CritterDesk desk;
    ASSERT_TRUE(desk.world.spawnCritter(Critter::Kind::snail));
    auto c = addIdleCreature(desk.world, 5, {150, 500});
    c->groundOwner = 1;
    const Surface top = *desk.world.supportingSurface(*c);
    MossTask task{MossTask::Kind::Critter{1}, true, 0, desk.world.clock};
    c->mossTask = task;
    desk.world.clock += 25;
    desk.world.critterDecide(*c, task, 1, top);
    EXPECT_FALSE(c->mossTask);
    EXPECT_EQ(c->activity, Activity::idle);
    EXPECT_EQ(c->idleVariant, "look");
    EXPECT_TRUE(desk.world.ecoEvents.empty());
}

TEST(Critters, BeeHoversBetweenEightAndNinetyPointsInsideItsTop)
{
    World world(7);
    world.setEnvironment({screen0}, {window(1, Rect{100, 200, 400, 300})}, {});
    ASSERT_TRUE(world.spawnCritter(Critter::Kind::bee));
    for (int i = 0; i < 600; ++i) {
        world.clock += 0.05;
        world.updateCritters(0.05);
        if (world.critters.empty() || world.critters[0].leaving)
            break;
        const Vec2 at = world.critters[0].local;
        ASSERT_GE(at.y, 8);
        ASSERT_LE(at.y, 90);
        ASSERT_GE(at.x, 10);
        ASSERT_LE(at.x, 390);
    }
}
