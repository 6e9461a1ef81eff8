// The sky and weather passes of the spectacle renderer: rain, drips and
// snow, snow caps, snowmen and leaf umbrellas, gusts and seasonal drift,
// the shows' events, shards, petals and lanterns, and the campfire pot,
// glider leaves and the kite, on a hand-moved media clock with a seeded
// random source.

#include "Overlay/OverlayRig.h"
#include "Renderers/Spectacle/SpectacleFX.h"

#include "AdventureArt.h"
#include "ClimateArt.h"
#include "Effects.h"
#include "Grove/Grove.h"
#include "MossArt.h"
#include "SkyArt.h"
#include "StoryArt.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <set>
#include <string>
#include <vector>

namespace {

using LayerRef = std::shared_ptr<stage::Layer>;

// A seeded stand-in for the system random source.
std::function<double()> skySeeded(std::uint64_t seed)
{
    auto state = std::make_shared<std::uint64_t>(seed);
    return [state] {
        *state = *state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<double>(*state >> 11) * 0x1.0p-53;
    };
}

// The same value every time.
std::function<double()> skyFixed(double v)
{
    return [v] { return v; };
}

SpectacleFX& skyFX(OverlayRig& rig)
{
    auto* fx = dynamic_cast<SpectacleFX*>(&rig.overlay->fx());
    if (!fx)
        throw std::runtime_error("the stage made no spectacle renderer");
    return *fx;
}

void skyAdvance(OverlayRig& rig, double now)
{
    rig.now = now;
    rig.overlay->stage().advance(now);
}

// Renders frames every `step` seconds for `seconds` (each frame also runs the
// stage, so drops land and go) and returns every layer named `name` seen
// under the first root after any of them.
std::set<LayerRef> skyFrames(OverlayRig& rig, double step, double seconds, const std::string& name)
{
    std::set<LayerRef> seen;
    const int n = static_cast<int>(std::lround(seconds / step));
    for (int i = 0; i < n; ++i) {
        rig.now += step;
        rig.overlay->render();
        for (const auto& l : rootLayersNamed(rig, name))
            seen.insert(l);
    }
    return seen;
}

LocalWeather skyWeather(Sky sky, double wind = 0)
{
    LocalWeather w;
    w.sky = sky;
    w.windKmh = wind;
    return w;
}

// A window 4211 whose top runs from x 100 to 400 at y 500.
void skyWindow(OverlayRig& rig, double minX = 100, double maxX = 400)
{
    rig.world.windows[4211] = Rect{100, 300, 300, 200};
    Surface top;
    top.ownerID = 4211;
    top.kind = Surface::Kind::windowTop;
    top.y = 500;
    top.minX = minX;
    top.maxX = maxX;
    rig.world.topEdges = {top};
}

std::vector<double> skyNumbers(const std::vector<stage::Value>& values)
{
    std::vector<double> out;
    for (const auto& v : values)
        out.push_back(std::get<double>(v));
    return out;
}

}  // namespace

// ---- Rain, drips and snowfall ----

TEST(SpectacleWeather, DropAndFlakeCountsFollowTheWeatherNotTheFrameRate)
{
    for (const double hz : {60.0, 12.0}) {
        OverlayRig rig({screen0}, skySeeded(3));
        rig.world.setWeather(skyWeather(Sky::rain), std::nullopt);
        rig.overlay->render();  // the first pass counts a quarter second: 2 drops
        const auto firstDrops = rootLayersNamed(rig, "fx.raindrop");
        EXPECT_EQ(firstDrops.size(), 2u) << hz;
        auto drops = skyFrames(rig, 1 / hz, 1, "fx.raindrop");
        drops.insert(firstDrops.begin(), firstDrops.end());
        EXPECT_GE(drops.size(), 9u) << hz;
        EXPECT_LE(drops.size(), 10u) << hz;
        EXPECT_FALSE(skyFrames(rig, 1 / hz, 0.5, "fx.splash").empty()) << "drops splash where they land";

        OverlayRig snowy({screen0}, skySeeded(4));
        snowy.world.setWeather(skyWeather(Sky::snow, 20), std::nullopt);
        snowy.overlay->render();
        const auto flakes = skyFrames(snowy, 1 / hz, 2, "fx.flake").size();
        EXPECT_GE(flakes, 10u) << hz;  // 1.25 after the first pass, then 5 a second
        EXPECT_LE(flakes, 11u) << hz;
        EXPECT_TRUE(rootLayersNamed(snowy, "fx.raindrop").empty()) << "snow is not wet";
        EXPECT_TRUE(rootLayersNamed(snowy, "fx.drip").empty());
    }
}

TEST(SpectacleWeather, AStalledOverlayCatchesUpAtMostAQuarterSecondAndDryWeatherClearsTheBudgets)
{
    OverlayRig rig({screen0}, skySeeded(5));
    rig.world.setWeather(skyWeather(Sky::storm), std::nullopt);
    rig.overlay->render();
    const auto before = rootLayersNamed(rig, "fx.raindrop").size();
    rig.now += 30;
    rig.overlay->render();
    EXPECT_LE(rootLayersNamed(rig, "fx.raindrop").size() - before, 4u) << "15 a second for at most 0.25 s";

    auto& t = skyFX(rig).tables();
    for (const Sky sky : {Sky::clear, Sky::cloudy, Sky::fog}) {
        t.splashBudget = 0.7;
        t.flakeBudget = 0.7;
        rig.world.setWeather(skyWeather(sky), std::nullopt);
        rig.now += 0.1;
        rig.overlay->render();
        EXPECT_EQ(t.splashBudget, 0) << name(sky);
        EXPECT_EQ(t.flakeBudget, 0) << name(sky);
    }
    t.splashBudget = 0.7;
    rig.world.setWeather(std::nullopt, std::nullopt);
    rig.now += 0.1;
    rig.overlay->render();
    EXPECT_EQ(t.splashBudget, 0);
}

TEST(SpectacleWeather, ADropLeansWithTheWindFallsOntoItsSpotAndSplashesThere)
{
    OverlayRig rig({screen0}, skyFixed(0.25));
    rig.world.surfaces.clear();
    skyWindow(rig);
    rig.world.setWeather(skyWeather(Sky::rain, 50), std::nullopt);
    auto& t = skyFX(rig).tables();
    t.nextDrip = 1e9;
    t.lastWeatherTick = rig.now - 0.125;  // one drop owed
    rig.overlay->render();
    const auto drops = rootLayersNamed(rig, "fx.raindrop");
    ASSERT_EQ(drops.size(), 1u);
    const LayerRef drop = drops[0];
    // The draw 0.25 lands a quarter along the top; the same draw leans the drop to the right.
    const double x = 100 + 0.25 * 300;
    EXPECT_EQ(drop->transform(), stage::Transform::rotation(std::atan2(18, 42))) << "the slant is capped at 18 pt";
    EXPECT_EQ(drop->bounds(), (stage::Rect{0, 0, 1.5, 9}));
    EXPECT_EQ(drop->zPosition(), 1.4);
    const stage::Animation* fall = drop->animation("fall");
    ASSERT_TRUE(fall);
    EXPECT_EQ(std::get<stage::Point>(*fall->from), (stage::Point{x - 18, 546}));
    EXPECT_EQ(std::get<stage::Point>(*fall->to), (stage::Point{x, 504}));
    EXPECT_EQ(fall->duration, 0.2);

    skyAdvance(rig, rig.now + 0.21);
    EXPECT_TRUE(rootLayersNamed(rig, "fx.raindrop").empty());
    const auto splashes = rootLayersNamed(rig, "fx.splash");
    ASSERT_EQ(splashes.size(), 1u);
    EXPECT_EQ(splashes[0]->contents(), ClimateArt::splash());
    EXPECT_EQ(splashes[0]->position(), (stage::Point{std::round(x), 499}));
    EXPECT_EQ(splashes[0]->bounds(), (stage::Rect{0, 0, 21, 12}));
    skyAdvance(rig, rig.now + 0.33);
    EXPECT_TRUE(rootLayersNamed(rig, "fx.splash").empty());
}

TEST(SpectacleWeather, DripsFallOnlyFromRealWindowCornersAtTheirPace)
{
    struct Case {
        double minX, maxX;
        std::vector<double> xs;
    };
    const Case cases[] = {{100, 400, {102, 398}}, {100, 350, {102}}, {150, 350, {}}};
    for (const Case& c : cases) {
        OverlayRig rig({screen0}, skyFixed(0.99));
        rig.world.surfaces.clear();
        skyWindow(rig, c.minX, c.maxX);
        rig.world.setWeather(skyWeather(Sky::drizzle), std::nullopt);
        rig.overlay->render();
        const auto drips = rootLayersNamed(rig, "fx.drip");
        ASSERT_EQ(drips.size(), c.xs.empty() ? 0u : 1u) << c.minX << "-" << c.maxX;
        if (!c.xs.empty()) {
            EXPECT_EQ(drips[0]->position(), (stage::Point{c.xs.back(), 498})) << "the draw picks the last point";
            const stage::Animation* a = drips[0]->animation("drip");
            ASSERT_TRUE(a);
            EXPECT_EQ(a->duration, 0.95);
            EXPECT_EQ(std::get<stage::Point>(*groupMember(*a, "position").to), (stage::Point{c.xs.back(), 420}));
        }
        // Drizzle waits (0.5 … 1.6) × 2 s.
        EXPECT_NEAR(skyFX(rig).tables().nextDrip - rig.now, (0.5 + 0.99 * 1.1) * 2, 1e-9);
    }
    OverlayRig storm({screen0}, skyFixed(0));
    storm.world.setWeather(skyWeather(Sky::storm), std::nullopt);
    storm.overlay->render();
    EXPECT_NEAR(skyFX(storm).tables().nextDrip - storm.now, 0.3, 1e-9);
}

TEST(SpectacleWeather, AFlakeDriftsWithTheWindOntoItsSpot)
{
    OverlayRig rig({screen0}, skyFixed(0.5));
    rig.world.surfaces.clear();
    skyWindow(rig);
    rig.world.setWeather(skyWeather(Sky::snow, 20), std::nullopt);
    skyFX(rig).tables().lastWeatherTick = rig.now - 0.2;
    rig.overlay->render();
    const auto flakes = rootLayersNamed(rig, "fx.flake");
    ASSERT_EQ(flakes.size(), 1u);
    EXPECT_EQ(flakes[0]->opacity(), 0);
    const stage::Animation* a = flakes[0]->animation("flake");
    ASSERT_TRUE(a);
    const auto& path = groupMember(*a, "position").values;
    ASSERT_EQ(path.size(), 7u);
    const double x0 = 250, drift = 16;
    EXPECT_EQ(std::get<stage::Point>(path.front()),
              (stage::Point{x0 - drift + 5 * std::sin(x0 - drift), 573}));
    EXPECT_NEAR(std::get<stage::Point>(path.back()).x, x0 + 5 * std::sin(7 + x0 - drift), 1e-9);
    EXPECT_EQ(std::get<stage::Point>(path.back()).y, 503);
    EXPECT_NEAR(a->duration, 3.5, 1e-9);
}

// ---- Snow caps, snowmen and leaf umbrellas ----

TEST(SpectacleWeather, SnowCapsAreKeyedBySurfaceLevelledByDepthAndThrottled)
{
    OverlayRig rig;
    skyWindow(rig, 130.7, 430.7);
    rig.world.snowDepth = 0.5;
    rig.overlay->render();
    auto& caps = skyFX(rig).tables().snowLayers;
    ASSERT_EQ(caps.count("w4211-130"), 1u);
    std::int64_t floorOwner = 0;
    for (const Surface& f : rig.world.surfaces)
        if (f.kind == Surface::Kind::floor)
            floorOwner = f.ownerID;
    const auto floorKey = "f" + std::to_string(floorOwner) + "-0";
    ASSERT_EQ(caps.count(floorKey), 1u) << "floor keys hold two minus signs";
    EXPECT_EQ(*caps["w4211-130"].layer->contents(), *ClimateArt::cap(100, 3.0 / 6, 4211 * 131 + 130));
    EXPECT_EQ(*caps[floorKey].layer->contents(),
              *ClimateArt::cap(332, 2.0 / 6, static_cast<std::uint64_t>(std::llabs(floorOwner)) * 131))
        << "floors hold half the depth: 1.5 sixths round to 2";
    const LayerRef top = caps["w4211-130"].layer;
    EXPECT_EQ(top->bounds(), (stage::Rect{0, 0, 300, 48}));
    EXPECT_EQ(top->anchorPoint(), (stage::Point{0, 0}));
    EXPECT_EQ(top->zPosition(), 1.35);
    EXPECT_EQ(top->position(), (stage::Point{131, 491}));
    EXPECT_TRUE(top->animation("grow"));

    // Within 0.15 s nothing changes, even a surface that moved.
    skyWindow(rig, 140, 440);
    rig.now += 0.125;
    rig.overlay->render();
    EXPECT_EQ(caps.count("w4211-130"), 1u);
    rig.now += 0.03;
    rig.overlay->render();
    EXPECT_EQ(caps.count("w4211-130"), 0u) << "moved sideways: a new key";
    EXPECT_EQ(caps.count("w4211-140"), 1u);
    EXPECT_EQ(top->opacity(), 0) << "the old cap fades out";

    // The narrowest top that takes weather, 40 pt, is 12 pixels long.
    skyWindow(rig, 100, 140);
    rig.now += 0.2;
    rig.overlay->render();
    EXPECT_EQ(*caps["w4211-100"].layer->contents(), *ClimateArt::cap(12, 3.0 / 6, 4211 * 131 + 100));

    rig.world.snowDepth = 0.03;
    rig.now += 0.2;
    rig.overlay->render();
    EXPECT_TRUE(caps.empty());
}

// A cap shows the depth in sixths: snow falling within a sixth paints
// nothing anew, and the picture is the stepped depth's, whatever depth the
// step was crossed at.
TEST(SpectacleWeather, ACapIsPaintedAnewOnlyWhenTheDepthCrossesASixth)
{
    struct Case {
        const char* name;
        double depth;
        bool repaints;
        double shown;
    };
    const std::vector<Case> cases{
        {"deeper within its sixth", 0.52, false, 3.0 / 6},
        {"deeper past the sixth", 0.6, true, 4.0 / 6},
        {"melted back a sixth", 0.4, true, 2.0 / 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OverlayRig rig;
        skyWindow(rig, 130.7, 430.7);
        rig.world.snowDepth = 0.5;
        rig.overlay->render();
        const LayerRef top = skyFX(rig).tables().snowLayers.at("w4211-130").layer;
        const auto before = top->contents();
        rig.world.snowDepth = c.depth;
        rig.now += 0.2;
        rig.overlay->render();
        EXPECT_EQ(top->contents() != before, c.repaints);
        EXPECT_EQ(*top->contents(), *ClimateArt::cap(100, c.shown, 4211 * 131 + 130));
    }
}

TEST(SpectacleWeather, SnowmenPopAtEachStageAndSagAsTheyMelt)
{
    OverlayRig rig;
    Snowman m;
    m.id = 1;
    m.x = 300;
    m.floorY = 0;
    m.built = 0.2;
    rig.world.snowmen = {m};
    rig.overlay->render();
    auto& men = skyFX(rig).tables().snowmanLayers;
    ASSERT_EQ(men.count(1), 1u);
    const LayerRef layer = men[1].layer;
    EXPECT_EQ(*layer->contents(), *ClimateArt::snowman(0, 1));
    EXPECT_EQ(layer->bounds(), (stage::Rect{0, 0, 63, 75}));
    EXPECT_EQ(layer->position(), (stage::Point{300, -2}));
    EXPECT_EQ(layer->zPosition(), 1.36);
    ASSERT_TRUE(layer->animation("pop"));
    skyAdvance(rig, rig.now + 1);
    EXPECT_FALSE(layer->animation("pop"));

    rig.world.snowmen[0].built = 0.66;
    rig.overlay->render();
    EXPECT_TRUE(layer->animation("pop")) << "a new stage pops again";
    EXPECT_EQ(*layer->contents(), *ClimateArt::snowman(2, 1));

    rig.world.snowmen[0].melt = 1;
    rig.overlay->render();
    EXPECT_NEAR(layer->transform().a, 1.25, 1e-12);
    EXPECT_NEAR(layer->transform().d, 0.2, 1e-12);
    EXPECT_NEAR(layer->opacity(), 0.4, 1e-12);

    rig.world.snowmen.clear();
    rig.overlay->render();
    EXPECT_TRUE(men.empty());
}

TEST(SpectacleWeather, AnUmbrellaFollowsItsCreatureMirroredAndBobbingWhileItWalks)
{
    OverlayRig rig;
    auto c = rig.standing(3, {300, 0});
    rig.overlay->render();
    auto& leaves = skyFX(rig).tables().leafLayers;
    EXPECT_TRUE(leaves.empty()) << "dry weather holds no leaf";

    rig.world.setWeather(skyWeather(Sky::rain), std::nullopt);
    skyFX(rig).tables().nextDrip = 1e9;
    rig.overlay->render();
    ASSERT_EQ(leaves.count(3), 1u);
    const LayerRef leaf = leaves[3];
    EXPECT_EQ(leaf->contents(), ClimateArt::leafUmbrella());
    EXPECT_EQ(leaf->bounds(), (stage::Rect{0, 0, 75, 45}));
    EXPECT_EQ(leaf->anchorPoint(), (stage::Point{0.42, 0}));
    EXPECT_EQ(leaf->zPosition(), 1.1);
    const double head = c->species.headTop - 3;
    EXPECT_EQ(leaf->position(), (stage::Point{std::round(300 + c->facing * 3), std::round(head)})) << "idle: no bob";
    EXPECT_EQ(leaf->transform(), stage::Transform::scale(c->facing < 0 ? -1 : 1, 1));

    c->facing = -1;
    c->activity = Activity::walk;
    rig.now = 100.1;
    rig.overlay->render();
    const double bob = std::abs(std::sin(3 + rig.now * 9)) * 2;
    EXPECT_GT(bob, 0.5);
    EXPECT_EQ(leaf->position(), (stage::Point{297, std::round(head + bob)}));
    EXPECT_EQ(leaf->transform(), stage::Transform::scale(-1, 1));

    rig.world.setWeather(skyWeather(Sky::clear), std::nullopt);
    rig.overlay->render();
    EXPECT_TRUE(leaves.empty());
    EXPECT_EQ(leaf->opacity(), 0);
}

// ---- Gusts and seasonal drift ----

TEST(SpectacleWind, AGustSendsTwentyTwoSpritesLeansThePlantsAndTellsTheWorldOnce)
{
    struct Case {
        std::int64_t month;
        std::vector<std::shared_ptr<const Image>> sprites;
    };
    const Case cases[] = {{10, {Effects::leaf(), Effects::leaf2()}},
                          {4, {Effects::leaf(), Effects::petal(), Effects::leaf2()}}};
    for (const Case& c : cases) {
        OverlayRig rig({screen0}, skyFixed(0.25));  // 0.25 < 0.5: the stream blows to the right
        rig.world.month = c.month;
        auto kin = rig.standing(1, {300, 0});
        kin->facing = 1;
        auto& t = skyFX(rig).tables();
        EXPECT_GE(t.nextGust, rig.now + 120);
        EXPECT_LE(t.nextGust, rig.now + 240);
        rig.overlay->render();
        EXPECT_TRUE(rootLayersNamed(rig, "fx.gust").empty()) << "not due yet";

        t.nextGust = rig.now;
        // Plant 0 stands in the grove: the grove pass keeps its entry.
        rig.world.grove->plants = {GrovePlant{}};
        SpectacleTables::PlantLayer plant;
        plant.layer = SpectacleFX::pixelLayer();
        plant.glow = SpectacleFX::pixelLayer();
        t.plants[0] = plant;
        rig.overlay->render();
        const auto gust = rootLayersNamed(rig, "fx.gust");
        ASSERT_EQ(gust.size(), 22u);
        EXPECT_EQ(kin->facing, -1) << "the model turned the creature into the wind";
        EXPECT_NEAR(t.nextGust - rig.now, 180 + 0.25 * 240, 1e-9) << "calm: 180 … 420 s";
        for (std::size_t i = 0; i < 22; ++i) {
            const LayerRef& l = gust[i];
            EXPECT_EQ(l->zPosition(), 24);
            EXPECT_EQ(l->bounds(), (stage::Rect{0, 0, 15, 15}));
            EXPECT_EQ(l->contents(), c.sprites[i % c.sprites.size()]) << c.month << " sprite " << i;
            const stage::Animation* a = l->animation("gust");
            ASSERT_TRUE(a);
            EXPECT_NEAR(a->beginTime - rig.now, 0.09 * static_cast<double>(i), 1e-9);
            const auto& path = groupMember(*a, "position").values;
            EXPECT_EQ(std::get<stage::Point>(path.front()).x, -30);
            EXPECT_EQ(std::get<stage::Point>(path.back()).x, 1030);
        }
        const stage::Animation* lean = plant.layer->animation("lean");
        ASSERT_TRUE(lean);
        EXPECT_EQ(skyNumbers(lean->values), (std::vector<double>{0, -0.12, -0.05, -0.1, 0}));
        EXPECT_FALSE(plant.glow->animation("lean")) << "the glow does not lean";
    }
}

TEST(SpectacleWind, WindyWeatherBringsTheNextGustSooner)
{
    OverlayRig rig({screen0}, skyFixed(1));
    rig.world.setWeather(skyWeather(Sky::clear, 22), std::nullopt);
    auto& t = skyFX(rig).tables();
    t.nextGust = rig.now;
    rig.overlay->render();
    EXPECT_NEAR(t.nextGust - rig.now, 110, 1e-9);
    const auto gust = rootLayersNamed(rig, "fx.gust");
    ASSERT_EQ(gust.size(), 22u);
    EXPECT_EQ(std::get<stage::Point>(groupMember(*gust[0]->animation("gust"), "position").values.front()).x, 1030)
        << "a draw of 1 blows to the left";
}

TEST(SpectacleWind, TheSeasonalDriftFallsFromItsSourcesOutsideSummerAndPausesInCompactMode)
{
    OverlayRig rig({screen0}, skyFixed(0.9));
    rig.world.month = 7;
    auto& t = skyFX(rig).tables();
    rig.overlay->render();
    EXPECT_EQ(t.nextSeasonDrift, rig.now + 10) << "summer checks again in 10 s";

    // No source: nothing falls, but the time moves on.
    rig.world.month = 1;
    t.nextSeasonDrift = 0;
    rig.overlay->render();
    EXPECT_NEAR(t.nextSeasonDrift - rig.now, 2.2 + 0.9 * 2.3, 1e-9);
    EXPECT_TRUE(rootLayersNamed(rig, "fx").empty());

    rig.world.mossVines = {MossVine{"v", MossVine::Anchor::WindowSide{1, -1}, 420, 500, 600},
                           MossVine{"e", MossVine::Anchor::ScreenEdge{0, -1}, 10, 500, 600}};
    t.nextSeasonDrift = 0;
    rig.overlay->render();
    const auto flakes = rootLayersNamed(rig, "fx");
    ASSERT_EQ(flakes.size(), 2u) << "a draw of 0.9 drops two";
    EXPECT_EQ(flakes[0]->contents(), MossArt::snowflake());
    EXPECT_EQ(flakes[0]->position(), (stage::Point{420, 596}));

    rig.world.month = 10;
    t.nextSeasonDrift = 0;
    rig.overlay->render();
    EXPECT_EQ(rootLayersNamed(rig, "fx").back()->contents(), MossArt::autumnLeaves()[2]);
    EXPECT_NEAR(t.nextSeasonDrift - rig.now, 1.6 + 0.9 * 1.9, 1e-9);

    // Compact mode (here on two screens, where the full frame still runs) holds the drift and its time.
    OverlayRig two({screen0, Rect{1000, 0, 1000, 800}}, skyFixed(0.9));
    two.world.month = 1;
    two.world.mossVines = rig.world.mossVines;
    two.world.setCompact(true);
    two.overlay->render();
    EXPECT_EQ(skyFX(two).tables().nextSeasonDrift, 0);
    EXPECT_TRUE(rootLayersNamed(two, "fx").empty());
    two.world.setCompact(false);
    two.overlay->render();
    EXPECT_EQ(rootLayersNamed(two, "fx").size(), 2u) << "overdue: it falls at once";
}

// ---- Spectacle events, shards and meteors ----

TEST(SpectacleShow, AMeteorStreaksHeadFirstAndTheShowsStartAloneDrawsNothing)
{
    OverlayRig rig({screen0}, skyFixed(0.5));
    auto& fx = skyFX(rig);
    fx.handle({SpectacleEvent::Started{SpectacleKind::meteors}});
    EXPECT_TRUE(rootLayersNamed(rig, "fx.meteor").empty());
    EXPECT_FALSE(fx.tables().emitter);

    fx.handle({SpectacleEvent::Meteor{{100, 900}, {40, 700}}, SpectacleEvent::Meteor{{300, 700}, {250, 650}}});
    const auto streaks = rootLayersNamed(rig, "fx.meteor");
    ASSERT_EQ(streaks.size(), 2u);
    const LayerRef& s = streaks[0];
    EXPECT_EQ(s->kind(), stage::LayerKind::gradient);
    EXPECT_EQ(s->bounds(), (stage::Rect{0, 0, 140, 4}));
    EXPECT_EQ(s->anchorPoint(), (stage::Point{0, 0.5}));
    EXPECT_EQ(s->zPosition(), -10);
    EXPECT_EQ(s->transform(), stage::Transform::rotation(std::atan2(200, 60)));
    EXPECT_EQ(s->gradient().colors.front(), (stage::Color{1, 1, 1, 1}));
    const stage::Animation* a = s->animation("meteor");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->fillMode, stage::FillMode::forwards);
    EXPECT_NEAR(a->duration, 0.8, 1e-9);
    const auto& fly = groupMember(*a, "position");
    EXPECT_EQ(std::get<stage::Point>(*fly.from), (stage::Point{100, 900}));
    EXPECT_EQ(std::get<stage::Point>(*fly.to), (stage::Point{40, 700}));
    skyAdvance(rig, rig.now + 0.79);
    EXPECT_EQ(rootLayersNamed(rig, "fx.meteor").size(), 2u) << "it holds its end until the completion";
    skyAdvance(rig, rig.now + 0.02);
    EXPECT_TRUE(rootLayersNamed(rig, "fx.meteor").empty());
}

TEST(SpectacleShow, ACollectedShardSparklesAndFloatsAStar)
{
    OverlayRig rig;
    skyFX(rig).handle({SpectacleEvent::ShardCollected{{500, 300}, 4}});
    const auto sparks = rootLayersNamed(rig, "fx");
    ASSERT_EQ(sparks.size(), 6u);
    EXPECT_EQ(sparks[0]->position(), (stage::Point{500, 314}));
    EXPECT_EQ(sparks[0]->contents(), Effects::sparkle());
    EXPECT_EQ(sparks[1]->contents(), Effects::star());
    const auto texts = rootLayersNamed(rig, "fx.floatText");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0]->text().string, "+\u2726");
    EXPECT_EQ(texts[0]->position(), (stage::Point{500, 340}));
}

TEST(SpectacleShow, ShardsTwinkleWhileTheyFallAndGoWithTheShow)
{
    OverlayRig rig;
    rig.world.spectacle = std::make_shared<Spectacle>(SpectacleKind::meteors);
    Shard a;
    a.id = 1;
    a.pos = {200, 600};
    Shard b = a;
    b.id = 2;
    b.pos = {700, 500};
    rig.world.spectacle->shards = {a, b};
    rig.overlay->render();
    auto& shards = skyFX(rig).tables().shards;
    ASSERT_EQ(shards.size(), 2u);
    const LayerRef first = shards[1];
    EXPECT_EQ(first->contents(), SkyArt::shard());
    EXPECT_EQ(first->bounds(), (stage::Rect{0, 0, 15, 15}));
    EXPECT_EQ(first->zPosition(), 40);
    EXPECT_EQ(first->position(), (stage::Point{200, 610}));
    const stage::Animation* twinkle = first->animation("twinkle");
    ASSERT_TRUE(twinkle);
    EXPECT_TRUE(twinkle->autoreverses);
    EXPECT_TRUE(std::isinf(twinkle->repeatCount));

    rig.world.spectacle->shards[0].pos.y = 580.5;
    rig.world.spectacle->shards.pop_back();
    rig.overlay->render();
    EXPECT_EQ(shards.size(), 1u);
    EXPECT_EQ(shards[1], first) << "the same layer follows its shard";
    EXPECT_EQ(first->position(), (stage::Point{200, 590.5}));

    rig.world.spectacle = nullptr;
    rig.overlay->render();
    EXPECT_TRUE(shards.empty());
    EXPECT_FALSE(first->superlayer());
}

// ---- Festival petals and lanterns ----

TEST(SpectacleShow, TheFestivalRainsPetalsFromOneEmitterThatGoesNineSecondsAfterTheEnd)
{
    OverlayRig rig;
    auto& fx = skyFX(rig);
    fx.handle({SpectacleEvent::Started{SpectacleKind::festival}});
    const LayerRef emitter = fx.tables().emitter;
    ASSERT_TRUE(emitter);
    EXPECT_EQ(emitter->kind(), stage::LayerKind::emitter);
    EXPECT_EQ(emitter->zPosition(), 85);
    EXPECT_EQ(emitter->superlayer(), rig.overlay->screenRefs()[0].root);
    const stage::EmitterConfig& config = emitter->emitter();
    EXPECT_EQ(config.position, (stage::Point{500, 260}));
    EXPECT_EQ(config.size, (stage::Size{750, 1}));
    EXPECT_EQ(config.shape, stage::EmitterShape::line);
    ASSERT_EQ(config.cells.size(), 3u);
    const std::shared_ptr<const Image> sprites[] = {Effects::petal(), Effects::leaf(), Effects::sparkle()};
    for (std::size_t i = 0; i < 3; ++i) {
        const stage::EmitterCell& c = config.cells[i];
        EXPECT_EQ(c.contents, sprites[i]);
        EXPECT_EQ(c.birthRate, 1.2);
        EXPECT_EQ(c.lifetime, 7);
        EXPECT_EQ(c.velocity, 25);
        EXPECT_EQ(c.velocityRange, 15);
        EXPECT_NEAR(c.emissionLongitude, -std::numbers::pi / 2, 1e-12);
        EXPECT_EQ(c.emissionRange, 0.5);
        EXPECT_EQ(c.yAcceleration, -30);
        EXPECT_EQ(c.spin, 1.2);
        EXPECT_EQ(c.spinRange, 2.5);
        EXPECT_EQ(c.scale, 3);
        EXPECT_EQ(c.scaleRange, 1);
        EXPECT_FALSE(c.smooth);
    }

    // A second festival winds the first down and replaces it.
    fx.handle({SpectacleEvent::Started{SpectacleKind::festival}});
    const LayerRef second = fx.tables().emitter;
    ASSERT_TRUE(second);
    EXPECT_NE(second, emitter);
    EXPECT_EQ(emitter->emitter().birthRate, 0);

    // Any show's end stops the petals; those in the air fall on for 9 s.
    skyAdvance(rig, rig.now + 1);
    fx.handle({SpectacleEvent::Ended{SpectacleKind::lanterns}});
    EXPECT_FALSE(fx.tables().emitter);
    EXPECT_EQ(second->emitter().birthRate, 0);
    skyAdvance(rig, rig.now + 8.9);
    EXPECT_TRUE(second->superlayer());
    skyAdvance(rig, rig.now + 0.2);
    EXPECT_FALSE(second->superlayer());
    EXPECT_FALSE(emitter->superlayer());
    fx.handle({SpectacleEvent::Ended{SpectacleKind::festival}});  // nothing runs: nothing happens
}

TEST(SpectacleShow, LanternsRiseInTurnFromTheHousesAtLeastEightAtMostForty)
{
    {
        OverlayRig rig({screen0}, skyFixed(0.5));  // no jitter
        for (const double x : {0.2, 0.5, 0.8}) {
            House h;
            h.x = x;
            rig.world.grove->village.push_back(h);
        }
        skyFX(rig).handle({SpectacleEvent::Started{SpectacleKind::lanterns}});
        const auto lanterns = rootLayersNamed(rig, "fx.lantern");
        ASSERT_EQ(lanterns.size(), 8u) << "no tasks today: eight";
        for (std::size_t i = 0; i < lanterns.size(); ++i) {
            const LayerRef& l = lanterns[i];
            EXPECT_EQ(l->contents(), AdventureArt::lantern());
            EXPECT_EQ(l->bounds(), (stage::Rect{0, 0, 21, 27}));
            EXPECT_EQ(l->zPosition(), 20);
            const stage::Animation* a = l->animation("rise");
            ASSERT_TRUE(a);
            EXPECT_NEAR(a->beginTime - rig.now, 0.6 * static_cast<double>(i), 1e-9);
            EXPECT_NEAR(a->duration, 18, 1e-9);
            const auto& path = groupMember(*a, "position").values;
            ASSERT_EQ(path.size(), 9u);
            const double base = 1000 * (i % 3 == 0 ? 0.2 : i % 3 == 1 ? 0.5 : 0.8);
            const auto start = std::get<stage::Point>(path.front());
            EXPECT_NEAR(start.x, base + 22 * std::sin(static_cast<double>(i)), 1e-9) << i;
            EXPECT_EQ(start.y, 30);
            EXPECT_NEAR(std::get<stage::Point>(path.back()).y, 30 + 800 * 0.725, 1e-9);
        }
    }
    for (const auto& [tasks, expected] : {std::pair{12, 12u}, std::pair{90, 40u}}) {
        OverlayRig rig;
        for (int i = 0; i < tasks; ++i)
            rig.world.countTaskToday();
        skyFX(rig).handle({SpectacleEvent::Started{SpectacleKind::lanterns}});
        const auto lanterns = rootLayersNamed(rig, "fx.lantern");
        EXPECT_EQ(lanterns.size(), expected) << tasks;
        if (lanterns.empty())
            continue;
        // An empty grove sends them all up from the floor's middle.
        const auto& path = groupMember(*lanterns[0]->animation("rise"), "position").values;
        EXPECT_NEAR(std::get<stage::Point>(path.front()).x, 500, 40.0001);
    }
}

// ---- Campfire, glider leaves and kite ----

TEST(SpectacleCamp, OnePotStandsByTheLanternBloomWhileSomeoneSitsAtTheFire)
{
    OverlayRig rig;
    GrovePlant bloom;
    bloom.kind = GroveKind::lanternbloom;
    bloom.x = 0.4;
    rig.world.grove->plants = {bloom};
    auto a = rig.standing(1, {300, 0});
    auto b = rig.standing(2, {320, 0});
    rig.overlay->render();
    auto& t = skyFX(rig).tables();
    EXPECT_FALSE(t.pot);

    a->campfire = true;
    b->campfire = true;
    rig.now = 100.05;  // not a steaming tenth
    rig.overlay->render();
    ASSERT_TRUE(t.pot);
    const LayerRef pot = t.pot;
    const Grove& grove = *rig.world.grove;
    const Vec2 base = grove.base(0, screen0);
    EXPECT_EQ(pot->position(), (stage::Point{base.x + 0.8 * grove.size(0).x, base.y})) << "not rounded";
    EXPECT_EQ(pot->contents(), StoryArt::pot());
    EXPECT_EQ(pot->bounds(), (stage::Rect{0, 0, 21, 18}));
    EXPECT_EQ(pot->zPosition(), -1);
    EXPECT_TRUE(pot->animation("pop"));
    EXPECT_TRUE(rootLayersNamed(rig, "fx").empty());

    rig.now = 100.85;  // 1008 tenths: a multiple of 9
    a->campfire = false;
    rig.overlay->render();
    EXPECT_EQ(t.pot, pot) << "one sitter is enough";
    EXPECT_EQ(rootLayersNamed(rig, "fx").size(), 1u) << "a puff of steam";

    rig.world.grove->featured = 5;
    rig.overlay->render();
    EXPECT_FALSE(t.pot);
    EXPECT_FALSE(pot->superlayer());
}

TEST(SpectacleCamp, AGlidingCreatureRidesARockingLeafThatGoesWhenItLands)
{
    OverlayRig rig;
    auto c = rig.standing(6, {250.4, 300.2});
    c->gliding = true;
    rig.overlay->render();
    auto& gliders = skyFX(rig).tables().gliders;
    ASSERT_EQ(gliders.count(6), 1u);
    const LayerRef leaf = gliders[6];
    EXPECT_EQ(leaf->contents(), StoryArt::gliderLeaf());
    EXPECT_EQ(leaf->bounds(), (stage::Rect{0, 0, 48, 21}));
    EXPECT_EQ(leaf->zPosition(), 25);
    const double top = c->species.frameHeight * c->species.scale;
    EXPECT_EQ(leaf->position(), (stage::Point{250, std::round(300.2 + top + 4)}));
    EXPECT_EQ(leaf->transform(), stage::Transform::rotation(0.12 * std::sin(3 * rig.now + 6)));
    c->gliding = false;
    rig.overlay->render();
    EXPECT_TRUE(gliders.empty());
    EXPECT_FALSE(leaf->superlayer());
}

TEST(SpectacleCamp, TheKitePointsAwayFromTheHandOnASaggingStringAndFadesWhenTheyPart)
{
    OverlayRig rig({screen0, Rect{1000, 0, 1000, 800}});
    auto flyer = rig.standing(1, {300, 0});
    Kite kite;
    kite.flyer = 1;
    kite.pos = {420.4, 380.6};
    kite.seed = 2;
    rig.world.kite = kite;
    rig.overlay->render();
    auto& t = skyFX(rig).tables();
    ASSERT_TRUE(t.kiteLayer);
    ASSERT_TRUE(t.kiteString);
    const LayerRef layer = t.kiteLayer;
    EXPECT_EQ(*layer->contents(), *StoryArt::kite(2));
    EXPECT_EQ(layer->bounds(), (stage::Rect{0, 0, 33, 66}));
    EXPECT_EQ(layer->anchorPoint(), (stage::Point{0.5, 0.75}));
    EXPECT_EQ(layer->zPosition(), 26);
    EXPECT_EQ(layer->position(), (stage::Point{420, 381}));
    const Vec2 h = rig.world.kiteHand(*flyer);
    EXPECT_EQ(layer->transform(),
              stage::Transform::rotation(std::atan2(380.6 - h.y, 420.4 - h.x) - std::numbers::pi / 2));
    EXPECT_EQ(t.kiteString->zPosition(), 25);
    EXPECT_EQ(t.kiteString->model().strokeColor, stage::Color::white(0.2, 0.7));
    stage::Path string;
    string.moveTo({h.x, h.y}).quadTo({(h.x + 420.4) / 2, (h.y + 380.6) / 2 - 16}, {420.4, 380.6});
    ASSERT_TRUE(t.kiteString->model().path);
    EXPECT_EQ(*t.kiteString->model().path, string);

    // The flyer walks onto the other screen: the kite fades, the string goes at once.
    const LayerRef line = t.kiteString;
    flyer->pos = {1300, 0};
    rig.overlay->render();
    EXPECT_FALSE(t.kiteLayer);
    EXPECT_FALSE(t.kiteString);
    EXPECT_EQ(layer->opacity(), 0);
    EXPECT_FALSE(line->superlayer());
    flyer->pos = {300, 0};
    rig.overlay->render();
    ASSERT_TRUE(t.kiteLayer);
    EXPECT_NE(t.kiteLayer, layer) << "a new kite pops in";
    EXPECT_TRUE(t.kiteLayer->animation("pop"));
}

// ---- What asks for frames ----

TEST(SpectacleWeather, ClearWeatherWithoutAShowSchedulesNothing)
{
    OverlayRig rig;
    rig.standing(1, {300, 0});
    rig.world.month = 7;
    for (int i = 0; i < 30; ++i) {
        rig.now += 1 / 12.0;
        rig.overlay->render();
    }
    auto& t = skyFX(rig).tables();
    EXPECT_TRUE(t.snowLayers.empty());
    EXPECT_TRUE(t.leafLayers.empty());
    EXPECT_FALSE(t.emitter);
    EXPECT_FALSE(t.kiteLayer);
    EXPECT_TRUE(rootLayersNamed(rig, "fx.raindrop").empty());
    EXPECT_TRUE(rootLayersNamed(rig, "fx.flake").empty());
    EXPECT_TRUE(rootLayersNamed(rig, "fx.gust").empty());
}

TEST(SpectacleWind, DriftFallsFromTheInnerPartOfCornerBranchesAndFromTheHangingHome)
{
    struct Case {
        double draw;
        bool home;
        stage::Point at;
        std::size_t count;
    };
    // The branches on the first screen's top corners; the home's door side.
    const Case cases[] = {{0.0, true, {0, 0}, 1}, {0.99, false, {0, 0}, 2}, {0.99, true, {322, 728}, 2}};
    for (std::size_t k = 0; k < 3; ++k) {
        const Case& c = cases[k];
        OverlayRig rig({screen0}, skyFixed(c.draw));
        rig.world.month = 4;
        rig.world.setTopCornerPerches(true);
        if (c.home)
            rig.world.setNotchHome(NotchHome{300, 700, 780});
        const auto branches = rig.world.cornerBranches();
        ASSERT_EQ(branches.size(), 2u);
        ASSERT_LT(branches[0].minX, 500);
        ASSERT_GE(branches[1].minX, 500);
        // Left of the middle the drift leaves 70 % along the branch, right of it 30 %.
        const stage::Point left{branches[0].minX + branches[0].width() * 0.7, branches[0].y + 6};
        const stage::Point right{branches[1].minX + branches[1].width() * 0.3, branches[1].y + 6};
        const stage::Point expected = k == 0 ? left : k == 1 ? right : c.at;
        rig.overlay->render();
        // The home's own season dressing may drop a blossom of its own: count the drift's petals.
        auto petals = rootLayersNamed(rig, "fx");
        std::erase_if(petals, [](const auto& l) { return l->contents() != MossArt::petal(); });
        ASSERT_EQ(petals.size(), c.count) << k;
        EXPECT_EQ(petals[0]->position(), expected) << k;
        EXPECT_EQ(petals[0]->contents(), MossArt::petal()) << k;
    }
}
