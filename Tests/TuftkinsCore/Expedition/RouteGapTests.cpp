// Where the planner's jumps take off and where its bridges may be laid, when
// other window tops lie over the landing or in the gap.

#include "Engine/World.h"
#include "TestSpecies.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

TEST(RouteTakeOff, AJumpFromBelowTakesOffWhereNoHigherTopCatchesIt)
{
    World world(3);
    const Creature c(1, TestSpecies::basic(), {200, 0});  // jumps 320 pt high
    const Surface floor{-1, Surface::Kind::floor, 0, 0, 1440};
    const Surface target{1, Surface::Kind::windowTop, 150, 400, 700};
    struct Row {
        std::string name;
        std::vector<Surface> over;
        std::optional<double> actX;  // none: no jump
    };
    const std::vector<Row> rows{
        {"nothing over it: the middle", {}, 550},
        {"a top higher than the jump rises: the middle",
         {Surface{2, Surface::Kind::windowTop, 200, 500, 600}}, 550},
        {"a top over the middle: beside it, nearest the middle",
         {Surface{2, Surface::Kind::windowTop, 180, 520, 620}}, 512},
        {"tops over the middle and the left: right of the middle one",
         {Surface{2, Surface::Kind::windowTop, 180, 520, 620}, Surface{3, Surface::Kind::windowLedge, 160, 380, 512}},
         628},
        {"covered all along: no jump", {Surface{2, Surface::Kind::windowTop, 175, 380, 720}}, std::nullopt},
    };
    for (const Row& row : rows) {
        world.surfaces = {floor, target};
        world.surfaces.insert(world.surfaces.end(), row.over.begin(), row.over.end());
        const auto found = world.leg(floor, target, c, {});
        if (!row.actX) {
            EXPECT_TRUE(!found || found->first.method != LegMethod::jump) << row.name;
            continue;
        }
        ASSERT_TRUE(found) << row.name;
        EXPECT_EQ(found->first.method, LegMethod::jump) << row.name;
        EXPECT_DOUBLE_EQ(found->first.actX, *row.actX) << row.name;
        EXPECT_DOUBLE_EQ(found->second, 1.5) << row.name;
    }
}

TEST(RouteBridgeGap, NoBridgeIsPlannedOverAnotherTopAtItsHeight)
{
    World world(3);
    const Creature c(1, TestSpecies::basic(), {200, 500});
    const Surface a{1, Surface::Kind::windowTop, 500, 100, 300};
    const Surface b{3, Surface::Kind::windowTop, 500, 560, 760};
    struct Row {
        std::string name;
        Surface between;
        bool bridged;
    };
    const std::vector<Row> rows{
        {"a top at the same height in the gap", Surface{2, Surface::Kind::windowTop, 500, 400, 460}, false},
        {"a ledge a little higher in the gap", Surface{2, Surface::Kind::windowLedge, 520, 300, 340}, false},
        {"a top well below the gap", Surface{2, Surface::Kind::windowTop, 460, 400, 460}, true},
        {"a top beyond the far end", Surface{2, Surface::Kind::windowTop, 500, 780, 840}, true},
    };
    for (const Row& row : rows) {
        world.surfaces = {a, row.between, b};
        const auto found = world.leg(a, b, c, {});
        EXPECT_EQ(found && found->first.method == LegMethod::bridge, row.bridged) << row.name;
    }
}
