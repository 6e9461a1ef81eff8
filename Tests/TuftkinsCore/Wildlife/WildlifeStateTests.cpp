#include "Engine/World.h"

#include "TestSpecies.h"
#include "TestWorld.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

LocalWeather weatherOf(Sky sky, double windKmh = 8)
{
    return LocalWeather{sky, windKmh, 10, "here"};
}

}  // namespace

// ---- What a new world starts with ----

TEST(WildlifeState, NewWorldHoldsBackKitesCrittersAndDockPlay)
{
    World world(42);
    // The schedules that keep things from starting at once.
    EXPECT_EQ(world.nextKiteAt, 240);
    EXPECT_EQ(world.nextCritterAt, 8);
    EXPECT_EQ(world.nextDockPlayAt, 40);
    // Nothing else waits.
    EXPECT_EQ(world.nextCornerTripAt, 0);
    EXPECT_EQ(world.nextScreenVisitAt, 0);
    EXPECT_EQ(world.nextFireflyAt, 0);
    EXPECT_EQ(world.nextNotchTripAt, 0);
    EXPECT_EQ(world.nextSnowmanAt, 0);
    EXPECT_EQ(world.nextStargazeAt, 0);
    // No preview is open at clock 0: both deadlines lie before the start.
    EXPECT_EQ(world.fireflyPreviewUntil, -1);
    EXPECT_EQ(world.weatherPreviewUntil, -1);
    EXPECT_LT(world.fireflyPreviewUntil, world.clock);
    EXPECT_LT(world.weatherPreviewUntil, world.clock);
}

TEST(WildlifeState, NewWorldHasOneCompactTierAndNothingOut)
{
    World world(42);
    EXPECT_EQ(world.compactTiers, 1);
    EXPECT_EQ(world.compactOverflowUntil, 0);
    EXPECT_EQ(world.spectacle, nullptr);
    EXPECT_EQ(world.lastSpectacle, nullptr);
    EXPECT_TRUE(world.pendingEvents.empty());
    EXPECT_FALSE(world.lift);
    EXPECT_FALSE(world.kite);
    EXPECT_FALSE(world.hammockNapper);
    EXPECT_FALSE(world.postcard);
    EXPECT_FALSE(world.mailWaiting);
    EXPECT_EQ(world.mailEvents, 0);
    EXPECT_FALSE(world.liveWeather);
    EXPECT_FALSE(world.weatherPreview);
    EXPECT_FALSE(world.weather());
    EXPECT_EQ(world.snowDepth, 0);
    EXPECT_TRUE(world.critters.empty());
    EXPECT_TRUE(world.fireflies.empty());
    EXPECT_TRUE(world.snowmen.empty());
    EXPECT_TRUE(world.playBalls.empty());
    EXPECT_TRUE(world.pendingThrows.empty());
    EXPECT_TRUE(world.dockBouncing.empty());
    EXPECT_TRUE(world.spookedAt.empty());
    EXPECT_TRUE(world.dropTarget.empty());
    EXPECT_TRUE(world.ecoEvents.empty());
    // Ids are counted up from 0 before use, so the first of each is 1.
    EXPECT_EQ(world.nextCritterID, 0);
    EXPECT_EQ(world.nextFireflyID, 0);
    EXPECT_EQ(world.nextSnowmanID, 0);
}

TEST(WildlifeState, RecordsStartWithTheirOwnDefaults)
{
    Critter critter;
    EXPECT_EQ(critter.facing, 1);
    EXPECT_FALSE(critter.onHand);
    EXPECT_FALSE(critter.leaving);

    Spectacle show(SpectacleKind::lanterns);
    EXPECT_EQ(show.phase, SpectaclePhase::intro);
    EXPECT_EQ(show.nextShard, 0.6);
    EXPECT_EQ(show.duration, 40);
    EXPECT_EQ(show.age, 0);
    EXPECT_EQ(show.shardIDs, 0);
    EXPECT_TRUE(show.shards.empty());
    EXPECT_TRUE(show.events.empty());

    EXPECT_EQ(PlayState{}.kind, PlayState::Kind::toss);
    EXPECT_EQ(PlayState{}.throwsLeft, 0);
    EXPECT_FALSE(CursorLift{}.rider);
    EXPECT_EQ(Snowman{}.stage(), 0);
}

// ---- Event queues ----

TEST(WildlifeState, EcoEventsDrainOnceInTheirOrder)
{
    World world(42);
    EXPECT_TRUE(world.drainEcoEvents().empty());

    const std::vector<EcoEvent> queued{
        EcoEvent::TunnelDive{{10, 20}, 3},
        EcoEvent::TunnelPop{{46, 0}, 3},
        EcoEvent::DockMail{{100, 40}, 2, "Mail", ""},
        EcoEvent::CritterHello{{5, 6}, 2, Critter::Kind::snail},
    };
    world.ecoEvents = queued;
    EXPECT_EQ(world.drainEcoEvents(), queued);
    EXPECT_TRUE(world.ecoEvents.empty());
    EXPECT_TRUE(world.drainEcoEvents().empty());
}

TEST(WildlifeState, SpectacleEventsDrainFromTheRunningShow)
{
    World world(42);
    world.spectacle = std::make_shared<Spectacle>(SpectacleKind::meteors);
    world.spectacle->events = {SpectacleEvent::Started{SpectacleKind::meteors},
                               SpectacleEvent::Meteor{{0, 100}, {-500, -400}}};
    // A finished show whose events are still waiting stays behind the running one.
    world.lastSpectacle = std::make_shared<Spectacle>(SpectacleKind::festival);
    world.lastSpectacle->events = {SpectacleEvent::Ended{SpectacleKind::festival}};

    const auto drained = world.drainSpectacleEvents();
    ASSERT_EQ(drained.size(), 2u);
    EXPECT_EQ(drained[0], SpectacleEvent(SpectacleEvent::Started{SpectacleKind::meteors}));
    EXPECT_TRUE(drained[1].as<SpectacleEvent::Meteor>());

    // The show keeps running with an empty list.
    ASSERT_TRUE(world.spectacle);
    EXPECT_TRUE(world.spectacle->events.empty());
    EXPECT_TRUE(world.drainSpectacleEvents().empty());
    ASSERT_TRUE(world.lastSpectacle);
    EXPECT_EQ(world.lastSpectacle->events.size(), 1u);
}

TEST(WildlifeState, FinishedShowGivesItsLastEventsOnceAndIsForgotten)
{
    World world(42);
    auto finished = std::make_shared<Spectacle>(SpectacleKind::meteors);
    finished->events = {SpectacleEvent::ShardCollected{{300, 0}, 4}, SpectacleEvent::Ended{SpectacleKind::meteors}};
    world.lastSpectacle = finished;

    const std::vector<SpectacleEvent> expected{SpectacleEvent::ShardCollected{{300, 0}, 4},
                                               SpectacleEvent::Ended{SpectacleKind::meteors}};
    EXPECT_EQ(world.drainSpectacleEvents(), expected);
    EXPECT_EQ(world.lastSpectacle, nullptr);
    // Whoever still holds the show sees its list emptied.
    EXPECT_TRUE(finished->events.empty());
    EXPECT_TRUE(world.drainSpectacleEvents().empty());
}

TEST(WildlifeState, NoShowDrainsNothing)
{
    World world(42);
    EXPECT_TRUE(world.drainSpectacleEvents().empty());
    EXPECT_EQ(world.spectacle, nullptr);
    EXPECT_EQ(world.lastSpectacle, nullptr);
}

// ---- Raw values and fixed tables ----

TEST(WildlifeState, SkyFromWeatherCodes)
{
    const std::vector<std::pair<std::int64_t, Sky>> cases{
        {0, Sky::clear},    {1, Sky::clear},    {2, Sky::cloudy},   {3, Sky::cloudy},   {45, Sky::fog},
        {48, Sky::fog},     {51, Sky::drizzle}, {54, Sky::cloudy},  {57, Sky::drizzle}, {61, Sky::rain},
        {67, Sky::rain},    {80, Sky::rain},    {82, Sky::rain},    {71, Sky::snow},    {77, Sky::snow},
        {86, Sky::snow},    {95, Sky::storm},   {99, Sky::storm},   {100, Sky::cloudy}, {-1, Sky::cloudy},
    };
    for (const auto& [code, sky] : cases)
        EXPECT_EQ(skyFromWMO(code), sky) << "code " << code;
}

TEST(WildlifeState, SkyRawValuesLabelsAndWetness)
{
    struct Row {
        Sky sky;
        std::string_view raw;
        std::string_view label;
        bool wet;
        double splash;
    };
    const std::vector<Row> rows{
        {Sky::clear, "clear", "Clear", false, 0},     {Sky::cloudy, "cloudy", "Cloudy", false, 0},
        {Sky::fog, "fog", "Foggy", false, 0},         {Sky::drizzle, "drizzle", "Drizzle", true, 3},
        {Sky::rain, "rain", "Rain", true, 8},         {Sky::storm, "storm", "Thunderstorm", true, 15},
        {Sky::snow, "snow", "Snow", false, 0},
    };
    ASSERT_EQ(rows.size(), allSkies.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        EXPECT_EQ(allSkies[i], row.sky);
        EXPECT_EQ(name(row.sky), row.raw);
        EXPECT_EQ(parseSky(row.raw), row.sky);
        EXPECT_EQ(label(row.sky), row.label);
        EXPECT_EQ(isWet(row.sky), row.wet) << row.raw;
        EXPECT_EQ(splashRate(row.sky), row.splash) << row.raw;
    }
    EXPECT_FALSE(parseSky("wind"));
    EXPECT_FALSE(parseSky("Clear"));
}

TEST(WildlifeState, SpectacleKindsAndCritterKindsByName)
{
    struct Row {
        SpectacleKind kind;
        std::string_view raw;
        std::string_view title;
        double seconds;
    };
    const std::vector<Row> rows{{SpectacleKind::meteors, "meteors", "Meteor shower", 26},
                                {SpectacleKind::festival, "festival", "Bloom festival", 22},
                                {SpectacleKind::lanterns, "lanterns", "Lantern festival", 40}};
    for (const Row& row : rows) {
        EXPECT_EQ(name(row.kind), row.raw);
        EXPECT_EQ(parseSpectacleKind(row.raw), row.kind);
        EXPECT_EQ(title(row.kind), row.title);
        EXPECT_EQ(Spectacle(row.kind).duration, row.seconds);
    }
    EXPECT_FALSE(parseSpectacleKind("fireworks"));

    for (Critter::Kind kind : Critter::allKinds)
        EXPECT_EQ(parseCritterKind(name(kind)), kind);
    EXPECT_EQ(name(Critter::Kind::bee), "bee");
    EXPECT_FALSE(parseCritterKind("beetle"));
}

TEST(WildlifeState, SnowmanStageAndPileLevelsStepAtTheirThresholds)
{
    const std::vector<std::pair<double, std::int64_t>> stages{
        {0, 0}, {0.32, 0}, {0.33, 1}, {0.65, 1}, {0.66, 2}, {0.8, 2}, {0.99, 2}, {1, 3}};
    for (const auto& [built, stage] : stages)
        EXPECT_EQ((Snowman{1, 0, 0, built, 0}.stage()), stage) << "built " << built;

    World world(42);
    const std::vector<std::pair<double, std::int64_t>> levels{
        {0, 0}, {0.149, 0}, {0.15, 1}, {0.449, 1}, {0.45, 2}, {0.799, 2}, {0.8, 3}, {1, 3}};
    for (const auto& [amount, level] : levels) {
        world.porchLeaves = amount;
        world.roofSnow = 1 - amount;
        EXPECT_EQ(world.leafLevel(), level) << "leaves " << amount;
    }
    world.roofSnow = 0.45;
    EXPECT_EQ(world.snowLevel(), 2);
}

TEST(WildlifeState, SmallValueRules)
{
    EXPECT_FALSE((LocalWeather{Sky::clear, 21.9, 0, ""}.windy()));
    EXPECT_TRUE((LocalWeather{Sky::clear, 22, 0, ""}.windy()));

    Critter critter;
    critter.vel = {2, 0};
    EXPECT_FALSE(critter.isMoving());
    critter.vel = {1.5, 1.5};
    EXPECT_TRUE(critter.isMoving());

    EXPECT_EQ((DockIcon{"Trash", 900, 960, 4, std::nullopt, false, true}.midX()), 930);

    // The deck hangs 30 points below the pointer with its middle 8 points right of it.
    CursorLift lift;
    lift.at = {500, 400};
    const auto deck = lift.deck();
    EXPECT_EQ(deck.minX, 486);
    EXPECT_EQ(deck.maxX, 530);
    EXPECT_EQ(deck.y, 370);
    EXPECT_EQ((deck.minX + deck.maxX) / 2, lift.at.x + 8);
}

// ---- The hanging home ----

TEST(WildlifeState, HammockHangsAtTheBandCentreButAtLeast104PointsIn)
{
    const NotchHome wide{1000, 1300, 900};  // centre 1150 lies beyond minX + 104
    EXPECT_EQ(wide.hammock(), (NotchHome::Perch{1120, 1180, 814}));
    const NotchHome narrow{1000, 1190, 900};  // centre 1095 lies short of minX + 104
    EXPECT_EQ(narrow.hammock(), (NotchHome::Perch{1074, 1134, 814}));

    EXPECT_EQ(narrow.porch(), (NotchHome::Perch{1000, 1070, 808}));
    EXPECT_EQ(narrow.swing(), (NotchHome::Perch{1008, 1036, 774}));
    EXPECT_EQ(narrow.swing().maxX - narrow.swing().minX, 28);
    EXPECT_EQ(narrow.houseBottom(), 808);
}

TEST(WildlifeState, DoorOfTheHangingHomeFollowsTheHome)
{
    World world(42);
    EXPECT_FALSE(world.notchDoorX());
    world.setNotchHome(NotchHome{1000, 1190, 900});
    EXPECT_EQ(world.notchDoorX(), 1035);
}

TEST(WildlifeState, OwnerTestsOfTheTopPerches)
{
    struct Row {
        std::int64_t owner;
        bool notch;
        bool house;
        bool cornerSpot;
    };
    const std::vector<Row> rows{
        {-430000, false, false, false}, {-430001, true, true, false},   {-430003, true, true, false},
        {-430004, true, false, true},   {-430008, true, false, true},   {-430010, true, false, true},
        {-430011, true, false, true},   {-430012, false, false, false}, {-430999, false, false, false},
        {-431000, true, false, true},   {-431999, true, false, true},   {-432000, false, false, false},
        {-1, false, false, false},      {0, false, false, false},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(World::isNotchOwner(row.owner), row.notch) << row.owner;
        EXPECT_EQ(World::isHouseOwner(row.owner), row.house) << row.owner;
        EXPECT_EQ(World::isCornerSpot(row.owner), row.cornerSpot) << row.owner;
    }
    EXPECT_FALSE(World::isNotchOwner(std::nullopt));
    EXPECT_FALSE(World::isHouseOwner(std::nullopt));
}

TEST(WildlifeState, ResidentsAndHammockSleeperAreReadFromTheCreatures)
{
    World world(42);
    auto inside = addIdleCreature(world, 1, {0, 0});
    inside->homeHouse = -1;
    inside->homeUntil = 50;
    auto inNest = addIdleCreature(world, 2, {0, 0});
    inNest->homeHouse = -2;
    inNest->homeUntil = 50;
    auto leftHome = addIdleCreature(world, 3, {0, 0});
    leftHome->homeHouse = -1;  // the stay is over
    auto awake = addIdleCreature(world, 4, {0, 0});
    awake->groundOwner = OwnerRange::notchHammock;
    auto dozing = addIdleCreature(world, 5, {0, 0});
    dozing->groundOwner = OwnerRange::notchHammock;
    dozing->activity = Activity::yawn;

    const auto residents = world.insideHangingHome();
    ASSERT_EQ(residents.size(), 1u);
    EXPECT_EQ(residents[0]->id, 1);
    ASSERT_NE(world.hammockSleeper(), nullptr);
    EXPECT_EQ(world.hammockSleeper()->id, 5);

    dozing->groundOwner = OwnerRange::notchPorch;
    EXPECT_EQ(world.hammockSleeper(), nullptr);
}

TEST(WildlifeState, KiteStringLeavesTheHandOnTheFacingSide)
{
    World world(42);
    auto flyer = addIdleCreature(world, 1, {200, 100});  // 86.4 points square
    EXPECT_NEAR(world.kiteHand(*flyer).x, 200 + 0.45 * 86.4, 1e-9);
    EXPECT_NEAR(world.kiteHand(*flyer).y, 100 + 0.62 * 86.4, 1e-9);
    flyer->facing = -1;
    EXPECT_NEAR(world.kiteHand(*flyer).x, 200 - 0.45 * 86.4, 1e-9);
}

// ---- Weather and sky as read by everyone ----

TEST(WildlifeState, PreviewWeatherShowsOnlyWhileItsTimeLasts)
{
    World world(42);
    world.liveWeather = weatherOf(Sky::rain);
    EXPECT_EQ(world.weather(), weatherOf(Sky::rain));

    world.clock = 100;
    world.weatherPreview = weatherOf(Sky::snow);
    world.weatherPreviewUntil = 100.5;
    EXPECT_EQ(world.weather(), weatherOf(Sky::snow));

    // An absent preview means no weather at all while it lasts.
    world.weatherPreview.reset();
    EXPECT_FALSE(world.weather());

    // At its deadline the live weather is back.
    world.weatherPreviewUntil = 100;
    EXPECT_EQ(world.weather(), weatherOf(Sky::rain));
}

TEST(WildlifeState, StargazingNeedsNightAndAClearOrUnknownSky)
{
    World world(42);
    EXPECT_FALSE(world.stargazing());
    world.isNight = true;
    EXPECT_TRUE(world.stargazing());
    world.liveWeather = weatherOf(Sky::clear);
    EXPECT_TRUE(world.stargazing());
    world.liveWeather = weatherOf(Sky::cloudy);
    EXPECT_FALSE(world.stargazing());
    world.liveWeather = weatherOf(Sky::clear);
    world.setCompact(true);
    EXPECT_FALSE(world.stargazing());
}

// ---- Friend crops ----

TEST(WildlifeState, FriendCropFollowsTheNameHash)
{
    const std::vector<std::pair<std::string, PatchPlot::Crop>> cases{
        {"", PatchPlot::Crop::pumpkin},       // 2166136261 % 3 == 1
        {"b", PatchPlot::Crop::pumpkin},      {"c", PatchPlot::Crop::tomato},
        {"x", PatchPlot::Crop::strawberry},   {"Mira", PatchPlot::Crop::tomato},
        {"Zo\xc3\xab", PatchPlot::Crop::strawberry},  // hashed as UTF-8 bytes, not as characters
    };
    for (const auto& [friendName, crop] : cases)
        EXPECT_EQ(World::friendCrop(friendName), crop) << '"' << friendName << '"';
}
