#include "Engine/WindowRefresh.h"

#include "Engine/World.h"
#include "TestWorld.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(RefreshCadence, FollowsWindowChangesAndBusyCreatures)
{
    EXPECT_DOUBLE_EQ(WindowRefresh::refreshInterval(0.59, false), 1.0 / 60);
    EXPECT_DOUBLE_EQ(WindowRefresh::refreshInterval(0.6, true), 0.1);
    EXPECT_DOUBLE_EQ(WindowRefresh::refreshInterval(5, false), 0.35);

    World world(1);
    creatureOn(world, -1, Activity::idle);  // on a screen floor
    EXPECT_FALSE(WindowRefresh::anyBusy(world));
    auto c = creatureOn(world, std::nullopt, Activity::airborne);
    EXPECT_TRUE(WindowRefresh::anyBusy(world));
    c->activity = Activity::idle;
    c->groundOwner = 0;  // window ids start at 0
    EXPECT_TRUE(WindowRefresh::anyBusy(world));
    c->groundOwner = -1;
    c->job = Job{};
    c->job->windowID = 7;
    EXPECT_TRUE(WindowRefresh::anyBusy(world));
}

}  // namespace
