// The village's houses, the corner plant's rotation, the gem mine and the
// travelling merchant.
#include "Engine/World.h"

#include "GroveHouses.h"
#include "TestWorld.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

std::vector<std::string> villageBiomes(const World& world)
{
    std::vector<std::string> out;
    for (const House& h : world.grove->village)
        out.push_back(h.biome);
    return out;
}

// A world on one screen whose grove has no plants.
struct VillageDesk {
    World world{11};
    VillageDesk() { world.screens = {screen0}; }
    // A house as wide as the screen: no other house fits beside it.
    void fillTheFloor() { world.grove->village.push_back(testHouse("item:windmill", 0.5, 2400)); }
};

}  // namespace

// ---- Village houses ----

TEST(VillageHouses, APlainHouseReplacesTheOldOneBehindTheMineAndItems)
{
    VillageDesk d;
    d.world.grove->village = {testHouse("mine", 0.9, 120), testHouse("item:well", 0.75, 60),
                              testHouse("item:arch", 0.6, 60), testHouse("snow", 0.45, 60)};
    auto inside = addIdleCreature(d.world, 1, {0, 0});
    inside->homeHouse = 3;
    inside->homeUntil = 500;
    d.world.clock = 40;
    EXPECT_EQ(d.world.addHouse("meadow", 12, {60, 90}, "proj", "Dec 5, 2026", 1.7e9, HouseRoof{132, 15}), 3);
    EXPECT_EQ(villageBiomes(d.world), (std::vector<std::string>{"mine", "item:well", "item:arch", "meadow"}));
    const House& added = d.world.grove->village[3];
    EXPECT_DOUBLE_EQ(added.x, 0.509);  // the first spot clear of the mine and both items
    EXPECT_EQ(added.roofY, 132);
    EXPECT_EQ(added.roofHalfW, 15);
    EXPECT_FALSE(added.owner);
    EXPECT_EQ(inside->homeUntil, 40);  // everyone inside comes out
    EXPECT_EQ(d.world.drainGroveEvents(), std::vector<GroveEvent>{GroveEvent::HouseAdded{3}});

    // The mine or an item keeps the plain house.
    d.world.grove->village = {testHouse("snow", 0.965, 60)};
    EXPECT_TRUE(d.world.addHouse("item:lamps", 1, {150, 60}, {}, {}, {}, {}));
    EXPECT_EQ(villageBiomes(d.world), (std::vector<std::string>{"snow", "item:lamps"}));
}

TEST(VillageHouses, APlainHouseWithNowhereToStandChangesNothing)
{
    VillageDesk d;
    d.fillTheFloor();
    d.world.grove->village.push_back(testHouse("snow", 0.2, 60));
    const std::vector<House> before = d.world.grove->village;
    auto inside = addIdleCreature(d.world, 1, {0, 0});
    inside->homeHouse = 1;
    inside->homeUntil = 500;
    EXPECT_EQ(d.world.addHouse("meadow", 12, {60, 90}, {}, {}, {}, {}), std::nullopt);
    EXPECT_EQ(d.world.grove->village, before);
    EXPECT_EQ(inside->homeUntil, 500);
    EXPECT_TRUE(d.world.drainGroveEvents().empty());
}

TEST(VillageHouses, AFifteenthHouseTakesTheFirstOnesPlace)
{
    VillageDesk d;
    for (int k = 0; k < 14; ++k)
        d.world.grove->village.push_back(testHouse("item:arch", 0.01 * k, 1));
    EXPECT_EQ(d.world.addHouse("mine", 1, {120, 66}, {}, {}, {}, {}), 13);
    ASSERT_EQ(d.world.grove->village.size(), 14u);
    EXPECT_DOUBLE_EQ(d.world.grove->village[0].x, 0.01);
    EXPECT_EQ(d.world.grove->village[13].biome, "mine");
}

TEST(VillageHouses, NoBlocksOrNoScreenAddNothing)
{
    VillageDesk d;
    EXPECT_EQ(d.world.addHouse("meadow", 0, {60, 90}, {}, {}, {}, {}), std::nullopt);
    World blind(11);
    EXPECT_EQ(blind.addHouse("meadow", 5, {60, 90}, {}, {}, {}, {}), std::nullopt);
    EXPECT_TRUE(d.world.grove->village.empty());
    EXPECT_TRUE(blind.grove->village.empty());
}

TEST(VillageHouses, RefittingSetsSizesAndRoofsOfTheHousesTheFitKnows)
{
    VillageDesk d;
    d.world.grove->village = {testHouse("snow", 0.9, 60), testHouse("mine", 0.6, 120)};
    d.world.refitHouses([](const House& h) -> std::optional<HouseFit> {
        if (h.biome != "snow")
            return std::nullopt;
        return HouseFit{{96, 120}, HouseRoof{78, 15}};
    });
    EXPECT_EQ(d.world.grove->village[0].w, 96);
    EXPECT_EQ(d.world.grove->village[0].roofY, 78);
    EXPECT_EQ(d.world.grove->village[1].w, 120);
    ASSERT_EQ(d.world.groveLedges.size(), 2u);  // the new roof and the mine's
    EXPECT_EQ(d.world.groveLedges[0].y, 78);

    d.world.refitHouses([](const House&) { return HouseFit{{50, 50}, std::nullopt}; });
    EXPECT_EQ(d.world.grove->village[0].roofY, std::nullopt);
    EXPECT_EQ(d.world.grove->village[0].roofHalfW, std::nullopt);
}

// ---- Corner plant ----

TEST(GroveCorner, TheFirstCheckEntersCornerModeAndShowsAPlant)
{
    VillageDesk d;
    d.world.wallClock = 1e9;
    d.world.rotateGroveIfDue();
    const Grove& g = *d.world.grove;
    ASSERT_TRUE(g.featured);
    ASSERT_GE(*g.featured, 0);
    EXPECT_EQ(d.world.drainGroveEvents(), std::vector<GroveEvent>{GroveEvent::Planted{*g.featured}});
    EXPECT_GE(*g.nextCornerChange, 1e9 + 180);
    EXPECT_LE(*g.nextCornerChange, 1e9 + 900);
    EXPECT_NE(g.plants[static_cast<std::size_t>(*g.featured)].kind, GroveKind::sunberry);
}

TEST(GroveCorner, TheCornerNeverShowsTheSameKindTwiceInARow)
{
    VillageDesk d;
    d.world.wallClock = 1e9;
    std::map<GroveKind, int> seen;
    std::optional<GroveKind> last;
    for (int i = 0; i < 300; ++i) {
        d.world.rotateGroveNow();
        const Grove& g = *d.world.grove;
        const GroveKind kind = g.plants[static_cast<std::size_t>(*g.featured)].kind;
        EXPECT_NE(kind, last) << i;
        last = kind;
        ++seen[kind];
    }
    EXPECT_EQ(seen.size(), 7u);  // every kind but the sunberry
    EXPECT_EQ(d.world.grove->plants.size(), 7u);  // a kind shown again is the same plant
}

TEST(GroveCorner, AnUnusedLongPlantGoesAfterFourMinutes)
{
    VillageDesk d;
    d.world.wallClock = 1e9;
    // Show plants until a long one is up.
    do
        d.world.rotateGroveNow();
    while (isBrief(d.world.grove->plants[static_cast<std::size_t>(*d.world.grove->featured)].kind));
    d.world.drainGroveEvents();
    d.world.wallClock += 239;
    d.world.rotateGroveIfDue();
    EXPECT_GE(*d.world.grove->featured, 0);
    d.world.wallClock += 2;
    d.world.rotateGroveIfDue();
    EXPECT_EQ(d.world.grove->featured, -1);
    EXPECT_EQ(d.world.drainGroveEvents(), std::vector<GroveEvent>{GroveEvent::CornerCleared{}});
    // The empty corner waits for its time, across a restart too.
    const double next = *d.world.grove->nextCornerChange;
    World restarted(3);
    restarted.screens = {screen0};
    restarted.loadGrove(std::make_shared<Grove>(*d.world.grove));
    restarted.drainGroveEvents();
    restarted.wallClock = next - 1;
    restarted.rotateGroveIfDue();
    EXPECT_EQ(restarted.grove->featured, -1);
    restarted.wallClock = next + 1;
    restarted.rotateGroveIfDue();
    EXPECT_GE(*restarted.grove->featured, 0);
}

TEST(GroveCorner, OnlyTheFeaturedPlantIsShown)
{
    VillageDesk d;
    d.world.grove->plants = {GrovePlant{GroveKind::bouncecap, 0.16}, GrovePlant{GroveKind::snapjaw, 0.3}};
    EXPECT_EQ(d.world.shownPlant(GroveKind::snapjaw), 1);
    d.world.grove->featured = 0;
    EXPECT_EQ(d.world.shownPlant(GroveKind::snapjaw), std::nullopt);
    EXPECT_EQ(d.world.shownPlant(GroveKind::bouncecap), 0);
    d.world.grove->featured = 7;  // names no plant
    EXPECT_EQ(d.world.shownPlant(GroveKind::bouncecap), std::nullopt);
}

// ---- Gem mine ----

TEST(GemMine, DigsFindGemsByRarityOnAFixedSeed)
{
    World world(1234);
    auto digger = addIdleCreature(world, 1, {0, 0});
    const int digs = 20000;
    world.grove->digCharges = digs;
    for (int i = 0; i < digs; ++i) {
        digger->mining = true;
        world.finishDig(*digger);
    }
    EXPECT_EQ(world.grove->digCharges, 0);
    EXPECT_FALSE(digger->mining);
    const std::array<std::pair<const char*, double>, 5> shares{
        {{"starstone", 0.03}, {"amethyst", 0.12}, {"sapphire", 0.20}, {"emerald", 0.27}, {"amber", 0.38}}};
    std::int64_t total = 0;
    for (const auto& [kind, share] : shares) {
        const double found = static_cast<double>(world.grove->gems[kind]) / digs;
        EXPECT_NEAR(found, share, 0.012) << kind;
        total += world.grove->gems[kind];
    }
    EXPECT_EQ(total, digs);
    EXPECT_EQ(world.grove->gems.size(), 5u);  // stored by raw value only
}

TEST(GemMine, WithoutChargesADigFindsOnlyAPebble)
{
    World world(5);
    auto digger = addIdleCreature(world, 4, {0, 0});
    digger->mining = true;
    world.finishDig(*digger);
    EXPECT_EQ(world.drainAdventureEvents(), std::vector<AdventureEvent>{AdventureEvent::Pebble{4}});
    EXPECT_TRUE(world.grove->gems.empty());
    EXPECT_EQ(digger->activity, Activity::idle);
    EXPECT_FALSE(digger->mining);

    world.grove->digCharges = 1;
    world.finishDig(*digger);
    EXPECT_EQ(world.grove->digCharges, 0);
    const auto events = world.drainAdventureEvents();
    ASSERT_EQ(events.size(), 1u);
    ASSERT_TRUE(events[0].as<AdventureEvent::GemFound>());
    EXPECT_EQ(world.grove->gems[std::string(rawValue(events[0].as<AdventureEvent::GemFound>()->kind))], 1);
    EXPECT_EQ(digger->activity, Activity::react);
}

// The whole flow through world steps: the digger comes out of the mine when
// its stay ends, shows its find for the length of the reaction, and then
// goes on with something else. A call to come out (a wave on waking) does
// not cut the reaction short either.
TEST(GemMine, TheFinderReactsForTheWholeReactionThenGoesOn)
{
    for (const bool calledOut : {false, true}) {
        World world(5);
        world.setEnvironment({screen0}, {}, {});
        world.grove->village.push_back(testHouse("mine", 0.9, 120));
        world.grove->digCharges = 1;
        auto digger = addIdleCreature(world, 1, {900, 0});
        digger->groundOwner = -1;
        digger->mining = true;
        digger->groveTask = GroveVisit::Home{0};
        world.arriveAtGrove(*digger);
        ASSERT_TRUE(digger->homeUntil);
        if (calledOut) {
            digger->homeUntil = world.clock;
            digger->wavesOnWaking = true;
        }

        const double dt = 1.0 / 60;
        for (int i = 0; i < 20 * 60 && digger->homeUntil; ++i)
            world.step(dt);
        ASSERT_FALSE(digger->homeUntil) << calledOut;
        const auto found = world.drainAdventureEvents();
        ASSERT_EQ(found.size(), 2u) << calledOut;  // digging, then the find
        ASSERT_TRUE(found[1].as<AdventureEvent::GemFound>()) << calledOut;
        EXPECT_EQ(digger->activity, Activity::react) << calledOut;

        const double reaction = digger->animationLength(Activity::react) + 0.4;
        double reacted = dt;  // the step it came out in
        while (reacted < 5 && digger->activity == Activity::react) {
            world.step(dt);
            reacted += dt;
        }
        EXPECT_NEAR(reacted, reaction, 2 * dt) << calledOut;
        EXPECT_NE(digger->activity, Activity::react) << calledOut;
        EXPECT_FALSE(digger->wavesOnWaking) << calledOut;
    }
}

// ---- Merchant ----

namespace {

// Runs the merchant's own step (not the whole world) until it has gone.
void villageMerchantVisit(World& world)
{
    for (int i = 0; i < 1000 && world.merchant; ++i) {
        world.clock += 0.25;
        world.updateMerchant(0.25);
    }
}

}  // namespace

TEST(Merchant, ACalledMerchantSellsTheFirstAffordableItemAndLeaves)
{
    VillageDesk d;
    d.world.grove->gems = {{"amber", 5}, {"emerald", 2}};
    ASSERT_TRUE(d.world.callMerchant());
    EXPECT_FALSE(d.world.callMerchant());  // already here
    villageMerchantVisit(d.world);
    EXPECT_FALSE(d.world.merchant);
    const std::vector<MerchantEvent> expected{MerchantEvent::Arrived{}, MerchantEvent::Sold{VillageItem::lamps},
                                              MerchantEvent::Left{}};
    EXPECT_EQ(d.world.drainMerchantEvents(), expected);
    EXPECT_TRUE(d.world.owns(VillageItem::lamps));
    EXPECT_EQ(d.world.grove->gems["amber"], 2);

    // Next time, with the lamp posts owned, the well; amber runs down to 0 and stays.
    ASSERT_TRUE(d.world.callMerchant());
    villageMerchantVisit(d.world);
    EXPECT_TRUE(d.world.owns(VillageItem::well));
    EXPECT_EQ(d.world.grove->gems.at("amber"), 0);
    EXPECT_EQ(d.world.grove->gems.at("emerald"), 0);
}

TEST(Merchant, WithNoRoomInTheVillageNothingIsSoldAndNoGemIsTaken)
{
    VillageDesk d;
    d.fillTheFloor();
    d.world.grove->gems = {{"amber", 3}};
    ASSERT_TRUE(d.world.callMerchant());
    villageMerchantVisit(d.world);
    EXPECT_EQ(d.world.drainMerchantEvents(),
              (std::vector<MerchantEvent>{MerchantEvent::Arrived{}, MerchantEvent::Left{}}));
    EXPECT_EQ(d.world.grove->gems.at("amber"), 3);
    EXPECT_FALSE(d.world.owns(VillageItem::lamps));
    EXPECT_EQ(d.world.nextPurchase(), VillageItem::lamps);  // still on offer
}

namespace {

// Runs the merchant's own step until the cart starts to leave.
void villageMerchantTrades(World& world)
{
    for (int i = 0; i < 1000 && world.merchant && world.merchant->phase != Merchant::Phase::leaving; ++i) {
        world.clock += 0.25;
        world.updateMerchant(0.25);
    }
}

}  // namespace

TEST(Merchant, OnlyASaleThatHappenedIsRecordedAsSold)
{
    // Refused: the village has no room for the lamp posts.
    VillageDesk full;
    full.fillTheFloor();
    full.world.grove->gems = {{"amber", 3}};
    ASSERT_TRUE(full.world.callMerchant());
    villageMerchantTrades(full.world);
    ASSERT_TRUE(full.world.merchant);
    EXPECT_EQ(full.world.merchant->sold, std::nullopt);

    // Accepted.
    VillageDesk open;
    open.world.grove->gems = {{"amber", 3}};
    ASSERT_TRUE(open.world.callMerchant());
    villageMerchantTrades(open.world);
    ASSERT_TRUE(open.world.merchant);
    EXPECT_EQ(open.world.merchant->sold, VillageItem::lamps);
}

TEST(Merchant, ARefusedSaleGoesThroughOnceRoomIsMadeDuringTheStop)
{
    VillageDesk d;
    d.fillTheFloor();
    d.world.grove->gems = {{"amber", 3}};
    ASSERT_TRUE(d.world.callMerchant());
    for (int i = 0; i < 1000 && !(d.world.merchant->phase == Merchant::Phase::trading &&
                                  d.world.clock > d.world.merchant->until - 20);
         ++i) {
        d.world.clock += 0.25;
        d.world.updateMerchant(0.25);
    }
    ASSERT_EQ(d.world.merchant->phase, Merchant::Phase::trading);
    EXPECT_EQ(d.world.merchant->sold, std::nullopt);
    d.world.grove->village.clear();  // the wide house is gone
    villageMerchantVisit(d.world);
    const std::vector<MerchantEvent> expected{MerchantEvent::Arrived{}, MerchantEvent::Sold{VillageItem::lamps},
                                              MerchantEvent::Left{}};
    EXPECT_EQ(d.world.drainMerchantEvents(), expected);
    EXPECT_EQ(d.world.grove->gems.at("amber"), 0);
    EXPECT_TRUE(d.world.owns(VillageItem::lamps));
}

TEST(Merchant, NoVisitIsScheduledWhileNothingCanBeBought)
{
    VillageDesk d;
    d.world.updateMerchant(0.05);
    EXPECT_EQ(d.world.nextMerchantAt, 1500);
    d.world.clock = 1600;
    d.world.updateMerchant(0.05);
    EXPECT_FALSE(d.world.merchant);
    d.world.grove->gems = {{"starstone", 1}};
    d.world.calm = true;  // a due visit waits while the world is calm
    d.world.updateMerchant(0.05);
    EXPECT_FALSE(d.world.merchant);
    d.world.calm = false;
    d.world.updateMerchant(0.05);
    EXPECT_TRUE(d.world.merchant);
    EXPECT_EQ(d.world.nextMerchantAt, 3100);
}

TEST(Merchant, NearbyCreaturesWalkOverButNotThoseOnAVisit)
{
    VillageDesk d;
    d.world.setEnvironment({screen0}, {}, {std::nullopt});
    ASSERT_TRUE(d.world.callMerchant());  // clock 0: from the left, to x 300
    auto free = addIdleCreature(d.world, 1, {600, 0});
    auto visiting = addIdleCreature(d.world, 2, {650, 0});
    visiting->groveTask = GroveVisit::Campfire{0};
    for (int i = 0; i < 200 && d.world.merchant->phase == Merchant::Phase::arriving; ++i) {
        d.world.clock += 0.25;
        d.world.updateMerchant(0.25);
    }
    EXPECT_EQ(free->activity, Activity::walk);
    EXPECT_EQ(free->facing, -1);
    EXPECT_EQ(visiting->activity, Activity::idle);
}
