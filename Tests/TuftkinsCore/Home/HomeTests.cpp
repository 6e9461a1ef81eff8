#include "HomeDesk.h"

#include <gtest/gtest.h>

TEST(HangingHome, PorchAndPointerAreaHangUnderThePanel)
{
    HomeDesk desk;
    HOME_NEEDS_PORCH(desk);
    EXPECT_EQ(*desk.porch(), (Surface{OwnerRange::notchPorch, Surface::Kind::plant, 708, 400, 470}));
    EXPECT_EQ(*desk.world.homeRect(), (Rect{398, 704, 76, 60}));
    EXPECT_EQ(*desk.world.pantrySpot(), (Vec2{458, 708}));
    EXPECT_EQ(*desk.world.mailboxSpot(), (Vec2{408, 708}));
    EXPECT_EQ(*desk.world.barrelSpot(), (Vec2{440, 708}));
}

TEST(HangingHome, TheNestHutStandsInWhileTheHomeIsAway)
{
    HomeDesk nest(false);
    HOME_NEEDS_HUT(nest);
    const Surface hut = *nest.hut();
    EXPECT_EQ(nest.porch(), hut);
    EXPECT_EQ(*nest.world.homeRect(), (Rect{hut.minX - 8, hut.y - 6, 114, 86}));

    // In compact mode without a hanging home there is no home at all.
    nest.world.setCompact(true);
    EXPECT_FALSE(nest.world.homePorch());
    EXPECT_FALSE(nest.world.homeRect());
}

TEST(HangingHome, StageGrowsWithCareAndTreeSessions)
{
    struct Case {
        std::int64_t care;
        std::int64_t sessions;
        std::int64_t stage;
    };
    const Case cases[] = {{14, 0, 0},  {15, 0, 1}, {0, 14, 1}, {45, 0, 2},  {3, 14, 2}, {119, 0, 2},
                          {120, 0, 3}, {0, 39, 2}, {0, 40, 3}, {240, 0, 4}, {30, 70, 4}};
    for (const Case& c : cases) {
        World world(1);
        world.homeCare = c.care;
        if (c.sessions > 0) {
            Bonsai a, b;
            a.sessions = c.sessions / 2;
            b.sessions = c.sessions - a.sessions;
            world.bonsaiBook.trees = {a, b};
        }
        EXPECT_EQ(world.houseStage(), c.stage) << "care " << c.care << " sessions " << c.sessions;
    }
}

TEST(HangingHome, ANudgeBringsTheSleeperOutUnlessCalm)
{
    HomeDesk desk;
    HOME_NEEDS_PORCH(desk);
    World& w = desk.world;
    auto sleeper = addIdleCreature(w, 1, {435, 708});
    sleeper->homeHouse = -1;
    sleeper->homeUntil = 500;
    auto onPorch = desk.standOn(2, *desk.porch(), 420);
    w.cursor = Vec2{600, 600};

    w.clock = 10;
    ASSERT_TRUE(w.nudgeHome());
    EXPECT_EQ(sleeper->homeUntil, 10);
    EXPECT_TRUE(sleeper->wavesOnWaking);
    EXPECT_EQ(onPorch->activity, Activity::idle);
    EXPECT_EQ(w.drainHomeEvents(), (std::vector<HomeEvent>{HomeEvent::Nudged{{435, 708}}, HomeEvent::CameOut{1}}));

    // Four seconds later nothing happens.
    w.clock = 14;
    EXPECT_FALSE(w.nudgeHome());
    EXPECT_TRUE(w.drainHomeEvents().empty());

    // Calm: the sleeper stays in and the porch waves toward the pointer.
    sleeper->homeUntil = 500;
    w.calm = true;
    w.clock = 15.5;
    ASSERT_TRUE(w.nudgeHome());
    EXPECT_EQ(sleeper->homeUntil, 500);
    EXPECT_EQ(onPorch->activity, Activity::wave);
    EXPECT_EQ(onPorch->timer, 1.4);
    EXPECT_EQ(onPorch->facing, 1);
}

TEST(HangingHome, APointerRestingOnTheHomeNudgesAfterAMoment)
{
    HomeDesk desk;
    HOME_NEEDS_PORCH(desk);
    World& w = desk.world;
    w.cursor = Vec2{430, 730};
    w.clock = 1;
    w.updateHover();
    EXPECT_EQ(w.homeHoverSince, 1);
    w.clock = 1.4;
    w.updateHover();
    EXPECT_EQ(w.homeNudgedAt, -100);
    w.clock = 1.5;
    w.updateHover();
    EXPECT_EQ(w.homeNudgedAt, 1.5);
    w.cursor = Vec2{100, 100};
    w.updateHover();
    EXPECT_FALSE(w.homeHoverSince);
}

TEST(HangingHome, NestOffersGoingInsideToTwoAtMost)
{
    HomeDesk desk(false);
    HOME_NEEDS_HUT(desk);
    World& w = desk.world;
    const Surface hut = *desk.hut();
    auto c = desk.standOn(1, hut, hut.minX + 50);
    c->energy = 0.9;
    auto offers = homeOffers([&](const Brain::Add& add) { w.nestChoices(*c, add); });
    ASSERT_EQ(offers.size(), 1u);
    EXPECT_EQ(offers[0].name, "goInside");
    EXPECT_EQ(offers[0].weight, 0.6);
    offers[0].start();
    EXPECT_EQ(c->targetX, hut.minX + 22);
    EXPECT_EQ(c->groveTask, GroveVisit{GroveVisit::NestHome{}});
    EXPECT_EQ(c->activity, Activity::walk);

    w.clock = 100;
    w.isNight = true;
    w.goInsideNest(*c);
    EXPECT_EQ(c->homeHouse, -2);
    EXPECT_GE(*c->homeUntil, 220);
    EXPECT_LE(*c->homeUntil, 400);
    EXPECT_EQ(w.lastHomeArrival, 100);
    EXPECT_EQ(c->activity, Activity::sleep);

    auto second = addIdleCreature(w, 2, {0, 0});
    second->homeHouse = -2;
    second->homeUntil = 900;
    auto third = desk.standOn(3, hut, hut.minX + 60);
    EXPECT_TRUE(homeOffers([&](const Brain::Add& add) { w.nestChoices(*third, add); }).empty());
    second->homeUntil.reset();
    EXPECT_EQ(homeOffers([&](const Brain::Add& add) { w.nestChoices(*third, add); }).at(0).weight, 2.0);
}
