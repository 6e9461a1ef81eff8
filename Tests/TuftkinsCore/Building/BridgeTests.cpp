// Block bridges, the grapple rope, the glide and the gust.

#include "BuildDesk.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Two window tops at y 500 with `gap` points between them.
BuildDesk bridgeDeskWithGap(double gap)
{
    return BuildDesk({Rect{100, 300, 300, 200}, Rect{400 + gap, 300, 300, 200}});
}

std::vector<BuildEvent> bridgeRunUntilIdle(BuildDesk& desk, Creature& c, double seconds)
{
    std::vector<BuildEvent> out;
    for (double t = 0; t < seconds && (c.building || t < 0.1); t += 1.0 / 60) {
        desk.world.step(1.0 / 60);
        for (BuildEvent& e : desk.world.drainBuildEvents())
            out.push_back(e);
    }
    return out;
}

}  // namespace

TEST(BlockBridges, OnlyGapsBetweenFiftyAndThreeHundredFortyAreOffered)
{
    struct Row {
        double gap;
        bool offered;
    };
    for (const Row row : {Row{40, false}, Row{50, false}, Row{51, true}, Row{100, true}, Row{339, true},
                          Row{340, false}, Row{400, false}}) {
        BuildDesk desk = bridgeDeskWithGap(row.gap);
        Creature& c = desk.onTop(1, 300);
        const auto gap = desk.world.bridgeCandidate(c);
        EXPECT_EQ(gap.has_value(), row.offered) << row.gap;
        if (gap) {
            EXPECT_TRUE(gap->fromLeft);
            EXPECT_EQ(gap->to.ownerID, 2);
        }
    }
}

TEST(BlockBridges, FloorsAndTheLimitOfFourOfferNoBridge)
{
    BuildDesk desk = bridgeDeskWithGap(100);
    EXPECT_FALSE(desk.world.bridgeCandidate(desk.standing({300, 0})));
    Creature& c = desk.onTop(1, 300);
    for (int i = 0; i < 4; ++i)
        desk.world.bridges.push_back(Bridge{.id = 10 + i, .y = 100, .minX = 0, .maxX = 10});
    EXPECT_FALSE(desk.world.bridgeCandidate(c));
    desk.world.bridges.pop_back();
    EXPECT_TRUE(desk.world.bridgeCandidate(c));
}

TEST(BlockBridges, ABlockedRightGapFallsBackToTheLeft)
{
    BuildDesk desk({Rect{100, 300, 200, 200}, Rect{400, 300, 200, 200}, Rect{700, 300, 200, 200}});
    Creature& c = desk.onTop(2, 500);
    auto gap = desk.world.bridgeCandidate(c);
    ASSERT_TRUE(gap);
    EXPECT_TRUE(gap->fromLeft);
    desk.world.bridges.push_back(Bridge{.id = 9, .y = 500, .minX = 600, .maxX = 700, .leftOwner = 2, .rightOwner = 3});
    gap = desk.world.bridgeCandidate(c);
    ASSERT_TRUE(gap);
    EXPECT_FALSE(gap->fromLeft);
    EXPECT_EQ(gap->to.ownerID, 1);
}

TEST(BlockBridges, TheBuilderLaysSevenBlocksOverAHundredPointGapThenCrosses)
{
    BuildDesk desk = bridgeDeskWithGap(100);
    Creature& c = desk.onTop(1, 300);
    desk.world.startBridge(c);
    ASSERT_EQ(desk.world.bridges.size(), 1u);
    EXPECT_EQ(desk.world.bridges[0].totalBlocks(), 7);
    EXPECT_EQ(c.building, 1);

    const std::vector<BuildEvent> events = bridgeRunUntilIdle(desk, c, 20);
    std::vector<double> blockXs;
    for (const BuildEvent& e : events)
        if (const auto* b = e.as<BuildEvent::BridgeBlock>())
            blockXs.push_back(b->at.x);
    ASSERT_EQ(blockXs.size(), 7u);
    EXPECT_DOUBLE_EQ(blockXs.front(), 407.5);
    EXPECT_DOUBLE_EQ(blockXs.back(), 400 + 100 - 7.5);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back(), BuildEvent(BuildEvent::BridgeDone{1}));
    EXPECT_FALSE(c.building);
    EXPECT_EQ(c.activity, Activity::walk);
    EXPECT_EQ(c.facing, 1);

    // The finished span is walkable and the builder walks across it.
    desk.run(3);
    EXPECT_GT(c.pos.x, 500);
    EXPECT_DOUBLE_EQ(c.pos.y, 500);
    EXPECT_TRUE(desk.world.drainBuildEvents().empty());
}

TEST(BlockBridges, BlocksComeEveryThirtyEightHundredthsOnceAtTheEdge)
{
    BuildDesk desk = bridgeDeskWithGap(100);
    Creature& c = desk.onTop(1, 392);  // the work spot before the first block
    desk.world.startBridge(c);
    const Surface s = *desk.top(1);
    ASSERT_TRUE(desk.world.updateBuilding(c, 0.01, s));
    EXPECT_EQ(desk.world.bridges[0].blocks, 1);
    EXPECT_EQ(c.activity, Activity::special);
    EXPECT_DOUBLE_EQ(c.buildTimer, 0.38);

    // With two blocks laid the builder stands on its bridge at 424.
    desk.world.bridges[0].blocks = 2;
    desk.world.setSurfacesDirty();
    c.pos = {424, 500};
    c.groundOwner = OwnerRange::bridgeSpan.owner(1);
    const Surface deck = desk.world.bridgeSurfaces().front();
    desk.world.updateBuilding(c, 0.37, deck);
    EXPECT_EQ(desk.world.bridges[0].blocks, 2);
    desk.world.updateBuilding(c, 0.02, deck);
    EXPECT_EQ(desk.world.bridges[0].blocks, 3);
    EXPECT_EQ(desk.world.drainBuildEvents().back(), BuildEvent(BuildEvent::BridgeBlock{{437.5, 500}, 1}));
}

TEST(BlockBridges, ABuilderWithNowhereToStandGivesUpAndAnUnbuiltBridgeGoes)
{
    BuildDesk desk = bridgeDeskWithGap(100);
    Creature& c = desk.onTop(1, 392);
    desk.world.startBridge(c);
    // Standing on the window top, the work spot lies just inside it; put the
    // creature out at the far end so its next step leaves the top.
    const Surface s = *desk.top(1);
    c.pos.x = s.minX;
    desk.world.bridges[0].blocks = 0;
    desk.world.bridges[0].minX = s.minX - 40;  // work spot off the top
    c.pos.x = s.minX + 0.1;
    EXPECT_TRUE(desk.world.updateBuilding(c, 0.1, s));
    EXPECT_FALSE(c.building);
    EXPECT_TRUE(desk.world.bridges.empty());
}

TEST(BlockBridges, MovingAWindowCrumblesTheBridgesEndingOnIt)
{
    BuildDesk desk({Rect{100, 300, 300, 200}, Rect{500, 300, 300, 200}, Rect{100, 600, 300, 100},
                    Rect{500, 600, 300, 100}});
    desk.world.bridges.push_back(
        Bridge{.id = 1, .y = 500, .minX = 400, .maxX = 500, .fromLeft = true, .leftOwner = 1, .rightOwner = 2, .blocks = 3});
    desk.world.bridges.push_back(
        Bridge{.id = 2, .y = 700, .minX = 400, .maxX = 500, .fromLeft = true, .leftOwner = 3, .rightOwner = 4});
    desk.world.bridges.push_back(
        Bridge{.id = 3, .y = 700, .minX = 400, .maxX = 500, .fromLeft = false, .leftOwner = 3, .rightOwner = 4});
    Creature& builder = desk.onTop(1, 390);
    builder.building = 1;
    desk.apply();
    EXPECT_EQ(desk.world.bridges.size(), 3u);
    EXPECT_TRUE(desk.world.drainBuildEvents().empty());

    desk.windows[1].frame.x += 20;
    desk.windows[3].frame.x += 20;
    desk.apply();
    EXPECT_TRUE(desk.world.bridges.empty());
    EXPECT_FALSE(builder.building);
    EXPECT_EQ(desk.world.drainBuildEvents(),
              (std::vector<BuildEvent>{BuildEvent::BridgeCrumbled{400, 445, 500}}));
    EXPECT_TRUE(desk.world.drainBuildEvents().empty());
}

TEST(Grapple, HookSurfacesMustRiseMoreThanTheJumpAndBeWide)
{
    struct Row {
        Rect frame;
        bool target;
    };
    // Tops at 250 and 300 over a floor creature; maxJumpHeight 320 makes 272 the threshold.
    for (const Row row : {Row{{300, 150, 300, 100}, false}, Row{{300, 200, 300, 100}, true},
                          Row{{300, 200, 60, 100}, false}, Row{{300, 200, 61, 100}, true},
                          Row{{300, 560, 300, 60}, false}}) {
        BuildDesk desk({row.frame});
        Creature& c = desk.standing({400, 0});
        EXPECT_EQ(desk.world.grappleTarget(c).has_value(), row.target) << row.frame.y + row.frame.h;
    }
}

TEST(Grapple, TheHookGoesAboveTheCreatureButTwentyFourInFromTheEnds)
{
    BuildDesk desk({Rect{110, 200, 300, 100}});
    EXPECT_EQ(desk.world.grappleTarget(desk.standing({10, 0})), (Vec2{134, 300}));
    EXPECT_EQ(desk.world.grappleTarget(desk.standing({200, 0})), (Vec2{200, 300}));
    EXPECT_EQ(desk.world.grappleTarget(desk.standing({500, 0})), (Vec2{386, 300}));
}

TEST(Grapple, TheRopePullsUntilTwentyTwoPointsShortThenLetsGo)
{
    BuildDesk desk;
    Creature& c = desk.standing({100, 0});
    desk.world.startGrapple(c, {100, 300});
    EXPECT_EQ(desk.world.drainBuildEvents(), (std::vector<BuildEvent>{BuildEvent::Grapple{c.id}}));
    EXPECT_EQ(c.activity, Activity::airborne);
    EXPECT_FALSE(c.groundOwner);

    c.pos = {100, 326 - 22};
    EXPECT_TRUE(desk.world.updateGrapple(c, 0.01));
    EXPECT_TRUE(c.grapple);
    c.pos = {100, 326 - 21.9};
    EXPECT_FALSE(desk.world.updateGrapple(c, 0.01));
    EXPECT_FALSE(c.grapple);
    EXPECT_EQ(c.vel, (Vec2{-90, 360}));  // facing -1: the hook was not right of it

    // Over time a real rope carries it up onto the window top.
    BuildDesk high({Rect{300, 200, 300, 100}});
    Creature& d = high.standing({400, 0});
    high.world.startGrapple(d, *high.world.grappleTarget(d));
    for (int i = 0; i < 120 && !d.groundOwner; ++i)
        high.world.step(1.0 / 60);
    EXPECT_EQ(d.groundOwner, 1);
    EXPECT_DOUBLE_EQ(d.pos.y, 300);
}

TEST(Glide, HighWindowTopsGlideTowardsTheNearerEnd)
{
    struct Row {
        double topY;
        double x;
        std::optional<double> dir;
    };
    for (const Row row : {Row{219, 200, std::nullopt}, Row{221, 200, -1}, Row{221, 400, 1}, Row{221, 300, 1}}) {
        BuildDesk desk({Rect{100, row.topY - 100, 400, 100}});
        Creature& c = desk.onTop(1, row.x);
        EXPECT_EQ(desk.world.glideTarget(c), row.dir) << row.topY << " " << row.x;
    }
    BuildDesk desk({Rect{100, 400, 400, 100}});
    Creature& c = desk.onTop(1, 150);
    desk.world.startGlide(c, -1);
    EXPECT_TRUE(c.gliding);
    EXPECT_EQ(c.vel, (Vec2{-150, 220}));
    desk.run(6);
    EXPECT_FALSE(c.gliding);
    EXPECT_EQ(c.groundOwner, -1);
}

TEST(Gust, CreaturesNearTheFloorTurnIntoTheWindAndSomeAreBlownAway)
{
    BuildDesk desk({Rect{600, 150, 300, 100}});
    std::vector<Creature*> low;
    for (int i = 0; i < 12; ++i)
        low.push_back(&desk.standing({50.0 + 40 * i, 0}));
    Creature& crouching = desk.standing({560, 0});
    crouching.activity = Activity::crouch;
    Creature& high = desk.onTop(1, 700);  // 250 above the floor
    desk.world.gust(1);
    int blown = 0;
    for (Creature* c : low) {
        EXPECT_EQ(c->facing, -1);
        if (c->activity == Activity::airborne) {
            ++blown;
            EXPECT_GE(c->vel.x, 120);
            EXPECT_LE(c->vel.x, 220);
            EXPECT_FALSE(c->groundOwner);
        } else {
            EXPECT_EQ(c->idleVariant, "look");
        }
    }
    EXPECT_GT(blown, 0);
    EXPECT_LT(blown, 12);
    EXPECT_EQ(crouching.facing, 1);
    EXPECT_EQ(crouching.activity, Activity::crouch);
    EXPECT_EQ(high.facing, 1);
    EXPECT_EQ(high.activity, Activity::idle);
}

TEST(BlockBridges, ABuilderDroppedOnTheFloorLeavesItsBridgeAsItIs)
{
    BuildDesk desk = bridgeDeskWithGap(100);
    Creature& c = desk.onTop(1, 392);
    desk.world.startBridge(c);
    desk.run(1.0);
    const std::int64_t laid = desk.world.bridges.at(0).blocks;
    ASSERT_GT(laid, 0);
    ASSERT_TRUE(c.building);

    // Picked up and dropped on the floor, 500 pt below the bridge.
    desk.world.beginDrag(c, c.pos, 1);
    desk.world.drag(c, {420, 40}, 1.1);
    desk.world.endDrag(c, 1.2);
    desk.run(0.5);
    EXPECT_FALSE(c.building);  // it left its work on landing
    desk.run(12);
    EXPECT_EQ(desk.world.bridges.at(0).blocks, laid);
    for (const BuildEvent& e : desk.world.drainBuildEvents())
        EXPECT_FALSE(e.as<BuildEvent::BridgeDone>());
}
