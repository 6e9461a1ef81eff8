#include "Engine/World.h"
#include "TestWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

struct ClimbOffer {
    std::string name;
    double weight = 0;
    std::function<void()> start;
};

std::vector<ClimbOffer> climbOffers(World& world, Creature& c)
{
    std::vector<ClimbOffer> offers;
    world.bonsaiChoices(c, [&](std::string_view name, double weight, std::function<void()> start) {
        offers.push_back({std::string(name), weight, std::move(start)});
    });
    return offers;
}

Surface climbPad(std::int64_t index, double y, double centre, double half = 50)
{
    return Surface{OwnerRange::bonsaiTree.owner(index), Surface::Kind::plant, y, centre - half, centre + half};
}

std::shared_ptr<Creature> climbGrounded(World& world, double energy)
{
    auto c = addIdleCreature(world, 1, {0, 0});
    c->groundOwner = OwnerRange::screenFloor.owner(0);
    c->energy = energy;
    return c;
}

}  // namespace

TEST(BonsaiClimb, TiredByDayOrAnyoneAtNight)
{
    struct Case {
        bool night;
        double energy;
        std::optional<double> weight;
    };
    const Case cases[] = {{false, 0.4, 0.8}, {false, 0.5, std::nullopt}, {true, 0.4, 1.4}, {true, 1.0, 1.4}};
    for (const auto& c : cases) {
        World world(1);
        world.isNight = c.night;
        world.attachedSurfaces = {climbPad(0, 100, 200)};
        auto creature = climbGrounded(world, c.energy);
        const auto offers = climbOffers(world, *creature);
        if (!c.weight) {
            EXPECT_TRUE(offers.empty());
            continue;
        }
        ASSERT_EQ(offers.size(), 1u);
        EXPECT_EQ(offers[0].name, "climbTree");
        EXPECT_EQ(offers[0].weight, *c.weight);
    }
}

TEST(BonsaiClimb, OnlyTreePadsWithinReachAreCandidates)
{
    const Surface outOfReach[] = {
        climbPad(0, 20, 100),   // only 20 above
        climbPad(0, 320, 100),  // too high
        climbPad(0, 100, 378),  // too far aside
        Surface{OwnerRange::nurseryBracket.owner(0), Surface::Kind::shelf, 100, 50, 150},
        Surface{OwnerRange::terminalLedge.owner(0), Surface::Kind::shelf, 100, 50, 150},
        Surface{OwnerRange::podBranch.owner(0), Surface::Kind::plant, 100, 50, 150},
    };
    for (const Surface& s : outOfReach) {
        World world(1);
        world.attachedSurfaces = {s};
        auto c = climbGrounded(world, 0.1);
        EXPECT_TRUE(climbOffers(world, *c).empty()) << s.ownerID << " at " << s.y;
    }

    World world(1);
    world.attachedSurfaces = {climbPad(0, 100, 200)};
    auto c = climbGrounded(world, 0.1);
    c->job = Job{};
    EXPECT_TRUE(climbOffers(world, *c).empty());
    c->job.reset();
    c->activity = Activity::dragged;
    EXPECT_TRUE(climbOffers(world, *c).empty());
    c->activity = Activity::idle;
    c->groundOwner.reset();
    EXPECT_TRUE(climbOffers(world, *c).empty());
}

TEST(BonsaiClimb, TheNearestPadIsChosenAndTheJumpLandsOnIt)
{
    World world(1);
    world.attachedSurfaces = {climbPad(0, 100, 200), climbPad(1, 100, -300)};
    auto c = climbGrounded(world, 0.1);
    c->animTime = 0.7;
    auto offers = climbOffers(world, *c);
    ASSERT_EQ(offers.size(), 1u);
    offers[0].start();
    const double vy = std::sqrt(2 * 2200 * 140.0);
    EXPECT_NEAR(vy, 784.9, 0.05);
    const double t = (vy + std::sqrt(vy * vy - 2 * 2200 * 100.0)) / 2200;
    EXPECT_NEAR(t, 0.547, 0.001);
    EXPECT_NEAR(c->pendingLaunch.x, 200 / t, 1e-9);
    EXPECT_NEAR(c->pendingLaunch.x, 365.5, 0.5);
    EXPECT_DOUBLE_EQ(c->pendingLaunch.y, vy);
    EXPECT_EQ(c->activity, Activity::crouch);
    EXPECT_EQ(c->timer, 0.16);
    EXPECT_EQ(c->animTime, 0);

    // Equal distances: the earlier pad wins; a narrow pad is aimed 8 points in.
    World tie(1);
    tie.attachedSurfaces = {climbPad(0, 100, -50, 5), climbPad(1, 100, 50, 5)};
    auto d = climbGrounded(tie, 0.1);
    climbOffers(tie, *d).at(0).start();
    EXPECT_LT(d->pendingLaunch.x, 0);
}
