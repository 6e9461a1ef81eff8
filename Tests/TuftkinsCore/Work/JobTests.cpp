#include "Engine/World.h"
#include "TestEvents.h"
#include "TestWorld.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// One 1000 x 800 screen with the agent's window in the middle of it.
struct JobDesk {
    World world{5};

    explicit JobDesk(std::vector<WindowInfo> windows = {window(7, {300, 100, 400, 300})})
    {
        world.setEnvironment({screen0}, windows, {std::nullopt});
    }

    Creature& onFloor(std::int64_t id, double x)
    {
        auto c = addIdleCreature(world, id, {x, 0});
        c->groundOwner = -1;
        c->timer = 5;
        return *c;
    }

    void run(double seconds)
    {
        for (double t = 0; t < seconds; t += 1.0 / 60)
            world.step(1.0 / 60);
    }
};

std::int64_t shelfOwner(std::int64_t id) { return OwnerRange::workShelf.owner(id); }

TEST(WorkJobs, StartJobWithNobodyOutGivesNothing)
{
    JobDesk desk;
    EXPECT_EQ(desk.world.startJob(7, Craft::garden, std::nullopt), std::nullopt);
    EXPECT_TRUE(desk.world.events.empty());
}

TEST(WorkJobs, StartJobTakesTheNearestFreeCreatureAndAlertsIt)
{
    JobDesk desk;
    desk.onFloor(1, 50);
    Creature& near = desk.onFloor(2, 520);
    const auto id = desk.world.startJob(7, Craft::garden, std::nullopt);
    ASSERT_EQ(id, 2);
    ASSERT_TRUE(near.job);
    EXPECT_EQ(near.job->kind, Job::Kind::claude);
    EXPECT_EQ(near.job->phase, Job::Phase::travel);
    EXPECT_EQ(near.activity, Activity::react);
    EXPECT_EQ(eventsOf<WorldEvent::Alert>(desk.world).size(), 1u);
}

TEST(WorkJobs, StartJobTwiceOnOneWindowOnlyClearsTheWaitingState)
{
    JobDesk desk;
    Creature& c = desk.onFloor(1, 520);
    ASSERT_EQ(desk.world.startJob(7, Craft::garden, std::nullopt), 1);
    const std::uint64_t seed = c.job->seed;
    c.job->needsYou = true;
    const SplitMix64 before = desk.world.rng;
    desk.world.events.clear();
    EXPECT_EQ(desk.world.startJob(7, Craft::garden, std::nullopt), 1);
    EXPECT_FALSE(c.job->needsYou);
    EXPECT_EQ(c.job->seed, seed);
    EXPECT_EQ(desk.world.rng, before);
    EXPECT_TRUE(desk.world.events.empty());
}

TEST(WorkJobs, BusyCodingWorkersAreTakenOverFromTheFirst)
{
    JobDesk desk({window(7, {300, 100, 400, 300}), window(8, {50, 500, 300, 100})});
    Creature& first = desk.onFloor(1, 900);
    desk.onFloor(2, 520);
    ASSERT_EQ(desk.world.startJob(7, Craft::garden, 1), 1);
    ASSERT_EQ(desk.world.startJob(7, Craft::garden, 2), 2);
    EXPECT_EQ(desk.world.startJob(8, Craft::garden, std::nullopt), 1);
    EXPECT_EQ(first.job->windowID, 8);
}

TEST(WorkJobs, CreaturesKeptByOtherSessionsAreNeverTakenUnlessPreferred)
{
    JobDesk desk({window(7, {300, 100, 400, 300}), window(8, {50, 500, 300, 100})});
    Creature& first = desk.onFloor(1, 900);
    Creature& second = desk.onFloor(2, 520);
    ASSERT_EQ(desk.world.startJob(7, Craft::garden, 1), 1);
    ASSERT_EQ(desk.world.startJob(7, Craft::garden, 2), 2);
    const SplitMix64 before = desk.world.rng;
    EXPECT_EQ(desk.world.startJob(8, Craft::garden, std::nullopt, {1, 2}), std::nullopt);
    EXPECT_EQ(first.job->windowID, 7);
    EXPECT_EQ(second.job->windowID, 7);
    EXPECT_EQ(desk.world.rng, before);
    // A creature busy with something else than a session is taken first.
    EXPECT_EQ(desk.world.startJob(8, Craft::garden, std::nullopt, {1}), 2);
    // The caller may still hand a kept creature over by name.
    EXPECT_EQ(desk.world.startJob(8, Craft::garden, 1, {1, 2}), 1);
    EXPECT_EQ(first.job->windowID, 8);
}

TEST(WorkJobs, ShelfSideFollowsTheRoomBesideTheWindow)
{
    struct Case {
        Rect frame;
        double near;
        std::optional<double> side;
    };
    const Case cases[] = {
        {{300, 100, 400, 300}, 900, 1},    // room both ways: the nearer edge
        {{300, 100, 400, 300}, 100, -1},
        {{300, 100, 400, 300}, 500, 1},    // equally near: right
        {{0, 100, 700, 300}, 100, 1},      // flush with the left screen edge
        {{300, 100, 700, 300}, 900, -1},   // flush with the right screen edge
        {{150, 100, 700, 300}, 500, std::nullopt},  // under 188 both ways
        {{300, 0, 400, 95}, 900, std::nullopt},     // top within 96 of the bottom
        {{300, 0, 400, 100}, 900, 1},
    };
    for (const Case& k : cases) {
        JobDesk desk({window(7, k.frame)});
        EXPECT_EQ(desk.world.shelfSideFor(7, k.near, 1), k.side) << k.frame.x << "," << k.frame.w << " near " << k.near;
    }
}

TEST(WorkJobs, AWindowInFrontOfTheShelfBandBlocksThatSide)
{
    JobDesk desk({window(9, {720, 300, 100, 100}), window(7, {300, 100, 400, 300})});
    EXPECT_EQ(desk.world.shelfSideFor(7, 900, 1), -1);
}

TEST(WorkJobs, ShelfStylesFromTheSeedNeverGiveBranchesToWindows)
{
    // Bits 7 and 8 of the seed pick the stand-in for a drawn branch.
    for (std::uint64_t seed = 1; seed <= 200; ++seed) {
        JobDesk desk;
        desk.world.rng = SplitMix64(seed);
        Creature& c = desk.onFloor(1, 900);
        SplitMix64 expected(seed);
        const std::uint64_t jobSeed = expected.next();
        const double draw = expected.range(0, 7.2);
        ASSERT_EQ(desk.world.startJob(7, Craft::garden, std::nullopt), 1);
        const ShelfStyle style = c.job->shelfStyle;
        EXPECT_NE(style, ShelfStyle::branch);
        EXPECT_NE(style, ShelfStyle::treehouse);
        ShelfStyle want;
        if (draw <= 1.4)
            want = ShelfStyle::plank;
        else if (draw <= 2.4)
            want = ShelfStyle::stone;
        else if (draw <= 3.6)
            want = ShelfStyle::leaf;
        else if (draw <= 4.8)
            want = ShelfStyle::mushroom;
        else
            want = std::array{ShelfStyle::leaf, ShelfStyle::mushroom, ShelfStyle::stone,
                              ShelfStyle::plank}[(jobSeed >> 7) & 3];
        EXPECT_EQ(style, want) << seed;
        EXPECT_EQ(c.job->rideUp, Rides::up[expected.next() % 3]) << seed;
    }
}

TEST(WorkJobs, GardenInMossGivesNoShelf)
{
    JobDesk desk;
    desk.world.gardenInMoss = true;
    Creature& c = desk.onFloor(1, 900);
    desk.world.startJob(7, Craft::garden, std::nullopt);
    EXPECT_FALSE(c.job->shelfSide);
}

TEST(WorkJobs, ShelfSitsBesideTheWindowBelowItsTop)
{
    JobDesk desk;
    Creature& c = desk.onFloor(1, 900);
    desk.world.startJob(7, Craft::garden, std::nullopt);
    c.job->shelfStyle = ShelfStyle::plank;
    const auto shelf = desk.world.jobShelf(*c.job, 1);
    ASSERT_TRUE(shelf);
    EXPECT_EQ(*shelf, (Surface{shelfOwner(1), Surface::Kind::shelf, 364, 694, 876}));
}

TEST(WorkJobs, BounceLaunchReachesTheLandingPoint)
{
    JobDesk desk;
    Creature& c = desk.onFloor(1, 900);
    desk.world.startJob(7, Craft::garden, std::nullopt);
    Job& job = *c.job;
    job.shelfStyle = ShelfStyle::plank;
    job.rideUp = Ride::bounce;
    c.enter(Activity::idle, 1);
    c.pos.x = 846;  // the landing point's x: jump at once
    const Surface floor{-1, Surface::Kind::floor, 0, 0, 1000};
    ASSERT_TRUE(desk.world.updateJob(c, job, 1.0 / 60, floor));
    EXPECT_EQ(job.bounceTries, 1);
    EXPECT_EQ(c.activity, Activity::airborne);
    const double g = desk.world.gravity;
    const double v = std::sqrt(2 * g * (364 + 45));
    EXPECT_NEAR(c.vel.y, v, 1e-9);
    const double flight = (v + std::sqrt(v * v - 2 * g * 364)) / g;
    EXPECT_NEAR(c.vel.x, 0 / flight, 1e-9);
    EXPECT_EQ(c.pos.y, 1);
    EXPECT_EQ(eventsOf<WorldEvent::TookOff>(desk.world).size(), 1u);

    // A bounce from the side carries the horizontal distance over the whole flight.
    c.pos = {800, 0};
    c.groundOwner = -1;
    c.enter(Activity::idle, 1);
    job.bounceTries = 0;
    ASSERT_TRUE(desk.world.updateJob(c, job, 1.0 / 60, floor));
    EXPECT_EQ(c.activity, Activity::walk);  // 46 away: walk first

    // From a surface that ends short of the landing point it jumps at its
    // end, and the horizontal speed spreads the gap over the flight time.
    const Surface ledge{-1, Surface::Kind::floor, 100, 0, 800};
    c.pos = {770, 100};
    c.enter(Activity::idle, 1);
    ASSERT_TRUE(desk.world.updateJob(c, job, 1.0 / 60, ledge));
    EXPECT_EQ(job.bounceTries, 1);
    const double up = std::sqrt(2 * g * (264 + 45));
    const double time = (up + std::sqrt(up * up - 2 * g * 264)) / g;
    EXPECT_NEAR(c.vel.x, 76 / time, 1e-9);
    EXPECT_EQ(c.facing, 1);

    // Two bounces used: the third approach floats.
    c.pos = {770, 100};
    c.groundOwner = -1;
    c.enter(Activity::idle, 1);
    job.bounceTries = 2;
    ASSERT_TRUE(desk.world.updateJob(c, job, 1.0 / 60, ledge));
    EXPECT_EQ(c.activity, Activity::float_);
    EXPECT_EQ(c.ride, Ride::dandelion);
}

TEST(WorkJobs, AWorkerTravelsToItsShelfAndWorksThereUntilTheJobEnds)
{
    for (std::uint64_t seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
        JobDesk desk;
        desk.world.rng = SplitMix64(seed);
        Creature& c = desk.onFloor(1, 900);
        ASSERT_EQ(desk.world.startJob(7, Craft::garden, std::nullopt), 1);
        desk.run(40);
        ASSERT_TRUE(c.job) << seed;
        EXPECT_EQ(c.job->phase, Job::Phase::working) << seed;
        EXPECT_EQ(c.groundOwner, shelfOwner(1)) << seed;
        EXPECT_EQ(c.activity, Activity::work) << seed;
        const auto shelf = desk.world.jobShelf(*c.job, 1);
        ASSERT_TRUE(shelf);
        EXPECT_NEAR(c.pos.x, shelf->minX + 6 + 146, 30) << seed;
        EXPECT_EQ(c.pos.y, shelf->y);
        EXPECT_FALSE(eventsOf<WorldEvent::TookOff>(desk.world).empty());

        // It keeps working there, minute after minute.
        desk.world.events.clear();
        for (int i = 0; i < 6; ++i) {
            desk.run(10);
            EXPECT_EQ(c.job->phase, Job::Phase::working);
            EXPECT_EQ(c.groundOwner, shelfOwner(1));
        }
        EXPECT_TRUE(eventsOf<WorldEvent::TookOff>(desk.world).empty());

        // Ended on its shelf, it floats down, and the job is gone on landing.
        desk.world.maxHobbies = 0;  // no new hobby once it is down
        desk.world.endJob(1);
        ASSERT_TRUE(c.job);
        EXPECT_EQ(c.job->phase, Job::Phase::leaving);
        EXPECT_EQ(c.activity, Activity::float_);
        // The job is gone the moment it lands on the floor (what it takes up
        // afterwards is its own affair).
        for (int step = 0; step < 30 * 60 && c.job; ++step)
            desk.world.step(1.0 / 60);
        EXPECT_FALSE(c.job) << seed;
        EXPECT_EQ(c.groundOwner, -1) << seed;
    }
}

TEST(WorkJobs, AWorkerKnockedOffItsShelfGoesBackToTravel)
{
    JobDesk desk;
    Creature& c = desk.onFloor(1, 900);
    desk.world.startJob(7, Craft::garden, std::nullopt);
    desk.run(40);
    ASSERT_EQ(c.job->phase, Job::Phase::working);
    c.pos = {950, 0};
    c.groundOwner = -1;
    c.enter(Activity::idle, 0);
    desk.world.step(1.0 / 60);
    EXPECT_EQ(c.job->phase, Job::Phase::travel);
    desk.run(40);
    EXPECT_EQ(c.job->phase, Job::Phase::working);
    EXPECT_EQ(c.groundOwner, shelfOwner(1));
}

TEST(WorkJobs, WithoutRoomForAShelfTheWorkerWorksOnTheFloor)
{
    JobDesk desk({window(7, {150, 100, 700, 300})});
    Creature& c = desk.onFloor(1, 100);
    desk.world.startJob(7, Craft::garden, std::nullopt);
    desk.run(30);
    ASSERT_TRUE(c.job);
    EXPECT_EQ(c.job->phase, Job::Phase::working);
    EXPECT_EQ(c.groundOwner, -1);
    // Near the window's right edge: min(max(770, 180, 100), 820, 900).
    EXPECT_NEAR(c.pos.x, 770, 8);
    ASSERT_TRUE(c.job->spot);
}

TEST(WorkJobs, ARestingCodingWorkerDozesAtItsBoxUntilTheAgentPostsAgain)
{
    JobDesk desk({window(7, {150, 100, 700, 300})});
    Creature& c = desk.onFloor(1, 100);
    desk.world.startJob(7, Craft::garden, std::nullopt);
    desk.run(30);
    ASSERT_EQ(c.job->phase, Job::Phase::working);
    const double grown = c.job->workSeconds;
    desk.world.claudeRest(1);
    desk.run(10);
    EXPECT_TRUE(c.isDozingAtWork());
    EXPECT_EQ(c.job->workSeconds, grown);  // the box does not grow while it rests
    EXPECT_EQ(c.job->phase, Job::Phase::working);

    desk.world.claudeTool(1, ClaudeTool::look, "Read");
    desk.run(5);
    EXPECT_FALSE(c.isDozingAtWork());
    EXPECT_GT(c.job->workSeconds, grown);

    // A finished job has nothing to rest from.
    desk.world.finishJob(1);
    desk.world.claudeRest(1);
    EXPECT_FALSE(c.job->resting);
}

TEST(WorkJobs, TwoWorkersOnOneSurfaceKeepApart)
{
    JobDesk desk({window(7, {100, 100, 800, 300})});
    const Surface top{-1, Surface::Kind::floor, 0, 0, 1000};
    Creature& a = desk.onFloor(1, 430);
    Job first(Craft::garden, Job::Kind::hobby, std::nullopt, 1, 0);
    first.phase = Job::Phase::working;
    first.spot = Vec2{430, 0};
    a.job = first;

    Creature* b = &desk.onFloor(2, 400);
    b->enter(Activity::idle, 0);
    b->job = Job(Craft::garden, Job::Kind::hobby, std::nullopt, 2, 0);
    desk.world.updateJob(*b, *b->job, 1.0 / 60, top);
    // The target (the creature's own x) sat within 130 of the first worker's
    // spot: it moves 130 past it.
    EXPECT_EQ(b->activity, Activity::walk);
    EXPECT_EQ(b->facing, -1);  // 430 - 130 = 300, left of 400
}

TEST(WorkJobs, FinishTwiceOnlyFinishesOnce)
{
    JobDesk desk;
    Creature& c = desk.onFloor(1, 900);
    desk.world.startJob(7, Craft::garden, std::nullopt);
    desk.run(40);
    const std::int64_t beatsAtWork = c.job->beats;  // the worker's garden chores beat too
    desk.world.finishJob(1);
    EXPECT_EQ(c.job->phase, Job::Phase::finished);
    EXPECT_EQ(c.job->beats, beatsAtWork + 1);
    for (const auto& plant : c.job->garden.plants) {
        ASSERT_TRUE(plant);
        EXPECT_GE(plant->growth, 1);
    }
    EXPECT_EQ(c.job->garden.bloomed.size(), 3u);
    desk.world.finishJob(1);
    EXPECT_EQ(c.job->beats, beatsAtWork + 1);
    // A finished coding job lingers until it is ended.
    desk.run(60);
    ASSERT_TRUE(c.job);
    EXPECT_EQ(c.job->phase, Job::Phase::finished);
}

TEST(WorkJobs, EndJobOffTheShelfClearsAtOnce)
{
    JobDesk desk;
    Creature& c = desk.onFloor(1, 900);
    desk.world.startJob(7, Craft::garden, std::nullopt);
    desk.world.endJob(1);
    EXPECT_FALSE(c.job);
}

TEST(WorkJobs, AShelfThatDriftsCarriesItsWorker)
{
    JobDesk desk;
    Creature& c = desk.onFloor(1, 900);
    desk.world.startJob(7, Craft::garden, std::nullopt);
    desk.run(40);
    ASSERT_EQ(c.groundOwner, shelfOwner(1));
    c.job->shelfStyle = ShelfStyle::basket;
    Creature& other = desk.onFloor(2, 50);
    for (int i = 0; i < 120; ++i) {
        desk.world.step(1.0 / 60);
        const auto shelf = desk.world.jobShelf(*c.job, 1);
        ASSERT_TRUE(shelf);
        EXPECT_EQ(c.groundOwner, shelfOwner(1));
        EXPECT_NEAR(c.pos.y, shelf->y, 2);
    }
    EXPECT_EQ(other.pos.x, 50);
}

TEST(WorkJobs, FloorBelowPicksTheLowestFloorOrTheNearestMiddle)
{
    World world(1);
    world.surfaces = {Surface{-1, Surface::Kind::floor, 50, 0, 100}, Surface{-2, Surface::Kind::floor, 10, 0, 100},
                      Surface{-3, Surface::Kind::floor, 0, 300, 500}};
    EXPECT_EQ(world.floorBelow(50)->ownerID, -2);
    EXPECT_EQ(world.floorBelow(200)->ownerID, -1);
    EXPECT_EQ(world.floorBelow(260)->ownerID, -3);
    world.surfaces.clear();
    EXPECT_FALSE(world.floorBelow(0));
}

TEST(WorkJobs, AJobDoesNotDriveAReactingCreature)
{
    JobDesk desk;
    Creature& c = desk.onFloor(1, 900);
    desk.world.startJob(7, Craft::garden, std::nullopt);
    for (Activity a : {Activity::react, Activity::airborne, Activity::float_}) {
        c.activity = a;
        EXPECT_FALSE(desk.world.updateJob(c, *c.job, 0.01, Surface{-1, Surface::Kind::floor, 0, 0, 1000}));
    }
}

TEST(WorkJobs, SpeciesShelfDriftAndBob)
{
    EXPECT_EQ(drift(ShelfStyle::plank, 3, 5), 0);
    EXPECT_DOUBLE_EQ(drift(ShelfStyle::basket, 2, 1000), std::sin(0.44 + 3.0 / 151) * 55);
    EXPECT_DOUBLE_EQ(bob(ShelfStyle::cloud, 2, 1159), std::sin(1.8 + 159.0 / 159) * 6);
    EXPECT_EQ(bob(ShelfStyle::stone, 2, 1159), 0);
}

}  // namespace

namespace {

TEST(WorkJobs, TwoWorkersOnOneWindowTopKeepApartWhenTheGardenLivesInTheMoss)
{
    JobDesk desk({window(7, {100, 100, 800, 300})});
    desk.world.gardenInMoss = true;
    const Surface top{7, Surface::Kind::windowTop, 400, 100, 900};
    auto a = addIdleCreature(desk.world, 1, {180, 400});
    a->groundOwner = 7;
    a->job = Job(Craft::garden, Job::Kind::claude, 7, 1, 0);
    a->job->phase = Job::Phase::working;
    a->job->spot = Vec2{180, 400};

    auto b = addIdleCreature(desk.world, 2, {250, 400});
    b->groundOwner = 7;
    b->job = Job(Craft::garden, Job::Kind::claude, 7, 2, 0);
    // The box's place is 90 in from the top's left end (190), but the first
    // worker is within 130 of it: the second heads 130 past the first.
    ASSERT_TRUE(desk.world.updateJob(*b, *b->job, 1.0 / 60, top));
    EXPECT_EQ(b->job->gardenX, 190);
    EXPECT_EQ(b->activity, Activity::walk);
    EXPECT_EQ(b->facing, 1);
    for (int i = 0; i < 120 && b->job->phase == Job::Phase::travel; ++i)
        desk.world.updateJob(*b, *b->job, 1.0 / 60, top);
    EXPECT_EQ(b->job->phase, Job::Phase::working);
    EXPECT_NEAR(b->pos.x, 310, 8);
}

}  // namespace
