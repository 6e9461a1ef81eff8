// Seasons, sweeping and the hive on the nest hut.
#include "Engine/World.h"

#include "TestWorld.h"

#include <gtest/gtest.h>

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
