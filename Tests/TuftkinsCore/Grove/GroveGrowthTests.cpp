// Loading the grove, its layout on the floor, feeding, the day's tasks and
// the wishwillow.
#include "Engine/World.h"

#include "GroveHouses.h"
#include "TestWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

GrovePlant growthPlant(GroveKind kind, double sparks = 0)
{
    GrovePlant p{kind, 0.16};
    p.sparks = sparks;
    return p;
}

struct GrowthDesk {
    World world{7};
    GrowthDesk() { world.screens = {screen0}; }
    void load(const Grove& g) { world.loadGrove(std::make_shared<Grove>(g)); }
};

}  // namespace

// ---- Loading ----

TEST(GroveLoading, AnEmptyRecordOpensTheFirstPlotAndNoMine)
{
    GrowthDesk d;
    d.load(Grove{});
    ASSERT_EQ(d.world.grove->plants.size(), 1u);
    EXPECT_EQ(d.world.grove->plants[0].kind, GroveKind::bouncecap);
    EXPECT_EQ(d.world.drainGroveEvents(), std::vector<GroveEvent>{GroveEvent::Planted{0}});
    EXPECT_TRUE(d.world.grove->village.empty());
    EXPECT_FALSE(d.world.groveSurfaces.empty());  // the new plant offers ledges at once
}

TEST(GroveLoading, ThirtyTasksOpenEveryPlotInFillOrderAndAddTheMine)
{
    GrowthDesk d;
    Grove g;
    g.tasks = 30;
    d.load(g);
    const std::vector<GroveKind> kinds{GroveKind::bouncecap, GroveKind::lanternbloom, GroveKind::skyvine,
                                       GroveKind::snapjaw, GroveKind::wishwillow};
    const std::vector<double> xs{0.16, 0.30, 0.44, 0.58, 0.72};
    ASSERT_EQ(d.world.grove->plants.size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(d.world.grove->plants[i].kind, kinds[i]);
        EXPECT_DOUBLE_EQ(d.world.grove->plants[i].x, xs[i]);
    }
    const std::vector<GroveEvent> expected{GroveEvent::Planted{0}, GroveEvent::Planted{1}, GroveEvent::Planted{2},
                                           GroveEvent::Planted{3}, GroveEvent::Planted{4},
                                           GroveEvent::HouseAdded{0}};
    EXPECT_EQ(d.world.drainGroveEvents(), expected);
    ASSERT_EQ(d.world.grove->village.size(), 1u);
    EXPECT_EQ(d.world.grove->village[0].biome, "mine");
    EXPECT_DOUBLE_EQ(d.world.grove->village[0].x, 0.965);
    EXPECT_EQ(d.world.grove->nextUnlock(), std::nullopt);
}

TEST(GroveLoading, SunberriesGoAndTheFeaturedPlantFollowsItsKind)
{
    GrowthDesk d;
    Grove g;
    g.plants = {growthPlant(GroveKind::sunberry), growthPlant(GroveKind::bouncecap)};
    g.featured = 1;
    d.load(g);
    ASSERT_EQ(d.world.grove->plants.size(), 1u);
    EXPECT_EQ(d.world.grove->plants[0].kind, GroveKind::bouncecap);
    EXPECT_EQ(d.world.grove->featured, 0);

    // A featured sunberry leaves the normal layout; -1 stays as it is.
    g.featured = 0;
    d.load(g);
    EXPECT_EQ(d.world.grove->featured, std::nullopt);
    g.featured = -1;
    d.load(g);
    EXPECT_EQ(d.world.grove->featured, -1);
}

TEST(GroveLoading, TheVillageKeepsOnePlainHouseAndMovesHousesOffThePlants)
{
    GrowthDesk d;
    Grove g;
    g.village = {testHouse("meadow", 0.9, 60), testHouse("mine", 0.7, 120), testHouse("snow", 0.5, 60)};
    d.load(g);
    ASSERT_EQ(d.world.grove->village.size(), 2u);
    EXPECT_EQ(d.world.grove->village[0].biome, "mine");
    EXPECT_EQ(d.world.grove->village[1].biome, "snow");

    g.village = {testHouse("meadow", 0.2, 60)};
    d.load(g);
    ASSERT_EQ(d.world.grove->village.size(), 1u);
    EXPECT_DOUBLE_EQ(d.world.grove->village[0].x, 0.965);

    // Without a screen there is nowhere to move it: it goes.
    World blind(7);
    blind.loadGrove(std::make_shared<Grove>(g));
    EXPECT_TRUE(blind.grove->village.empty());
}

// ---- Levels and layout ----

TEST(GroveLayout, LevelsFollowTheThresholdsTimesTheKindsCost)
{
    const GrovePlant full = growthPlant(GroveKind::lanternbloom, 21.6);
    EXPECT_EQ(full.level(), 5);
    EXPECT_EQ(full.levelProgress(), 1);
    const GrovePlant almost = growthPlant(GroveKind::lanternbloom, 21.5);
    EXPECT_EQ(almost.level(), 4);
    EXPECT_DOUBLE_EQ(almost.levelProgress(), (21.5 - 12) / 9.6);
    EXPECT_EQ(growthPlant(GroveKind::wishwillow, 3.19).level(), 1);
    EXPECT_EQ(growthPlant(GroveKind::wishwillow, 3.2).level(), 2);
}

TEST(GroveLayout, SkyvineRungsGrowWithItsLevel)
{
    Grove g;
    g.plants = {growthPlant(GroveKind::skyvine)};
    auto rungs = [&] {
        std::vector<double> ys;
        for (const GroveLedge& l : g.ledges(screen0, false))
            ys.push_back(l.y);
        return ys;
    };
    EXPECT_EQ(g.size(0).y, 96);
    EXPECT_EQ(rungs(), std::vector<double>{56});
    g.plants[0].sparks = 7;  // level 3
    EXPECT_EQ(g.size(0).y, 344);
    EXPECT_EQ(rungs(), (std::vector<double>{56, 120, 184, 248}));
}

TEST(GroveLayout, BracketsCrowdDownOnShortScreensButNeverBelow120)
{
    Grove g;
    g.plants = {growthPlant(GroveKind::bouncecap), growthPlant(GroveKind::lanternbloom),
                growthPlant(GroveKind::snapjaw), growthPlant(GroveKind::wishwillow)};
    EXPECT_DOUBLE_EQ(g.base(3, Rect{0, 0, 1000, 500}).y, 324);
    EXPECT_DOUBLE_EQ(g.base(0, Rect{0, 0, 1000, 500}).y, 150);  // capped at the bouncecap's height
    for (std::int64_t i = 0; i < 4; ++i)
        EXPECT_DOUBLE_EQ(g.base(i, Rect{0, 0, 1000, 240}).y, 120) << i;
    // The bracket is a ledge reaching out from the screen edge.
    const auto ledges = g.ledges(Rect{10, 20, 1000, 500}, false);
    ASSERT_FALSE(ledges.empty());
    EXPECT_EQ(ledges[0], (GroveLedge{0, 20 + 150, 16, 10 + 54 + 54, false}));
    EXPECT_EQ(g.bracketReach(0), 54 + 58);
}

TEST(GroveLayout, TheCornerShowsOneSmallPlantWithoutBracket)
{
    Grove g;
    g.plants = {growthPlant(GroveKind::bouncecap), growthPlant(GroveKind::snapjaw)};
    g.featured = 1;
    EXPECT_DOUBLE_EQ(g.size(1).x, 16.8);
    EXPECT_DOUBLE_EQ(g.size(1).y, 18.48);
    EXPECT_DOUBLE_EQ(g.base(1, screen0).x, 8.4 + 24);
    EXPECT_EQ(g.bracketReach(1), std::nullopt);
    EXPECT_TRUE(g.ledges(screen0, false).empty());  // the bouncecap is not shown
    g.featured = -1;
    EXPECT_TRUE(g.ledges(screen0, false).empty());
}

TEST(GroveLayout, RoofLedgesFollowTheHouseOrItsOwnRoof)
{
    Grove g;
    House plain = testHouse("meadow", 0.5, 100, 80);
    House flat = testHouse("crystal", 0.8, 100, 80);
    flat.roofY = 0;
    House lamps = testHouse("item:lamps", 0.3, 150, 60);
    House own = testHouse("desert", 0.1, 100, 80);
    own.roofY = 96;
    own.roofHalfW = 24;
    g.village = {plain, flat, lamps, own};
    const auto ledges = g.ledges(Rect{0, 10, 1000, 800}, true);
    const std::vector<GroveLedge> expected{{-1, 10 + 76, 470, 530, false}, {-4, 10 + 96, 76, 124, false}};
    EXPECT_EQ(ledges, expected);
    EXPECT_TRUE(g.ledges(screen0, false).empty());
}

TEST(GroveLayout, ABouncecapBouncesHarderWithItsLevelUpToItsCap)
{
    GrowthDesk d;
    Grove g;
    g.plants = {growthPlant(GroveKind::bouncecap, 2)};  // level 2
    d.load(g);
    const auto bouncy = std::find_if(d.world.groveLedges.begin(), d.world.groveLedges.end(),
                                     [](const GroveLedge& l) { return l.bouncy; });
    ASSERT_NE(bouncy, d.world.groveLedges.end());
    const Surface cap = d.world.groveSurfaces[static_cast<std::size_t>(bouncy - d.world.groveLedges.begin())];
    auto c = addIdleCreature(d.world, 3, {100, cap.y});
    for (const auto& [impact, up] : std::vector<std::pair<double, double>>{{300, 1050}, {1000, 1290}, {3000, 1360}}) {
        EXPECT_TRUE(d.world.groveBounce(*c, cap, impact));
        EXPECT_DOUBLE_EQ(c->vel.y, up) << impact;
        EXPECT_EQ(c->activity, Activity::airborne);
        EXPECT_FALSE(c->groundOwner);
    }
    d.world.drainGroveEvents();
    // The bracket below the cap is not bouncy.
    EXPECT_FALSE(d.world.groveBounce(*c, d.world.groveSurfaces[0], 500));
    EXPECT_TRUE(d.world.drainGroveEvents().empty());

    World blind(7);
    blind.loadGrove(std::make_shared<Grove>(g));
    EXPECT_TRUE(blind.groveLedges.empty());
    EXPECT_TRUE(blind.groveSurfaces.empty());
}

// ---- Feeding ----

TEST(GroveFeeding, FeedingAnEmptyGroveOpensTheFirstPlotBeforeItsFedEvent)
{
    World world(7);
    EXPECT_TRUE(world.feedGrove().empty());
    const std::vector<GroveEvent> expected{GroveEvent::Planted{0}, GroveEvent::Fed{1, 0}};
    EXPECT_EQ(world.drainGroveEvents(), expected);
    EXPECT_EQ(world.grove->digCharges, 1);
    world.grove->digCharges = 20;
    world.feedGrove();
    EXPECT_EQ(world.grove->digCharges, 20);
}

TEST(GroveFeeding, APlantThatGainsALevelIsReportedOnce)
{
    World world(7);
    world.grove->plants = {growthPlant(GroveKind::bouncecap, 4)};
    EXPECT_EQ(world.feedGrove(), std::vector<std::int64_t>{0});
    const auto events = world.drainGroveEvents();
    EXPECT_EQ(std::count(events.begin(), events.end(), GroveEvent(GroveEvent::LevelUp{0, 3})), 1);
    // Three sparks at once jump two levels with one event at the level reached.
    world.feedGrove(5);
    const auto more = world.drainGroveEvents();
    EXPECT_EQ(std::count(more.begin(), more.end(), GroveEvent(GroveEvent::LevelUp{0, 4})), 1);
}

TEST(GroveFeeding, TheFestivalIsRequestedOnceWhenPlantsReachTheTopLevel)
{
    World world(7);
    world.grove->tasks = 4;
    world.grove->plants = {growthPlant(GroveKind::bouncecap, 17.5), growthPlant(GroveKind::lanternbloom, 21)};
    world.feedGrove();
    EXPECT_EQ(world.pendingEvents, std::vector<SpectacleKind>{SpectacleKind::festival});
    world.grove->plants = {growthPlant(GroveKind::bouncecap, 17.5), growthPlant(GroveKind::lanternbloom, 1)};
    world.feedGrove();
    EXPECT_EQ(world.pendingEvents, std::vector<SpectacleKind>{SpectacleKind::festival});
}

TEST(GroveFeeding, TheMineComesWithTheThirdPlantWhenTheVillageIsOn)
{
    GrowthDesk d;
    d.world.villageOn = false;
    d.world.grove->tasks = 9;
    d.world.grove->plants = {growthPlant(GroveKind::bouncecap), growthPlant(GroveKind::lanternbloom)};
    d.world.feedGrove();  // the tenth task opens the skyvine's plot
    EXPECT_EQ(d.world.grove->plants.size(), 3u);
    EXPECT_FALSE(d.world.mineIndex());
    d.world.villageOn = true;
    d.world.feedGrove();
    EXPECT_EQ(d.world.mineIndex(), 0);
}

TEST(GroveFeeding, TheSnapjawSnapsAtWalkersOnlyOncePer25Seconds)
{
    World world(7);
    world.setEnvironment({screen0}, {}, {std::nullopt});
    world.rotateGrove = false;
    world.grove->plants = {growthPlant(GroveKind::snapjaw)};
    world.rebuildGroveSurfaces();
    const double bx = world.grove->base(0, screen0).x;
    auto walker = addIdleCreature(world, 1, {bx + 5, 0});
    auto still = addIdleCreature(world, 2, {bx - 5, 0});
    walker->activity = Activity::walk;
    walker->groundOwner = -1;
    still->groundOwner = -1;
    world.clock = 100;
    world.updateGrove(0.01);
    EXPECT_EQ(walker->activity, Activity::airborne);
    EXPECT_EQ(walker->vel, (Vec2{160, 420}));  // thrown away from the jaws
    EXPECT_EQ(still->activity, Activity::idle);
    EXPECT_EQ(world.drainGroveEvents(), std::vector<GroveEvent>{GroveEvent::Chomp{0}});

    walker->activity = Activity::walk;
    walker->pos = {bx + 5, 0};
    walker->groundOwner = -1;
    world.clock = 120;
    world.updateGrove(0.01);
    EXPECT_EQ(walker->activity, Activity::walk);
    world.clock = 126;
    world.updateGrove(0.01);
    EXPECT_EQ(walker->activity, Activity::airborne);
}

// ---- Tasks of the day and the festival ----

TEST(GroveDay, DayKeysHaveNoLeadingZeros)
{
    EXPECT_EQ(World::dayKey(0), "1970-1-1");
    EXPECT_EQ(World::dayKey(1772884800), "2026-3-7");
    EXPECT_EQ(World::dayKey(1796513400), "2026-12-5");
}

TEST(GroveDay, TheFirstTaskOfANewDayStartsTheCountAgain)
{
    World world(7);
    world.wallClock = 1796513400;  // 23:30 UTC on 5 December 2026
    world.grove->todayKey = "2026-12-05";  // a stored key with a leading zero is another day
    world.grove->todayTasks = 9;
    world.grove->festivalDone = true;
    world.countTaskToday();
    EXPECT_EQ(world.grove->todayKey, "2026-12-5");
    EXPECT_EQ(world.tasksToday(), 1);
    EXPECT_FALSE(world.grove->festivalDone);
    // One hour ahead of UTC it is already the sixth.
    world.utcOffset = 3600;
    EXPECT_EQ(world.tasksToday(), 0);
    world.countTaskToday();
    EXPECT_EQ(world.grove->todayKey, "2026-12-6");
}

TEST(GroveDay, TheLanternFestivalComesOnceOnABusyEvening)
{
    World world(7);
    world.wallClock = 1796513400;
    world.isNight = true;
    for (int i = 0; i < 8; ++i)
        world.countTaskToday();
    world.checkLanternFestival(18);
    EXPECT_TRUE(world.pendingEvents.empty());
    world.checkLanternFestival(19);
    world.checkLanternFestival(20);
    EXPECT_EQ(world.pendingEvents, std::vector<SpectacleKind>{SpectacleKind::lanterns});
    EXPECT_TRUE(world.grove->festivalDone);

    World quiet(7);
    quiet.wallClock = 1796513400;
    quiet.isNight = true;
    for (int i = 0; i < 7; ++i)
        quiet.countTaskToday();
    quiet.checkLanternFestival(21);
    EXPECT_TRUE(quiet.pendingEvents.empty());
    EXPECT_FALSE(quiet.grove->festivalDone);
}

TEST(GroveDay, AGrownWishwillowGrantsOneWishADay)
{
    World world(7);
    world.grove->plants = {growthPlant(GroveKind::wishwillow, 8)};  // level 3
    world.checkWishwillow(100);
    world.checkWishwillow(100);
    EXPECT_EQ(world.wishes, 1);
    EXPECT_EQ(world.drainGroveEvents(), std::vector<GroveEvent>{GroveEvent::Wish{0}});

    world.wishes = 3;
    world.checkWishwillow(101);
    EXPECT_EQ(world.wishes, 3);
    EXPECT_EQ(world.grove->plants[0].lastWishDay, 101);
    EXPECT_EQ(world.drainGroveEvents(), std::vector<GroveEvent>{GroveEvent::Wish{0}});

    world.grove->plants[0].sparks = 5;  // level 2
    world.checkWishwillow(102);
    world.grove->plants = {growthPlant(GroveKind::bouncecap), growthPlant(GroveKind::wishwillow, 8)};
    world.grove->featured = 0;  // the willow is not the corner plant
    world.checkWishwillow(103);
    EXPECT_TRUE(world.drainGroveEvents().empty());
}
