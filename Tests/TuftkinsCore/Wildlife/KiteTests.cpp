#include "Engine/World.h"
#include "TestWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

std::shared_ptr<Creature> kiteStanding(World& world, std::int64_t id, Vec2 pos, std::int64_t owner)
{
    auto c = addIdleCreature(world, id, pos);
    c->groundOwner = owner;
    return c;
}

std::vector<std::pair<std::string, double>> kiteOffers(World& world, Creature& c)
{
    std::vector<std::pair<std::string, double>> offers;
    world.kiteChoices(c, [&](std::string_view n, double w, std::function<void()>) { offers.emplace_back(n, w); });
    return offers;
}

}  // namespace

TEST(Kite, OfferedOnDryDaysToCreaturesOnAScreenFloor)
{
    World world(1);
    world.setEnvironment({screen0}, {window(1, Rect{100, 0, 300, 300})}, {});
    world.clock = 300;
    auto c = kiteStanding(world, 1, {600, 0}, OwnerRange::screenFloor.owner(0));
    auto onWindow = kiteStanding(world, 2, {200, 300}, 1);

    using Offers = std::vector<std::pair<std::string, double>>;
    EXPECT_EQ(kiteOffers(world, *c), (Offers{{"kite", 0.5}}));
    EXPECT_TRUE(kiteOffers(world, *onWindow).empty());
    world.setWeather(LocalWeather{Sky::clear, 22, 10, "x"}, std::nullopt);
    EXPECT_EQ(kiteOffers(world, *c), (Offers{{"kite", 1.6}}));
    world.setWeather(LocalWeather{Sky::snow, 30, -3, "x"}, std::nullopt);
    EXPECT_EQ(kiteOffers(world, *c), (Offers{{"kite", 1.6}}));  // snow is dry
    world.setWeather(LocalWeather{Sky::drizzle, 30, 8, "x"}, std::nullopt);
    EXPECT_TRUE(kiteOffers(world, *c).empty());
    world.setWeather(std::nullopt, std::nullopt);
    world.nextKiteAt = 301;
    EXPECT_TRUE(kiteOffers(world, *c).empty());

    // The control command picks only from the floor.
    world.creatures.erase(world.creatures.begin());
    EXPECT_FALSE(world.startKiteWithAnyone());
    EXPECT_FALSE(world.kite);
}

TEST(Kite, TheStringPaysOutAndReelsInAndTheKiteStaysAboveTheHand)
{
    World world(3);
    world.setEnvironment({screen0}, {}, {});
    auto flyer = kiteStanding(world, 1, {300, 0}, OwnerRange::screenFloor.owner(0));
    flyer->facing = -1;
    ASSERT_TRUE(world.startKite(1));
    EXPECT_FALSE(world.startKite(1));
    ASSERT_TRUE(world.kite);
    const Kite launched = *world.kite;
    const Vec2 hand = world.kiteHand(*flyer);
    EXPECT_EQ(launched.dir, -1);
    EXPECT_EQ(launched.pos, (hand + Vec2{-10, 20}));
    EXPECT_EQ(launched.vel, (Vec2{-30, 60}));
    EXPECT_EQ(launched.length, 24);
    EXPECT_GE(launched.maxLength, 150);
    EXPECT_LE(launched.maxLength, 230);
    EXPECT_GE(launched.duration, 28);
    EXPECT_LE(launched.duration, 45);
    EXPECT_EQ(flyer->activity, Activity::idle);
    EXPECT_EQ(flyer->timer, 9999);
    EXPECT_GE(world.nextKiteAt, 300);

    const double dt = 0.05;
    double lowest = 1e9;
    bool fullAt4s = false;
    while (world.kite) {
        const Kite before = *world.kite;
        world.updateKite(dt);
        world.clock += dt;
        if (!world.kite)
            break;
        const Kite& k = *world.kite;
        lowest = std::min(lowest, k.pos.y - hand.y);
        // On its string, give or take the lift that keeps it above the hand.
        EXPECT_LE((k.pos - hand).length(), k.length + 12);
        if (before.age < 4 && k.age >= 4 && k.age <= before.duration - 4)
            fullAt4s = std::abs(k.length - k.maxLength) < 1e-9;
        if (k.duration - k.age < dt) {
            EXPECT_NEAR(k.length, 24, 3);
        }
    }
    EXPECT_TRUE(fullAt4s);
    EXPECT_GE(lowest, 12 - 1e-9);
    EXPECT_EQ(flyer->timer, 1);  // the flyer decides again soon
}

TEST(Kite, EndsAtNightfallOrWhenTheFlyerIsPickedUp)
{
    for (int way = 0; way < 2; ++way) {
        World world(3);
        world.setEnvironment({screen0}, {}, {});
        auto flyer = kiteStanding(world, 1, {300, 0}, OwnerRange::screenFloor.owner(0));
        ASSERT_TRUE(world.startKiteWithAnyone());
        world.updateKite(0.05);
        ASSERT_TRUE(world.kite);
        if (way == 0)
            world.isNight = true;
        else
            flyer->activity = Activity::dragged;
        world.updateKite(0.05);
        EXPECT_FALSE(world.kite);
    }
}
