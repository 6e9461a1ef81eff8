#include "Engine/World.h"
#include "TestEvents.h"
#include "TestWorld.h"

#include <gtest/gtest.h>

namespace {

struct HobbyDesk {
    World world{9};

    explicit HobbyDesk(std::vector<WindowInfo> windows = {}, Rect screen = screen0)
    {
        world.setEnvironment({screen}, windows, {std::nullopt});
    }

    Creature& onFloor(std::int64_t id, double x)
    {
        auto c = addIdleCreature(world, id, {x, 0});
        c->groundOwner = -1;
        c->timer = 5;
        return *c;
    }
};

TEST(WorkHobbies, OnlyMaxHobbiesHobbiesAtATime)
{
    HobbyDesk desk;
    Creature& a = desk.onFloor(1, 300);
    Creature& b = desk.onFloor(2, 600);
    ASSERT_TRUE(desk.world.canStartHobby(a));
    ASSERT_TRUE(desk.world.startHobby(a, Craft::garden, false));
    EXPECT_TRUE(a.job->isHobby());
    EXPECT_FALSE(desk.world.canStartHobby(b));
    desk.world.maxHobbies = 2;
    EXPECT_TRUE(desk.world.canStartHobby(b));
    desk.world.userActive = false;
    EXPECT_FALSE(desk.world.canStartHobby(b));
}

TEST(WorkHobbies, RestAfterAHobbyKeepsTheNextOneAway)
{
    HobbyDesk desk;
    Creature& a = desk.onFloor(1, 300);
    ASSERT_TRUE(desk.world.startHobby(a, Craft::garden, false));
    desk.world.endJob(1);
    EXPECT_FALSE(a.job);
    EXPECT_GE(a.hobbyRestUntil, desk.world.clock + 150);
    EXPECT_LE(a.hobbyRestUntil, desk.world.clock + 420);
    EXPECT_FALSE(desk.world.canStartHobby(a));
}

TEST(WorkHobbies, TheAutomaticSnailNeedsAWideScreenAndIsTheOnlyOne)
{
    // Seeds whose floor draw falls under 0.45 would bring the snail out.
    int snails = 0;
    for (std::uint64_t seed = 1; seed <= 40; ++seed) {
        for (double width : {700.0, 1000.0}) {
            HobbyDesk desk({}, Rect{0, 0, width, 800});
            desk.world.rng = SplitMix64(seed);
            Creature& c = desk.onFloor(1, 100);
            ASSERT_TRUE(desk.world.startHobby(c, Craft::garden, false));
            if (width <= 700) {
                EXPECT_FALSE(c.job->snail) << seed;
                continue;
            }
            if (!c.job->snail)
                continue;
            ++snails;
            EXPECT_EQ(c.job->snail->x, 260);  // kept 260 from the screen edge
            EXPECT_EQ(c.job->shelfStyle, ShelfStyle::snail);
            EXPECT_EQ(c.job->shelfSide, 1);
            // A second hobbyist never gets a second snail.
            desk.world.maxHobbies = 5;
            for (std::int64_t id = 2; id < 8; ++id) {
                Creature& d = desk.onFloor(id, 500);
                ASSERT_TRUE(desk.world.startHobby(d, Craft::garden, false));
                EXPECT_FALSE(d.job->snail);
            }
        }
    }
    EXPECT_GT(snails, 0);
}

TEST(WorkHobbies, TheNearPointerCommandCanAddASecondSnail)
{
    HobbyDesk desk;
    desk.world.maxHobbies = 5;
    Creature& a = desk.onFloor(1, 100);
    a.job = Job(Craft::garden, Job::Kind::hobby, std::nullopt, 1, 0);
    a.job->snail = Job::SnailShelf{0, 300};
    a.job->shelfSide = 1;
    desk.onFloor(2, 900);
    desk.world.cursor = Vec2{880, 10};
    ASSERT_TRUE(desk.world.startHobbyNearCursor(std::nullopt, std::nullopt, ShelfStyle::snail));
    Creature& b = *desk.world.creature(2);
    ASSERT_TRUE(b.job);
    ASSERT_TRUE(b.job->snail);
    EXPECT_EQ(b.job->snail->x, 740);
    EXPECT_EQ(b.job->shelfStyle, ShelfStyle::snail);
}

TEST(WorkHobbies, WallShelvesKeepTheirDistanceOrFallBackToTheFloor)
{
    HobbyDesk desk;
    desk.world.maxHobbies = 10;
    // Six earlier wall shelves fill every height the draw can reach.
    for (std::int64_t id = 10; id < 16; ++id) {
        auto d = addIdleCreature(desk.world, id, {500, 0});
        d->job = Job(Craft::garden, Job::Kind::hobby, std::nullopt, 1, 0);
        d->job->wall = Job::WallShelf{0, 256.0 + 32 * static_cast<double>(id - 10)};
    }
    auto c = addIdleCreature(desk.world, 1, {100, 400});
    c->groundOwner = 99;  // a window top with no room for a shelf: off the floor
    desk.world.surfaces.push_back(Surface{99, Surface::Kind::windowTop, 400, 0, 200});
    EXPECT_FALSE(desk.world.startHobby(*c, Craft::garden, true));
    EXPECT_FALSE(c->job);
}

TEST(WorkHobbies, AWallShelfJutsFromTheNearerScreenEdge)
{
    HobbyDesk desk;
    Creature& c = desk.onFloor(1, 900);
    ASSERT_TRUE(desk.world.startHobby(c, Craft::garden, true));
    ASSERT_TRUE(c.job->wall);
    EXPECT_EQ(c.job->shelfSide, -1);
    EXPECT_GE(c.job->wall->y, 800 * 0.32);
    EXPECT_LE(c.job->wall->y, 800 * 0.72);
    const ShelfStyle want = (c.job->seed >> 11) & 1 ? ShelfStyle::treehouse : ShelfStyle::branch;
    EXPECT_EQ(c.job->shelfStyle, want);
    const auto shelf = desk.world.jobShelf(*c.job, 1);
    ASSERT_TRUE(shelf);
    EXPECT_EQ(shelf->maxX, 1000);
    EXPECT_EQ(shelf->minX, 1000 - World::shelfWidth);
}

TEST(WorkHobbies, AFloatLandsOnItsTargetAndGivesUpAfterThirtySeconds)
{
    HobbyDesk desk({window(7, {300, 100, 400, 300})});
    Creature& c = desk.onFloor(1, 100);
    desk.world.startFloat(c, {500, 400}, Ride::balloon);
    EXPECT_EQ(c.activity, Activity::float_);
    EXPECT_EQ(c.ride, Ride::balloon);
    EXPECT_EQ(eventsOf<WorldEvent::TookOff>(desk.world).size(), 1u);
    for (int i = 0; i < 60 * 25 && c.activity == Activity::float_; ++i)
        desk.world.step(1.0 / 60);
    EXPECT_EQ(c.groundOwner, 7);
    EXPECT_EQ(c.pos, (Vec2{500, 400}));
    EXPECT_EQ(eventsOf<WorldEvent::Landed>(desk.world).size(), 1u);

    // Held back far below, the ride still ends at 30 s, put on its target.
    HobbyDesk far({window(7, {300, 100, 400, 300})});
    Creature& d = far.onFloor(1, 100);
    far.world.startFloat(d, {500, 400}, Ride::leaf);
    double flown = 0;
    while (d.activity == Activity::float_ && flown < 40) {
        d.pos = {100, 0};
        d.vel = Vec2::zero();
        far.world.step(0.05);
        flown += 0.05;
    }
    EXPECT_NEAR(flown, 30, 0.06);
    EXPECT_EQ(d.groundOwner, 7);
}

TEST(WorkHobbies, AFloatWithNothingBelowTheTargetFalls)
{
    HobbyDesk desk;
    Creature& c = desk.onFloor(1, 100);
    desk.world.startFloat(c, {500, 300}, Ride::seed);
    for (int i = 0; i < 60 * 31 && c.activity == Activity::float_; ++i)
        desk.world.step(1.0 / 60);
    EXPECT_NE(c.groundOwner, std::optional<std::int64_t>(-1));
    EXPECT_TRUE(c.activity == Activity::airborne || c.pos.y < 300);
}

TEST(WorkHobbies, VisitorLeavesWhenTheWorkerTravelsAgain)
{
    HobbyDesk desk;
    Creature& w = desk.onFloor(1, 500);
    w.job = Job(Craft::garden, Job::Kind::hobby, std::nullopt, 1, 0);
    w.job->phase = Job::Phase::working;
    w.job->spot = Vec2{560, 0};
    Creature& v = desk.onFloor(2, 200);
    ASSERT_EQ(desk.world.workerToVisit(v), &w);
    desk.world.startVisit(v, w);
    const Surface floor{-1, Surface::Kind::floor, 0, 0, 1000};
    EXPECT_TRUE(desk.world.updateVisit(v, 0.1, floor));
    EXPECT_EQ(v.visitingID, 1);
    EXPECT_EQ(v.activity, Activity::walk);
    // A finished worker keeps its visitor.
    w.job->phase = Job::Phase::finished;
    EXPECT_TRUE(desk.world.updateVisit(v, 0.1, floor));
    EXPECT_EQ(v.visitingID, 1);
    w.job->phase = Job::Phase::travel;
    EXPECT_TRUE(desk.world.updateVisit(v, 0.1, floor));
    EXPECT_FALSE(v.visitingID);
    EXPECT_EQ(v.activity, Activity::idle);
}

TEST(WorkHobbies, AFlyingSpeciesFliesToIcons)
{
    HobbyDesk desk;
    Creature& c = desk.onFloor(1, 100);
    c.species.flies = true;
    desk.world.iconSurfaces = {Surface{World::iconOwnerBase, Surface::Kind::icon, 600, 400, 460}};
    const auto icon = desk.world.iconToVisit(c);
    ASSERT_TRUE(icon);
    desk.world.startIconVisit(c, *icon);
    EXPECT_EQ(c.activity, Activity::fly);
    EXPECT_EQ(c.flyTarget, (Vec2{430, 600}));
}

TEST(WorkHobbies, TendingWalksUpAndWatersTheFlower)
{
    HobbyDesk desk;
    Creature& c = desk.onFloor(1, 100);
    desk.world.setGardenSpots({400, 950});
    desk.world.rng = SplitMix64(3);
    const auto x = desk.world.flowerToTend(c);
    ASSERT_TRUE(x);
    desk.world.startTending(c, 400);
    for (int i = 0; i < 60 * 10 && c.activity == Activity::walk; ++i)
        desk.world.step(1.0 / 60);
    EXPECT_EQ(c.activity, Activity::work);
    EXPECT_NEAR(c.pos.x, 366, 6);
    ASSERT_EQ(eventsOf<WorldEvent::Special>(desk.world).size(), 1u);
    EXPECT_EQ(eventsOf<WorldEvent::Special>(desk.world)[0].effect, "rain");
}

}  // namespace
