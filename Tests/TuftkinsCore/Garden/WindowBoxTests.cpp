#include "Engine/World.h"
#include "Garden/Garden.h"
#include "TestSpecies.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

Job boxJob(Job::Kind kind, std::vector<std::optional<Plant>> plants)
{
    Job job(Craft::garden, kind, std::nullopt, 1, 0);
    job.phase = Job::Phase::working;
    job.garden.plants = std::move(plants);
    return job;
}

Plant boxPlant(PlantKind kind, double growth, double water = 0.6)
{
    return Plant{.kind = kind, .growth = growth, .water = water};
}

// A working creature standing on the floor with a job holding that box.
Creature& boxWorker(World& world, Job::Kind kind, std::vector<std::optional<Plant>> plants, std::int64_t id = 3)
{
    auto c = std::make_shared<Creature>(id, TestSpecies::basic(), Vec2{200, 0});
    c->activity = Activity::work;
    c->groundOwner = -1;
    c->job = boxJob(kind, std::move(plants));
    world.creatures.push_back(c);
    return *c;
}

}  // namespace

// ---- Growth and rain ----

TEST(WindowBoxGrowth, OneStepGrowsAndDriesByTheRules)
{
    struct Case {
        const char* what;
        Job::Kind kind;
        bool active;
        bool calm;
        bool tending;
        Plant plant;
        double dt;
        double growth;
        double water;
    };
    using K = Job::Kind;
    const Case cases[] = {
        {"full speed", K::claude, true, false, true, boxPlant(PlantKind::tulip, 0.1), 1.5, 0.1 + 1.5 / 150,
         0.6 - 1.5 / 80},
        {"calm grows 1.6 times as fast", K::claude, true, true, true, boxPlant(PlantKind::sunflower, 0), 2,
         1.6 * 2 / 280, 0.6 - 2.0 / 80},
        {"a hobby left alone grows at 0.06 and dries five times slower", K::hobby, false, false, false,
         boxPlant(PlantKind::tulip, 0), 10, 0.06 * 10 / 150, 0.6 - 10.0 / 400},
        {"not tending halves the speed", K::hobby, true, false, false, boxPlant(PlantKind::strawberry, 0), 4,
         0.5 * 4 / 200, 0.6 - 4.0 / 80},
        {"a dry plant grows at a quarter", K::claude, true, false, true, boxPlant(PlantKind::tulip, 0, 0.13), 1,
         0.25 / 150, 0.13 - 1.0 / 80},
        {"a bug slows growth to 0.4", K::claude, true, false, true,
         Plant{.kind = PlantKind::tulip, .growth = 0.5, .bug = true}, 1, 0.5 + 0.4 / 150, 0.6 - 1.0 / 80},
        {"water never goes below 0", K::claude, true, false, true, boxPlant(PlantKind::tulip, 0, 0.01), 1, 0.25 / 150,
         0},
    };
    for (const Case& c : cases) {
        World world(42);
        world.userActive = c.active;
        world.calm = c.calm;
        Job job = boxJob(c.kind, {c.plant, std::nullopt, std::nullopt});
        world.growGarden(job, c.dt, c.tending);
        ASSERT_TRUE(job.garden.plants[0]) << c.what;
        EXPECT_DOUBLE_EQ(job.garden.plants[0]->growth, c.growth) << c.what;
        EXPECT_DOUBLE_EQ(job.garden.plants[0]->water, c.water) << c.what;
        EXPECT_FALSE(job.garden.lastAction) << c.what;  // no rain on this seed
    }
}

TEST(WindowBoxGrowth, CodingSessionPlantsWaitAtNinetyFivePercentUntilTheJobFinishes)
{
    World world(42);
    world.userActive = false;  // no bugs, no rain: growth alone
    Creature& worker = boxWorker(world, Job::Kind::claude,
                                 {boxPlant(PlantKind::tulip, 0), boxPlant(PlantKind::moonflower, 0), std::nullopt});
    Job& job = *worker.job;
    for (int i = 0; i < 400; ++i)
        world.growGarden(job, 5, true);
    EXPECT_EQ(job.garden.plants[0]->growth, 0.95);
    EXPECT_EQ(job.garden.plants[1]->growth, 0.95);
    EXPECT_TRUE(job.garden.bloomed.empty());
    EXPECT_FALSE(job.garden.allBloomed());
    EXPECT_EQ(job.beats, 0);

    world.finishJob(worker.id);
    ASSERT_EQ(job.garden.bloomed.size(), 3u);  // the empty slot was sown, then everything bloomed
    for (const auto& p : job.garden.plants)
        EXPECT_EQ(p->growth, 1);
    EXPECT_TRUE(job.garden.lastAction->as<GardenAction::Harvest>());
}

TEST(WindowBoxGrowth, TheCapNeverTakesBackANudge)
{
    World world(42);
    world.userActive = false;
    Job job = boxJob(Job::Kind::claude, {boxPlant(PlantKind::tulip, 0.97), std::nullopt, std::nullopt});
    world.growGarden(job, 1, true);
    EXPECT_EQ(job.garden.plants[0]->growth, 0.97);
}

TEST(WindowBoxGrowth, HobbyPlantsBloomInOrderWithABeatEach)
{
    World world(42);
    Job job =
        boxJob(Job::Kind::hobby, {boxPlant(PlantKind::tulip, 0.995), std::nullopt, boxPlant(PlantKind::daisy, 0.999)});
    world.growGarden(job, 1, true);
    ASSERT_EQ(job.garden.bloomed.size(), 2u);
    EXPECT_EQ(job.garden.bloomed[0].kind, PlantKind::tulip);
    EXPECT_EQ(job.garden.bloomed[1].kind, PlantKind::daisy);
    EXPECT_EQ(job.garden.bloomed[1].growth, 1);
    EXPECT_EQ(job.garden.lastAction, GardenAction(GardenAction::Bloom{2}));
    EXPECT_EQ(job.beats, 2);

    world.growGarden(job, 1, true);  // a bloomed plant blooms only once
    EXPECT_EQ(job.garden.bloomed.size(), 2u);
}

TEST(WindowBoxGrowth, BugsComeOnlyToGrowingPlantsWhileTheUserIsThere)
{
    // dt = 200 makes the bug draw (u < 0.006 dt) certain; dry plants keep
    // growth well below bloom.
    struct Case {
        const char* what;
        PlantKind kind;
        double growth;
        bool active;
        bool bug;
    };
    const Case cases[] = {
        {"a growing plant", PlantKind::starLily, 0.3, true, true},
        {"a flytrap", PlantKind::flytrap, 0.3, true, false},
        {"too young", PlantKind::starLily, 0, true, false},
        {"the user is away", PlantKind::starLily, 0.3, false, false},
    };
    for (const Case& c : cases) {
        World world(42);
        world.userActive = c.active;
        world.clock = 77;
        Job job = boxJob(Job::Kind::claude, {boxPlant(c.kind, c.growth, 0), std::nullopt, std::nullopt});
        world.growGarden(job, 200, true);
        EXPECT_EQ(job.garden.plants[0]->bug, c.bug) << c.what;
        if (c.bug) {
            EXPECT_EQ(job.garden.plants[0]->bugSince, 77) << c.what;
        }
    }
}

TEST(WindowBoxGrowth, RainFallsOnlyOnAGrowingBox)
{
    // dt = 700 makes the rain draw certain.
    World world(42);
    Job growing = boxJob(Job::Kind::hobby, {std::nullopt, boxPlant(PlantKind::flytrap, 0, 0.05), std::nullopt});
    world.growGarden(growing, 700, true);
    EXPECT_EQ(growing.garden.lastAction, GardenAction(GardenAction::Rain{}));
    EXPECT_EQ(growing.garden.plants[1]->water, 1);

    Job empty = boxJob(Job::Kind::hobby, {std::nullopt, std::nullopt, std::nullopt});
    world.growGarden(empty, 700, true);
    EXPECT_FALSE(empty.garden.lastAction);
}

TEST(WindowBoxRain, WatersAndNudgesOnlyTheActiveSlots)
{
    World world(42);
    Job giant = boxJob(Job::Kind::claude,
                       {boxPlant(PlantKind::tulip, 0.2, 0.1), boxPlant(PlantKind::bonsai, 0.5, 0.1), std::nullopt});
    world.rainOn(giant);
    EXPECT_EQ(giant.garden.plants[1]->water, 1);
    EXPECT_DOUBLE_EQ(giant.garden.plants[1]->growth, 0.53);
    EXPECT_EQ(giant.garden.plants[0]->water, 0.1);  // hidden behind the giant
    EXPECT_EQ(giant.beats, 1);

    Job ripe = boxJob(Job::Kind::claude, {boxPlant(PlantKind::tulip, 0.95), std::nullopt, std::nullopt});
    world.rainOn(ripe);
    EXPECT_EQ(ripe.garden.plants[0]->growth, 0.95);

    Job empty = boxJob(Job::Kind::claude, {std::nullopt, std::nullopt, std::nullopt});
    world.rainOn(empty);
    EXPECT_EQ(empty.garden.lastAction, GardenAction(GardenAction::Rain{}));
    EXPECT_EQ(empty.beats, 1);
}

// ---- Seed draw ----

namespace {

std::map<std::int64_t, double> seedTierShares(World& world, bool boost, bool emptyBox, int draws)
{
    std::map<std::int64_t, double> shares;
    for (int i = 0; i < draws; ++i)
        shares[rarity(world.pickSeed(boost, emptyBox).kind)] += 1.0 / draws;
    return shares;
}

std::map<PlantKind, double> seedKindShares(World& world, bool boost, bool emptyBox, int draws, std::int64_t tier)
{
    std::map<PlantKind, double> shares;
    int n = 0;
    std::vector<PlantKind> kinds;
    for (int i = 0; i < draws; ++i) {
        world.wishes = tier == 3 ? 1 : 0;  // a wish makes every draw epic
        const PlantKind k = world.pickSeed(boost, emptyBox).kind;
        if (rarity(k) != tier && !(tier == 3 && rarity(k) == 4))
            continue;
        kinds.push_back(k);
        ++n;
    }
    for (PlantKind k : kinds)
        shares[k] += 1.0 / n;
    return shares;
}

}  // namespace

TEST(SeedDraw, TierSharesFollowTheWeights)
{
    struct Case {
        bool boost;
        bool emptyBox;
        std::array<double, 5> share;  // tiers 0 to 4
    };
    const Case cases[] = {
        {false, false, {0.568, 0.30, 0.09, 0.042, 0}},
        {false, true, {0.568, 0.30, 0.09, 0.03, 0.012}},
        {true, false, {0.39, 0.36, 0.16, 0.09, 0}},
        {true, true, {0.39, 0.36, 0.16, 0.06, 0.03}},
    };
    for (const Case& c : cases) {
        World world(2024);
        auto shares = seedTierShares(world, c.boost, c.emptyBox, 60000);
        for (std::int64_t tier = 0; tier < 5; ++tier)
            EXPECT_NEAR(shares[tier], c.share[static_cast<std::size_t>(tier)], 0.006)
                << "tier " << tier << " boost " << c.boost << " empty " << c.emptyBox;
    }
}

TEST(SeedDraw, KindsFitTheHourAndTheMonth)
{
    World world(7);
    world.isNight = false;
    auto day = seedKindShares(world, true, false, 6000, 3);
    EXPECT_EQ(day.size(), 2u);
    EXPECT_NEAR(day[PlantKind::crystalRose], 0.5, 0.03);

    world.isNight = true;
    auto night = seedKindShares(world, true, false, 6000, 3);
    EXPECT_NEAR(night[PlantKind::moonflower], 1.0 / 3, 0.03);

    struct Month {
        std::int64_t month;
        bool cherry;
        bool frost;
    };
    for (const Month m : {Month{4, true, false}, Month{1, false, true}, Month{7, false, false}}) {
        world.month = m.month;
        auto rare = seedKindShares(world, true, false, 20000, 2);
        EXPECT_EQ(rare.count(PlantKind::cherryBlossom) == 1, m.cherry) << m.month;
        EXPECT_EQ(rare.count(PlantKind::frostbell) == 1, m.frost) << m.month;
        EXPECT_EQ(rare.size(), 3u + m.cherry + m.frost) << m.month;
    }
}

TEST(SeedDraw, AutumnLegendariesAreMostlyPumpkins)
{
    for (auto [month, share] : {std::pair{10, 0.6 + 0.4 / 3}, std::pair{5, 1.0 / 3}}) {
        World world(99);
        world.month = month;
        int legendary = 0, pumpkins = 0;
        for (int i = 0; i < 4000; ++i) {
            world.wishes = 1;
            const Plant p = world.pickSeed(true, true);  // a wish and an empty box: 45 % giants
            if (rarity(p.kind) == 4) {
                ++legendary;
                pumpkins += p.kind == PlantKind::giantPumpkin;
            }
        }
        EXPECT_NEAR(legendary / 4000.0, 0.45, 0.03) << month;
        EXPECT_NEAR(static_cast<double>(pumpkins) / legendary, share, 0.04) << month;
    }
}

TEST(SeedDraw, WishesAreSpentOneASeedAndOnlyAnEmptyBoxGetsAGiant)
{
    World world(5);
    for (int i = 0; i < 3; ++i)
        world.makeWish();
    world.makeWish();
    EXPECT_EQ(world.wishes, 3);  // capped

    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(rarity(world.pickSeed(false, false).kind), 3) << i;
    EXPECT_EQ(world.wishes, 0);

    // With no wish left a full box's seeds are mostly common again, never giant.
    int epic = 0;
    for (int i = 0; i < 2000; ++i) {
        const Plant p = world.pickSeed(false, false);
        EXPECT_FALSE(isGiant(p.kind));
        epic += rarity(p.kind) >= 3;
    }
    EXPECT_LT(epic, 200);
}

TEST(SeedDraw, GoldenPlantsAreRare)
{
    World world(31);
    int plain = 0, boosted = 0;
    for (int i = 0; i < 40000; ++i) {
        plain += world.pickSeed(false, false).golden;
        boosted += world.pickSeed(true, false).golden;
    }
    EXPECT_NEAR(plain / 40000.0, 0.025, 0.004);
    EXPECT_NEAR(boosted / 40000.0, 0.04, 0.005);
}

// ---- Chores ----

TEST(GardenChores, FirstMatchingChoreWins)
{
    using A = GardenAction;
    const std::optional<Plant> none;
    const Plant oldBug{.kind = PlantKind::tulip, .growth = 0.5, .bug = true, .bugSince = 0};
    const Plant youngBug{.kind = PlantKind::tulip, .growth = 0.5, .bug = true, .bugSince = 97};
    const Plant trap = boxPlant(PlantKind::flytrap, 0.6);
    struct Case {
        const char* what;
        std::vector<std::optional<Plant>> plants;
        std::optional<A> act;
    };
    const Case cases[] = {
        {"an empty slot is sown before a bug or thirst",
         {oldBug, none, boxPlant(PlantKind::daisy, 0.2, 0.1)},
         A::Plant{1}},
        {"a grown flytrap eats its neighbour's young bug",
         {youngBug, trap, boxPlant(PlantKind::daisy, 1)},
         A::Snap{1, 0}},
        {"a young bug waits; the thirsty plant is watered",
         {youngBug, boxPlant(PlantKind::daisy, 0.2, 0.3), boxPlant(PlantKind::carrot, 0.2, 0.2)},
         A::Water{2}},
        {"the driest of equal plants is the earliest",
         {boxPlant(PlantKind::daisy, 0.2, 0.2), boxPlant(PlantKind::tulip, 1, 0),
          boxPlant(PlantKind::carrot, 0.2, 0.2)},
         A::Water{0}},
        {"a bloomed box without bugs has nothing to do",
         {boxPlant(PlantKind::daisy, 1, 0), boxPlant(PlantKind::tulip, 1), boxPlant(PlantKind::carrot, 1.02)},
         std::nullopt},
        {"a giant box is never sown", {none, boxPlant(PlantKind::wishingTree, 1, 0.1), none}, std::nullopt},
    };
    for (const Case& c : cases) {
        World world(42);
        world.clock = 100;
        Job job = boxJob(Job::Kind::claude, c.plants);
        const bool acted = world.doGardenChore(job);
        EXPECT_EQ(acted, c.act.has_value()) << c.what;
        EXPECT_EQ(job.garden.lastAction, c.act) << c.what;
        EXPECT_EQ(job.beats, acted ? 1 : 0) << c.what;
    }
}

TEST(GardenChores, AnOldBugIsShooedOrFetchedByALadybug)
{
    int ladybugs = 0;
    for (std::uint64_t seed = 1; seed <= 200; ++seed) {
        World world(seed);
        world.clock = 100;
        Job job =
            boxJob(Job::Kind::hobby, {boxPlant(PlantKind::daisy, 1),
                                      Plant{.kind = PlantKind::tulip, .growth = 0.5, .bug = true, .bugSince = 93.9},
                                      boxPlant(PlantKind::daisy, 1)});
        ASSERT_TRUE(world.doGardenChore(job));
        EXPECT_FALSE(job.garden.plants[1]->bug);
        const bool ladybug = job.garden.lastAction == GardenAction(GardenAction::Ladybug{1});
        ladybugs += ladybug;
        if (!ladybug) {
            EXPECT_EQ(job.garden.lastAction, GardenAction(GardenAction::Shoo{1}));
        }
    }
    EXPECT_NEAR(ladybugs / 200.0, 0.3, 0.1);
}

TEST(GardenChores, WeedingNudgesAGrowingPlantAboutHalfTheTime)
{
    int weeded = 0;
    for (std::uint64_t seed = 1; seed <= 400; ++seed) {
        World world(seed);
        Job job = boxJob(Job::Kind::claude, {boxPlant(PlantKind::daisy, 0.5), boxPlant(PlantKind::tulip, 1),
                                             boxPlant(PlantKind::carrot, 0.3)});
        if (world.doGardenChore(job)) {
            ++weeded;
            const auto* weed = job.garden.lastAction->as<GardenAction::Weed>();
            ASSERT_TRUE(weed);
            ASSERT_NE(weed->slot, 1);  // a bloomed plant needs no weeding
            EXPECT_DOUBLE_EQ(job.garden.plants[static_cast<std::size_t>(weed->slot)]->growth,
                             weed->slot == 0 ? 0.52 : 0.32);
        }
    }
    EXPECT_NEAR(weeded / 400.0, 0.5, 0.08);
}

TEST(GardenHelp, ShoosAtOnceOrWatersTheDriestAndCheers)
{
    World world(42);
    world.clock = 50;
    Creature& worker = boxWorker(world, Job::Kind::claude,
                                 {boxPlant(PlantKind::daisy, 0.5, 0.9),
                                  Plant{.kind = PlantKind::tulip, .growth = 0.5, .bug = true, .bugSince = 49.9},
                                  boxPlant(PlantKind::carrot, 1, 0)});
    EXPECT_EQ(world.helpGarden(worker.id), GardenAction(GardenAction::Shoo{1}));
    EXPECT_FALSE(worker.job->garden.plants[1]->bug);
    EXPECT_EQ(worker.activity, Activity::pet);
    EXPECT_EQ(world.drainEvents(), std::vector<WorldEvent>{WorldEvent::Petted{worker.id}});

    // Next the driest unbloomed plant, at any water level, with a push.
    EXPECT_EQ(world.helpGarden(worker.id), GardenAction(GardenAction::Water{1}));
    EXPECT_EQ(worker.job->garden.plants[1]->water, 1);
    EXPECT_DOUBLE_EQ(worker.job->garden.plants[1]->growth, 0.54);
    EXPECT_EQ(worker.job->beats, 2);
    world.drainEvents();

    // A dozing worker is helped without a cheer.
    worker.activity = Activity::work;
    worker.workPose = "sleep";
    EXPECT_EQ(world.helpGarden(worker.id), GardenAction(GardenAction::Water{0}));
    EXPECT_EQ(worker.activity, Activity::work);
    EXPECT_TRUE(world.drainEvents().empty());
}

TEST(GardenHelp, NothingForABloomedBoxAMissingWorkerOrAJobNotAtWork)
{
    World world(42);
    Creature& worker =
        boxWorker(world, Job::Kind::hobby,
                  {boxPlant(PlantKind::daisy, 1), boxPlant(PlantKind::tulip, 1), boxPlant(PlantKind::carrot, 1)});
    EXPECT_EQ(world.helpGarden(worker.id), std::nullopt);
    EXPECT_EQ(world.helpGarden(99), std::nullopt);
    worker.job->garden.plants[0]->growth = 0.2;
    worker.job->phase = Job::Phase::travel;
    EXPECT_EQ(world.helpGarden(worker.id), std::nullopt);
    EXPECT_EQ(worker.job->beats, 0);
}

// ---- Mystery pokes ----

TEST(MysteryPoke, TheFifthQuickPokeDigsUpAnEpicInTheEmptiestSlot)
{
    World world(42);
    Creature& worker = boxWorker(world, Job::Kind::hobby,
                                 {boxPlant(PlantKind::daisy, 0.2), boxPlant(PlantKind::tulip, 0.5), std::nullopt});
    for (int i = 0; i < 4; ++i) {
        world.clock += 1;
        world.countPokeForMystery(worker);
    }
    EXPECT_FALSE(worker.job->garden.lastAction);
    world.clock += 1.1;
    world.countPokeForMystery(worker);

    const auto& dug = worker.job->garden.plants[2];
    ASSERT_TRUE(dug);
    EXPECT_EQ(rarity(dug->kind), 3);
    EXPECT_EQ(worker.job->garden.lastAction, GardenAction(GardenAction::Mystery{2}));
    EXPECT_EQ(worker.job->beats, 1);
    EXPECT_EQ(world.wishes, 0);
    EXPECT_EQ(worker.activity, Activity::react);
    EXPECT_EQ(worker.pokeStreak, 0);
    EXPECT_EQ(world.drainEvents(), std::vector<WorldEvent>{WorldEvent::Alert{worker.id}});
}

TEST(MysteryPoke, APauseRestartsTheCountAndAFullBoxGrantsAWish)
{
    World world(42);
    Creature& worker =
        boxWorker(world, Job::Kind::claude,
                  {boxPlant(PlantKind::daisy, 0.3), boxPlant(PlantKind::tulip, 0.5), boxPlant(PlantKind::carrot, 0.4)});
    world.wishes = 3;
    for (int i = 0; i < 4; ++i)
        world.countPokeForMystery(worker);
    world.clock = 1.3;  // too slow: the count starts again at 1
    world.countPokeForMystery(worker);
    EXPECT_EQ(worker.pokeStreak, 1);
    for (int i = 0; i < 4; ++i)
        world.countPokeForMystery(worker);
    EXPECT_EQ(worker.job->garden.lastAction, GardenAction(GardenAction::Mystery{1}));
    EXPECT_EQ(world.wishes, 3);  // capped
    EXPECT_EQ(worker.job->garden.plants[1]->kind, PlantKind::tulip);

    worker.job->phase = Job::Phase::finished;
    world.countPokeForMystery(worker);
    EXPECT_EQ(worker.pokeStreak, 0);
}
