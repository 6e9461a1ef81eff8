#include "Engine/World.h"
#include "Garden/Garden.h"
#include "TestSpecies.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::optional<Plant> gardenPlant(PlantKind kind, double growth)
{
    return Plant{.kind = kind, .growth = growth};
}

}  // namespace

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
        {"an empty slot counts 0 and blocks bloom", {gardenPlant(K::tulip, 0.5), none, gardenPlant(K::daisy, 1)}, {0, 1, 2}, 2,
         false, 0.5},
        {"overgrowth counts as 1", {gardenPlant(K::tulip, 1), gardenPlant(K::daisy, 1), gardenPlant(K::carrot, 1.3)}, {0, 1, 2}, 3,
         true, 1},
        {"a giant in the middle is the whole box", {none, gardenPlant(K::giantPumpkin, 0.4), none}, {1}, 1, false, 0.4},
        {"a bloomed giant ignores the outer slots", {gardenPlant(K::tulip, 0), gardenPlant(K::bonsai, 1), none}, {1}, 1, true,
         1},
        {"a giant kind off the middle is no giant box", {gardenPlant(K::wishingTree, 1), none, none}, {0, 1, 2}, 1, false,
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
