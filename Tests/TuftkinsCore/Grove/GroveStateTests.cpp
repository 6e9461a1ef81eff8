#include "Engine/World.h"

#include "TestSpecies.h"
#include "TestWorld.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

// ---- Grove ----

TEST(GroveState, NewWorldHasAnEmptyGroveOfItsOwn)
{
    World world(42);
    ASSERT_TRUE(world.grove);
    const Grove& g = *world.grove;
    EXPECT_TRUE(g.plants.empty());
    EXPECT_EQ(g.tasks, 0);
    EXPECT_TRUE(g.village.empty());
    EXPECT_EQ(g.digCharges, 0);
    EXPECT_TRUE(g.gems.empty());
    EXPECT_FALSE(g.todayKey);
    EXPECT_EQ(g.todayTasks, 0);
    EXPECT_FALSE(g.festivalDone);
    EXPECT_FALSE(g.featured);  // absent, not corner mode (-1)
    EXPECT_FALSE(g.nextCornerChange);

    EXPECT_TRUE(world.groveLedges.empty());
    EXPECT_TRUE(world.groveSurfaces.empty());
    EXPECT_FALSE(world.lastCornerKind);
    EXPECT_EQ(world.lastCornerUse, 0);
    EXPECT_EQ(world.cornerShownAt, 0);

    // A grove shared between worlds would let one world's feeding grow another's.
    World other(42);
    EXPECT_NE(world.grove.get(), other.grove.get());
}

TEST(GroveState, NewPlantHasNoWishDayAndNoGrowth)
{
    const GrovePlant plant{GroveKind::bouncecap, 0.16};
    EXPECT_EQ(plant.lastWishDay, -1);
    EXPECT_EQ(plant.sparks, 0);
    EXPECT_EQ(plant.berries, 0);
    EXPECT_FALSE(plant.golden);
}

TEST(GroveState, LoadingAdoptsTheGivenGrove)
{
    World world(42);
    auto loaded = std::make_shared<Grove>();
    loaded->tasks = 7;
    world.loadGrove(loaded);
    EXPECT_EQ(world.grove.get(), loaded.get());

    world.loadGrove(nullptr);
    ASSERT_TRUE(world.grove);
    EXPECT_EQ(world.grove->tasks, 0);
}

TEST(GroveState, KindRawValuesInTagOrder)
{
    const std::vector<std::string> raw{"sunberry", "bouncecap", "lanternbloom", "skyvine",
                                       "snapjaw",  "wishwillow", "leafpile",    "puffball"};
    ASSERT_EQ(allGroveKinds.size(), raw.size());
    for (std::size_t i = 0; i < raw.size(); ++i) {
        EXPECT_EQ(static_cast<std::size_t>(allGroveKinds[i]), i);
        EXPECT_EQ(rawValue(allGroveKinds[i]), raw[i]);
        EXPECT_EQ(parseGroveKind(raw[i]), allGroveKinds[i]);
    }
    // Display names are not stored forms.
    EXPECT_EQ(name(GroveKind::leafpile), "Leaf pile");
    EXPECT_EQ(name(GroveKind::puffball), "Dandelion clock");
    for (const char* text : {"Sunberry", "Leaf pile", "Dandelion clock", "", "sunberry "})
        EXPECT_FALSE(parseGroveKind(text)) << text;
}

TEST(GroveState, OnlyLeafPileAndDandelionAreBrief)
{
    for (GroveKind kind : allGroveKinds)
        EXPECT_EQ(isBrief(kind), kind == GroveKind::leafpile || kind == GroveKind::puffball) << rawValue(kind);
    EXPECT_EQ(cost(GroveKind::wishwillow), 1.6);
    EXPECT_EQ(cost(GroveKind::skyvine), 1.4);
}

TEST(GroveState, ShownPlantFollowsTheLayout)
{
    World world(42);
    Grove& g = *world.grove;
    g.plants = {{GroveKind::bouncecap, 0.16}, {GroveKind::snapjaw, 0.30}, {GroveKind::snapjaw, 0.44}};

    struct Case {
        std::optional<std::int64_t> featured;
        GroveKind kind;
        std::optional<std::int64_t> expected;
    };
    const Case cases[] = {
        {std::nullopt, GroveKind::snapjaw, 1},        // normal layout: the first of the kind
        {std::nullopt, GroveKind::wishwillow, std::nullopt},
        {2, GroveKind::snapjaw, 2},                   // the featured one, not the first
        {0, GroveKind::snapjaw, std::nullopt},        // a bouncecap is featured
        {-1, GroveKind::bouncecap, std::nullopt},     // corner mode, nothing shown
        {3, GroveKind::bouncecap, std::nullopt},      // index past the plants
    };
    for (const Case& c : cases) {
        g.featured = c.featured;
        EXPECT_EQ(world.shownPlant(c.kind), c.expected)
            << "featured " << c.featured.value_or(-99) << " kind " << rawValue(c.kind);
    }
}

TEST(GroveState, FloorIsTheFirstScreen)
{
    World world(42);
    EXPECT_FALSE(world.groveFloor());
    world.screens = {{0, 0, 1440, 900}, {1440, 0, 800, 600}};
    EXPECT_EQ(world.groveFloor(), (Rect{0, 0, 1440, 900}));
}

TEST(GroveState, MineIsTheFirstMineHouse)
{
    World world(42);
    EXPECT_FALSE(world.mineIndex());
    world.grove->village = {{.biome = "meadow"}, {.biome = "mine"}, {.biome = "mine"}, {.biome = "item:well"}};
    EXPECT_EQ(world.mineIndex(), 1);
}

// ---- Merchant, gems and ferry ----

TEST(MerchantState, RecordDefaults)
{
    const Merchant merchant;
    EXPECT_EQ(merchant.phase, Merchant::Phase::arriving);
    EXPECT_FALSE(merchant.sold);

    Ferry ferry;
    EXPECT_EQ(ferry.phase, Ferry::Phase::arriving);
    EXPECT_EQ(ferry.facing, 1);
    ferry.pos = {300, 500};
    EXPECT_EQ(ferry.deckY(), 526);

    World world(42);
    EXPECT_FALSE(world.ferry);
    EXPECT_FALSE(world.merchant);
    EXPECT_FALSE(world.nextFerryAt);
    EXPECT_FALSE(world.nextMerchantAt);
}

TEST(MerchantState, GemAndItemRawValues)
{
    const std::vector<std::string> gems{"amber", "emerald", "sapphire", "amethyst", "starstone"};
    for (std::size_t i = 0; i < gems.size(); ++i) {
        EXPECT_EQ(rawValue(allGemKinds[i]), gems[i]);
        EXPECT_EQ(parseGemKind(gems[i]), allGemKinds[i]);
    }
    EXPECT_FALSE(parseGemKind("Amber"));
    EXPECT_EQ(name(GemKind::starstone), "Starstone");

    const std::vector<std::string> items{"lamps", "well", "spring", "windmill", "arch"};
    for (std::size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(rawValue(allVillageItems[i]), items[i]);
        EXPECT_EQ(parseVillageItem(items[i]), allVillageItems[i]);
    }
    EXPECT_EQ(houseKey(VillageItem::well), "item:well");
}

TEST(MerchantState, NextPurchaseIsTheFirstAffordableItemNotOwned)
{
    World world(42);
    Grove& g = *world.grove;
    EXPECT_FALSE(world.nextPurchase());

    g.gems = {{"amber", 3}};
    EXPECT_EQ(world.nextPurchase(), VillageItem::lamps);

    // Owned lamps; the well needs 2 emerald and 2 amber, a missing kind counts 0.
    g.village = {{.biome = "item:lamps"}};
    EXPECT_TRUE(world.owns(VillageItem::lamps));
    EXPECT_FALSE(world.canAfford(VillageItem::well));
    g.gems = {{"emerald", 2}, {"amber", 2}};
    EXPECT_EQ(world.nextPurchase(), VillageItem::well);

    // Keyed by raw value, not by display name.
    g.gems = {{"Starstone", 5}};
    EXPECT_FALSE(world.canAfford(VillageItem::arch));
    g.gems = {{"starstone", 1}};
    EXPECT_EQ(world.nextPurchase(), VillageItem::arch);

    g.village = {{.biome = "item:lamps"}, {.biome = "item:well"}, {.biome = "item:spring"},
                 {.biome = "item:windmill"}, {.biome = "item:arch"}};
    g.gems = {{"amber", 99}, {"emerald", 99}, {"sapphire", 99}, {"amethyst", 99}, {"starstone", 99}};
    EXPECT_FALSE(world.nextPurchase());
}

namespace {

template <class Event>
void expectDrainsOnce(std::vector<Event>& queue, std::vector<Event> (World::*drain)(), World& world,
                      std::vector<Event> events)
{
    queue = events;
    EXPECT_EQ((world.*drain)(), events);
    EXPECT_TRUE(queue.empty());
    EXPECT_TRUE((world.*drain)().empty());
}

}  // namespace

TEST(GroveState, DrainsReturnEventsOnceInOrder)
{
    World world(42);
    expectDrainsOnce<GroveEvent>(world.groveEvents, &World::drainGroveEvents, world,
                                 {GroveEvent::Planted{0}, GroveEvent::Fed{1, 0}, GroveEvent::LeftHome{2, 9},
                                  GroveEvent::CornerCleared{}});
    expectDrainsOnce<MerchantEvent>(world.merchantEvents, &World::drainMerchantEvents, world,
                                    {MerchantEvent::Arrived{}, MerchantEvent::Sold{VillageItem::well},
                                     MerchantEvent::Left{}});
    expectDrainsOnce<AdventureEvent>(
        world.adventureEvents, &World::drainAdventureEvents, world,
        {AdventureEvent::Digging{1}, AdventureEvent::GemFound{GemKind::amber, 3},
         AdventureEvent::FerryCrossed{{"mossling", "fernkin"}, 0.5}, AdventureEvent::FerryLeft{}});
    expectDrainsOnce<HomeEvent>(world.homeEvents, &World::drainHomeEvents, world,
                                {HomeEvent::Supper{{10, 20}, 4}, HomeEvent::BirdLanded{{1, 2}},
                                 HomeEvent::SeedGift{std::nullopt, "tomato"}, HomeEvent::MailRead{}});
}

TEST(GroveState, EventsCompareByCaseAndPayload)
{
    EXPECT_EQ(GroveEvent(GroveEvent::Bounce{1, 2}), GroveEvent(GroveEvent::Bounce{1, 2}));
    EXPECT_NE(GroveEvent(GroveEvent::Bounce{1, 2}), GroveEvent(GroveEvent::Played{1, 2}));
    EXPECT_NE(GroveEvent(GroveEvent::WentHome{1, 2}), GroveEvent(GroveEvent::LeftHome{1, 2}));
    EXPECT_NE(AdventureEvent(AdventureEvent::FerryCrossed{{"a"}, 0.5}),
              AdventureEvent(AdventureEvent::FerryCrossed{{"b"}, 0.5}));
    EXPECT_NE(GroveVisit(GroveVisit::Drink{1}), GroveVisit(GroveVisit::Soak{1}));
}
