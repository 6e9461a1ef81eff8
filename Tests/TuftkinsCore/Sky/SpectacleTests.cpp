#include "Engine/World.h"

#include "TestWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

struct ShowDesk {
    World world{13};
    ShowDesk() { world.setEnvironment({screen0}, {}, {}); }

    void run(double seconds, double dt = 0.05)
    {
        for (double t = 0; t < seconds - 1e-9; t += dt) {
            world.clock += dt;
            world.updateSpectacle(dt);
        }
    }
};

std::size_t showEndedCount(const std::vector<SpectacleEvent>& events)
{
    return static_cast<std::size_t>(std::count_if(events.begin(), events.end(), [](const SpectacleEvent& e) {
        return e.as<SpectacleEvent::Ended>() != nullptr;
    }));
}

}  // namespace

TEST(Spectacles, RequestsAreQueuedOnceInOrder)
{
    World world(13);
    world.requestEvent(SpectacleKind::lanterns);
    world.requestEvent(SpectacleKind::meteors);
    world.requestEvent(SpectacleKind::lanterns);
    EXPECT_EQ(world.pendingEvents, (std::vector<SpectacleKind>{SpectacleKind::lanterns, SpectacleKind::meteors}));
}

TEST(Spectacles, StartNeedsAScreenAndNoShowRunning)
{
    World world(13);
    EXPECT_FALSE(world.startEvent(SpectacleKind::festival));
    ShowDesk desk;
    EXPECT_TRUE(desk.world.startEvent(SpectacleKind::meteors));  // by day too, when asked directly
    EXPECT_FALSE(desk.world.startEvent(SpectacleKind::festival));
    EXPECT_EQ(desk.world.drainSpectacleEvents(),
              (std::vector<SpectacleEvent>{SpectacleEvent::Started{SpectacleKind::meteors}}));
}

TEST(Spectacles, QueuedMeteorShowerWaitsForNightAndHoldsUpTheQueue)
{
    ShowDesk desk;
    desk.world.requestEvent(SpectacleKind::meteors);
    desk.world.requestEvent(SpectacleKind::festival);
    desk.run(1);
    EXPECT_FALSE(desk.world.spectacle);
    EXPECT_EQ(desk.world.pendingEvents.size(), 2u);
    desk.world.isNight = true;
    desk.run(0.05);
    ASSERT_TRUE(desk.world.spectacle);
    EXPECT_EQ(desk.world.spectacle->kind, SpectacleKind::meteors);
    EXPECT_EQ(desk.world.pendingEvents, (std::vector<SpectacleKind>{SpectacleKind::festival}));
}

TEST(Spectacles, StartWakesSleepersOutsideHomes)
{
    ShowDesk desk;
    auto sleeper = addIdleCreature(desk.world, 1, {100, 0});
    sleeper->activity = Activity::sleep;
    auto atHome = addIdleCreature(desk.world, 2, {200, 0});
    atHome->activity = Activity::sleep;
    atHome->homeUntil = 100;
    ASSERT_TRUE(desk.world.startEvent(SpectacleKind::lanterns));
    EXPECT_EQ(sleeper->activity, Activity::wake);
    EXPECT_EQ(sleeper->timer, sleeper->animationLength(Activity::wake));
    EXPECT_EQ(atHome->activity, Activity::sleep);
}

TEST(Spectacles, CalmCutsAShowShortWithExactlyOneEnd)
{
    ShowDesk desk;
    ASSERT_TRUE(desk.world.startEvent(SpectacleKind::festival));
    desk.run(1);
    desk.world.calm = true;
    desk.run(2);
    EXPECT_EQ(desk.world.spectacle->phase, SpectaclePhase::outro);
    auto events = desk.world.drainSpectacleEvents();
    EXPECT_EQ(showEndedCount(events), 1u);
    // A show past its main part does not end a second time when calm comes.
    ShowDesk late;
    ASSERT_TRUE(late.world.startEvent(SpectacleKind::festival));
    late.run(23);
    late.world.calm = true;
    late.run(1);
    EXPECT_EQ(showEndedCount(late.world.drainSpectacleEvents()), 1u);
}

TEST(Spectacles, ShowWithoutShardsEndsSixSecondsIntoTheOutroAndIsDrainedOnce)
{
    ShowDesk desk;
    ASSERT_TRUE(desk.world.startEvent(SpectacleKind::festival));
    desk.run(22.6);
    ASSERT_TRUE(desk.world.spectacle);
    EXPECT_EQ(desk.world.spectacle->phase, SpectaclePhase::outro);
    desk.run(5.3);
    EXPECT_TRUE(desk.world.spectacle);
    desk.run(0.4);
    EXPECT_FALSE(desk.world.spectacle);
    ASSERT_TRUE(desk.world.lastSpectacle);
    const auto events = desk.world.drainSpectacleEvents();
    EXPECT_EQ(events.front(), SpectacleEvent(SpectacleEvent::Started{SpectacleKind::festival}));
    EXPECT_EQ(events.back(), SpectacleEvent(SpectacleEvent::Ended{SpectacleKind::festival}));
    EXPECT_FALSE(desk.world.lastSpectacle);
    EXPECT_TRUE(desk.world.drainSpectacleEvents().empty());
}

TEST(Spectacles, ShardFallsPastEverySurfaceToTheScreensBottomAndIsCollected)
{
    World world(13);
    world.screens = {screen0};  // no surfaces at all
    ASSERT_TRUE(world.startEvent(SpectacleKind::meteors));
    world.spectacle->shards.push_back(Shard{1, {500, 300}, {0, -300}, false, 0});
    world.spectacle->phase = SpectaclePhase::outro;  // no new meteors
    for (int i = 0; i < 40; ++i) {
        world.clock += 0.05;
        world.updateSpectacle(0.05);
    }
    ASSERT_EQ(world.spectacle->shards.size(), 1u);
    EXPECT_TRUE(world.spectacle->shards[0].landed);
    EXPECT_EQ(world.spectacle->shards[0].pos.y, 0);

    // Two creatures equally far: the first in the list claims it, the other walks to nothing.
    world.grove->plants = {GrovePlant{GroveKind::sunberry, 0.5, 1}, GrovePlant{GroveKind::sunberry, 0.7, 0}};
    auto a = addIdleCreature(world, 1, {490, 0});
    auto b = addIdleCreature(world, 2, {510, 0});
    a->groundOwner = -1;
    b->groundOwner = -1;
    world.updateSpectacle(0.05);
    EXPECT_TRUE(world.spectacle->shards.empty());
    EXPECT_EQ(a->activity, Activity::react);
    EXPECT_EQ(b->activity, Activity::idle);
    const auto events = world.drainSpectacleEvents();
    EXPECT_EQ(events.back(), SpectacleEvent(SpectacleEvent::ShardCollected{{500, 0}, 1}));
    EXPECT_NEAR(world.grove->plants[0].sparks, 1.34, 1e-12);
    EXPECT_NEAR(world.grove->plants[1].sparks, 0.34, 1e-12);
}

TEST(Spectacles, CollectorsWalkToShardsWithinSevenHundredPoints)
{
    World world(13);
    world.screens = {Rect{0, 0, 2000, 800}};
    ASSERT_TRUE(world.startEvent(SpectacleKind::meteors));
    world.spectacle->phase = SpectaclePhase::outro;
    world.spectacle->shards.push_back(Shard{1, {1000, 0}, {0, 0}, true, 0});
    auto near = addIdleCreature(world, 1, {400, 0});
    auto far = addIdleCreature(world, 2, {1800, 0});
    near->groundOwner = -1;
    far->groundOwner = -1;
    world.updateSpectacle(0.05);
    // The nearer one claims it and walks; the shard is taken for this step.
    EXPECT_EQ(near->activity, Activity::walk);
    EXPECT_EQ(near->facing, 1);
    EXPECT_EQ(far->activity, Activity::idle);
}
