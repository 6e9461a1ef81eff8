#include "Engine/World.h"
#include "TestWorld.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A compact room: one screen, the corner home in its top right, no pointer.
void compactDesk(World& world)
{
    world.setEnvironment({screen0}, {}, {});
    world.setNotchHome(NotchHome{794, 988, 800});
}

std::shared_ptr<Creature> compactStanding(World& world, std::int64_t id, Vec2 pos, std::int64_t owner)
{
    auto c = addIdleCreature(world, id, pos);
    c->groundOwner = owner;
    return c;
}

void compactCrowd(World& world, std::int64_t n, double x)
{
    for (std::int64_t i = 0; i < n; ++i)
        compactStanding(world, 100 + i, {x, 0}, OwnerRange::screenFloor.owner(0));
}

}  // namespace

TEST(CompactMode, TheRoomGrowsWithTheCrowd)
{
    struct Case {
        std::int64_t crowd;
        std::int64_t tiers;
    };
    // The home seats 4; the tiers add 4, 3, 3, 2 and 2 in turn, and the room keeps one seat spare.
    for (const Case& k : {Case{0, 1}, Case{4, 1}, Case{7, 1}, Case{8, 2}, Case{13, 3}, Case{14, 4}, Case{17, 5},
                          Case{18, 6}, Case{30, 6}}) {
        World world(1);
        compactDesk(world);
        compactCrowd(world, k.crowd, 500);
        world.setCompact(true);
        EXPECT_EQ(world.compactTiers, k.tiers) << k.crowd;
        EXPECT_EQ(world.cornerStumps().empty(), k.tiers < 6) << k.crowd;
    }
}

TEST(CompactMode, CreaturesAtHomeDoNotCrowdTheRoom)
{
    World world(1);
    compactDesk(world);
    compactCrowd(world, 13, 500);
    for (std::int64_t i = 0; i < 6; ++i)
        world.creatures[static_cast<std::size_t>(i)]->homeUntil = 1000;
    world.setCompact(true);
    EXPECT_EQ(world.compactTiers, 1);
}

TEST(CompactMode, TheRoomShrinksOneFreeLevelAStepAndNotDuringAnOverflow)
{
    World world(1);
    compactDesk(world);
    world.setCompact(true);
    world.compactTiers = 4;
    // Somebody floats toward tier 4 (x 0..96 at y 544): the room keeps it.
    auto floater = compactStanding(world, 1, {50, 300}, 0);
    floater->groundOwner.reset();
    floater->floatTarget = Vec2{40, 544};
    world.updateCompactRoom();
    EXPECT_EQ(world.compactTiers, 4);

    floater->floatTarget.reset();
    world.compactOverflowUntil = world.clock + 10;
    world.updateCompactRoom();
    EXPECT_EQ(world.compactTiers, 4);

    world.compactOverflowUntil = 0;
    world.updateCompactRoom();
    EXPECT_EQ(world.compactTiers, 3);
    world.updateCompactRoom();
    EXPECT_EQ(world.compactTiers, 2);
}

TEST(CompactMode, EnteringEndsProjectsButKeepsCodingWork)
{
    World world(1);
    compactDesk(world);
    world.setEnvironment({screen0, Rect{1000, 0, 800, 600}}, {}, {});
    auto hobbyist = compactStanding(world, 1, {200, 0}, OwnerRange::screenFloor.owner(0));
    hobbyist->job = Job{};
    hobbyist->job->kind = Job::Kind::hobby;
    auto coder = compactStanding(world, 2, {300, 0}, OwnerRange::screenFloor.owner(0));
    coder->job = Job{};
    coder->job->kind = Job::Kind::claude;
    auto sleeper = compactStanding(world, 3, {400, 0}, OwnerRange::screenFloor.owner(0));
    sleeper->activity = Activity::sleep;
    sleeper->timer = 50;
    auto walker = compactStanding(world, 4, {500, 0}, OwnerRange::screenFloor.owner(0));
    walker->activity = Activity::walk;
    walker->targetX = 700;
    walker->snowmanTask = 3;
    walker->friendID = 2;
    auto elsewhere = compactStanding(world, 5, {1300, 0}, OwnerRange::screenFloor.owner(1));
    elsewhere->activity = Activity::walk;
    elsewhere->targetX = 1500;
    auto rider = compactStanding(world, 6, {1400, 100}, OwnerRange::ferryDeck);
    world.ferry = Ferry{};
    world.kite = Kite{};

    world.setCompact(true);
    EXPECT_FALSE(hobbyist->job);
    EXPECT_TRUE(coder->job);
    EXPECT_EQ(sleeper->activity, Activity::sleep);
    EXPECT_EQ(sleeper->timer, 50);
    EXPECT_EQ(walker->activity, Activity::idle);
    EXPECT_GE(walker->timer, 0.3);
    EXPECT_LT(walker->timer, 3.0);
    EXPECT_FALSE(walker->targetX);
    EXPECT_FALSE(walker->snowmanTask);
    EXPECT_FALSE(walker->friendID);
    // Creatures on other screens carry on, but a ferry rider loses the deck.
    EXPECT_EQ(elsewhere->activity, Activity::walk);
    EXPECT_EQ(elsewhere->targetX, 1500);
    EXPECT_EQ(rider->activity, Activity::airborne);
    EXPECT_FALSE(rider->groundOwner);
    EXPECT_FALSE(world.ferry);
    EXPECT_FALSE(world.kite);

    // The coding worker keeps its job but only the compact brain decides for it.
    EXPECT_TRUE(world.onFullScreen(*coder));
    EXPECT_FALSE(world.onFullScreen(*elsewhere));

    // Setting the same value again runs nothing.
    walker->targetX = 650;
    world.setCompact(true);
    EXPECT_EQ(walker->targetX, 650);
}

TEST(CompactMode, LeavingFloatsPerchedCreaturesDownButLeavesResidentsInside)
{
    World world(1);
    compactDesk(world);
    world.setCompact(true);
    auto percher = compactStanding(world, 1, {830, 708}, OwnerRange::notchPorch);
    auto resident = compactStanding(world, 2, {830, 708}, OwnerRange::notchPorch);
    resident->homeUntil = 500;
    resident->homeHouse = -1;
    auto floorling = compactStanding(world, 3, {400, 0}, OwnerRange::screenFloor.owner(0));

    world.setCompact(false);
    EXPECT_EQ(percher->activity, Activity::float_);
    ASSERT_TRUE(percher->floatTarget);
    EXPECT_EQ(percher->floatTarget->y, 0);
    EXPECT_GE(percher->floatTarget->x, 750);
    EXPECT_LE(percher->floatTarget->x, 910);
    EXPECT_EQ(percher->ride, Ride::leaf);
    EXPECT_EQ(resident->homeUntil, 500);
    EXPECT_EQ(floorling->activity, Activity::idle);
}

TEST(CompactMode, ALeapPassesThroughOtherSurfacesAndLandsOnItsTarget)
{
    World world(1);
    compactDesk(world);
    world.setCompact(true);
    world.compactTiers = 5;
    world.setSurfacesDirty();
    // From tier 1 (y 704) down to tier 4 (y 544), across tier 3 (y 624, x 0..110) on the way.
    auto c = compactStanding(world, 1, {100, 704}, OwnerRange::compactTier.owner(0));
    world.leap(*c, 48, 544, OwnerRange::compactTier.owner(3));
    // Going down, the arc tops out 8 points above the start.
    EXPECT_NEAR(c->vel.y, std::sqrt(2 * world.gravity * 8), 1e-9);
    EXPECT_LT(c->vel.x, 0);
    EXPECT_EQ(c->facing, -1);
    EXPECT_EQ(c->activity, Activity::airborne);
    EXPECT_EQ(world.dropTarget.at(1), OwnerRange::compactTier.owner(3));

    for (int i = 0; i < 200 && c->activity == Activity::airborne; ++i)
        world.step(1.0 / 60);
    EXPECT_EQ(c->groundOwner, OwnerRange::compactTier.owner(3));
    EXPECT_EQ(c->pos.y, 544);
    EXPECT_NEAR(c->pos.x, 48, 8);
    // The room shrank meanwhile, but never under the creature in flight.
    EXPECT_EQ(world.compactTiers, 4);
}

TEST(CompactMode, TheCornerBandIsTheNearSideOfTheScreen)
{
    World world(1);
    world.setEnvironment({screen0}, {}, {});
    auto left = addIdleCreature(world, 1, {100, 0});
    auto right = addIdleCreature(world, 2, {900, 0});
    auto middle = addIdleCreature(world, 3, {500, 0});
    EXPECT_EQ(world.corner(*left), (CornerBand{14, 180, 0}));
    EXPECT_EQ(world.corner(*right), (CornerBand{820, 986, 0}));
    EXPECT_TRUE(world.inCorner(*left));
    EXPECT_TRUE(world.inCorner(*right));
    EXPECT_FALSE(world.inCorner(*middle));
    World empty(1);
    EXPECT_FALSE(empty.corner(*middle));
    EXPECT_TRUE(empty.inCorner(*middle));
}

TEST(CompactMode, ACreatureOnAPerchIsPlacedAfreshInTheRoom)
{
    World world(1);
    compactDesk(world);
    world.setTopCornerPerches(true);
    // On the first screen's left corner branch, which compact mode takes away.
    auto c = compactStanding(world, 1, {50, 585}, OwnerRange::compactTier.owner(1));
    world.setCompact(true);
    EXPECT_EQ(c->activity, Activity::float_);
    EXPECT_EQ(c->ride, Ride::dandelion);
    ASSERT_TRUE(c->floatTarget);
    // Tier 1, on the creature's own half of the screen.
    EXPECT_EQ(c->floatTarget->y, 704);
    EXPECT_GE(c->floatTarget->x, 28);
    EXPECT_LE(c->floatTarget->x, 112);
}
