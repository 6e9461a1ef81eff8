// Whole routes followed on small desks: the plan, then the world stepped
// until the creature stands on its goal or a generous time runs out.

#include "Building/BuildDesk.h"
#include "Engine/World.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

struct RouteDesk : BuildDesk {
    using BuildDesk::BuildDesk;

    // Steps until the creature's expedition is over or the time runs out;
    // true when it ended without giving up.
    bool follow(const Creature& c, double seconds)
    {
        for (double t = 0; t < seconds && c.expedition; t += 1.0 / 30)
            world.step(1.0 / 30);
        return !c.expedition && gaveUp(c) == 0;
    }

    std::size_t gaveUp(const Creature& c) const
    {
        return static_cast<std::size_t>(
            std::count(world.expeditionEvents.begin(), world.expeditionEvents.end(),
                       ExpeditionEvent(ExpeditionEvent::GaveUp{c.id})));
    }

    std::vector<LegMethod> legsDone(const Creature& c) const
    {
        std::vector<LegMethod> done;
        for (const ExpeditionEvent& e : world.expeditionEvents)
            if (const auto* d = e.as<ExpeditionEvent::LegDone>(); d && d->by == c.id)
                done.push_back(d->method);
        return done;
    }
};

}  // namespace

TEST(RouteFollow, ACreatureWalksABridgeThatAlreadySpansTheGap)
{
    // Two tops 400 pt up with a 100 pt gap: dropping and climbing back up
    // costs more than crossing.
    RouteDesk desk({Rect{100, 0, 300, 400}, Rect{500, 0, 300, 400}});
    Creature& builder = desk.onTop(1, 200);
    desk.world.startBridge(builder);
    ASSERT_TRUE(builder.building);
    desk.run(20);
    ASSERT_EQ(desk.world.bridges.size(), 1u);
    ASSERT_TRUE(desk.world.bridges[0].isComplete());

    Creature& c = desk.onTop(1, 150);
    ASSERT_TRUE(desk.world.startExpedition(c, ExpeditionGoal::Plant{2}));
    const std::vector<LegMethod> planned = c.expedition->methods();
    EXPECT_EQ(std::count(planned.begin(), planned.end(), LegMethod::bridge), 0);
    ASSERT_TRUE(desk.follow(c, 120));
    EXPECT_EQ(c.groundOwner, 2);
    EXPECT_EQ(desk.world.bridges.size(), 1u);
}

TEST(RouteFollow, ABridgeLegBuildsTowardsItsOwnTargetNotTheNearestGap)
{
    // The builder's own choice would be the gap to the right; the route
    // leads left.
    RouteDesk desk({Rect{100, 0, 200, 400}, Rect{400, 0, 200, 400}, Rect{700, 0, 200, 400}});
    Creature& c = desk.onTop(2, 500);
    ASSERT_TRUE(desk.world.startExpedition(c, ExpeditionGoal::Plant{1}));
    EXPECT_EQ(c.expedition->methods(), std::vector<LegMethod>{LegMethod::bridge});
    ASSERT_TRUE(desk.follow(c, 120));
    EXPECT_EQ(c.groundOwner, 1);
    ASSERT_EQ(desk.world.bridges.size(), 1u);
    EXPECT_EQ(desk.world.bridges[0].leftOwner, 1);
    EXPECT_EQ(desk.world.bridges[0].rightOwner, 2);
    EXPECT_TRUE(desk.world.bridges[0].isComplete());
    EXPECT_EQ(desk.legsDone(c), std::vector<LegMethod>{LegMethod::bridge});
}

TEST(RouteFollow, ATopAFewPointsHigherOverTheWayIsReachedByStepOrJump)
{
    // Window 1 stands in front; window 2 behind it shows its top 10 pt
    // higher, over part of window 1's top.
    struct Row {
        std::string name;
        Rect behind;
        LegMethod method;
    };
    const std::vector<Row> rows{
        {"wholly over the way: jump up", Rect{450, 0, 100, 310}, LegMethod::jump},
        {"reaching past the right end: step up there", Rect{500, 0, 300, 310}, LegMethod::walk},
        {"reaching past the left end: step up there", Rect{200, 0, 300, 310}, LegMethod::walk},
    };
    for (const Row& row : rows) {
        // Narrow enough that walking beats dropping to the floor and
        // jumping up again.
        RouteDesk desk({Rect{400, 0, 200, 300}, row.behind});
        Creature& c = desk.onTop(1, 500);
        ASSERT_TRUE(desk.world.startExpedition(c, ExpeditionGoal::Plant{2})) << row.name;
        EXPECT_EQ(c.expedition->methods(), std::vector<LegMethod>{row.method}) << row.name;
        EXPECT_TRUE(desk.follow(c, 120)) << row.name;
        EXPECT_EQ(c.groundOwner, 2) << row.name;
        EXPECT_EQ(desk.legsDone(c), std::vector<LegMethod>{row.method}) << row.name;
    }
}

TEST(RouteFollow, AClimbAGrappleABridgeAndAGlideTakeACreatureFromTheFloorToItsWindow)
{
    // A wide, tall display. Each top is reachable only the one way:
    // window 1 (480 up, room for stairs beside it) by stairs from the floor;
    // window 2 (420 higher, too narrow for stairs) by rope from window 1;
    // window 3 by a bridge from window 2, the only top near enough to it;
    // window 4 (650 up, out of every reach from below) by gliding down from
    // window 3, over a top wide enough to catch the long glide (it comes
    // down about 1100 pt out).
    RouteDesk desk({Rect{100, 0, 300, 480}, Rect{480, 0, 100, 900}, Rect{900, 0, 500, 900},
                    Rect{1500, 0, 1060, 650}});
    desk.world.setEnvironment({Rect{0, 0, 2560, 1440}}, desk.windows, {std::nullopt});
    Creature& c = desk.standing({700, 0});
    ASSERT_TRUE(desk.world.startExpedition(c, ExpeditionGoal::Plant{4}));
    const std::vector<LegMethod> methods{LegMethod::climb, LegMethod::grapple, LegMethod::bridge, LegMethod::glide};
    EXPECT_EQ(c.expedition->methods(), methods);
    ASSERT_TRUE(desk.follow(c, 300));
    EXPECT_EQ(c.groundOwner, 4);
    EXPECT_EQ(desk.legsDone(c), methods);
}

TEST(RouteFollow, AJumpFromTheFloorComesDownOnItsTargetNotOnATopJustAboveIt)
{
    // Window 2 stands behind window 1 and shows its top 20 pt higher, over
    // the middle of window 1's top: a jump from under the middle would come
    // down on window 2 every time.
    RouteDesk desk({Rect{400, 0, 300, 150}, Rect{520, 0, 100, 170}});
    Creature& c = desk.standing({900, 0});
    ASSERT_TRUE(desk.world.startExpedition(c, ExpeditionGoal::Plant{1}));
    ASSERT_EQ(c.expedition->methods(), std::vector<LegMethod>{LegMethod::jump});
    ASSERT_TRUE(desk.follow(c, 120));
    EXPECT_EQ(c.groundOwner, 1);
    EXPECT_EQ(desk.legsDone(c), std::vector<LegMethod>{LegMethod::jump});
}

TEST(RouteFollow, ABridgeRouteCrossesATopInTheGapWithABridgeToItAndOneOn)
{
    // Three tops in a row at one height, too high to go round by the floor.
    RouteDesk desk({Rect{100, 0, 200, 500}, Rect{400, 0, 60, 500}, Rect{560, 0, 200, 500}});
    Creature& c = desk.onTop(1, 200);
    ASSERT_TRUE(desk.world.startExpedition(c, ExpeditionGoal::Plant{3}));
    const std::vector<LegMethod> twoBridges{LegMethod::bridge, LegMethod::bridge};
    EXPECT_EQ(c.expedition->methods(), twoBridges);
    ASSERT_TRUE(desk.follow(c, 120));
    EXPECT_EQ(c.groundOwner, 3);
    EXPECT_EQ(desk.legsDone(c), twoBridges);
    ASSERT_EQ(desk.world.bridges.size(), 2u);
    for (const Bridge& b : desk.world.bridges) {
        EXPECT_TRUE(b.isComplete());
        EXPECT_TRUE(b.maxX <= 400 || b.minX >= 460) << "a bridge through window 2 from " << b.minX << " to " << b.maxX;
    }
}

TEST(RouteFollow, ATakeOffPointFarAcrossTheFloorIsReachedBeforeTheLegRunsOutOfTime)
{
    // About 15 s of walking to the take-off point before a jump allowed 12 s.
    RouteDesk desk({Rect{100, 0, 200, 200}});
    Creature& c = desk.standing({1400, 0});
    ASSERT_TRUE(desk.world.startExpedition(c, ExpeditionGoal::Plant{1}));
    ASSERT_EQ(c.expedition->methods(), std::vector<LegMethod>{LegMethod::jump});
    ASSERT_TRUE(desk.follow(c, 120));
    EXPECT_EQ(c.groundOwner, 1);
    EXPECT_EQ(desk.legsDone(c), std::vector<LegMethod>{LegMethod::jump});
    EXPECT_LT(desk.world.clock, 25);
}
