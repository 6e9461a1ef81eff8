#include "Engine/World.h"
#include "TestWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

std::shared_ptr<Creature> socialStanding(World& world, std::int64_t id, Vec2 pos)
{
    auto c = addIdleCreature(world, id, pos);
    c->groundOwner = OwnerRange::screenFloor.owner(0);
    return c;
}

Surface socialFloor() { return Surface{OwnerRange::screenFloor.owner(0), Surface::Kind::floor, 0, 0, 1000}; }

}  // namespace

TEST(Social, ADanceInvitesNearbyIdleFriendsForTheSameTime)
{
    World world(5);
    auto dancer = socialStanding(world, 1, {500, 0});
    std::vector<std::shared_ptr<Creature>> friends;
    for (std::int64_t i = 0; i < 12; ++i)
        friends.push_back(socialStanding(world, 10 + i, {300 + 50.0 * static_cast<double>(i % 4), 0}));
    auto sleeper = socialStanding(world, 2, {480, 0});
    sleeper->activity = Activity::sleep;
    auto far = socialStanding(world, 3, {921, 0});

    world.startDance(*dancer, std::nullopt, true);
    EXPECT_EQ(dancer->activity, Activity::dance);
    EXPECT_GE(dancer->timer, 3);
    EXPECT_LE(dancer->timer, 5);
    EXPECT_EQ(dancer->beatTimer, 0);
    int joined = 0;
    for (const auto& f : friends)
        if (f->activity == Activity::dance) {
            ++joined;
            EXPECT_EQ(f->timer, dancer->timer);
            EXPECT_EQ(f->facing, 1);  // all stand left of the dancer
        }
    EXPECT_GT(joined, 0);
    EXPECT_LT(joined, 12);
    EXPECT_EQ(sleeper->activity, Activity::sleep);
    EXPECT_EQ(far->activity, Activity::idle);

    world.startDance(*far, 2.5, false);
    EXPECT_EQ(far->timer, 2.5);
}

TEST(Social, SpecialQueuesItsEffect)
{
    World world(5);
    auto c = socialStanding(world, 1, {500, 0});
    world.startSpecial(*c);
    EXPECT_EQ(c->activity, Activity::special);
    ASSERT_FALSE(world.events.empty());
    EXPECT_EQ(world.events.back(), WorldEvent(WorldEvent::Special{1, "sparkle"}));
}

TEST(Social, PeekingStartsOnlyFromAFloorNearAnEdgeAndEndsLookingBack)
{
    World world(5);
    world.setEnvironment({screen0}, {}, {});
    auto middle = socialStanding(world, 1, {500, 0});
    EXPECT_FALSE(world.startPeek(*middle));  // both edges 500 away
    auto onWindow = socialStanding(world, 2, {100, 0});
    onWindow->groundOwner = 5;
    EXPECT_FALSE(world.startPeek(*onWindow));

    auto c = socialStanding(world, 3, {100, 0});
    ASSERT_TRUE(world.startPeek(*c));
    EXPECT_EQ(c->activity, Activity::peek);
    EXPECT_EQ(c->timer, 12);
    EXPECT_EQ(c->facing, -1);
    ASSERT_TRUE(c->peekX);
    const double target = *c->peekX;
    EXPECT_LT(target, 10);
    for (int i = 0; i < 400 && c->activity == Activity::peek; ++i)
        world.updatePeek(*c, 0.05);
    EXPECT_EQ(c->activity, Activity::idle);
    EXPECT_EQ(c->idleVariant, "look");
    EXPECT_EQ(c->facing, 1);
    EXPECT_FALSE(c->peekX);
    EXPECT_NEAR(c->pos.x, target, 3);
}

TEST(Social, AGreetingWavesBackOnlyFromAFreePartner)
{
    for (const Activity partnerActivity : {Activity::idle, Activity::sleep}) {
        World world(5);
        world.clock = 42;
        auto a = socialStanding(world, 1, {100, 0});
        auto b = socialStanding(world, 2, {400, 0});
        b->activity = partnerActivity;
        world.startGreet(*a, *b);
        EXPECT_EQ(a->social, SocialMode::greet);
        EXPECT_EQ(a->friendID, 2);
        EXPECT_EQ(a->lastGreet.at(2), 42);
        EXPECT_EQ(b->lastGreet.at(1), 42);
        EXPECT_EQ(a->activity, Activity::follow);
        EXPECT_EQ(a->timer, 6);
        const Surface floor = socialFloor();
        for (int i = 0; i < 200 && a->activity == Activity::follow; ++i)
            world.updateFollow(*a, 0.05, floor);
        EXPECT_EQ(a->activity, Activity::wave);
        EXPECT_FALSE(a->friendID);
        EXPECT_EQ(b->activity, partnerActivity == Activity::idle ? Activity::wave : Activity::sleep);
        EXPECT_EQ(world.events.back(), WorldEvent(WorldEvent::Greet{1, 2}));
    }
}

TEST(Social, FollowingNappingAndGivingUp)
{
    World world(5);
    auto a = socialStanding(world, 1, {100, 0});
    auto b = socialStanding(world, 2, {150, 0});
    world.startFollow(*a, *b);
    EXPECT_EQ(a->social, SocialMode::follow);
    EXPECT_GE(a->timer, 5);
    EXPECT_LE(a->timer, 9);
    world.updateFollow(*a, 0.05, socialFloor());
    EXPECT_EQ(a->pos.x, 100);  // within 84: stands facing the leader
    EXPECT_EQ(a->facing, 1);

    world.startNap(*a, *b);
    EXPECT_EQ(a->social, SocialMode::nap);
    EXPECT_EQ(a->timer, 8);
    for (int i = 0; i < 200 && a->activity == Activity::follow; ++i)
        world.updateFollow(*a, 0.05, socialFloor());
    EXPECT_EQ(a->activity, Activity::yawn);
    EXPECT_FALSE(a->friendID);

    world.startFollow(*a, *b);
    b->pos.y = 60;  // the leader climbed away
    world.updateFollow(*a, 0.05, socialFloor());
    EXPECT_FALSE(a->friendID);
    EXPECT_NE(a->activity, Activity::follow);
}

TEST(Social, TagPassesOnAndEnds)
{
    World world(5);
    auto chaser = socialStanding(world, 1, {100, 0});
    auto runner = socialStanding(world, 2, {110, 0});
    world.startTag(*chaser, *runner);
    EXPECT_EQ(chaser->social, SocialMode::chaser);
    EXPECT_EQ(runner->social, SocialMode::runner);
    EXPECT_EQ(chaser->activity, Activity::run);
    EXPECT_EQ(runner->timer, chaser->timer);
    EXPECT_GE(chaser->timer, 7);
    EXPECT_LE(chaser->timer, 11);
    EXPECT_EQ(runner->tagImmunity, 0.8);
    EXPECT_EQ(world.events.back(), WorldEvent(WorldEvent::Alert{2}));

    world.updateTag(*chaser, 0.01, socialFloor());  // the runner is still immune
    EXPECT_EQ(chaser->social, SocialMode::chaser);
    runner->tagImmunity = 0;
    chaser->pos.x = 108;
    world.updateTag(*chaser, 0.01, socialFloor());
    EXPECT_EQ(world.events.back(), WorldEvent(WorldEvent::Tagged{2}));
    EXPECT_EQ(chaser->social, SocialMode::runner);
    EXPECT_EQ(runner->social, SocialMode::chaser);
    EXPECT_EQ(chaser->tagImmunity, 0.9);

    world.endTag(*chaser);
    EXPECT_EQ(chaser->activity, Activity::react);
    EXPECT_EQ(runner->activity, Activity::react);
    EXPECT_FALSE(chaser->friendID);
    EXPECT_FALSE(runner->friendID);
}

TEST(Social, ACorneredRunnerLeapsOverTheChaser)
{
    World world(5);
    world.setEnvironment({screen0}, {}, {});
    auto chaser = socialStanding(world, 1, {900, 0});
    auto runner = socialStanding(world, 2, {998, 0});
    world.startTag(*chaser, *runner);
    const Surface floor = socialFloor();
    world.updateTag(*runner, 0.05, floor);  // faces away, to the right, and meets the end
    EXPECT_EQ(runner->activity, Activity::airborne);
    EXPECT_EQ(runner->vel, (Vec2{380, 680}));
    EXPECT_FALSE(runner->groundOwner);
}

TEST(Social, AStackJumpAimsAboveTheCarriersHead)
{
    World world(5);
    auto jumper = socialStanding(world, 1, {100, 0});
    auto carrier = socialStanding(world, 2, {160, 0});
    world.startStack(*jumper, *carrier);
    const double dy = carrier->species.headTop;
    const double vy = std::sqrt(2 * 2200 * (dy + 30));
    const double t = (vy + std::sqrt(vy * vy - 2 * 2200 * dy)) / 2200;
    EXPECT_EQ(jumper->friendID, 2);
    EXPECT_DOUBLE_EQ(jumper->pendingLaunch.y, vy);
    EXPECT_DOUBLE_EQ(jumper->pendingLaunch.x, 60 / t);
    EXPECT_EQ(jumper->activity, Activity::crouch);
    EXPECT_EQ(jumper->timer, 0.16);
}
