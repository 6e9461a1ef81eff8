#include "Garden/Garden.h"
#include "Moss/Overgrowth.h"
#include "TestSpecies.h"
#include "Engine/World.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::optional<Plant> plant(PlantKind kind, double growth)
{
    return Plant{.kind = kind, .growth = growth};
}

template <class Event, class Drain>
void expectDrainsOnceInOrder(std::vector<Event>& queue, std::vector<Event> queued, Drain drain)
{
    queue = queued;
    EXPECT_EQ(drain(), queued);
    EXPECT_TRUE(queue.empty());
    EXPECT_TRUE(drain().empty());
}

}  // namespace

// ---- World state ----

TEST(MossWorldState, NewWorldIsCaredForAndHoldsItsTimers)
{
    World world(42);
    EXPECT_EQ(world.mossCare, 1);  // not thirsty at start
    EXPECT_EQ(world.mossMinutes, 0);
    EXPECT_EQ(world.nextSproutAt, 30);
    EXPECT_EQ(world.nextMossTaskAt, 60);
    EXPECT_EQ(world.lastVineBuild, -10);
    EXPECT_EQ(World::sproutLimit, 7);

    EXPECT_EQ(world.nextPadID, 0);
    EXPECT_EQ(world.nextPatchID, 0);
    EXPECT_EQ(world.nextSproutID, 0);
    EXPECT_EQ(world.houseDaisies, 0);
    EXPECT_EQ(world.houseDaisiesDay, 0);
    EXPECT_EQ(world.wishes, 0);
    EXPECT_EQ(world.testMood, 0);
    EXPECT_FALSE(world.winFlagsChanged);
    EXPECT_FALSE(world.picnic);
    EXPECT_FALSE(world.blanket);

    EXPECT_TRUE(world.strandGrowth.empty());
    EXPECT_TRUE(world.mossVines.empty());
    EXPECT_TRUE(world.mossPads.empty());
    EXPECT_TRUE(world.mossBridges.empty());
    EXPECT_TRUE(world.mossPatches.empty());
    EXPECT_TRUE(world.mossPadSurfaces.empty());
    EXPECT_TRUE(world.sprouts.empty());
    EXPECT_TRUE(world.sproutWatered.empty());
    EXPECT_TRUE(world.pendingSeeds.empty());
    EXPECT_TRUE(world.winFlags.empty());
    EXPECT_TRUE(world.summarySigns.empty());
    EXPECT_TRUE(world.mossEvents.empty());
    EXPECT_TRUE(world.sproutEvents.empty());
    EXPECT_TRUE(world.gardenEvents.empty());
}

TEST(MossWorldState, EachDrainReturnsItsEventsOnceInOrder)
{
    World world(42);
    expectDrainsOnceInOrder(world.mossEvents,
                            {MossEvent::PadLost{{12, 300}}, MossEvent::Planted{3, 1}, MossEvent::Climbing{2}},
                            [&] { return world.drainMossEvents(); });
    expectDrainsOnceInOrder(world.sproutEvents,
                            {SproutEvent::SeedsBlown{{5, 6}, -1, std::nullopt},
                             SproutEvent::Gave{MossSprout::Kind::daisy, 1, 2}},
                            [&] { return world.drainSproutEvents(); });
    expectDrainsOnceInOrder(world.gardenEvents,
                            {GardenEvent::StretchBreak{{}}, GardenEvent::FriendSeed{std::nullopt},
                             GardenEvent::FlagPlanted{{40, 500}, 3}},
                            [&] { return world.drainGardenEvents(); });
}

TEST(MossWorldState, WishesAreCappedAtThree)
{
    World world(42);
    const std::int64_t expected[] = {1, 2, 3, 3};
    for (std::int64_t wishes : expected) {
        world.makeWish();
        EXPECT_EQ(world.wishes, wishes);
    }
}

// ---- Errands ----

TEST(MossErrands, KindsCompareByCaseAndPayload)
{
    // The errand the ask menu hands out: a gift to nobody.
    const MossTask gift{.kind = MossTask::Kind::Gift{-1, MossSprout::Kind::berries}, .started = 12};
    EXPECT_FALSE(gift.acting);
    EXPECT_EQ(gift.actUntil, 0);
    ASSERT_NE(gift.kind.as<MossTask::Kind::Gift>(), nullptr);
    EXPECT_EQ(gift.kind.as<MossTask::Kind::Gift>()->to, -1);

    EXPECT_NE(MossTask::Kind(MossTask::Kind::Gift{-1, MossSprout::Kind::berries}),
              MossTask::Kind(MossTask::Kind::Gift{-1, MossSprout::Kind::daisy}));
    // Same payload, different case.
    EXPECT_NE(MossTask::Kind(MossTask::Kind::Sprout{3}), MossTask::Kind(MossTask::Kind::Firefly{3}));
    EXPECT_NE(MossTask::Kind(MossTask::Kind::Prune{"w4l"}), MossTask::Kind(MossTask::Kind::Slide{"w4l"}));
    EXPECT_EQ(MossTask::Kind(MossTask::Kind::FlowerBox{}), MossTask::Kind(MossTask::Kind::FlowerBox{}));
}

TEST(MossErrands, AnErrandWithoutFootingEndsQuietlyAndDropsTheItem)
{
    World world(42);  // no surfaces: nothing supports the creature
    Creature c(1, TestSpecies::basic(), {100, 0});
    c.mossTask = MossTask{.kind = MossTask::Kind::Plant{7, 40}, .started = 0};
    c.carrying = "sprout";
    c.activity = Activity::walk;
    c.animTime = 0.7;

    world.mossDecide(c);

    EXPECT_FALSE(c.mossTask);
    EXPECT_FALSE(c.carrying);
    EXPECT_EQ(c.activity, Activity::idle);
    EXPECT_EQ(c.timer, 0.3);
    EXPECT_EQ(c.animTime, 0);
}

// ---- Beds and moss geometry ----

TEST(MossBeds, BedIsTheLeftEndAndHeightOfAFloorOrWindowTop)
{
    World world(42);
    world.screens = {{0, 0, 1440, 900}, {1440, 100, 1920, 1080}};
    world.windows[7] = {100, 200, 400, 300};

    struct Case {
        std::int64_t owner;
        std::optional<BedLine> bed;
    };
    const Case cases[] = {
        {-1, BedLine{0, 0}},
        {-2, BedLine{1440, 100}},
        {-3, std::nullopt},  // no third screen
        {7, BedLine{100, 500}},
        {8, std::nullopt},  // closed window
        {-1000, std::nullopt},  // a creature's head is no bed
        {-462001, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(world.bed(c.owner), c.bed) << "owner " << c.owner;
}

TEST(MossBeds, FloorMossGrowsFromBothEndsBetweenSixAndThirtyTwoPercent)
{
    World world(42);
    world.screens = {{100, 0, 1000, 800}};

    struct Case {
        double minutes;
        double fraction;  // 0: no spans
    };
    const Case cases[] = {{14.99, 0}, {15, 0.06}, {20, 0.06}, {67, 0.2}, {98.2, 0.32}, {300, 0.32}};
    for (const Case& c : cases) {
        world.mossMinutes = c.minutes;
        const auto spans = world.floorMoss(0);
        if (c.fraction == 0) {
            EXPECT_TRUE(spans.empty()) << c.minutes;
            continue;
        }
        ASSERT_EQ(spans.size(), 2u) << c.minutes;
        const double w = c.fraction * 1000;
        EXPECT_DOUBLE_EQ(spans[0].lo, 100) << c.minutes;
        EXPECT_DOUBLE_EQ(spans[0].hi, 100 + w) << c.minutes;
        EXPECT_DOUBLE_EQ(spans[1].lo, 1100 - w) << c.minutes;
        EXPECT_DOUBLE_EQ(spans[1].hi, 1100) << c.minutes;
    }
    world.mossMinutes = 100;
    EXPECT_TRUE(world.floorMoss(1).empty());
    EXPECT_TRUE(world.floorMoss(-1).empty());
}

TEST(MossBeds, BedSurfaceIsOnlyAFloorOrWindowTopOfThatOwner)
{
    using Kind = Surface::Kind;
    World world(42);
    const Surface ledge{7, Kind::windowLedge, 450, 100, 500};
    const Surface top{7, Kind::windowTop, 500, 100, 300};
    const Surface otherTop{8, Kind::windowTop, 500, 280, 600};
    const Surface floor{-1, Kind::floor, 0, 0, 1440};
    world.surfaces = {ledge, top, otherTop, floor};

    EXPECT_EQ(world.bedSurface(7, 150), top);
    EXPECT_EQ(world.bedSurface(7, 100), top);  // ends included
    EXPECT_EQ(world.bedSurface(7, 300), top);
    EXPECT_EQ(world.bedSurface(7, 301), std::nullopt);  // only the ledge reaches there
    EXPECT_EQ(world.bedSurface(8, 290), otherTop);
    EXPECT_EQ(world.bedSurface(-1, 700), floor);
    EXPECT_EQ(world.bedSurface(9, 150), std::nullopt);
}

TEST(MossBeds, PadOwnersAreTheirOwnRangeNotTheBridges)
{
    struct Case {
        std::optional<std::int64_t> owner;
        bool pad;
    };
    const Case cases[] = {
        {std::nullopt, false}, {-462000, true},  {-462001, true},  {-464899, true},
        {-464900, false},      {-461999, false}, {-468000, false}, {7, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(World::isMossPadOwner(c.owner), c.pad) << c.owner.value_or(0);
}

// ---- Window box ----

TEST(GardenBoxState, NewBoxHasThreeEmptySlotsAndNoProgress)
{
    const GardenBox box;
    ASSERT_EQ(box.plants.size(), 3u);
    for (const auto& slot : box.plants)
        EXPECT_FALSE(slot);
    EXPECT_FALSE(box.lastAction);
    EXPECT_TRUE(box.bloomed.empty());
    EXPECT_EQ(box.activeSlots(), (std::vector<std::int64_t>{0, 1, 2}));
    EXPECT_TRUE(box.planted().empty());
    EXPECT_FALSE(box.giant());
    EXPECT_FALSE(box.allBloomed());
    EXPECT_EQ(box.progress(), 0);
}

TEST(GardenBoxState, DerivedValuesFollowTheSlots)
{
    using K = PlantKind;
    struct Case {
        const char* what;
        std::vector<std::optional<Plant>> plants;
        std::vector<std::int64_t> active;
        std::size_t planted;
        bool allBloomed;
        double progress;
    };
    const std::optional<Plant> none;
    const Case cases[] = {
        {"an empty slot counts 0 and blocks bloom", {plant(K::tulip, 0.5), none, plant(K::daisy, 1)}, {0, 1, 2}, 2,
         false, 0.5},
        {"overgrowth counts as 1", {plant(K::tulip, 1), plant(K::daisy, 1), plant(K::carrot, 1.3)}, {0, 1, 2}, 3,
         true, 1},
        {"a giant in the middle is the whole box", {none, plant(K::giantPumpkin, 0.4), none}, {1}, 1, false, 0.4},
        {"a bloomed giant ignores the outer slots", {plant(K::tulip, 0), plant(K::bonsai, 1), none}, {1}, 1, true,
         1},
        {"a giant kind off the middle is no giant box", {plant(K::wishingTree, 1), none, none}, {0, 1, 2}, 1, false,
         1.0 / 3},
    };
    for (const Case& c : cases) {
        GardenBox box;
        box.plants = c.plants;
        EXPECT_EQ(box.activeSlots(), c.active) << c.what;
        EXPECT_EQ(box.planted().size(), c.planted) << c.what;
        EXPECT_EQ(box.allBloomed(), c.allBloomed) << c.what;
        EXPECT_DOUBLE_EQ(box.progress(), c.progress) << c.what;
    }
}

TEST(PlantState, NewPlantIsAWateredSeed)
{
    const Plant p{.kind = PlantKind::daisy};
    EXPECT_EQ(p.water, 0.6);
    EXPECT_EQ(p.growth, 0);
    EXPECT_FALSE(p.bug);
    EXPECT_FALSE(p.golden);
    EXPECT_EQ(p.bugSince, 0);
    EXPECT_FALSE(p.isThirsty());
}

TEST(PlantState, StageThirstAndSpecialFollowTheirThresholds)
{
    const std::pair<double, std::int64_t> stages[] = {{0.099, 0}, {0.1, 1}, {0.329, 1}, {0.33, 2},
                                                      {0.6, 3},   {0.999, 3}, {1, 4},    {1.2, 4}};
    for (auto [growth, stage] : stages)
        EXPECT_EQ((Plant{.growth = growth}).stage(), stage) << growth;

    EXPECT_TRUE((Plant{.water = 0.19}).isThirsty());
    EXPECT_FALSE((Plant{.water = 0.2}).isThirsty());

    EXPECT_TRUE((Plant{.kind = PlantKind::tulip, .golden = true}).isSpecial());
    EXPECT_TRUE((Plant{.kind = PlantKind::moonflower}).isSpecial());
    EXPECT_TRUE((Plant{.kind = PlantKind::bonsai}).isSpecial());
    EXPECT_FALSE((Plant{.kind = PlantKind::flytrap}).isSpecial());
}

TEST(PlantKindCatalogue, EveryKindInOrderWithItsProperties)
{
    struct Row {
        std::string_view raw;
        std::string_view name;
        std::int64_t tier;
        std::string_view rarityName;
        double growTime;
        bool giant;
        bool produce;
        std::optional<std::string_view> seasonName;
        bool nightOnly;
    };
    const auto none = std::nullopt;
    const Row rows[] = {
        {"tulip", "Tulip", 0, "common", 150, false, false, none, false},
        {"daisy", "Daisy", 0, "common", 150, false, false, none, false},
        {"carrot", "Carrot", 0, "common", 150, false, true, none, false},
        {"lavender", "Lavender", 0, "common", 150, false, false, none, false},
        {"strawberry", "Strawberry", 1, "uncommon", 200, false, true, none, false},
        {"tomato", "Tomato", 1, "uncommon", 200, false, true, none, false},
        {"cactus", "Cactus", 1, "uncommon", 200, false, false, none, false},
        {"bluebell", "Bluebell", 1, "uncommon", 200, false, false, none, false},
        {"sunflower", "Sunflower", 2, "rare", 280, false, false, none, false},
        {"mushroom", "Mushroom", 2, "rare", 280, false, false, none, false},
        {"cherryBlossom", "Cherry blossom", 2, "rare", 280, false, false, "spring", false},
        {"frostbell", "Frostbell", 2, "rare", 280, false, false, "winter", false},
        {"flytrap", "Venus flytrap", 2, "rare", 280, false, false, none, false},
        {"moonflower", "Moonflower", 3, "epic", 340, false, false, "night", true},
        {"crystalRose", "Crystal rose", 3, "epic", 340, false, false, none, false},
        {"starLily", "Star lily", 3, "epic", 340, false, false, none, false},
        {"giantPumpkin", "Giant pumpkin", 4, "legendary", 420, true, true, none, false},
        {"wishingTree", "Wishing tree", 4, "legendary", 420, true, false, none, false},
        {"bonsai", "Bonsai", 4, "legendary", 420, true, false, none, false},
    };
    ASSERT_EQ(allPlantKinds.size(), std::size(rows));
    for (std::size_t i = 0; i < allPlantKinds.size(); ++i) {
        const PlantKind kind = allPlantKinds[i];
        const Row& row = rows[i];
        EXPECT_EQ(static_cast<std::size_t>(kind), i);
        EXPECT_EQ(rawValue(kind), row.raw);
        EXPECT_EQ(parsePlantKind(row.raw), kind);
        EXPECT_EQ(name(kind), row.name) << row.raw;
        EXPECT_EQ(rarity(kind), row.tier) << row.raw;
        EXPECT_EQ(rarityName(kind), row.rarityName) << row.raw;
        EXPECT_EQ(growTime(kind), row.growTime) << row.raw;
        EXPECT_EQ(isGiant(kind), row.giant) << row.raw;
        EXPECT_EQ(isProduce(kind), row.produce) << row.raw;
        EXPECT_EQ(seasonName(kind), row.seasonName) << row.raw;
        EXPECT_EQ(nightOnly(kind), row.nightOnly) << row.raw;
    }
    EXPECT_EQ(season(PlantKind::cherryBlossom), (std::set<std::int64_t>{3, 4, 5}));
    EXPECT_EQ(season(PlantKind::frostbell), (std::set<std::int64_t>{12, 1, 2}));
    EXPECT_EQ(season(PlantKind::moonflower), std::nullopt);  // the night is no season
    EXPECT_EQ(parsePlantKind("Tulip"), std::nullopt);
    EXPECT_EQ(parsePlantKind("cherry blossom"), std::nullopt);
    EXPECT_EQ(parsePlantKind(""), std::nullopt);
}

// ---- Sprouts ----

TEST(MossSproutState, KindsRoundTripThroughTheirRawValues)
{
    const std::string_view raws[] = {"daisy", "mushroom", "berries", "dandelion", "friendBloom"};
    ASSERT_EQ(MossSprout::allKinds.size(), std::size(raws));
    for (std::size_t i = 0; i < std::size(raws); ++i) {
        EXPECT_EQ(rawValue(MossSprout::allKinds[i]), raws[i]);
        EXPECT_EQ(parseMossSproutKind(raws[i]), MossSprout::allKinds[i]);
    }
    EXPECT_EQ(parseMossSproutKind("Daisy"), std::nullopt);
    EXPECT_EQ(parseMossSproutKind("friend_bloom"), std::nullopt);
    EXPECT_EQ(parseMossSproutKind("berry"), std::nullopt);
}

TEST(MossSproutState, RipeAtFullGrowthWithThreeDrawingStages)
{
    const MossSprout fresh;
    EXPECT_FALSE(fresh.ripeAt);
    EXPECT_FALSE(fresh.tint);
    EXPECT_FALSE(fresh.day);

    struct Case {
        double growth;
        bool ripe;
        std::int64_t stage;
    };
    const Case cases[] = {{0.02, false, 0}, {0.349, false, 0}, {0.35, false, 1}, {0.999, false, 1}, {1, true, 2}};
    for (const Case& c : cases) {
        const MossSprout s{.growth = c.growth};
        EXPECT_EQ(s.ripe(), c.ripe) << c.growth;
        EXPECT_EQ(s.stage(), c.stage) << c.growth;
    }
}

// ---- Window flags ----

TEST(WinFlagJson, EncodesExactlyFourMembersAndRoundTrips)
{
    const WinFlag flag{.windowID = 4021, .offset = 57.5, .day = 20123, .tint = 3};
    const nlohmann::json j = flag;
    EXPECT_EQ(j, nlohmann::json::parse(R"({"windowID":4021,"offset":57.5,"day":20123,"tint":3})"));
    EXPECT_EQ(j.size(), 4u);
    EXPECT_EQ(j.get<WinFlag>(), flag);

    // The stored record is an array of such objects.
    const std::vector<WinFlag> flags{flag, {.windowID = 9, .offset = 18, .day = 20124, .tint = 0}};
    const auto text = nlohmann::json(flags).dump();
    World world(42);
    world.loadWinFlags(nlohmann::json::parse(text).get<std::vector<WinFlag>>());
    EXPECT_EQ(world.winFlags, flags);
}

TEST(WinFlagJson, DecodesAnyNumberFormThatHoldsTheValue)
{
    const auto flag = nlohmann::json::parse(R"({"tint":2,"day":20000.0,"offset":30,"windowID":-0,"extra":"x"})")
                          .get<WinFlag>();
    EXPECT_EQ(flag, (WinFlag{.windowID = 0, .offset = 30, .day = 20000, .tint = 2}));
}

TEST(WinFlagJson, RejectsMissingOrNonNumericMembers)
{
    const char* bad[] = {
        R"({"windowID":1,"offset":2,"day":3})",                 // no tint
        R"({"windowID":1,"offset":2,"tint":4})",                // no day
        R"({"windowID":1,"day":3,"tint":4})",                   // no offset
        R"({"offset":2,"day":3,"tint":4})",                     // no window
        R"({"windowID":1,"offset":2,"day":"3","tint":4})",      // text
        R"({"windowID":1,"offset":2,"day":3,"tint":true})",     // flag
        R"({"windowID":1,"offset":null,"day":3,"tint":4})",     // null
        R"({"windowID":1.5,"offset":2,"day":3,"tint":4})",      // not a whole number
        R"({"windowID":1,"offset":2,"day":3,"tint":1e300})",    // too large for an integer
        R"({"windowID":1,"offset":2,"day":3,"tint":18446744073709551615})",
        R"([1,2,3,4])",
    };
    for (const char* text : bad)
        EXPECT_THROW(nlohmann::json::parse(text).get<WinFlag>(), nlohmann::json::exception) << text;

    // One bad entry spoils the whole stored list.
    const auto list = nlohmann::json::parse(R"([{"windowID":1,"offset":2,"day":3,"tint":4},{"windowID":1}])");
    EXPECT_THROW(list.get<std::vector<WinFlag>>(), nlohmann::json::exception);
}

// ---- Summary signs ----

TEST(SummarySigns, ShowWhileTimeIsLeftAndTheWorkerIsOutside)
{
    World world(42);
    Creature c(5, TestSpecies::basic(), {0, 0});
    world.summarySigns[5] = {"All tests pass", 14};
    world.summarySigns[6] = {"someone else's", 99};

    EXPECT_EQ(world.summarySign(c), "All tests pass");
    c.homeUntil = 30;
    EXPECT_EQ(world.summarySign(c), std::nullopt);  // hidden indoors, not dropped
    EXPECT_EQ(world.summarySigns.count(5), 1u);
    c.homeUntil.reset();
    world.clock = 14;
    EXPECT_EQ(world.summarySign(c), std::nullopt);  // its time has run out

    Creature stranger(7, TestSpecies::basic(), {0, 0});
    world.clock = 0;
    EXPECT_EQ(world.summarySign(stranger), std::nullopt);
}
