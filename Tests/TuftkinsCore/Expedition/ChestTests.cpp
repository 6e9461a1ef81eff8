// Treasure chests: where they are placed, how they follow their windows,
// what they yield and where they are opened.

#include "Building/BuildDesk.h"
#include "Engine/World.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

TEST(Chest, OnlyTheThreeHighestWideTopsReceiveChests)
{
    // Tops at 700, 600, 500, 400 and 300; one at 100 is too low, one too narrow.
    BuildDesk desk({Rect{0, 0, 150, 700}, Rect{200, 0, 150, 600}, Rect{400, 0, 150, 500}, Rect{600, 0, 150, 400},
                    Rect{800, 0, 150, 300}, Rect{1000, 0, 150, 100}, Rect{1200, 0, 50, 750}});
    std::set<std::int64_t> used;
    for (int i = 0; i < 60; ++i) {
        const auto id = desk.world.spawnChest(std::nullopt, std::nullopt);
        ASSERT_TRUE(id);
        const Chest& chest = desk.world.chests.back();
        ASSERT_TRUE(chest.windowID);
        used.insert(*chest.windowID);
        const Rect& frame = desk.windows[static_cast<std::size_t>(*chest.windowID - 1)].frame;
        EXPECT_GE(chest.pos.x, frame.x + 30);
        EXPECT_LE(chest.pos.x, frame.x + frame.w - 30);
        EXPECT_EQ(chest.offsetX, chest.pos.x - frame.x);
    }
    EXPECT_EQ(used, (std::set<std::int64_t>{1, 2, 3}));
    EXPECT_EQ(desk.world.nextChestID, 60);
    EXPECT_GE(desk.world.nextChestAt, desk.world.clock + 1200);
}

TEST(Chest, NoHighTopOrNoScreenMeansNoChest)
{
    BuildDesk low({Rect{100, 0, 300, 219}});
    low.world.nextChestAt = 5;
    EXPECT_FALSE(low.world.spawnChest(std::nullopt, std::nullopt));
    EXPECT_EQ(low.world.nextChestAt, 5);
    EXPECT_TRUE(low.world.expeditionEvents.empty());

    World bare(1);
    EXPECT_FALSE(bare.spawnChest(Vec2{10, 10}, true));
}

TEST(Chest, AGivenPlaceFindsItsWindow)
{
    BuildDesk desk({Rect{100, 0, 300, 250}});
    const auto onTop = desk.world.spawnChest(Vec2{200, 251}, true);
    ASSERT_TRUE(onTop);
    EXPECT_EQ(desk.world.chests[0].windowID, 1);
    EXPECT_EQ(desk.world.chests[0].offsetX, 100);
    EXPECT_TRUE(desk.world.chests[0].golden);
    desk.world.spawnChest(Vec2{700, 0}, false);
    EXPECT_FALSE(desk.world.chests[1].windowID);
    EXPECT_FALSE(desk.world.chests[1].golden);
}

TEST(Chest, ChestsRideTheirWindowsAndFallWhenTheTopGoes)
{
    BuildDesk desk({Rect{100, 0, 300, 250}});
    desk.world.spawnChest(Vec2{380, 250}, false);
    desk.world.spawnChest(Vec2{700, 0}, false);  // on the floor: stays put

    desk.windows[0].frame = Rect{300, 0, 300, 350};
    desk.apply();
    EXPECT_EQ(desk.world.chests[0].pos, (Vec2{580, 350}));

    // Narrower: x = 300 + 280 is past the top's end.
    desk.windows[0].frame = Rect{300, 0, 200, 350};
    desk.apply();
    EXPECT_EQ(desk.world.chests[0].pos, (Vec2{580, 0}));
    EXPECT_FALSE(desk.world.chests[0].windowID);
    EXPECT_EQ(desk.world.chests[1].pos, (Vec2{700, 0}));

    // A chest falling off beyond the screen's side lands 20 pt inside it.
    desk.world.chests.push_back(Chest{.id = 9, .pos = {1500, 300}, .windowID = 7});
    desk.apply();
    EXPECT_EQ(desk.world.chests.back().pos, (Vec2{1420, 0}));
}

TEST(Chest, CarriedChestsRideAlongAndNeverExpire)
{
    BuildDesk desk;
    Creature& c = desk.standing({400, 0});
    desk.world.chests = {Chest{.id = 1, .pos = {10, 0}, .carriedBy = c.id},
                         Chest{.id = 2, .pos = {20, 0}},
                         Chest{.id = 3, .pos = {30, 0}, .carriedBy = 99}};  // its carrier is gone
    desk.world.nextChestAt = 1e9;
    desk.world.clock = 2400.5;
    desk.world.updateChests(0);
    ASSERT_EQ(desk.world.chests.size(), 1u);
    EXPECT_EQ(desk.world.chests[0].id, 1);
    EXPECT_EQ(desk.world.chests[0].pos, (Vec2{400, c.species.headTop - 2}));
}

TEST(Chest, AutomaticChestsWaitForAQuietActiveDesk)
{
    BuildDesk desk({Rect{100, 0, 300, 400}});
    desk.world.clock = 600;
    desk.world.calm = true;
    desk.world.updateChests(0);
    EXPECT_TRUE(desk.world.chests.empty());
    desk.world.calm = false;
    desk.world.updateChests(0);
    EXPECT_EQ(desk.world.chests.size(), 1u);
    desk.world.nextChestAt = 0;
    desk.world.updateChests(0);  // one automatic chest at a time
    EXPECT_EQ(desk.world.chests.size(), 1u);
}

TEST(Chest, GemSharesFollowTheChestKind)
{
    BuildDesk desk;
    Creature& c = desk.standing({400, 0});
    const auto openMany = [&](bool golden, int n) {
        std::map<GemKind, int> counts;
        for (int i = 0; i < n; ++i) {
            desk.world.chests = {Chest{.id = i + 1, .carriedBy = c.id, .golden = golden}};
            c.expedition = Expedition{};
            desk.world.expeditionEvents.clear();
            desk.world.openChest(c);
            const auto* opened = desk.world.expeditionEvents.back().as<ExpeditionEvent::ChestOpened>();
            EXPECT_NE(opened, nullptr);
            if (opened)
                ++counts[opened->gem];
            EXPECT_FALSE(c.expedition);
        }
        return counts;
    };
    constexpr int n = 5000;
    auto golden = openMany(true, n);
    EXPECT_EQ(golden[GemKind::emerald] + golden[GemKind::amber], 0);
    EXPECT_NEAR(golden[GemKind::starstone] / double(n), 0.20, 0.03);
    EXPECT_NEAR(golden[GemKind::amethyst] / double(n), 0.35, 0.03);

    auto plain = openMany(false, n);
    EXPECT_NEAR(plain[GemKind::starstone] / double(n), 0.04, 0.015);
    EXPECT_NEAR(plain[GemKind::amethyst] / double(n), 0.14, 0.02);
    EXPECT_NEAR(plain[GemKind::sapphire] / double(n), 0.22, 0.025);
    EXPECT_NEAR(plain[GemKind::emerald] / double(n), 0.28, 0.025);
    EXPECT_NEAR(plain[GemKind::amber] / double(n), 0.32, 0.025);
    std::int64_t total = 0;
    for (const auto& [gem, count] : desk.world.grove->gems)
        total += count;
    EXPECT_EQ(total, 2 * n);

    // Opening with nothing carried still ends the trip, quietly.
    desk.world.expeditionEvents.clear();
    c.expedition = Expedition{};
    desk.world.openChest(c);
    EXPECT_FALSE(c.expedition);
    EXPECT_TRUE(desk.world.expeditionEvents.empty());
}

TEST(Chest, TheOpeningSpotIsTheOwnHouseOrTheVillageMiddle)
{
    BuildDesk desk;
    Creature& c = desk.standing({400, 0});
    struct Row {
        std::string name;
        std::vector<House> village;
        double x;
    };
    const std::vector<Row> rows{
        {"no village", {}, 1440 - 300},
        {"the mean of the plain houses",
         {House{.biome = "moss", .x = 0.25}, House{.biome = "mine", .x = 0.9}, House{.biome = "item:well", .x = 0.1},
          House{.biome = "sand", .x = 0.75}},
         0.5 * 1440},
        {"its own house",
         {House{.biome = "moss", .x = 0.25}, House{.biome = "sand", .x = 0.75, .owner = std::string("testkin")}},
         0.75 * 1440},
        {"only the mine and items", {House{.biome = "mine", .x = 0.9}}, 1440 - 300},
    };
    for (const Row& row : rows) {
        desk.world.grove->village = row.village;
        EXPECT_EQ(desk.world.openingSpot(c), row.x) << row.name;
    }
    World bare(1);
    EXPECT_FALSE(bare.openingSpot(c));
}
