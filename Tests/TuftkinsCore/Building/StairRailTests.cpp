// Block stairs from planning to teardown, rails and their carts.

#include "BuildDesk.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace {

std::vector<TerrainEvent> terrainRun(BuildDesk& desk, double seconds)
{
    std::vector<TerrainEvent> out;
    for (double t = 0; t < seconds; t += 1.0 / 60) {
        desk.world.step(1.0 / 60);
        for (TerrainEvent& e : desk.world.drainTerrainEvents())
            out.push_back(e);
    }
    return out;
}

}  // namespace

TEST(BlockStairs, PlansNeedARiseOfNinetyToFourHundredEightyAndAWideTop)
{
    struct Row {
        double rise;
        double width;
        std::int64_t steps;  // 0: no plan
    };
    for (const Row row : {Row{89, 300, 0}, Row{90, 300, 6}, Row{100, 300, 6}, Row{480, 300, 32}, Row{481, 300, 0},
                          Row{200, 119, 0}, Row{200, 120, 13}}) {
        BuildDesk desk({Rect{700, row.rise - 50, row.width, 50}});
        const auto plan = desk.world.stairPlan(desk.world.builtSurfaces.front(), *desk.top(1), std::nullopt);
        EXPECT_EQ(plan ? plan->steps : 0, row.steps) << row.rise << " " << row.width;
        if (plan) {
            EXPECT_EQ(plan->dir, 1);  // both sides have room: rising to the right comes first
            EXPECT_DOUBLE_EQ(plan->base.x, 700 - 15.0 * static_cast<double>(row.steps));
        }
    }
}

TEST(BlockStairs, CandidatesWaitForTheClockAndKeepAwayFromOtherStairs)
{
    BuildDesk desk({Rect{700, 150, 300, 50}});
    Creature& c = desk.standing({560, 0});
    EXPECT_FALSE(desk.world.stairCandidate(c));  // before 120 s
    desk.world.nextStairAt = 0;
    const auto plan = desk.world.stairCandidate(c);
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->steps, 13);
    desk.world.stairs.push_back(Stair{.id = 5, .base = {400, 0}, .dir = 1, .steps = 6});  // ends at 490
    EXPECT_FALSE(desk.world.stairCandidate(c));  // 505 - 80 < 490
    EXPECT_FALSE(desk.world.startStairsWithAnyone());
    EXPECT_EQ(desk.world.nextStairAt, 0);
}

TEST(BlockStairs, AnyoneStartsAndTheWaitMovesAhead)
{
    BuildDesk desk({Rect{700, 150, 300, 50}});
    Creature& c = desk.standing({560, 0});
    ASSERT_TRUE(desk.world.startStairsWithAnyone());
    EXPECT_EQ(c.stair, 1);
    EXPECT_EQ(c.blocksInHand, 3);
    EXPECT_EQ(c.activity, Activity::walk);
    EXPECT_GE(desk.world.nextStairAt, 240);
    EXPECT_LE(desk.world.nextStairAt, 600);
}

TEST(BlockStairs, ASixStepStairIsLaidRecycledClimbedAndTakenDown)
{
    BuildDesk desk({Rect{700, 50, 300, 50}});  // top at 100: six steps
    Creature& c = desk.standing({560, 0});
    desk.world.nextStairAt = 0;
    desk.world.startStairs(c, *desk.world.stairCandidate(c));
    const std::vector<TerrainEvent> events = terrainRun(desk, 20);

    std::vector<char> kinds;
    for (const TerrainEvent& e : events) {
        if (e.as<TerrainEvent::StairBlock>())
            kinds.push_back('L');
        else if (const auto* t = e.as<TerrainEvent::StairBlockTaken>())
            kinds.push_back(t->by ? 'T' : 't');
        else if (e.as<TerrainEvent::StairsDone>())
            kinds.push_back('D');
        else if (e.as<TerrainEvent::BlocksStowed>())
            kinds.push_back('S');
    }
    // Lays 1 to 4, takes the lowest, lays the fifth, takes the next, lays the sixth.
    const std::string building(kinds.begin(), kinds.begin() + std::min<std::size_t>(kinds.size(), 9));
    EXPECT_EQ(building, "LLLLTLTLD");
    EXPECT_EQ(kinds.back(), 'S');
    EXPECT_TRUE(desk.world.stairs.empty());
    EXPECT_EQ(c.blocksInHand, 0);
    EXPECT_EQ(c.groundOwner, 1);
    EXPECT_DOUBLE_EQ(c.pos.y, 100);
    const auto* first = events.front().as<TerrainEvent::StairBlock>();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->at, (Vec2{700 - 90 + 7.5, 15}));
}

TEST(BlockStairs, AbandonedStairsComeDownFromTheTopEveryFifteenHundredths)
{
    BuildDesk desk({Rect{700, 50, 300, 50}});
    Creature& c = desk.standing({100, 0});
    desk.world.stairs.push_back(Stair{.id = 1, .base = {610, 0}, .dir = 1, .steps = 6, .built = 3, .first = 1, .climber = c.id});
    c.stair = 1;
    c.blocksInHand = 4;
    desk.world.setSurfacesDirty();
    desk.world.abandonStairs(c);
    EXPECT_FALSE(c.stair);
    EXPECT_EQ(c.blocksInHand, 4);
    ASSERT_EQ(desk.world.stairs.size(), 1u);
    EXPECT_EQ(desk.world.stairs[0].doneAt, 0);

    desk.world.clock = 0.3;
    desk.world.updateStairs(0);
    EXPECT_EQ(desk.world.stairs[0].built, 2);
    EXPECT_DOUBLE_EQ(desk.world.stairs[0].nextTake, 0.45);
    desk.world.clock = 0.45;
    desk.world.updateStairs(0);
    EXPECT_TRUE(desk.world.stairs.empty());
    EXPECT_EQ(c.blocksInHand, 0);
    const auto events = desk.world.drainTerrainEvents();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0], TerrainEvent(TerrainEvent::StairBlockTaken{{610 + 37.5, 37.5}, std::nullopt}));
    EXPECT_EQ(events[2], TerrainEvent(TerrainEvent::BlocksStowed{c.id}));

    // Nothing standing: the stair goes at once and the hands are emptied.
    desk.world.stairs.push_back(Stair{.id = 2, .base = {610, 0}, .dir = 1, .steps = 6, .climber = c.id});
    c.stair = 2;
    c.blocksInHand = 3;
    desk.world.abandonStairs(c);
    EXPECT_TRUE(desk.world.stairs.empty());
    EXPECT_EQ(c.blocksInHand, 0);
}

TEST(BlockStairs, TheClimberAtTheTopCatchesUpToSixBlocksAndDelaysAtFirst)
{
    BuildDesk desk({Rect{700, 40, 300, 50}});  // top at 90: level with the sixth step
    Creature& c = desk.onTop(1, 720);
    desk.world.stairs.push_back(
        Stair{.id = 1, .base = {610, 0}, .dir = 1, .steps = 6, .built = 6, .first = 0, .climber = c.id, .doneAt = 0});
    c.blocksInHand = 4;
    desk.world.setSurfacesDirty();
    std::vector<double> times;
    for (int i = 0; i < 300 && !desk.world.stairs.empty(); ++i) {
        desk.world.clock = i * 0.01;
        const std::int64_t before = desk.world.stairs[0].built;
        desk.world.updateStairs(0);
        if (desk.world.stairs.empty() || desk.world.stairs[0].built != before)
            times.push_back(desk.world.clock);
        EXPECT_LE(c.blocksInHand, 6);
    }
    ASSERT_EQ(times.size(), 6u);
    EXPECT_NEAR(times[1] - times[0], 0.38, 0.011);
    EXPECT_EQ(c.blocksInHand, 0);

    // On its own steps the climber holds the teardown back for up to 4 s.
    BuildDesk held({Rect{700, 50, 300, 50}});
    Creature& d = held.standing({650, 45}, OwnerRange::stairStep.owner(1));
    held.world.stairs.push_back(
        Stair{.id = 1, .base = {610, 0}, .dir = 1, .steps = 6, .built = 6, .climber = d.id, .doneAt = 0});
    held.world.clock = 4;
    held.world.updateStairs(0);
    EXPECT_EQ(held.world.stairs[0].built, 6);
    held.world.clock = 4.01;
    held.world.updateStairs(0);
    EXPECT_EQ(held.world.stairs[0].built, 5);
}

TEST(BlockStairs, MovingTheTargetCrumblesStairsUnderConstructionOnly)
{
    BuildDesk desk({Rect{700, 50, 300, 50}});
    Creature& c = desk.standing({650, 30}, OwnerRange::stairStep.owner(1));
    desk.world.stairs.push_back(Stair{.id = 1, .base = {610, 0}, .dir = 1, .steps = 6, .built = 2, .climber = c.id,
                                      .fromOwner = -1, .toOwner = 1});
    desk.world.stairs.push_back(Stair{.id = 2, .base = {610, 0}, .dir = 1, .steps = 6, .built = 2, .climber = 99,
                                      .doneAt = 0, .fromOwner = -1, .toOwner = 1});
    c.stair = 1;
    c.blocksInHand = 2;
    desk.apply();
    EXPECT_EQ(desk.world.stairs.size(), 2u);
    desk.windows[0].frame.x += 20;
    desk.apply();
    ASSERT_EQ(desk.world.stairs.size(), 1u);
    EXPECT_EQ(desk.world.stairs[0].id, 2);
    EXPECT_FALSE(c.stair);
    EXPECT_EQ(c.blocksInHand, 0);
    EXPECT_EQ(desk.world.drainTerrainEvents(),
              (std::vector<TerrainEvent>{TerrainEvent::StairsCrumbled{{{617.5, 7.5}, {632.5, 22.5}}}}));
}

TEST(BlockStairs, OnlyTheClimberStepsUpAndWalkersCrossNearbyEnds)
{
    BuildDesk desk({Rect{700, 50, 300, 50}});
    Creature& climber = desk.standing({605, 0});
    Creature& other = desk.standing({605, 0});
    desk.world.stairs.push_back(Stair{.id = 1, .base = {610, 0}, .dir = 1, .steps = 6, .built = 2, .climber = climber.id});
    desk.world.setSurfacesDirty();
    const Surface floor = desk.world.builtSurfaces.front();
    const auto up = desk.world.stepAcross(climber, floor, 611);
    ASSERT_TRUE(up);
    EXPECT_EQ(up->ownerID, OwnerRange::stairStep.owner(1));
    EXPECT_FALSE(desk.world.stepAcross(other, floor, 611));

    // Off the end of its own surface a walker crosses onto one within 26 pt.
    Creature& walker = desk.onTop(1, 999);
    BuildDesk side({Rect{100, 280, 300, 20}, Rect{400, 300, 300, 20}});
    Creature& w = side.onTop(1, 399);
    const auto across = side.world.stepAcross(w, *side.top(1), 401);
    ASSERT_TRUE(across);
    EXPECT_EQ(across->ownerID, 2);
    (void)walker;
}

TEST(Rails, OnlyTopsFourHundredTwentyWideTakeARail)
{
    for (const double width : {419.0, 420.0}) {
        BuildDesk desk({Rect{100, 300, width, 100}});
        desk.world.nextRailAt = 0;
        Creature& c = desk.onTop(1, 200);
        EXPECT_EQ(desk.world.railCandidate(c).has_value(), width >= 420) << width;
    }
    BuildDesk off({Rect{100, 300, 600, 100}});
    off.world.nextRailAt = 0;
    off.world.railsOn = false;
    EXPECT_FALSE(off.world.railCandidate(off.onTop(1, 200)));
}

TEST(Rails, ALayerNearTheLeftEndLaysRightwardsThenRidesThreePasses)
{
    BuildDesk desk({Rect{100, 300, 600, 100}});
    desk.world.nextRailAt = 0;
    Creature& c = desk.onTop(1, 200);
    desk.world.startRail(c, *desk.world.railCandidate(c));
    ASSERT_EQ(desk.world.rails.size(), 1u);
    const Rail& rail = desk.world.rails[0];
    EXPECT_TRUE(rail.fromLeft);
    EXPECT_DOUBLE_EQ(rail.minX, 108);
    EXPECT_DOUBLE_EQ(rail.maxX, 692);
    EXPECT_DOUBLE_EQ(rail.cart.x, 692 - 18);
    EXPECT_GE(desk.world.nextRailAt, 420);

    // Until the cart has spent the layer's passes and parked.
    std::vector<TerrainEvent> events;
    bool rode = false;
    for (int i = 0; i < 60 * 60 && !(rode && desk.world.rails[0].cart.passes == 0); ++i) {
        rode = rode || desk.world.rails[0].cart.passes == 3;
        desk.world.step(1.0 / 60);
        for (TerrainEvent& e : desk.world.drainTerrainEvents())
            events.push_back(e);
        ASSERT_LE(desk.world.rails[0].laid, 1.0);
    }
    EXPECT_EQ(desk.world.rails[0].laid, 1.0);
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[0], TerrainEvent(TerrainEvent::RailDone{1}));
    EXPECT_EQ(events[1], TerrainEvent(TerrainEvent::Boarded{1, c.id}));
    int bounces = 0;
    for (const TerrainEvent& e : events)
        if (e.as<TerrainEvent::CartBounce>())
            ++bounces;
    EXPECT_EQ(bounces, 3);
    ASSERT_FALSE(desk.world.rails.empty());
    EXPECT_EQ(desk.world.rails[0].cart.passes, 0);
}

TEST(Rails, TheCartBouncesSlowlyWithoutAnEventAndBrakesWithoutRiders)
{
    BuildDesk desk({Rect{100, 300, 600, 100}});
    Rail rail{.id = 1, .windowID = 1, .y = 400, .minX = 108, .maxX = 692, .fromLeft = true, .laid = 1};
    rail.cart = Cart{.x = 200, .vel = -30, .dir = -1, .passes = 2};
    desk.world.rails.push_back(rail);
    Creature& rider = desk.standing({200, 406}, OwnerRange::cartDeck.owner(1));
    (void)rider;
    desk.world.rails[0].cart.x = 127;
    desk.world.updateRails(0.1);  // speeds up to 82 leftwards and hits the end
    EXPECT_EQ(desk.world.drainTerrainEvents(), (std::vector<TerrainEvent>{TerrainEvent::CartBounce{{108, 400}}}));
    EXPECT_EQ(desk.world.rails[0].cart.dir, 1);
    EXPECT_EQ(desk.world.rails[0].cart.passes, 1);

    // A braking cart that reaches the end at 15 pt/s bounces without an event.
    desk.world.rails[0].cart = Cart{.x = 126.5, .vel = -30, .dir = -1, .passes = 0};
    desk.world.updateRails(0.05);
    EXPECT_TRUE(desk.world.drainTerrainEvents().empty());
    EXPECT_EQ(desk.world.rails[0].cart.dir, 1);
    EXPECT_DOUBLE_EQ(desk.world.rails[0].cart.x, 126);

    desk.world.creatures.clear();
    desk.world.rails[0].cart.vel = 100;
    for (int i = 0; i < 60; ++i)
        desk.world.updateRails(1.0 / 60);
    EXPECT_EQ(desk.world.rails[0].cart.vel, 0);
    EXPECT_EQ(desk.world.rails[0].cart.passes, 0);
}

TEST(Rails, AnOldRailWaitsForItsRidersThenCrumbles)
{
    BuildDesk desk({Rect{100, 300, 600, 100}});
    desk.world.rails.push_back(Rail{.id = 1, .windowID = 1, .y = 400, .minX = 108, .maxX = 692, .laid = 1,
                                    .cart = Cart{.x = 400}});
    Creature& rider = desk.standing({400, 406}, OwnerRange::cartDeck.owner(1));
    desk.world.clock = 721;
    desk.world.updateRails(0.01);
    EXPECT_EQ(desk.world.rails.size(), 1u);
    rider.groundOwner = 1;
    desk.world.updateRails(0.01);
    EXPECT_TRUE(desk.world.rails.empty());
    EXPECT_EQ(desk.world.drainTerrainEvents(),
              (std::vector<TerrainEvent>{TerrainEvent::RailCrumbled{108, 692, 400}}));
}

TEST(Rails, RailsFollowTheirWindowAndCrumbleWhenItNarrows)
{
    BuildDesk desk({Rect{100, 300, 600, 100}});
    desk.world.rails.push_back(Rail{.id = 1, .windowID = 1, .y = 400, .minX = 108, .maxX = 692, .fromLeft = true,
                                    .laid = 1, .cart = Cart{.x = 400}});
    Creature& rider = desk.standing({400, 406}, OwnerRange::cartDeck.owner(1));
    desk.windows[0].frame.x += 50;
    desk.apply();
    ASSERT_EQ(desk.world.rails.size(), 1u);
    EXPECT_DOUBLE_EQ(desk.world.rails[0].minX, 158);
    EXPECT_DOUBLE_EQ(desk.world.rails[0].cart.x, 450);
    EXPECT_DOUBLE_EQ(rider.pos.x, 450);
    desk.windows[0].frame.w = 290;
    desk.apply();
    EXPECT_TRUE(desk.world.rails.empty());
}

TEST(Rails, RidersAndBystandersGetTheirCartChoices)
{
    BuildDesk desk({Rect{100, 300, 600, 100}});
    desk.world.rails.push_back(Rail{.id = 1, .windowID = 1, .y = 400, .minX = 108, .maxX = 692, .laid = 1,
                                    .cart = Cart{.x = 200}});
    auto names = [&](Creature& c) {
        std::vector<std::string> out;
        desk.world.cartChoices(c, [&](std::string_view name, double, std::function<void()>) { out.emplace_back(name); });
        return out;
    };
    Creature& bystander = desk.onTop(1, 400);
    EXPECT_EQ(names(bystander), (std::vector<std::string>{"board"}));
    Creature& rider = desk.standing({200, 406}, OwnerRange::cartDeck.owner(1));
    EXPECT_EQ(names(rider), (std::vector<std::string>{"hopOut", "rideAgain"}));
    EXPECT_TRUE(names(bystander).empty());  // somebody is on the deck
    desk.world.rails[0].cart.passes = 1;
    EXPECT_EQ(names(rider), (std::vector<std::string>{"ride"}));
}

TEST(Rails, ACartWaitingAtItsEndKeepsItsPassesForTheBoarder)
{
    BuildDesk desk({Rect{100, 300, 600, 100}});
    desk.world.rails.push_back(Rail{.id = 1, .windowID = 1, .y = 400, .minX = 108, .maxX = 692, .laid = 1,
                                    .cart = Cart{.x = 674}});
    Creature& c = desk.onTop(1, 600);
    desk.world.board(c, 0, 3);
    EXPECT_EQ(desk.world.rails[0].cart.dir, -1);
    for (int i = 0; i < 10; ++i)
        desk.world.updateRails(1.0 / 60);
    EXPECT_EQ(desk.world.rails[0].cart.passes, 3);
    EXPECT_DOUBLE_EQ(desk.world.rails[0].cart.x, 674);
    desk.world.clock = 2;  // the boarder never came
    desk.world.updateRails(1.0 / 60);
    EXPECT_EQ(desk.world.rails[0].cart.passes, 0);
}
