#include "Engine/World.h"
#include "TestWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <string>

namespace {

// One screen with the home under the menu bar at its centre (405..595 under y 800).
void lifeDesk(World& world)
{
    world.setEnvironment({screen0}, {}, {});
    world.setNotchHome(NotchHome{405, 595, 800});
}

std::shared_ptr<Creature> lifeStanding(World& world, std::int64_t id, Vec2 pos, std::int64_t owner)
{
    auto c = addIdleCreature(world, id, pos);
    c->groundOwner = owner;
    return c;
}

}  // namespace

TEST(ShyFromCursor, APerchedCreatureLeapsToAFreeSpotAwayFromThePointer)
{
    World world(1);
    lifeDesk(world);
    world.setTopCornerPerches(true);
    // On the left corner branch (x 0..100 at y 585).
    auto c = lifeStanding(world, 1, {50, 585}, OwnerRange::compactTier.owner(1));
    c->species.scale = 1;  // small enough to fly under the screen's top
    world.cursor = Vec2{60, 600};
    world.shyFromCursor();
    EXPECT_EQ(c->activity, Activity::airborne);
    ASSERT_TRUE(world.dropTarget.contains(1));
    ASSERT_TRUE(world.spookedAt.contains(1));
    ASSERT_FALSE(world.events.empty());
    EXPECT_TRUE(world.events.back().as<WorldEvent::Alert>());

    // The leap aims at least 140 points from the pointer: replay it on the ground.
    const auto target = world.dropTarget.at(1);
    EXPECT_NE(target, OwnerRange::compactTier.owner(1));
    for (int i = 0; i < 200 && c->activity == Activity::airborne; ++i)
        world.step(1.0 / 60);
    EXPECT_EQ(c->groundOwner, target);
    EXPECT_GE(std::hypot(c->pos.x - 60, c->pos.y + 16 - 600), 120);
}

TEST(ShyFromCursor, FleesAtMostEveryQuarterSecondAndLeavesFloorsAloneOutsideCompactMode)
{
    World world(1);
    lifeDesk(world);
    world.setTopCornerPerches(true);
    auto perched = lifeStanding(world, 1, {430, 708}, OwnerRange::notchPorch);
    auto floorling = lifeStanding(world, 2, {700, 0}, OwnerRange::screenFloor.owner(0));
    world.cursor = Vec2{700, 20};
    world.shyFromCursor();
    EXPECT_EQ(floorling->activity, Activity::idle);

    world.cursor = Vec2{430, 720};
    world.spookedAt[1] = world.clock - 0.1;
    world.shyFromCursor();
    EXPECT_EQ(perched->activity, Activity::idle);
    world.spookedAt[1] = world.clock - 0.25;
    world.shyFromCursor();
    EXPECT_EQ(perched->activity, Activity::airborne);

    // Without a pointer nothing happens, not even the clean-up.
    perched->activity = Activity::idle;
    world.cursor.reset();
    world.shyFromCursor();
    EXPECT_TRUE(world.dropTarget.contains(1));
    world.cursor = Vec2{0, 0};
    world.shyFromCursor();
    EXPECT_FALSE(world.dropTarget.contains(1));
}

TEST(ShyFromCursor, AFullRoomBringsTheStumpsOutForTwoMinutes)
{
    World world(1);
    world.setEnvironment({screen0}, {}, {});
    world.setNotchHome(NotchHome{794, 988, 800});
    world.setCompact(true);
    // In compact mode a creature on the floor is shy too; every perch is full.
    auto c = lifeStanding(world, 1, {400, 0}, OwnerRange::screenFloor.owner(0));
    world.cursor = Vec2{400, 20};
    std::int64_t id = 10;
    for (const Surface& p : world.compactPerches())
        for (int k = 0; k < 6; ++k)
            lifeStanding(world, id++, {p.minX + p.width() * k / 5, p.y}, p.ownerID);
    EXPECT_TRUE(world.cornerStumps().empty());
    world.shyFromCursor();
    EXPECT_EQ(world.compactOverflowUntil, world.clock + 120);
    ASSERT_EQ(world.cornerStumps().size(), 2u);
    EXPECT_EQ(world.dropTarget.at(1), OwnerRange::cornerStumpLeft);
    EXPECT_EQ(c->activity, Activity::airborne);
}

TEST(CompactBrain, PlacesACreatureOnAPerchByFloatOrByPuff)
{
    World world(1);
    world.setEnvironment({screen0}, {}, {});
    world.setNotchHome(NotchHome{794, 988, 800});
    world.setCompact(true);
    // Far from every perch: it vanishes and reappears on the best one.
    auto far = lifeStanding(world, 1, {600, 0}, OwnerRange::screenFloor.owner(0));
    Brain::decideCompact(*far, world);
    ASSERT_FALSE(world.sproutEvents.empty());
    EXPECT_TRUE(world.sproutEvents.back().as<SproutEvent::Poofed>());
    EXPECT_TRUE(World::isHouseOwner(far->groundOwner));  // its own half of the screen wins
    EXPECT_EQ(far->activity, Activity::idle);
    EXPECT_EQ(far->idleVariant, "look");

    // Close by: it floats there on a dandelion.
    auto near = lifeStanding(world, 2, {860, 600}, 7);
    Brain::decideCompact(*near, world);
    EXPECT_EQ(near->activity, Activity::float_);
    EXPECT_EQ(near->ride, Ride::dandelion);

    // A yawning creature sleeps on wherever it is.
    auto sleepy = lifeStanding(world, 3, {300, 0}, OwnerRange::screenFloor.owner(0));
    sleepy->activity = Activity::yawn;
    Brain::decideCompact(*sleepy, world);
    EXPECT_EQ(sleepy->activity, Activity::sleep);
    EXPECT_GE(sleepy->timer, 20);
    EXPECT_LT(sleepy->timer, 60);

    // No room at all: it looks around and asks again in 3 s.
    World bare(1);
    bare.setCompact(true);
    auto lost = addIdleCreature(bare, 1, {0, 0});
    Brain::decideCompact(*lost, bare);
    EXPECT_EQ(lost->idleVariant, "look");
    EXPECT_EQ(lost->timer, 3);
}

TEST(CompactBrain, AHopLandsOnANeighbouringPerch)
{
    World world(1);
    world.setEnvironment({screen0}, {}, {});
    world.setNotchHome(NotchHome{794, 988, 800});
    world.setCompact(true);
    auto c = lifeStanding(world, 1, {820, 708}, OwnerRange::notchPorch);
    c->species.scale = 1;  // small enough to hop under the screen's top
    bool hopped = false;
    for (std::uint64_t seed = 1; seed < 200 && !hopped; ++seed) {
        world.rng = SplitMix64(seed);
        c->enter(Activity::idle, 0);
        c->homeUntil.reset();
        Brain::decideCompact(*c, world);
        // Toward the hammock; a hop to the swing below would land on the porch again.
        hopped = c->activity == Activity::crouch && c->pendingLaunch.x > 0;
    }
    ASSERT_TRUE(hopped);
    for (int i = 0; i < 200 && c->groundOwner == OwnerRange::notchPorch; ++i)
        world.step(1.0 / 60);
    for (int i = 0; i < 200 && c->activity == Activity::airborne; ++i)
        world.step(1.0 / 60);
    ASSERT_TRUE(c->groundOwner);
    EXPECT_TRUE(World::isNotchOwner(c->groundOwner));
    EXPECT_NE(c->groundOwner, OwnerRange::notchPorch);
}

TEST(HomeLife, AnArrivalNapsInTheHammockOrWalksToTheDoor)
{
    World world(1);
    lifeDesk(world);
    // Somebody already sleeps in the hammock: an arrival on the porch heads for the door.
    auto sleeper = lifeStanding(world, 1, {509, 714}, OwnerRange::notchHammock);
    sleeper->activity = Activity::sleep;
    auto porch = lifeStanding(world, 2, {460, 708}, OwnerRange::notchPorch);
    world.mailWaiting = true;
    world.settleInHammock(*porch);
    EXPECT_EQ(porch->targetX, 440);
    EXPECT_EQ(porch->facing, -1);
    EXPECT_EQ(porch->activity, Activity::walk);
    ASSERT_TRUE(porch->groveTask);
    EXPECT_TRUE(porch->groveTask->as<GroveVisit::HangingHome>());
    EXPECT_EQ(world.mailEvents, 1);
    EXPECT_FALSE(world.mailWaiting);
    EXPECT_GE(world.nextNotchTripAt, 300);

    // Arriving elsewhere it claims the hammock anyway and hops over.
    auto swinger = lifeStanding(world, 3, {420, 674}, OwnerRange::notchHouse);
    world.settleInHammock(*swinger);
    ASSERT_TRUE(world.hammockNapper);
    EXPECT_EQ(world.hammockNapper->id, 3);
    EXPECT_EQ(swinger->activity, Activity::crouch);
    EXPECT_GT(swinger->pendingLaunch.x, 0);
    EXPECT_EQ(world.mailEvents, 1);  // the mail was taken once
}

TEST(HomeLife, TheHammockClaimSettlesIntoSleepOrLapses)
{
    World world(1);
    lifeDesk(world);
    auto c = lifeStanding(world, 1, {509, 714}, OwnerRange::notchHammock);
    world.hammockNapper = HammockNapper{1, world.clock, false};
    world.checkHammock();
    EXPECT_EQ(c->activity, Activity::sleep);
    EXPECT_GE(c->timer, 90);
    EXPECT_LT(c->timer, 240);
    ASSERT_TRUE(world.hammockNapper);
    EXPECT_TRUE(world.hammockNapper->settled);
    ASSERT_EQ(world.events.size(), 1u);
    EXPECT_TRUE(world.events[0].as<WorldEvent::FellAsleep>());
    world.checkHammock();
    EXPECT_EQ(world.events.size(), 1u);
    c->enter(Activity::wake, 1);
    world.checkHammock();
    EXPECT_FALSE(world.hammockNapper);

    // A claimant that landed somewhere else keeps the claim for 8 s only; one in the air keeps it.
    c->groundOwner = OwnerRange::notchPorch;
    c->activity = Activity::idle;
    world.hammockNapper = HammockNapper{1, world.clock, false};
    world.clock += 8;
    world.checkHammock();
    EXPECT_TRUE(world.hammockNapper);
    world.clock += 0.5;
    c->activity = Activity::airborne;
    world.checkHammock();
    EXPECT_TRUE(world.hammockNapper);
    c->activity = Activity::idle;
    world.checkHammock();
    EXPECT_FALSE(world.hammockNapper);
}

TEST(HomeLife, LightsFollowTheNightTheResidentsAndTheAgent)
{
    World world(1);
    lifeDesk(world);
    auto c = lifeStanding(world, 1, {460, 708}, OwnerRange::notchPorch);
    world.clock = 1000;
    EXPECT_FALSE(world.houseLightsOn());
    world.isNight = true;
    EXPECT_TRUE(world.houseLightsOn());  // nobody home: a light is left on
    world.goInsideHangingHome(*c);
    EXPECT_EQ(c->homeHouse, -1);
    ASSERT_TRUE(c->homeUntil);
    EXPECT_GE(*c->homeUntil, 1120);
    EXPECT_LE(*c->homeUntil, 1300);
    EXPECT_EQ(world.insideHangingHome().size(), 1u);
    world.clock += 239;
    EXPECT_TRUE(world.houseLightsOn());
    world.clock += 1;
    EXPECT_FALSE(world.houseLightsOn());
    // By day the lights are on only while the coding agent works.
    world.isNight = false;
    world.dayFollowsClaude = true;
    world.lastClaudeWorkAt = world.clock - 30;
    EXPECT_TRUE(world.houseLightsOn());
}

TEST(HomeLife, NobodyGoesInOrSetsOffWhileAWindowCoversTheHome)
{
    World world(1);
    world.setEnvironment({screen0}, {window(1, Rect{300, 0, 300, 790})}, {});
    world.setNotchHome(NotchHome{405, 595, 800});
    auto c = lifeStanding(world, 1, {460, 0}, OwnerRange::screenFloor.owner(0));
    world.goInsideHangingHome(*c);
    EXPECT_FALSE(c->homeUntil);
    EXPECT_FALSE(world.startNotchTrip());
    world.setCompact(true);
    EXPECT_FALSE(world.startNotchTrip());  // never in compact mode
    world.goInsideHangingHome(*c);         // but the corner home takes residents
    EXPECT_TRUE(c->homeUntil);
}

TEST(HomeLife, TheHomeLineRunsToTheFirstPodAndStaysForItsRider)
{
    World world(1);
    lifeDesk(world);
    PodPlacement pod;
    pod.side = 1;
    pod.branch = Surface{OwnerRange::podBranch.owner(0), Surface::Kind::plant, 400, 600, 700};
    world.podPlacements.push_back(pod);
    world.clock = 5;
    world.updateHomeLine();
    ASSERT_TRUE(world.homeLine);
    EXPECT_EQ(world.homeLine->top, (Vec2{469, 752}));
    EXPECT_EQ(world.homeLine->bottom, (Vec2{690, 444}));
    EXPECT_EQ(world.homeLine->madeAt, 5);

    // Small moves keep the line as it was made.
    world.podPlacements[0].branch.maxX = 701;
    world.clock = 6;
    world.updateHomeLine();
    EXPECT_EQ(world.homeLine->madeAt, 5);

    // A rider keeps it even when the pods go.
    auto rider = addIdleCreature(world, 1, {500, 600});
    rider->zip = ZipRide{World::homeLineID, 0.5};
    world.podPlacements.clear();
    world.updateHomeLine();
    EXPECT_TRUE(world.homeLine);
    rider->zip.reset();
    world.updateHomeLine();
    EXPECT_FALSE(world.homeLine);
}

TEST(CornerChoices, VisitsGoToTheLeastCrowdedScreen)
{
    struct Case {
        std::int64_t onFirst, onSecond;
        bool offered;
    };
    for (const Case& k : {Case{3, 1, true}, Case{2, 1, false}}) {
        World world(1);
        world.setEnvironment({screen0, Rect{1000, 0, 800, 600}}, {}, {});
        std::vector<std::shared_ptr<Creature>> all;
        for (std::int64_t i = 0; i < k.onFirst; ++i)
            all.push_back(lifeStanding(world, 1 + i, {100.0 + 100 * static_cast<double>(i), 0},
                                       OwnerRange::screenFloor.owner(0)));
        for (std::int64_t i = 0; i < k.onSecond; ++i)
            lifeStanding(world, 50 + i, {1200, 0}, OwnerRange::screenFloor.owner(1));
        std::vector<std::string> names;
        std::function<void()> start;
        world.screenVisitChoices(*all[0], [&](std::string_view n, double, std::function<void()> s) {
            names.emplace_back(n);
            start = std::move(s);
        });
        EXPECT_EQ(!names.empty(), k.offered);
        if (start) {
            start();
            ASSERT_TRUE(all[0]->floatTarget);
            EXPECT_GE(all[0]->floatTarget->x, 1060);
            EXPECT_LT(all[0]->floatTarget->x, 1260);
        }
    }
}

TEST(CornerChoices, APerchedCreatureRestsNapsOrComesDown)
{
    World world(1);
    world.setEnvironment({screen0}, {}, {});
    world.setTopCornerPerches(true);
    auto up = lifeStanding(world, 1, {50, 585}, OwnerRange::compactTier.owner(1));
    up->energy = 0.5;
    auto down = lifeStanding(world, 2, {500, 0}, OwnerRange::screenFloor.owner(0));
    std::vector<std::string> names;
    const Brain::Add collect = [&](std::string_view n, double, std::function<void()>) { names.emplace_back(n); };
    world.cornerChoices(*up, collect);
    EXPECT_EQ(names, (std::vector<std::string>{"cornerRest", "cornerNap", "cornerDown"}));
    names.clear();
    world.cornerChoices(*down, collect);
    EXPECT_EQ(names, (std::vector<std::string>{"cornerPerch"}));
    names.clear();
    world.nextCornerTripAt = world.clock + 10;
    world.cornerChoices(*down, collect);
    EXPECT_TRUE(names.empty());
}

TEST(CornerChoices, ANapAtHomeIsOfferedToOneCreatureAtATime)
{
    World world(1);
    lifeDesk(world);
    auto c = lifeStanding(world, 1, {300, 0}, OwnerRange::screenFloor.owner(0));
    std::vector<std::pair<std::string, double>> offers;
    std::function<void()> start;
    const Brain::Add collect = [&](std::string_view n, double w, std::function<void()> s) {
        offers.emplace_back(n, w);
        start = std::move(s);
    };
    world.notchChoices(*c, collect);
    EXPECT_TRUE(offers.empty());  // by day, rested and with no agent about
    world.isNight = true;
    world.notchChoices(*c, collect);
    ASSERT_EQ(offers, (std::vector<std::pair<std::string, double>>{{"notchNap", 4.0}}));

    // Somebody already on the porch keeps the others away.
    offers.clear();
    lifeStanding(world, 2, {430, 708}, OwnerRange::notchPorch);
    world.notchChoices(*c, collect);
    EXPECT_TRUE(offers.empty());
    world.creatures.pop_back();

    // Setting off either starts the trip or, with no way up, waits two minutes.
    world.notchChoices(*c, collect);
    ASSERT_TRUE(start);
    world.clock = 50;
    start();
    if (!c->expedition) {
        EXPECT_EQ(world.nextNotchTripAt, 170);
    } else {
        EXPECT_TRUE(c->expedition->goal.as<ExpeditionGoal::Notch>());
    }
    world.setCompact(true);
    offers.clear();
    world.notchChoices(*c, collect);
    EXPECT_TRUE(offers.empty());
}
