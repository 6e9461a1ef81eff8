// Seasons, sweeping and the hive on the nest hut.
#include "Engine/World.h"

#include "TestWorld.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

namespace {

struct HutDesk {
    World world{21};
    Surface hut;
    HutDesk()
    {
        world.setTopCornerPerches(true);
        world.setEnvironment({screen0}, {window(1, Rect{100, 200, 600, 300})}, {});
        for (const TopStructureSpot& spot : world.topStructures())
            if (spot.kind == TopStructure::nestHut)
                hut = spot.surface;
    }
};

double sweepWeight(World& world, Creature& c)
{
    double weight = 0;
    world.seasonChoices(c, [&](std::string_view name, double w, std::function<void()>) {
        if (name == "sweepPorch")
            weight = w;
    });
    return weight;
}

}  // namespace

TEST(SeasonsOnTheHut, OctoberFillsThePorchInTwentyFiveMinutes)
{
    HutDesk desk;
    desk.world.month = 10;
    for (int i = 0; i < 1500; ++i)
        desk.world.updateSeasons(1);
    EXPECT_NEAR(desk.world.porchLeaves, 1, 1e-9);
}

TEST(SeasonsOnTheHut, SweepingIsOfferedFromFortyFivePercent)
{
    HutDesk desk;
    desk.world.clock = 100;
    auto c = addIdleCreature(desk.world, 1, {desk.hut.minX + 20, desk.hut.y});
    c->groundOwner = desk.hut.ownerID;
    desk.world.porchLeaves = 0.449;
    desk.world.roofSnow = 0.3;
    EXPECT_EQ(sweepWeight(desk.world, *c), 0);
    desk.world.porchLeaves = 0.45;
    EXPECT_NEAR(sweepWeight(desk.world, *c), 2.75, 1e-12);
}

TEST(SeasonsOnTheHut, SweepReportsSnowOnlyWhenItExceedsTheLeaves)
{
    for (const auto& [leaves, snow, reported] :
         std::vector<std::tuple<double, double, bool>>{{0.5, 0.6, true}, {0.5, 0.5, false}}) {
        HutDesk desk;
        auto c = addIdleCreature(desk.world, 1, {desk.hut.minX + 70, desk.hut.y});
        c->groundOwner = desk.hut.ownerID;
        desk.world.porchLeaves = leaves;
        desk.world.roofSnow = snow;
        MossTask task{MossTask::Kind::Sweep{}, true, 0, 0};
        c->mossTask = task;
        desk.world.sweepDecide(*c, task, desk.hut);
        EXPECT_EQ(desk.world.porchLeaves, 0);
        EXPECT_EQ(desk.world.roofSnow, 0);
        EXPECT_EQ(desk.world.homeCare, 1);
        ASSERT_EQ(desk.world.homeEvents.size(), 1u);
        EXPECT_EQ(desk.world.homeEvents[0],
                  HomeEvent(HomeEvent::Swept{{desk.hut.minX + 50, desk.hut.y + 10}, 1, reported}));
    }
}

namespace {
std::map<std::string, double> skyOffers(World& world, Creature& c)
{
    std::map<std::string, double> offers;
    world.skyChoices(c, [&](std::string_view name, double w, std::function<void()>) { offers[std::string(name)] = w; });
    return offers;
}
}  // namespace

TEST(SkyChoices, StargazingAtHomeOnAClearNightShelterAwayInTheRain)
{
    HutDesk desk;
    World& w = desk.world;
    auto home = addIdleCreature(w, 1, {desk.hut.minX + 20, desk.hut.y});
    home->groundOwner = desk.hut.ownerID;
    auto away = addIdleCreature(w, 2, {300, 0});
    away->groundOwner = OwnerRange::screenFloor.owner(0);

    w.isNight = true;
    EXPECT_EQ(skyOffers(w, *home), (std::map<std::string, double>{{"stargaze", 2.2}}));
    EXPECT_TRUE(skyOffers(w, *away).empty());
    // Once looked, the sky waits its turn.
    w.nextStargazeAt = w.clock + 10;
    EXPECT_TRUE(skyOffers(w, *home).empty());

    w.setWeather(LocalWeather{Sky::rain, 10, 12, "here"}, std::nullopt);
    EXPECT_TRUE(skyOffers(w, *home).empty());  // no stars through rain, and home is dry
    EXPECT_EQ(skyOffers(w, *away), (std::map<std::string, double>{{"shelter", 1.2}}));
    w.setWeather(LocalWeather{Sky::cloudy, 10, 12, "here"}, std::nullopt);
    EXPECT_TRUE(skyOffers(w, *away).empty());
}

TEST(SkyChoices, ShelterFloatsToTheHutOnAnUmbrella)
{
    HutDesk desk;
    World& w = desk.world;
    w.setWeather(LocalWeather{Sky::storm, 30, 12, "here"}, std::nullopt);
    auto c = addIdleCreature(w, 1, {300, 0});
    c->groundOwner = OwnerRange::screenFloor.owner(0);
    w.skyChoices(*c, [&](std::string_view name, double, std::function<void()> start) {
        if (name == "shelter")
            start();
    });
    EXPECT_EQ(c->activity, Activity::float_);
    EXPECT_EQ(c->ride, Ride::umbrella);
}
