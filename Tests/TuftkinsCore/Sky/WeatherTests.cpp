#include "Engine/World.h"
#include "TestWorld.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

LocalWeather skyWeatherOf(Sky sky, double wind = 8, double temp = 10)
{
    return LocalWeather{sky, wind, temp, "Testtown"};
}

std::shared_ptr<Creature> weatherStanding(World& world, std::int64_t id, Vec2 pos, std::int64_t owner)
{
    auto c = addIdleCreature(world, id, pos);
    c->groundOwner = owner;
    return c;
}

}  // namespace

TEST(Weather, WeatherCodesMapToSkies)
{
    const std::vector<std::pair<std::int64_t, Sky>> table{
        {0, Sky::clear},    {1, Sky::clear},    {2, Sky::cloudy},   {3, Sky::cloudy},  {45, Sky::fog},
        {48, Sky::fog},     {51, Sky::drizzle}, {54, Sky::cloudy},  {57, Sky::drizzle}, {61, Sky::rain},
        {67, Sky::rain},    {80, Sky::rain},    {82, Sky::rain},    {71, Sky::snow},   {77, Sky::snow},
        {86, Sky::snow},    {95, Sky::storm},   {99, Sky::storm},   {100, Sky::cloudy}, {-1, Sky::cloudy},
    };
    for (const auto& [code, sky] : table)
        EXPECT_EQ(skyFromWMO(code), sky) << code;
    EXPECT_FALSE(isWet(Sky::snow));
    EXPECT_TRUE(isWet(Sky::drizzle));
    EXPECT_EQ(label(Sky::storm), "Thunderstorm");
    EXPECT_EQ(parseSky("fog"), Sky::fog);
    EXPECT_FALSE(parseSky("Foggy"));
    EXPECT_TRUE(skyWeatherOf(Sky::clear, 22).windy());
    EXPECT_FALSE(skyWeatherOf(Sky::clear, 21.9).windy());
}

TEST(Weather, APreviewLiesOverTheLiveWeatherWhileItLasts)
{
    World world(1);
    world.clock = 100;
    world.setWeather(skyWeatherOf(Sky::rain), std::nullopt);
    EXPECT_EQ(world.weather(), skyWeatherOf(Sky::rain));

    world.setWeather(skyWeatherOf(Sky::fog), 120);
    EXPECT_EQ(world.weather()->sky, Sky::fog);
    world.setWeather(skyWeatherOf(Sky::clear), std::nullopt);  // a live report during the preview waits
    EXPECT_EQ(world.weather()->sky, Sky::fog);
    world.clock = 220;
    EXPECT_EQ(world.weather()->sky, Sky::clear);

    // "No weather" for a while, then "live" hands back at once.
    world.setWeather(std::nullopt, 60);
    EXPECT_FALSE(world.weather());
    world.setWeather(std::nullopt, 0);
    EXPECT_EQ(world.weather()->sky, Sky::clear);
}

TEST(Weather, SnowPreviewsDeepenAtOnceAndLiveSnowSlowly)
{
    World world(1);
    world.snowDepth = 0.2;
    world.setWeather(skyWeatherOf(Sky::snow, 8, -2), std::nullopt);
    EXPECT_EQ(world.snowDepth, 0.2);
    world.updateWeather(12);
    EXPECT_NEAR(world.snowDepth, 0.21, 1e-12);
    world.setWeather(skyWeatherOf(Sky::snow, 8, -2), 120);
    EXPECT_EQ(world.snowDepth, 0.75);
}

TEST(Weather, LyingSnowMeltsFasterAboveTwoDegrees)
{
    struct Case {
        std::optional<LocalWeather> weather;
        double meltTime;
    };
    for (const Case& k : {Case{std::nullopt, 1200}, Case{skyWeatherOf(Sky::clear, 8, 2), 2400},
                          Case{skyWeatherOf(Sky::rain, 8, 2.5), 1200}}) {
        World world(1);
        world.snowDepth = 1;
        world.setWeather(k.weather, std::nullopt);
        world.updateWeather(120);
        EXPECT_NEAR(world.snowDepth, 1 - 120 / k.meltTime, 1e-12);
        for (int i = 0; i < 30; ++i)
            world.updateWeather(100);
        EXPECT_GE(world.snowDepth, 0);
    }
}

TEST(Weather, WindyDryDaysBringTheKiteForward)
{
    struct Case {
        LocalWeather weather;
        double ahead;  // nextKiteAt - clock before the step
        bool moved;
    };
    for (const Case& k : {Case{skyWeatherOf(Sky::clear, 22), 300, true}, Case{skyWeatherOf(Sky::clear, 22), 240, false},
                          Case{skyWeatherOf(Sky::rain, 40), 300, false}, Case{skyWeatherOf(Sky::clear, 21), 300, false}}) {
        World world(1);
        world.clock = 1000;
        world.nextKiteAt = 1000 + k.ahead;
        world.setWeather(k.weather, std::nullopt);
        EXPECT_EQ(world.nextKiteAt, 1000 + k.ahead);  // a live report alone changes nothing
        world.updateWeather(0.05);
        if (k.moved) {
            EXPECT_GE(world.nextKiteAt, 1060);
            EXPECT_LE(world.nextKiteAt, 1240);
        } else {
            EXPECT_EQ(world.nextKiteAt, 1000 + k.ahead);
        }
    }
    World world(1);
    world.clock = 10;
    world.setWeather(skyWeatherOf(Sky::clear, 35, 12), 120);  // a windy preview: a kite at once
    EXPECT_EQ(world.nextKiteAt, 10);
}

TEST(Weather, OnlyAFreeWalkerOrIdlerInWetWeatherHoldsALeaf)
{
    World world(1);
    auto c = weatherStanding(world, 1, {100, 0}, OwnerRange::screenFloor.owner(0));
    world.setWeather(skyWeatherOf(Sky::snow), std::nullopt);
    EXPECT_FALSE(world.holdsLeaf(*c));
    world.setWeather(skyWeatherOf(Sky::drizzle), std::nullopt);
    EXPECT_TRUE(world.holdsLeaf(*c));

    const std::vector<std::function<void(Creature&)>> spoilers{
        [](Creature& d) { d.activity = Activity::dragged; },
        [](Creature& d) { d.activity = Activity::sleep; },
        [](Creature& d) { d.groundOwner = OwnerRange::bonsaiTree.owner(3); },
        [](Creature& d) { d.groundOwner.reset(); },
        [](Creature& d) { d.job = Job{}; },
        [](Creature& d) { d.carrying = "broom"; },
        [](Creature& d) { d.blocksInHand = 1; },
        [](Creature& d) { d.snowmanTask = 1; },
    };
    for (const auto& spoil : spoilers) {
        auto d = weatherStanding(world, 2, {100, 0}, OwnerRange::screenFloor.owner(0));
        d->activity = Activity::walk;
        EXPECT_TRUE(world.holdsLeaf(*d));
        spoil(*d);
        EXPECT_FALSE(world.holdsLeaf(*d));
        world.creatures.pop_back();
    }
}
