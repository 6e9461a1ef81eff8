// Creatures left to themselves on a desk with gaps to close and heights to
// reach build bridges and stairs of their own accord.

#include "BuildDesk.h"

#include <gtest/gtest.h>

#include <set>

TEST(BuildingOverTime, CreaturesBuildBridgesAndStairsOnTheirOwn)
{
    // Two low windows 100 pt apart, both within a jump of the floor, and a
    // tall one whose top is out of jumping reach from the floor.
    BuildDesk desk({Rect{100, 100, 200, 120}, Rect{400, 100, 200, 120}, Rect{1050, 100, 250, 300}});
    for (int i = 0; i < 4; ++i)
        desk.world.spawn(TestSpecies::basic(), Vec2{150.0 + 250 * i, 0});

    std::set<std::int64_t> bridgesDone;
    std::set<std::int64_t> stairsDone;
    std::int64_t bridgeBlocks = 0;
    std::int64_t stairBlocks = 0;
    const double dt = 1.0 / 30;
    for (int i = 0; i < 60 * 60 * 30 && (bridgesDone.empty() || stairsDone.empty()); ++i) {
        desk.world.step(dt);
        for (const BuildEvent& e : desk.world.drainBuildEvents()) {
            if (const auto* d = e.as<BuildEvent::BridgeDone>())
                bridgesDone.insert(d->bridge);
            if (e.as<BuildEvent::BridgeBlock>())
                ++bridgeBlocks;
        }
        for (const TerrainEvent& e : desk.world.drainTerrainEvents()) {
            if (const auto* d = e.as<TerrainEvent::StairsDone>())
                stairsDone.insert(d->stair);
            if (e.as<TerrainEvent::StairBlock>())
                ++stairBlocks;
        }
        desk.world.drainEvents();
    }
    EXPECT_FALSE(bridgesDone.empty()) << bridgeBlocks << " bridge blocks";
    EXPECT_FALSE(stairsDone.empty()) << stairBlocks << " stair blocks";
    EXPECT_GE(bridgeBlocks, 7);
    EXPECT_GE(stairBlocks, 1);
}
