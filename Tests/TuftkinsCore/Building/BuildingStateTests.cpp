// The state that building and expeditions keep in the World and in their
// records: initial values, derived spans and surfaces, names, drains.

#include "Engine/World.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

Creature& addBareCreature(World& world, std::int64_t id)
{
    world.creatures.push_back(std::make_shared<Creature>(id, SpeciesInfo{}, Vec2{100, 0}));
    return *world.creatures.back();
}

}  // namespace

TEST(BuildingState, NewWorldSchedulesAndCountersStartAsTheRunExpects)
{
    World world(42);
    struct Row {
        const char* name;
        double actual;
        double expected;
    };
    const std::vector<Row> rows{
        {"nextStairAt", world.nextStairAt, 120},       {"nextRailAt", world.nextRailAt, 300},
        {"nextChestAt", world.nextChestAt, 600},       {"nextSummitAt", world.nextSummitAt, 900},
        {"nextExpeditionAt", world.nextExpeditionAt, 0}, {"nextBoostAt", world.nextBoostAt, 180},
        {"lastPose", world.lastPose, -100},            {"lastMusicDance", world.lastMusicDance, -1000},
        {"nextBridgeID", double(world.nextBridgeID), 0}, {"nextStairID", double(world.nextStairID), 0},
        {"nextRailID", double(world.nextRailID), 0},   {"nextZipID", double(world.nextZipID), 0},
        {"nextChestID", double(world.nextChestID), 0}, {"nextFlagID", double(world.nextFlagID), 0},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.actual, row.expected) << row.name;

    EXPECT_TRUE(world.bridges.empty());
    EXPECT_TRUE(world.stairs.empty());
    EXPECT_TRUE(world.rails.empty());
    EXPECT_TRUE(world.ziplines.empty());
    EXPECT_FALSE(world.homeLine.has_value());
    EXPECT_TRUE(world.chests.empty());
    EXPECT_TRUE(world.flags.empty());
    EXPECT_TRUE(world.bridgeSurfaces().empty());
    EXPECT_TRUE(world.stairSurfaces().empty());
    EXPECT_TRUE(world.cartSurfaces().empty());
}

TEST(BuildingState, NewRecordsStartInTheirFirstPhaseAndACartDrivesRight)
{
    EXPECT_EQ(Expedition{}.phase, Expedition::Phase::outbound);
    EXPECT_EQ(Boost{}.phase, Boost::Phase::gather);
    EXPECT_EQ(Boost{}.tries, 0);
    EXPECT_EQ(Cart{}.dir, 1);
    EXPECT_EQ(Cart{}.passes, 0);
    EXPECT_EQ(Rail{}.cart, Cart{});
    EXPECT_FALSE(Stair{}.doneAt.has_value());
    EXPECT_FALSE(Chest{}.carriedBy.has_value());
    EXPECT_FALSE(Chest{}.golden);
}

TEST(BuildingState, DrainsReturnEachQueueOnceInOrder)
{
    World world(42);
    world.buildEvents = {BuildEvent::BridgeDone{1}, BuildEvent::Grapple{7}};
    world.terrainEvents = {TerrainEvent::StairsDone{2}, TerrainEvent::RailDone{3}};
    world.expeditionEvents = {ExpeditionEvent::GaveUp{4}, ExpeditionEvent::FlagLost{5}};
    world.teamEvents = {TeamEvent::BoostFailed{6}, TeamEvent::Danced{8}};

    EXPECT_EQ(world.drainBuildEvents(),
              (std::vector<BuildEvent>{BuildEvent::BridgeDone{1}, BuildEvent::Grapple{7}}));
    EXPECT_EQ(world.drainTerrainEvents(),
              (std::vector<TerrainEvent>{TerrainEvent::StairsDone{2}, TerrainEvent::RailDone{3}}));
    EXPECT_EQ(world.drainExpeditionEvents(),
              (std::vector<ExpeditionEvent>{ExpeditionEvent::GaveUp{4}, ExpeditionEvent::FlagLost{5}}));
    EXPECT_EQ(world.drainTeamEvents(), (std::vector<TeamEvent>{TeamEvent::BoostFailed{6}, TeamEvent::Danced{8}}));

    EXPECT_TRUE(world.drainBuildEvents().empty());
    EXPECT_TRUE(world.drainTerrainEvents().empty());
    EXPECT_TRUE(world.drainExpeditionEvents().empty());
    EXPECT_TRUE(world.drainTeamEvents().empty());
}

TEST(BuildingState, EventsCompareByCaseAndPayload)
{
    EXPECT_NE(TeamEvent(TeamEvent::SignDown{1, HeldSign::hungry, true}),
              TeamEvent(TeamEvent::SignDown{1, HeldSign::hungry, false}));
    // Same payload shape, different case.
    EXPECT_NE(TeamEvent(TeamEvent::BoostStarted{1, 2}), TeamEvent(TeamEvent::BoostDone{1, 2}));
    EXPECT_NE(ExpeditionEvent(ExpeditionEvent::Started{1, ExpeditionGoal::Treasure{3}, 2}),
              ExpeditionEvent(ExpeditionEvent::Started{1, ExpeditionGoal::Plant{3}, 2}));
    EXPECT_EQ(ExpeditionEvent(ExpeditionEvent::Started{1, ExpeditionGoal::Summit{}, 0}),
              ExpeditionEvent(ExpeditionEvent::Started{1, ExpeditionGoal::Summit{}, 0}));
    EXPECT_NE(TerrainEvent(TerrainEvent::StairBlockTaken{{1, 2}, std::nullopt}),
              TerrainEvent(TerrainEvent::StairBlockTaken{{1, 2}, 9}));
}

TEST(BuildingState, BridgeBlockCountAndBuiltSpanGrowFromTheStartingEnd)
{
    Bridge bridge{.id = 1, .y = 500, .minX = 100, .maxX = 200, .fromLeft = true};
    EXPECT_EQ(bridge.totalBlocks(), 7);  // 100 pt of 15-pt blocks
    EXPECT_EQ(bridge.builtSpan(), (Span{100, 100}));

    bridge.blocks = 2;
    EXPECT_EQ(bridge.builtSpan(), (Span{100, 130}));
    EXPECT_FALSE(bridge.isComplete());

    bridge.fromLeft = false;
    EXPECT_EQ(bridge.builtSpan(), (Span{170, 200}));

    // The last block is cut to the gap.
    bridge.blocks = 7;
    EXPECT_TRUE(bridge.isComplete());
    EXPECT_EQ(bridge.builtSpan(), (Span{100, 200}));

    // A gap of nothing still needs one block.
    EXPECT_EQ((Bridge{.minX = 50, .maxX = 50}).totalBlocks(), 1);
}

TEST(BuildingState, BridgeSurfacesCoverOnlyLaidBlocks)
{
    World world(42);
    world.bridges = {
        Bridge{.id = 1, .y = 500, .minX = 100, .maxX = 200, .fromLeft = true, .blocks = 0},
        Bridge{.id = 2, .y = 300, .minX = 400, .maxX = 460, .fromLeft = false, .blocks = 3},
    };
    EXPECT_EQ(world.bridgeSurfaces(),
              (std::vector<Surface>{{.ownerID = -470002, .kind = Surface::Kind::plant, .y = 300, .minX = 415,
                                     .maxX = 460}}));
}

TEST(BuildingState, StairStepsRiseFromTheBaseInTheirDirection)
{
    const Stair right{.id = 1, .base = {100, 0}, .dir = 1, .steps = 6};
    EXPECT_EQ(right.step(0), (Stair::Step{.y = 15, .minX = 100, .maxX = 115}));
    EXPECT_EQ(right.step(5), (Stair::Step{.y = 90, .minX = 175, .maxX = 190}));
    EXPECT_EQ(right.minX(), 100);
    EXPECT_EQ(right.maxX(), 190);
    EXPECT_EQ(right.topY(), 90);

    const Stair left{.id = 2, .base = {100, 0}, .dir = -1, .steps = 6};
    EXPECT_EQ(left.step(0), (Stair::Step{.y = 15, .minX = 85, .maxX = 100}));
    EXPECT_EQ(left.minX(), 10);
    EXPECT_EQ(left.maxX(), 100);

    EXPECT_EQ((StairPlan{.dir = 1, .base = {100, 0}}).standX(), 76);
    EXPECT_EQ((StairPlan{.dir = -1, .base = {100, 0}}).standX(), 124);
}

TEST(BuildingState, StairSurfacesAreTheStandingStepsOnly)
{
    World world(42);
    // Steps 0 and 1 were recycled; 2 and 3 stand.
    world.stairs = {Stair{.id = 3, .base = {100, 0}, .dir = 1, .steps = 6, .built = 4, .first = 2}};
    const std::vector<Surface> expected{
        {.ownerID = -465003, .kind = Surface::Kind::plant, .y = 45, .minX = 130, .maxX = 145},
        {.ownerID = -465003, .kind = Surface::Kind::plant, .y = 60, .minX = 145, .maxX = 160},
    };
    EXPECT_EQ(world.stairSurfaces(), expected);
    EXPECT_EQ(world.stairs[0].standing(), 2);
    EXPECT_FALSE(world.stairs[0].isComplete());
}

TEST(BuildingState, RailLaidSpanAndCartDeckFollowTheRail)
{
    Rail rail{.id = 4, .y = 700, .minX = 100, .maxX = 500, .fromLeft = true, .laid = 0.25};
    rail.cart.x = 482;
    EXPECT_EQ(rail.span(), 400);
    EXPECT_EQ(rail.laidSpan(), (Span{100, 200}));
    rail.fromLeft = false;
    EXPECT_EQ(rail.laidSpan(), (Span{400, 500}));
    rail.laid = 1.5;  // never reaches past the track
    EXPECT_EQ(rail.laidSpan(), (Span{100, 500}));
    EXPECT_TRUE(rail.isComplete());

    World world(42);
    world.rails = {rail};
    EXPECT_EQ(world.cartSurfaces(),
              (std::vector<Surface>{{.ownerID = -485004, .kind = Surface::Kind::plant, .y = 706, .minX = 468,
                                     .maxX = 496}}));
}

TEST(BuildingState, ExpeditionCurrentLegAndMethodsFollowTheRoute)
{
    Expedition expedition;
    EXPECT_FALSE(expedition.leg().has_value());
    EXPECT_TRUE(expedition.methods().empty());

    expedition.legs = {Leg{.method = LegMethod::walk, .actX = 10}, Leg{.method = LegMethod::zip, .actX = 20}};
    expedition.index = 1;
    ASSERT_TRUE(expedition.leg().has_value());
    EXPECT_EQ(expedition.leg()->actX, 20);
    EXPECT_EQ(expedition.methods(), (std::vector<LegMethod>{LegMethod::walk, LegMethod::zip}));

    expedition.index = 2;
    EXPECT_FALSE(expedition.leg().has_value());
}

TEST(BuildingState, RawNamesRoundTripAndRejectOtherText)
{
    const std::vector<std::pair<LegMethod, std::string>> methods{
        {LegMethod::walk, "walk"},   {LegMethod::jump, "jump"},       {LegMethod::drop, "drop"},
        {LegMethod::glide, "glide"}, {LegMethod::climb, "climb"},     {LegMethod::grapple, "grapple"},
        {LegMethod::bridge, "bridge"}, {LegMethod::zip, "zip"},
    };
    for (const auto& [method, text] : methods) {
        EXPECT_EQ(name(method), text);
        EXPECT_EQ(parseLegMethod(text), method) << text;
    }
    const std::vector<std::pair<HeldSign, std::string>> signs{
        {HeldSign::battery, "battery"}, {HeldSign::noSignal, "noSignal"}, {HeldSign::meeting, "meeting"},
        {HeldSign::bedtime, "bedtime"}, {HeldSign::hungry, "hungry"},     {HeldSign::waiting, "waiting"},
    };
    for (const auto& [sign, text] : signs) {
        EXPECT_EQ(name(sign), text);
        EXPECT_EQ(parseHeldSign(text), sign) << text;
    }
    for (const char* other : {"", "Battery", "nosignal", "Walk", "zip "}) {
        EXPECT_FALSE(parseHeldSign(other).has_value()) << other;
        EXPECT_FALSE(parseLegMethod(other).has_value()) << other;
    }

    EXPECT_EQ(name(Expedition::Phase::outbound), "outbound");
    EXPECT_EQ(name(Expedition::Phase::fetching), "fetching");
    EXPECT_EQ(name(Expedition::Phase::homebound), "homebound");
    EXPECT_EQ(name(Expedition::Phase::opening), "opening");
}

TEST(BuildingState, MusicDanceResetAllowsTheNextDanceAtOnce)
{
    World world(42);
    world.lastMusicDance = 5000;
    world.lastMusicDanceReset();
    EXPECT_EQ(world.lastMusicDance, -1000);
}

TEST(BuildingState, AFreeCreatureHasNothingThatHoldsIt)
{
    World world(42);
    Creature& c = addBareCreature(world, 1);
    c.activity = Activity::idle;
    c.groundOwner = -1;
    EXPECT_TRUE(world.isFree(c));

    struct Case {
        const char* what;
        std::function<void(Creature&)> apply;
        bool free;
    };
    const std::vector<Case> cases{
        {"expedition", [](Creature& k) { k.expedition = Expedition{}; }, false},
        {"stair", [](Creature& k) { k.stair = 1; }, false},
        {"rail", [](Creature& k) { k.rail = 1; }, false},
        {"bridge", [](Creature& k) { k.building = 1; }, false},
        {"boost", [](Creature& k) { k.boost = Boost{}; }, false},
        {"helping", [](Creature& k) { k.helping = 2; }, false},
        {"in a house", [](Creature& k) { k.homeUntil = 10.0; }, false},
        {"asleep", [](Creature& k) { k.activity = Activity::sleep; }, false},
        {"yawning", [](Creature& k) { k.activity = Activity::yawn; }, false},
        {"snowman", [](Creature& k) { k.snowmanTask = 1; }, false},
        {"mail run", [](Creature& k) { k.onMail = true; }, false},
        {"on the nearest head", [](Creature& k) { k.groundOwner = -1000; }, false},
        {"on the farthest head", [](Creature& k) { k.groundOwner = -199999; }, false},
        {"on a desktop icon", [](Creature& k) { k.groundOwner = -200000; }, true},
        {"airborne", [](Creature& k) { k.activity = Activity::airborne; k.groundOwner.reset(); }, true},
        {"holding a sign", [](Creature& k) { k.sign = HeldSign::waiting; }, true},
        {"zipping", [](Creature& k) { k.zip = ZipRide{}; k.activity = Activity::float_; }, true},
    };
    for (const Case& test : cases) {
        Creature& k = addBareCreature(world, 10);
        k.activity = Activity::idle;
        k.groundOwner = -1;
        test.apply(k);
        EXPECT_EQ(world.isFree(k), test.free) << test.what;
        world.creatures.pop_back();
    }
}
