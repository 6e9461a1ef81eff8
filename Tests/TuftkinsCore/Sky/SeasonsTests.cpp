#include "Engine/World.h"
#include "Sky/Seasons.h"

#include "TestWorld.h"

#include <gtest/gtest.h>

#include <vector>

TEST(Seasons, LeavesPileUpInAutumnAndClearOtherwise)
{
    struct Case {
        std::int64_t month;
        double from;
        double dt;
        double to;
    };
    const Case cases[] = {
        {10, 0, 1500, 1}, {9, 0, 750, 0.5}, {11, 0.9, 600, 1}, {3, 1, 3000, 0}, {8, 0.5, 1500, 0}, {12, 0.3, 300, 0.2},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(nextPorchLeaves(c.from, c.month, c.dt), c.to, 1e-12) << "month " << c.month;
}

TEST(Seasons, RoofSnowFollowsSnowfallAndWinter)
{
    struct Case {
        std::int64_t month;
        bool snowing;
        double from;
        double dt;
        double to;
    };
    const Case cases[] = {
        {1, false, 0, 2400, 1}, {1, true, 0, 500, 1},   {7, true, 0, 250, 0.5},
        {12, false, 0, 1200, 0.5}, {4, false, 1, 1200, 0}, {2, false, 0.9, 2400, 1},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(nextRoofSnow(c.from, c.month, c.snowing, c.dt), c.to, 1e-12) << "month " << c.month;
}

TEST(Seasons, PileLevelsStepAtFifteenFortyFiveAndEightyPercent)
{
    World world(1);
    const std::vector<std::pair<double, std::int64_t>> cases{{0.149, 0}, {0.15, 1}, {0.449, 1},
                                                             {0.45, 2},  {0.8, 3},  {1, 3}};
    for (const auto& [amount, level] : cases) {
        world.porchLeaves = amount;
        world.roofSnow = amount;
        EXPECT_EQ(world.leafLevel(), level) << amount;
        EXPECT_EQ(world.snowLevel(), level) << amount;
    }
}

TEST(Seasons, WithoutAHomeNothingGrowsAndNothingIsOffered)
{
    World world(1);
    world.month = 10;
    world.updateSeasons(600);
    EXPECT_EQ(world.porchLeaves, 0);
    world.porchLeaves = 1;
    auto c = addIdleCreature(world, 1, {100, 0});
    c->groundOwner = -1;
    world.clock = 500;
    bool offered = false;
    world.seasonChoices(*c, [&](std::string_view, double, std::function<void()>) { offered = true; });
    EXPECT_FALSE(offered);
    EXPECT_FALSE(world.hasHive());
    EXPECT_FALSE(world.beesOut());
    EXPECT_FALSE(world.hiveSpot());
}

TEST(FireflyJar, WithoutAPorchItEmptiesByDayAtAnyHourSilently)
{
    World world(1);
    world.fireflyJar = 3;
    world.isNight = true;
    world.updateJar();
    EXPECT_EQ(world.fireflyJar, 3);
    world.isNight = false;
    world.wallClock = 1700006400 + 15 * 3600;  // 15:00 UTC
    world.updateJar();
    EXPECT_EQ(world.fireflyJar, 0);
    EXPECT_TRUE(world.homeEvents.empty());
}

TEST(FireflyJar, RefusesWithoutAPorch)
{
    World world(1);
    world.isNight = true;
    EXPECT_FALSE(world.jarFirefly({100, 100}));
    EXPECT_EQ(world.fireflyJar, 0);
    EXPECT_FALSE(world.jarSpot());
}

TEST(SeedTin, FriendCropsComeFromTheNamesHash)
{
    const std::vector<std::pair<std::string, PatchPlot::Crop>> cases{
        {"", PatchPlot::Crop::pumpkin},         {"Alice", PatchPlot::Crop::tomato},
        {"Bob", PatchPlot::Crop::pumpkin},      {"Mara", PatchPlot::Crop::strawberry},
        {"Zo\xc3\xab", PatchPlot::Crop::strawberry}, {"kindlet", PatchPlot::Crop::tomato},
    };
    for (const auto& [name, crop] : cases)
        EXPECT_EQ(World::friendCrop(name), crop) << name;
}

TEST(SeedTin, AGiftIsTakenOnceAndBringsThePatchWorkForward)
{
    World world(1);
    world.clock = 100;
    world.nextPatchAt = 500;
    EXPECT_TRUE(world.receiveSeeds(PatchPlot::Crop::pumpkin, 7));
    EXPECT_FALSE(world.receiveSeeds(PatchPlot::Crop::pumpkin, std::nullopt));
    EXPECT_EQ(world.seedTinSaved(), "carrot,radish,peas,pumpkin");
    EXPECT_EQ(world.homeEvents, (std::vector<HomeEvent>{HomeEvent::SeedGift{7, "pumpkin"}}));
    EXPECT_EQ(world.nextPatchAt, 120);

    // Every plot sown: the next patch work keeps its time.
    World sown(1);
    for (PatchPlot& p : sown.vegPatch)
        p.crop = PatchPlot::Crop::carrot;
    sown.nextPatchAt = 500;
    EXPECT_TRUE(sown.receiveSeeds(PatchPlot::Crop::tomato, std::nullopt));
    EXPECT_EQ(sown.nextPatchAt, 500);
}

TEST(SeedTin, NewFriendCropIsTheFirstMissing)
{
    World world(1);
    EXPECT_EQ(world.newFriendCrop(), PatchPlot::Crop::strawberry);
    world.setSeedTinSaved("tomato");
    EXPECT_EQ(world.newFriendCrop(), PatchPlot::Crop::strawberry);
    world.setSeedTinSaved("tomato,strawberry");
    EXPECT_EQ(world.newFriendCrop(), PatchPlot::Crop::pumpkin);
    world.setSeedTinSaved("pumpkin,tomato,strawberry");
    EXPECT_FALSE(world.newFriendCrop());
}

TEST(SeedTin, StoredTextIsReadWithHomeCropsFirstAndNoRepeats)
{
    World world(1);
    const std::vector<std::pair<std::string, std::string>> cases{
        {"radish,tomato,turnip,,carrot", "carrot,radish,peas,tomato"},
        {"", "carrot,radish,peas"},
        {"pumpkin, tomato", "carrot,radish,peas,pumpkin"},
        {"tomato,pumpkin,tomato,tomato", "carrot,radish,peas,tomato,pumpkin"},
        {"Tomato", "carrot,radish,peas"},
    };
    for (const auto& [stored, tin] : cases) {
        world.setSeedTinSaved(stored);
        EXPECT_EQ(world.seedTinSaved(), tin) << stored;
    }
    // The tin holds each crop once, whatever the stored text repeats.
    world.setSeedTinSaved("tomato,tomato");
    EXPECT_FALSE(world.receiveSeeds(PatchPlot::Crop::tomato, std::nullopt));
    EXPECT_EQ(world.seedTin.size(), 4u);
}
