#include "Engine/World.h"

#include "TestSpecies.h"
#include "TestWorld.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(HomeState, NewWorldHomeDefaults)
{
    World world(42);
    ASSERT_EQ(world.vegPatch.size(), 3u);
    for (const PatchPlot& plot : world.vegPatch) {
        EXPECT_FALSE(plot.crop);
        EXPECT_EQ(plot.growth, 0);
        EXPECT_EQ(plot.water, 0);
    }
    EXPECT_EQ(world.seedTin, (std::vector<PatchPlot::Crop>{PatchPlot::Crop::carrot, PatchPlot::Crop::radish,
                                                           PatchPlot::Crop::peas}));

    struct Row {
        const char* field;
        double value;
        double expected;
    };
    const Row rows[] = {
        {"rainBarrel", world.rainBarrel, 0.3},
        {"lastHomeArrival", world.lastHomeArrival, -1000000000},
        {"nextBasketAt", world.nextBasketAt, 40},
        {"nextBarrelAt", world.nextBarrelAt, 0},
        {"nextPatchAt", world.nextPatchAt, 30},
        {"nextSweepAt", world.nextSweepAt, 60},
        {"nextBirdAt", world.nextBirdAt, 90},
        {"nextNudgeAt", world.nextNudgeAt, 0},
        {"nextLanternAt", world.nextLanternAt, 0},
        {"nextForageAt", world.nextForageAt, 0},
        {"nextSupperAt", world.nextSupperAt, 0},
        {"homeNudgedAt", world.homeNudgedAt, -100},
        {"leafNudgedAt", world.leafNudgedAt, -100},
        {"mailLastHover", world.mailLastHover, 0},
        {"porchLeaves", world.porchLeaves, 0},
        {"roofSnow", world.roofSnow, 0},
        {"pantry", static_cast<double>(world.pantry), 0},
        {"homeCare", static_cast<double>(world.homeCare), 0},
        {"fireflyJar", static_cast<double>(world.fireflyJar), 0},
        {"suppersTonight", static_cast<double>(world.suppersTonight), 0},
        {"nextBirdID", static_cast<double>(world.nextBirdID), 0},
        {"nextLanternID", static_cast<double>(world.nextLanternID), 0},
    };
    for (const Row& r : rows)
        EXPECT_EQ(r.value, r.expected) << r.field;

    EXPECT_FALSE(world.basket);
    EXPECT_FALSE(world.mailOpen);
    EXPECT_FALSE(world.mailHoverSince);
    EXPECT_FALSE(world.homeHoverSince);
    EXPECT_TRUE(world.mailbox.empty());
    EXPECT_TRUE(world.birds.empty());
    EXPECT_TRUE(world.mossLanterns.empty());
    EXPECT_EQ(World::pantryMax, 6);
}

TEST(HomeState, RecordDefaults)
{
    EXPECT_TRUE(MossLantern{}.lit);
    const Bird bird;
    EXPECT_EQ(bird.state, Bird::State::flyingIn);
    EXPECT_TRUE(bird.flapping());
    EXPECT_FALSE(bird.perchOwner);
    EXPECT_EQ(HomeBasket{}.phase, HomeBasket::Phase::fetching);
    EXPECT_EQ(name(HomeBasket::Phase::returning), "returning");
    EXPECT_FALSE(Postcard{}.read);
}

TEST(HomeState, RipeAndDryPlots)
{
    using Crop = PatchPlot::Crop;
    struct Case {
        PatchPlot plot;
        bool ripe;
        bool dry;
    };
    const Case cases[] = {
        {{std::nullopt, 1, 0}, false, false},  // an empty plot is neither
        {{Crop::peas, 1, 0}, true, false},     // ripe crops never count as dry
        {{Crop::peas, 0.5, 0.249}, false, true},
        {{Crop::peas, 0.5, 0.25}, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.plot.ripe(), c.ripe) << c.plot.growth << " " << c.plot.water;
        EXPECT_EQ(c.plot.dry(), c.dry) << c.plot.growth << " " << c.plot.water;
    }
}

TEST(HomeState, CropRawValuesAreExact)
{
    const std::vector<std::string> raw{"carrot", "radish", "peas", "strawberry", "pumpkin", "tomato"};
    for (std::size_t i = 0; i < raw.size(); ++i) {
        EXPECT_EQ(rawValue(PatchPlot::allCrops[i]), raw[i]);
        EXPECT_EQ(parseCrop(raw[i]), PatchPlot::allCrops[i]);
    }
    for (const char* text : {"Carrot", "potato", "", "carrot:0.5"})
        EXPECT_FALSE(parseCrop(text)) << text;
}

TEST(HomeState, PatchJobRanksRipeThenDryThenEmptyByDay)
{
    using Crop = PatchPlot::Crop;
    const PatchPlot empty;
    const PatchPlot growing{Crop::carrot, 0.5, 0.9};
    const PatchPlot dry{Crop::radish, 0.5, 0.1};
    const PatchPlot ripe{Crop::peas, 1, 0};
    struct Case {
        std::vector<PatchPlot> patch;
        bool night;
        std::optional<PatchJob> expected;
    };
    const Case cases[] = {
        {{empty, dry, ripe}, false, PatchJob{2, 2.2}},
        {{ripe, empty, ripe}, false, PatchJob{0, 2.2}},
        {{empty, growing, dry}, false, PatchJob{2, 1.8}},
        {{growing, empty, empty}, false, PatchJob{1, 0.9}},
        {{growing, empty, empty}, true, std::nullopt},  // nobody sows at night
        {{empty, dry, empty}, true, PatchJob{1, 1.8}},
        {{growing, growing, growing}, false, std::nullopt},
    };
    for (const Case& c : cases) {
        World world(42);
        world.vegPatch = c.patch;
        world.isNight = c.night;
        EXPECT_EQ(world.patchJob(), c.expected);
    }
}

TEST(HomeState, UnreadMailCountsUnreadCards)
{
    World world(42);
    EXPECT_EQ(world.unreadMail(), 0);
    world.mailbox = {{"tuftkins", "done", 1, true}, {"tuftkins", "more", 2, false}, {"garden", "hi", 3, false}};
    EXPECT_EQ(world.unreadMail(), 2);
}

TEST(HomeState, SameScreenJudgesByTheScreenHoldingTheFirstPoint)
{
    World world(42);
    world.screens = {{0, 0, 1000, 800}, {1000, 0, 500, 800}};
    EXPECT_TRUE(world.sameScreen({10, 0}, {999, 5000}));
    EXPECT_FALSE(world.sameScreen({10, 0}, {1000, 0}));  // right edges are open
    EXPECT_TRUE(world.sameScreen({1000, 0}, {1499, 0}));
    EXPECT_FALSE(world.sameScreen({-5, 0}, {-5, 0}));  // a on no screen
}

TEST(HomeState, InsideNestListsOnlyStayingNestGuests)
{
    World world(42);
    auto guest = addIdleCreature(world, 1, Vec2{0, 0});
    guest->homeHouse = -2;
    guest->homeUntil = 50;
    auto leaving = addIdleCreature(world, 2, Vec2{0, 0});
    leaving->homeHouse = -2;  // its stay is over
    auto hanging = addIdleCreature(world, 3, Vec2{0, 0});
    hanging->homeHouse = -1;
    hanging->homeUntil = 50;
    addIdleCreature(world, 4, Vec2{0, 0});

    const auto inside = world.insideNest();
    ASSERT_EQ(inside.size(), 1u);
    EXPECT_EQ(inside.front()->id, 1);
}

TEST(HomeState, MailDistanceOnlyForCreaturesOnTheirFeet)
{
    World world(42);
    auto c = addIdleCreature(world, 5, Vec2{100, 0});
    EXPECT_EQ(world.mailDistance(5, 130), 30);
    EXPECT_EQ(world.mailDistance(5, 70), 30);
    EXPECT_FALSE(world.mailDistance(6, 130));
    c->activity = Activity::airborne;
    EXPECT_FALSE(world.mailDistance(5, 130));
    c->activity = Activity::dragged;
    EXPECT_FALSE(world.mailDistance(5, 130));
}

TEST(HomeState, LanternSpotHangsUnderTheWindowTop)
{
    World world(42);
    const MossLantern lantern{.id = 1, .windowID = 7, .offset = 50};
    EXPECT_FALSE(world.lanternSpot(lantern));

    world.windows[7] = {100, 200, 300, 400};
    auto spot = world.lanternSpot(lantern);
    ASSERT_TRUE(spot);
    EXPECT_EQ(spot->pos, (Vec2{150, 600}));
    EXPECT_FALSE(spot->visible);  // the top is covered

    world.topEdges = {{.ownerID = 8, .kind = Surface::Kind::windowTop, .y = 600, .minX = 100, .maxX = 400},
                      {.ownerID = 7, .kind = Surface::Kind::windowTop, .y = 600.5, .minX = 150, .maxX = 200}};
    EXPECT_TRUE(world.lanternSpot(lantern)->visible);

    world.topEdges = {{.ownerID = 7, .kind = Surface::Kind::windowTop, .y = 600, .minX = 151, .maxX = 400}};
    EXPECT_FALSE(world.lanternSpot(lantern)->visible);
}

// ---- Postcards ----

TEST(HomeState, PostcardEncodesExactlyFourMembers)
{
    const Postcard card{"tuftkins", "All tests pass", 1767225600.5, true};
    const nlohmann::json j = card;
    ASSERT_TRUE(j.is_object());
    EXPECT_EQ(j.size(), 4u);
    EXPECT_EQ(j.at("project"), "tuftkins");
    EXPECT_EQ(j.at("text"), "All tests pass");
    EXPECT_EQ(j.at("at"), 1767225600.5);
    EXPECT_EQ(j.at("read"), true);

    EXPECT_EQ(nlohmann::json::parse(j.dump()).get<Postcard>(), card);
}

TEST(HomeState, MailboxDecodesFromAnArray)
{
    const auto j = nlohmann::json::parse(
        R"([{"project":"a","text":"one","at":5,"read":false},{"read":true,"at":6.25,"text":"two","project":"b"}])");
    const auto cards = j.get<std::vector<Postcard>>();
    EXPECT_EQ(cards, (std::vector<Postcard>{{"a", "one", 5, false}, {"b", "two", 6.25, true}}));
}

TEST(HomeState, PostcardRejectsMissingOrMistypedMembers)
{
    const char* bad[] = {
        R"({"text":"t","at":1,"read":false})",
        R"({"project":"p","at":1,"read":false})",
        R"({"project":"p","text":"t","read":false})",
        R"({"project":"p","text":"t","at":1})",
        R"({"project":3,"text":"t","at":1,"read":false})",
        R"({"project":"p","text":null,"at":1,"read":false})",
        R"({"project":"p","text":"t","at":"1","read":false})",
        R"({"project":"p","text":"t","at":true,"read":false})",
        R"({"project":"p","text":"t","at":1,"read":0})",
        R"(["p","t",1,false])",
    };
    for (const char* text : bad)
        EXPECT_THROW((void)nlohmann::json::parse(text).get<Postcard>(), nlohmann::json::exception) << text;
}

// ---- Event queues ----
