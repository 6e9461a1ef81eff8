#include "TestSpecies.h"
#include "Engine/World.h"

#include <gtest/gtest.h>

TEST(World, StartsWithTheDocumentedState)
{
    World world(42);
    EXPECT_EQ(world.rng, SplitMix64(42));
    EXPECT_EQ(world.gravity, 2200);
    EXPECT_EQ(world.maxFallSpeed, 2600);
    EXPECT_EQ(world.energyDrainPerSecond, 0.0045);
    EXPECT_EQ(world.bumpChance, 0.35);
    EXPECT_EQ(world.nextID, 1);
    EXPECT_EQ(world.month, 6);
    EXPECT_EQ(world.lastClaudeWorkAt, -1000000000);
    EXPECT_TRUE(world.claudeAround);
    EXPECT_TRUE(world.userActive);
    EXPECT_TRUE(world.villageOn);
    EXPECT_TRUE(world.railsOn);
    EXPECT_TRUE(world.edgeVines);
    EXPECT_FALSE(world.gardenInMoss);
    EXPECT_FALSE(world.topCornerPerches());
    EXPECT_FALSE(world.compact());
    EXPECT_FALSE(world.door().has_value());
    EXPECT_TRUE(world.screens.empty());
    EXPECT_TRUE(world.surfaces.empty());
    EXPECT_TRUE(world.creatures.empty());
}

TEST(World, SameSeedSameDraws)
{
    World a(7), b(7), c(8);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(a.rng.range(0, 100), b.rng.range(0, 100));
    EXPECT_NE(World(7).rng.next(), c.rng.next());
}

TEST(World, DrainEventsReturnsThemOnce)
{
    World world(1);
    world.events.push_back(WorldEvent::Poked{3});
    world.events.push_back(WorldEvent::Landed{3, 950});
    world.events.push_back(WorldEvent::Stacked{4, 3});
    const auto drained = world.drainEvents();
    ASSERT_EQ(drained.size(), 3u);
    EXPECT_EQ(drained[1], WorldEvent(WorldEvent::Landed{3, 950}));
    EXPECT_NE(drained[1], WorldEvent(WorldEvent::Landed{3, 951}));
    EXPECT_EQ(drained[2].as<WorldEvent::Stacked>()->carrier, 3);
    EXPECT_EQ(drained[0].value.index(), 0u);  // the case order is the stored tag
    EXPECT_TRUE(world.drainEvents().empty());
}

TEST(World, TopCornerPerchesRebuildsSurfacesEvenWhenUnchanged)
{
    World world(1);
    world.builtSurfaces = {Surface{-1, Surface::Kind::floor, 0, 0, 500}};
    world.setTopCornerPerches(false);
    EXPECT_EQ(world.surfaces, world.builtSurfaces);
}

TEST(World, NotchHomeRebuildsSurfacesOnlyWhenItChanges)
{
    World world(1);
    world.builtSurfaces = {Surface{-1, Surface::Kind::floor, 0, 0, 500}};
    world.setNotchHome(std::nullopt);
    EXPECT_TRUE(world.surfaces.empty());
    world.setNotchHome(NotchHome{});
    EXPECT_FALSE(world.surfaces.empty());
    world.surfaces.clear();
    world.setNotchHome(NotchHome{});
    EXPECT_TRUE(world.surfaces.empty());
}

TEST(World, ChangingTheDoorMakesCreaturesDecideAfresh)
{
    World world(1);
    world.creatures.push_back(std::make_shared<Creature>(1, TestSpecies::basic(), Vec2{}));
    Creature& c = *world.creatures.front();
    c.doorDecided = true;
    world.setDoor(1);
    EXPECT_FALSE(c.doorDecided);
    c.doorDecided = true;
    world.setDoor(1);
    EXPECT_TRUE(c.doorDecided);
    world.setDoor(-1);
    EXPECT_FALSE(c.doorDecided);
    c.doorDecided = true;
    world.setDoor(std::nullopt);
    EXPECT_FALSE(c.doorDecided);
}

TEST(World, CompactSetterKeepsTheValue)
{
    World world(1);
    world.setCompact(true);
    world.setCompact(true);
    EXPECT_TRUE(world.compact());
    world.setCompact(false);
    EXPECT_FALSE(world.compact());
}

TEST(World, CreatureLookupById)
{
    World world(1);
    world.creatures.push_back(std::make_shared<Creature>(4, TestSpecies::basic(), Vec2{}));
    EXPECT_EQ(world.creature(4), world.creatures.front().get());
    EXPECT_EQ(world.creature(5), nullptr);
    EXPECT_EQ(world.creature(std::nullopt), nullptr);
}
