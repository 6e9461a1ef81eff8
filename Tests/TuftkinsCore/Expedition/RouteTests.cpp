// The route planner: the leg between two surfaces, the search over the
// desktop and the nodes it may use.

#include "Building/BuildDesk.h"
#include "Engine/World.h"
#include "TestSpecies.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace {

Surface routeTop(std::int64_t owner, double y, double minX, double maxX,
                 Surface::Kind kind = Surface::Kind::windowTop)
{
    return Surface{owner, kind, y, minX, maxX};
}

const Surface routeFloor{-1, Surface::Kind::floor, 0, 0, 1440};

}  // namespace

TEST(RouteLeg, EachWayOfMovingAppliesWithItsActionPointAndCost)
{
    World world(3);
    const Creature c(1, TestSpecies::basic(), {200, 500});  // walks 70 pt/s, jumps 320 pt high
    struct Row {
        std::string name;
        Surface a;
        Surface b;
        LegMethod method;
        double actX;
        double dir;
        double cost;
    };
    const std::vector<Row> rows{
        {"walk across a 1 pt gap", routeTop(1, 500, 100, 300), routeTop(2, 500, 301, 500), LegMethod::walk, 325, 1,
         125.0 / 70 + 0.5},
        {"walk onto a narrow top ends at its middle", routeTop(1, 500, 100, 300), routeTop(2, 500, 301, 331),
         LegMethod::walk, 316, 1, 116.0 / 70 + 0.5},
        {"walk leftwards", routeTop(1, 500, 301, 500), routeTop(2, 510, 100, 300), LegMethod::walk, 276, -1,
         124.5 / 70 + 0.5},
        {"jump straight up within reach", routeFloor, routeTop(2, 200, 500, 800), LegMethod::jump, 650, -1, 1.5},
        {"jump across a gap", routeTop(1, 300, 100, 300), routeTop(2, 500, 360, 610), LegMethod::jump, 292, 1,
         60.0 / 300 + 1.5},
        {"grapple out of jumping reach", routeFloor, routeTop(2, 400, 500, 800, Surface::Kind::windowLedge),
         LegMethod::grapple, 650, -1, 400.0 / 50 + 14},
        {"glide to a far lower top 100 pt away that reaches under its end", routeTop(1, 600, 100, 300),
         routeTop(2, 300, 400, 1700), LegMethod::glide, 296, 1, 2.5},
        {"zip to a lower top 200 pt away", routeTop(1, 600, 100, 300), routeTop(2, 300, 500, 700), LegMethod::zip,
         290, 1, 2.4},
        {"drop when an edge lies over it", routeTop(1, 600, 100, 300), routeTop(2, 300, 250, 600), LegMethod::drop,
         314, 1, 1.25},
        {"drop off the left edge", routeTop(1, 600, 300, 500), routeTop(2, 300, 100, 290), LegMethod::drop, 286, -1,
         1.25},
        {"bridge across a wide gap", routeTop(1, 500, 100, 300), routeTop(2, 500, 400, 600), LegMethod::bridge, 290,
         1, 100 * 0.38 / 15 + 2},
    };
    for (const Row& row : rows) {
        const auto found = world.leg(row.a, row.b, c, {});
        ASSERT_TRUE(found) << row.name;
        EXPECT_EQ(found->first.method, row.method) << row.name;
        EXPECT_NEAR(found->first.actX, row.actX, 1e-9) << row.name;
        EXPECT_EQ(found->first.dir, row.dir) << row.name;
        EXPECT_NEAR(found->second, row.cost, 1e-9) << row.name;
        EXPECT_EQ(found->first.from, row.a) << row.name;
        EXPECT_EQ(found->first.to, row.b) << row.name;
    }
}

TEST(RouteLeg, NoWayAcrossGivesNothing)
{
    World world(3);
    const Creature c(1, TestSpecies::basic(), {200, 500});
    // Far above and narrow: no jump, no grapple, no stairs onto a ledge.
    EXPECT_FALSE(world.leg(routeFloor, routeTop(2, 700, 500, 550, Surface::Kind::windowLedge), c, {}));
    // Higher than any grapple reaches.
    EXPECT_FALSE(world.leg(routeFloor, routeTop(2, 650, 500, 800, Surface::Kind::windowLedge), c, {}));
}

TEST(RouteLeg, AFifthBridgeIsNeverPlanned)
{
    World world(3);
    const Creature c(1, TestSpecies::basic(), {200, 500});
    const Surface a = routeTop(1, 500, 100, 300);
    const Surface b = routeTop(2, 500, 400, 600);
    world.bridges.resize(3);
    EXPECT_EQ(world.leg(a, b, c, {})->first.method, LegMethod::bridge);
    world.bridges.resize(4);
    EXPECT_FALSE(world.leg(a, b, c, {}));
}

TEST(RouteLeg, ADropIsRefusedWhenSomethingLiesBetweenExceptACartDeck)
{
    World world(3);
    const Creature c(1, TestSpecies::basic(), {200, 600});
    const Surface a = routeTop(1, 600, 100, 300);
    const Surface b = routeTop(2, 100, 250, 500);
    world.surfaces = {a, b, Surface{OwnerRange::cartDeck.owner(1), Surface::Kind::plant, 400, 290, 340}};
    EXPECT_EQ(world.leg(a, b, c, {})->first.method, LegMethod::drop);

    // The lower top lies under this one: no side to glide to, no gap to zip
    // across, so a blocked drop leaves no way down.
    world.surfaces.push_back(routeTop(3, 400, 305, 320));
    EXPECT_FALSE(world.leg(a, b, c, {}));
}

TEST(RouteLeg, StairsBeatTheGrappleUpToAWideHighTop)
{
    BuildDesk desk({Rect{600, 0, 400, 400}});
    Creature& c = desk.standing({200, 0});
    const Surface floor = *desk.world.supportingSurface(c);
    const auto found = desk.world.leg(floor, *desk.top(1), c, {});
    ASSERT_TRUE(found);
    EXPECT_EQ(found->first.method, LegMethod::climb);
    EXPECT_LT(found->second, 400.0 / 50 + 14);
}

TEST(RouteNodes, LeaveOutNarrowStepsDecksAndBouncyLedges)
{
    World world(3);
    world.groveLedges = {GroveLedge{.plot = 0, .y = 60, .minX = 0, .maxX = 80, .bouncy = true},
                         GroveLedge{.plot = 1, .y = 60, .minX = 100, .maxX = 180, .bouncy = false}};
    world.surfaces = {
        routeFloor,
        routeTop(1, 300, 0, 39),                                                          // too narrow
        Surface{OwnerRange::stairStep.owner(1), Surface::Kind::plant, 100, 0, 60},       // a stair step
        Surface{OwnerRange::mossBridge.owner(0), Surface::Kind::plant, 100, 0, 60},      // a moss bridge
        Surface{OwnerRange::cartDeck.owner(1), Surface::Kind::plant, 100, 0, 60},        // a cart deck
        Surface{OwnerRange::groveLedge.owner(0), Surface::Kind::plant, 60, 0, 80},       // bouncy
        Surface{OwnerRange::groveLedge.owner(1), Surface::Kind::plant, 60, 100, 180},    // plain ledge
        Surface{OwnerRange::desktopIcon.owner(0), Surface::Kind::icon, 50, 0, 80},       // an icon
        routeTop(2, 300, 0, 40, Surface::Kind::windowLedge),
    };
    const std::vector<Surface> nodes = world.routeNodes();
    ASSERT_EQ(nodes.size(), 3u);
    EXPECT_EQ(nodes[0], routeFloor);
    EXPECT_EQ(nodes[1].ownerID, OwnerRange::groveLedge.owner(1));
    EXPECT_EQ(nodes[2].ownerID, 2);
}

TEST(RouteSearch, FindsTheCheapestChainAndTheHighestSummit)
{
    World world(3);
    const Creature c(1, TestSpecies::basic(), {100, 0});
    // Floor -> low top by a jump -> high top by a jump; a floor-level ledge
    // 100 pt up never counts as a summit.
    const Surface low = routeTop(1, 250, 300, 600);
    const Surface high = routeTop(2, 500, 400, 700);
    const std::vector<Surface> nodes{routeFloor, low, high};
    const auto legs = world.route(c, routeFloor, nodes, ExpeditionGoal::Summit{});
    ASSERT_TRUE(legs);
    ASSERT_EQ(legs->size(), 2u);
    EXPECT_EQ((*legs)[0].method, LegMethod::jump);
    EXPECT_EQ((*legs)[0].to, low);
    EXPECT_EQ((*legs)[1].to, high);

    // Nothing 150 pt above the start: no summit.
    EXPECT_FALSE(world.route(c, routeFloor, {routeFloor, routeTop(1, 149, 300, 600)}, ExpeditionGoal::Summit{}));
    // A start already at its goal gives an empty route.
    const auto here = world.route(c, high, nodes, ExpeditionGoal::Plant{2});
    ASSERT_TRUE(here);
    EXPECT_TRUE(here->empty());
    // A window without a top among the nodes cannot be planted on.
    EXPECT_FALSE(world.route(c, routeFloor, nodes, ExpeditionGoal::Plant{9}));
    EXPECT_FALSE(world.route(c, routeFloor, nodes, ExpeditionGoal::Notch{}));
}

TEST(RouteSearch, TreasureAimsAtTheChestAndFallsBackToTheSummitWhenItIsGone)
{
    World world(3);
    const Creature c(1, TestSpecies::basic(), {100, 0});
    const Surface low = routeTop(1, 250, 300, 600);
    const Surface high = routeTop(2, 500, 400, 700);
    world.surfaces = {routeFloor, low, high};
    world.chests.push_back(Chest{.id = 5, .pos = {350, 250}});
    const auto toChest = world.route(c, routeFloor, world.routeNodes(), ExpeditionGoal::Treasure{5});
    ASSERT_TRUE(toChest);
    ASSERT_EQ(toChest->size(), 1u);
    EXPECT_EQ(toChest->back().to, low);

    // A chest that no surface holds cannot be reached.
    world.chests.back().pos = {350, 900};
    EXPECT_FALSE(world.route(c, routeFloor, world.routeNodes(), ExpeditionGoal::Treasure{5}));

    world.chests.clear();
    const auto open = world.route(c, routeFloor, world.routeNodes(), ExpeditionGoal::Treasure{5});
    ASSERT_TRUE(open);
    EXPECT_EQ(open->back().to, high);
}

TEST(RouteSearch, TheWayHomeEndsOnTheFirstScreensFloor)
{
    BuildDesk desk({Rect{200, 0, 300, 300}});
    Creature& c = desk.onTop(1, 300);
    const auto legs = desk.world.routeHome(c, *desk.top(1));
    ASSERT_TRUE(legs);
    ASSERT_EQ(legs->size(), 1u);
    EXPECT_EQ(legs->front().method, LegMethod::drop);
    EXPECT_EQ(legs->front().to.ownerID, -1);
}

TEST(RouteLeg, TimeAllowedPerMethod)
{
    const std::vector<std::pair<LegMethod, double>> rows{
        {LegMethod::walk, 25},    {LegMethod::jump, 12},   {LegMethod::drop, 14},   {LegMethod::glide, 16},
        {LegMethod::climb, 75},   {LegMethod::grapple, 14}, {LegMethod::bridge, 70}, {LegMethod::zip, 16}};
    for (const auto& [method, seconds] : rows)
        EXPECT_EQ(World::legTimeout(method), seconds) << name(method);
}
