// The grove passes of the spectacle renderer: plants with their pictures,
// sway, glows, brackets and captions, the grove events, the night spirits,
// fireflies and play balls, and the travelling merchant, on a hand-moved
// media clock.

#include "Overlay/OverlayRig.h"
#include "Renderers/Spectacle/GrovePicture.h"
#include "Renderers/Spectacle/SpectacleFX.h"

#include "BonsaiArt.h"
#include "Effects.h"
#include "Grove/Grove.h"
#include "SkyArt.h"
#include "StoryArt.h"
#include "VillageArt.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

namespace {

using LayerRef = std::shared_ptr<stage::Layer>;

SpectacleFX& groveFX(OverlayRig& rig)
{
    auto* fx = dynamic_cast<SpectacleFX*>(&rig.overlay->fx());
    if (!fx)
        throw std::runtime_error("the stage made no spectacle renderer");
    return *fx;
}

std::function<double()> groveFixed(double v)
{
    return [v] { return v; };
}

GrovePlant grovePlant(GroveKind kind, std::size_t slot, double sparks = 0, std::int64_t berries = 0)
{
    GrovePlant p;
    p.kind = kind;
    p.x = Grove::slots[slot];
    p.sparks = sparks;
    p.berries = berries;
    return p;
}

// A grove of a sunberry, a bouncecap, a lanternbloom, a skyvine and a snapjaw.
void groveFive(OverlayRig& rig)
{
    rig.world.grove->plants = {grovePlant(GroveKind::sunberry, 0), grovePlant(GroveKind::bouncecap, 1),
                               grovePlant(GroveKind::lanternbloom, 2), grovePlant(GroveKind::skyvine, 3),
                               grovePlant(GroveKind::snapjaw, 4)};
}

// Plant i of the grove as the grove painter draws it in the day.
Image groveDrawn(const OverlayRig& rig, std::int64_t i, int variant)
{
    const Vec2 size = rig.world.grove->size(i);
    return *GroveArt::image(grovePicture(rig.world.grove->plants[static_cast<std::size_t>(i)]), size.x, size.y, variant,
                            false);
}

// Particles of one-shot bursts showing the picture.
std::size_t groveParticles(const OverlayRig& rig, const std::shared_ptr<const Image>& picture)
{
    std::size_t n = 0;
    for (const auto& l : rootLayersNamed(rig, "fx"))
        if (l->contents() == picture)
            ++n;
    return n;
}

std::vector<std::string> groveCaptions(const OverlayRig& rig)
{
    std::vector<std::string> out;
    for (const auto& l : rootLayersNamed(rig, "fx.floatText"))
        out.push_back(l->text().string);
    return out;
}

}  // namespace

// ---- Plants ----

// A plant is painted anew whenever anything its painter reads changes, and
// only then: its level, berries, gold and the night, and the smaller size it
// takes when it stands alone in the corner.
TEST(SpectacleGrove, APlantIsPaintedAnewWhenWhatItsPainterReadsChanges)
{
    struct Case {
        const char* name;
        std::function<void(Grove&, World&)> change;
        bool repaints;
    };
    const std::vector<Case> cases{
        {"a level up", [](Grove& g, World&) { g.plants[2].sparks = 5 * cost(GroveKind::lanternbloom); }, true},
        {"sparks within its level", [](Grove& g, World&) { g.plants[2].sparks = 1; }, false},
        {"berries", [](Grove& g, World&) { g.plants[2].berries = 3; }, true},
        {"gold", [](Grove& g, World&) { g.plants[2].golden = true; }, true},
        {"the night", [](Grove&, World& w) { w.isNight = true; }, true},
        {"standing alone in the corner", [](Grove& g, World&) { g.featured = 2; }, true},
        {"more tasks done", [](Grove& g, World&) { g.tasks += 1; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OverlayRig rig;
        groveFive(rig);
        rig.overlay->render();
        const auto before = groveFX(rig).tables().plants.at(2).layer->contents();
        c.change(*rig.world.grove, rig.world);
        rig.now += 0.1;
        rig.overlay->render();
        const auto after = groveFX(rig).tables().plants.at(2).layer->contents();
        EXPECT_EQ(after != before, c.repaints);
        const Vec2 size = rig.world.grove->size(2);
        EXPECT_EQ(*after,
                  *GroveArt::image(grovePicture(rig.world.grove->plants[2]), size.x, size.y, 0, rig.world.isNight));
    }
}

TEST(SpectacleGrove, EveryPlantStandsOnItsBaseWithItsSizeAndAllButTheTallOnesSway)
{
    OverlayRig rig;
    groveFive(rig);
    rig.world.grove->plants.push_back(grovePlant(GroveKind::wishwillow, 5));
    rig.overlay->render();
    const auto& plants = groveFX(rig).tables().plants;
    ASSERT_EQ(plants.size(), 6u);
    const Rect floor = *rig.world.groveFloor();
    for (const auto& [i, entry] : plants) {
        const Vec2 base = rig.world.grove->base(i, floor);
        const Vec2 size = rig.world.grove->size(i);
        EXPECT_EQ(entry.layer->position().x, std::round(base.x)) << i;
        EXPECT_EQ(entry.layer->position().y, base.y) << i;
        EXPECT_EQ(entry.layer->bounds(), (stage::Rect{0, 0, size.x, size.y})) << i;
        EXPECT_EQ(entry.layer->anchorPoint(), (stage::Point{0.5, 0})) << i;
        EXPECT_EQ(entry.layer->superlayer(), rig.overlay->screenRefs()[0].root);
        const auto kind = rig.world.grove->plants[static_cast<std::size_t>(i)].kind;
        const auto* sway = entry.layer->animation("sway");
        if (kind == GroveKind::skyvine || kind == GroveKind::wishwillow) {
            EXPECT_EQ(sway, nullptr) << i;
            continue;
        }
        ASSERT_NE(sway, nullptr) << i;
        EXPECT_NEAR(sway->duration, 2.6 + 0.37 * static_cast<double>(i), 1e-9);
        EXPECT_TRUE(sway->autoreverses);
        EXPECT_EQ(sway->frameRate, stage::slowFrameRate) << "an endless sway asks for slow frames";
    }
}

TEST(SpectacleGrove, APlantIsRepaintedOnlyWhenItsLookChangesAndABounceSquashesForAFifthOfASecond)
{
    OverlayRig rig;
    groveFive(rig);
    rig.overlay->render();
    auto& fx = groveFX(rig);
    const LayerRef cap = fx.tables().plants.at(1).layer;
    const auto resting = cap->contents();
    rig.now += 0.1;
    rig.overlay->render();
    EXPECT_EQ(cap->contents(), resting) << "no change, no repaint";

    fx.handle(std::vector<GroveEvent>{GroveEvent::Bounce{1, 7}});
    EXPECT_DOUBLE_EQ(fx.tables().squashUntil.at(1), rig.now + 0.18);
    EXPECT_NE(cap->animation("boing"), nullptr);
    rig.overlay->render();
    EXPECT_EQ(*cap->contents(), groveDrawn(rig, 1, 1));
    const auto squashed = cap->contents();
    EXPECT_NE(squashed, resting);
    rig.now += 0.1;
    rig.overlay->render();
    EXPECT_EQ(cap->contents(), squashed) << "still squashed, still the same picture";
    rig.now += 0.1;
    rig.overlay->render();
    EXPECT_EQ(*cap->contents(), groveDrawn(rig, 1, 0));

    fx.handle(std::vector<GroveEvent>{GroveEvent::Chomp{4}});
    EXPECT_DOUBLE_EQ(fx.tables().snapUntil.at(4), rig.now + 0.35);
    EXPECT_EQ(fx.tables().plants.at(4).layer->animation("boing"), nullptr) << "a chomp never boings";
    rig.overlay->render();
    EXPECT_EQ(*fx.tables().plants.at(4).layer->contents(), groveDrawn(rig, 4, 1));
}

TEST(SpectacleGrove, AFeaturedPlantHidesTheOthersAndClearingItBringsThemBack)
{
    OverlayRig rig;
    groveFive(rig);
    rig.overlay->render();
    auto& fx = groveFX(rig);
    ASSERT_FALSE(fx.tables().brackets.empty());
    const LayerRef sunberry = fx.tables().plants.at(0).layer;
    rig.world.grove->featured = 2;
    rig.overlay->render();
    EXPECT_EQ(fx.tables().plants.size(), 1u);
    EXPECT_TRUE(fx.tables().plants.contains(2));
    EXPECT_TRUE(fx.tables().brackets.empty()) << "brackets go at once";
    EXPECT_EQ(sunberry->opacity(), 0);
    rig.now += 0.1;
    rig.overlay->stage().advance(rig.now);
    EXPECT_EQ(sunberry->superlayer(), nullptr) << "the faded plant is taken away";

    rig.world.grove->featured.reset();
    rig.overlay->render();
    EXPECT_EQ(fx.tables().plants.size(), 5u);
    EXPECT_NE(fx.tables().plants.at(0).layer->animation("pop"), nullptr);
}

TEST(SpectacleGrove, ALanternbloomGlowsOnlyAtNightOrDuringAShow)
{
    OverlayRig rig;
    groveFive(rig);
    rig.overlay->render();
    auto& fx = groveFX(rig);
    EXPECT_EQ(fx.tables().plants.at(2).glow, nullptr);
    rig.world.isNight = true;
    rig.overlay->render();
    const LayerRef glow = fx.tables().plants.at(2).glow;
    ASSERT_NE(glow, nullptr);
    const Vec2 size = rig.world.grove->size(2);
    EXPECT_DOUBLE_EQ(glow->bounds().width, 2.6 * size.y);
    EXPECT_TRUE(glow->smoothScaling()) << "the glow scales smoothly";
    EXPECT_TRUE(glow->stipplesTranslucency()) << "without a compositor it shows as a stipple";
    EXPECT_EQ(glow->zPosition(), -6);
    const auto* pulse = glow->animation("pulse");
    ASSERT_NE(pulse, nullptr);
    EXPECT_EQ(pulse->frameRate, stage::slowFrameRate);
    for (const auto& [i, entry] : fx.tables().plants)
        if (i != 2) {
            EXPECT_EQ(entry.glow, nullptr) << i;
        }
    rig.world.isNight = false;
    rig.overlay->render();
    EXPECT_EQ(fx.tables().plants.at(2).glow, nullptr);
    EXPECT_EQ(glow->superlayer(), nullptr);
}

TEST(SpectacleGrove, BracketsReachFromTheLeftEdgeAndOddPlotsHang)
{
    OverlayRig rig;
    groveFive(rig);
    rig.overlay->render();
    const auto& brackets = groveFX(rig).tables().brackets;
    // Bouncecap, lanternbloom and snapjaw stand on brackets; the sunberry and skyvine do not.
    ASSERT_EQ(brackets.size(), 3u);
    for (const auto& [i, entry] : brackets) {
        const double reach = *rig.world.grove->bracketReach(i);
        const int width = std::max(12, static_cast<int>(reach / 3));
        ASSERT_NE(entry.layer->contents(), nullptr);
        EXPECT_EQ(*entry.layer->contents(), *BonsaiArt::bracket(width, i % 2 == 1)) << i;
        EXPECT_EQ(entry.layer->bounds().width, width * 3.0);
        const Vec2 base = rig.world.grove->base(i, *rig.world.groveFloor());
        EXPECT_EQ(entry.layer->position().x, 0);
        EXPECT_EQ(entry.layer->position().y, std::round(base.y) - 42);
    }
    rig.world.grove->plants.resize(2);
    rig.overlay->render();
    EXPECT_EQ(brackets.size(), 1u) << "plants that left the list take their brackets";
    EXPECT_EQ(groveFX(rig).tables().plants.size(), 2u);
}

TEST(SpectacleGrove, ACaptionNamesThePlantItsPowerAndTheTasksToTheNextLevel)
{
    OverlayRig rig;
    rig.world.grove->plants = {grovePlant(GroveKind::sunberry, 0, 4, 3),
                               grovePlant(GroveKind::leafpile, 1, 100)};
    rig.overlay->render();
    auto& fx = groveFX(rig);
    fx.describePlant(0);
    fx.describePlant(1);
    fx.describePlant(2);
    fx.describePlant(-1);
    const auto captions = groveCaptions(rig);
    ASSERT_EQ(captions.size(), 2u);
    EXPECT_EQ(captions[0], "Sunberry \u00B7 Lv 2 \u00B7 berries that put a spring back in tired Tuftkins \u00B7 3 berries "
                           "\u00B7 1 more Claude tasks to Lv 3");
    EXPECT_EQ(captions[1], "Leaf pile \u00B7 Lv 5 \u00B7 a pile of leaves to dive into") << "level 5 stops at its power";
    EXPECT_NE(fx.tables().plants.at(0).layer->animation("boing"), nullptr);

    // A plant at the screen's left edge keeps its whole caption on the screen.
    OverlayRig edge;
    edge.world.grove->plants = {grovePlant(GroveKind::leafpile, 0, 100)};
    edge.world.grove->plants[0].x = 0;
    groveFX(edge).describePlant(0);
    const auto texts = rootLayersNamed(edge, "fx.floatText");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_GE(texts[0]->position().x - texts[0]->bounds().width / 2, -1e-9);
}

// ---- Grove events ----

TEST(SpectacleGrove, EventsBurstWhereTheyHappenAndBadIndicesShowNothing)
{
    OverlayRig rig;
    groveFive(rig);
    rig.world.grove->plants.push_back(grovePlant(GroveKind::leafpile, 5));
    rig.overlay->render();
    auto& fx = groveFX(rig);

    fx.handle(std::vector<GroveEvent>{GroveEvent::Fed{1, 0}});
    EXPECT_EQ(rootLayersNamed(rig, "fx").size(), 3u * 6u) << "three sparkles over every shown plant";

    OverlayRig featured;
    groveFive(featured);
    featured.world.grove->featured = 3;
    groveFX(featured).handle(std::vector<GroveEvent>{GroveEvent::Fed{1, 0}});
    EXPECT_EQ(rootLayersNamed(featured, "fx").size(), 3u) << "only the featured plant";

    OverlayRig played;
    groveFive(played);
    played.world.grove->plants.push_back(grovePlant(GroveKind::leafpile, 5));
    groveFX(played).handle(std::vector<GroveEvent>{GroveEvent::Played{5, 1}});
    EXPECT_EQ(groveParticles(played, Effects::leaf()), 9u) << "leaf, leaf2, leaf in turn";
    EXPECT_EQ(groveParticles(played, Effects::leaf2()), 5u);
    groveFX(played).handle(std::vector<GroveEvent>{GroveEvent::Played{0, 1}, GroveEvent::LevelUp{2, 3}});
    EXPECT_EQ(groveParticles(played, Effects::petal()), 6u + 4u);

    OverlayRig bad;
    groveFive(bad);
    auto& badFX = groveFX(bad);
    badFX.handle(std::vector<GroveEvent>{GroveEvent::Planted{9}, GroveEvent::LevelUp{-1, 2}, GroveEvent::Wish{5},
                                         GroveEvent::Played{17, 1}, GroveEvent::HouseAdded{0},
                                         GroveEvent::Claimed{3, 1}, GroveEvent::WentHome{-2, 1},
                                         GroveEvent::Bounce{12, 1}, GroveEvent::Chomp{-4}});
    EXPECT_TRUE(rootLayersNamed(bad, "fx").empty());
    EXPECT_TRUE(badFX.tables().squashUntil.contains(12)) << "timers are set whatever the index";
    EXPECT_TRUE(badFX.tables().snapUntil.contains(-4));
    badFX.handle(std::vector<GroveEvent>{GroveEvent::CornerCleared{}});
    EXPECT_EQ(rootLayersNamed(bad, "fx").size(), 6u);

    OverlayRig blind(std::vector<Rect>{});
    groveFive(blind);
    groveFX(blind).handle(std::vector<GroveEvent>{GroveEvent::Bounce{1, 1}});
    EXPECT_TRUE(groveFX(blind).tables().squashUntil.empty()) << "no floor: the batch is dropped";
}

TEST(SpectacleGrove, GoingHomeAndLeavingLookAlikeAndBounceTheHouse)
{
    OverlayRig rig;
    House house;
    house.biome = "meadow";
    house.x = 0.5;
    house.w = 60;
    house.h = 50;
    rig.world.grove->village = {house};
    auto& fx = groveFX(rig);
    auto layer = SpectacleFX::pixelLayer();
    auto& slot = fx.tables().houses[0];
    slot.layer = layer;
    slot.ground = SpectacleFX::pixelLayer();
    fx.handle(std::vector<GroveEvent>{GroveEvent::WentHome{0, 1}, GroveEvent::LeftHome{0, 1}});
    EXPECT_EQ(groveParticles(rig, Effects::dust()), 4u);
    EXPECT_EQ(groveParticles(rig, Effects::smallStar()), 2u);
    EXPECT_NE(layer->animation("boing"), nullptr);
    fx.handle(std::vector<GroveEvent>{GroveEvent::Claimed{0, 1}});
    EXPECT_EQ(groveParticles(rig, Effects::heart()), 3u);
}

// ---- Fireflies and balls ----

TEST(SpectacleGrove, FirefliesBlinkInTurnAndFadeWhenTheyGo)
{
    OverlayRig rig;
    rig.world.windows[5] = Rect{100, 300, 300, 200};
    Firefly a;
    a.id = 1;
    a.windowID = 5;
    a.local = {20, 10};
    Firefly b = a;
    b.id = 2;
    b.phase = std::numbers::pi;
    rig.world.fireflies = {a, b};
    // 1.7 × now + 0 = π / 2: the first is at its brightest.
    rig.now = std::numbers::pi / 2 / 1.7;
    rig.overlay->render();
    auto& flies = groveFX(rig).tables().fireflyLayers;
    ASSERT_EQ(flies.size(), 2u);
    EXPECT_NEAR(flies.at(1)->opacity(), 1, 1e-9);
    EXPECT_NEAR(flies.at(2)->opacity(), 0.15, 1e-9);
    const auto p = rig.world.position(a);
    ASSERT_TRUE(p);
    EXPECT_EQ(flies.at(1)->position(), (stage::Point{std::round(p->x), std::round(p->y)}));
    EXPECT_EQ(flies.at(1)->bounds(), (stage::Rect{0, 0, 5, 5}));

    const LayerRef gone = flies.at(2);
    rig.world.fireflies = {a};
    rig.overlay->render();
    EXPECT_FALSE(flies.contains(2));
    EXPECT_EQ(gone->opacity(), 0);
    rig.world.windows.erase(5);
    rig.overlay->render();
    EXPECT_TRUE(flies.empty()) << "a firefly whose window went is gone";
}

TEST(SpectacleGrove, BallLayersArePooledHiddenAndSpun)
{
    OverlayRig rig;
    PlayBall ball;
    ball.pos = {300, 200};
    ball.age = 0.5;
    rig.world.playBalls = {ball, ball, ball};
    rig.overlay->render();
    auto& balls = groveFX(rig).tables().balls;
    ASSERT_EQ(balls.size(), 3u);
    EXPECT_EQ(balls[0]->contents(), SkyArt::seedBall());
    EXPECT_EQ(balls[0]->bounds(), (stage::Rect{0, 0, 15, 15}));
    EXPECT_EQ(balls[0]->position(), (stage::Point{300, 200}));
    EXPECT_EQ(balls[0]->transform(), stage::Transform::rotation(4.5));
    EXPECT_FALSE(balls[0]->isHidden());
    const auto first = balls;
    rig.world.playBalls.clear();
    rig.overlay->render();
    ASSERT_EQ(balls.size(), 3u) << "the pool never shrinks";
    for (const auto& l : balls)
        EXPECT_TRUE(l->isHidden());
    rig.world.playBalls = {ball};
    rig.overlay->render();
    EXPECT_EQ(balls, first) << "the next game reuses the layers";
    EXPECT_FALSE(balls[0]->isHidden());
    EXPECT_TRUE(balls[1]->isHidden());
}

// ---- Spirits ----

TEST(SpectacleSpirits, SpiritsComeAtNightUpToSixAndNeverByDay)
{
    OverlayRig rig({screen0}, groveFixed(0));
    groveFive(rig);
    auto& fx = groveFX(rig);
    rig.overlay->render();
    EXPECT_TRUE(fx.tables().spirits.empty()) << "none by day";
    rig.world.isNight = true;
    rig.overlay->render();
    ASSERT_EQ(fx.tables().spirits.size(), 1u) << "the first night frame spawns at once";
    EXPECT_DOUBLE_EQ(fx.tables().nextSpirit, rig.now + 4);
    const LayerRef first = fx.tables().spirits[0].layer;
    EXPECT_EQ(first->zPosition(), 22);
    EXPECT_EQ(first->bounds(), (stage::Rect{0, 0, 18, 18}));
    for (int k = 0; k < 12; ++k) {
        rig.now += 1.2;
        rig.overlay->render();
        EXPECT_LE(fx.tables().spirits.size(), 6u);
    }
    EXPECT_EQ(fx.tables().spirits.size(), 4u) << "one every 4 s, none older than 18 s";
    rig.world.isNight = false;
    rig.overlay->render();
    for (const auto& s : fx.tables().spirits)
        EXPECT_EQ(s.layer->opacity(), 0) << "daybreak hides them at once";
    rig.now += 18;
    rig.overlay->render();
    EXPECT_TRUE(fx.tables().spirits.empty());
}

TEST(SpectacleSpirits, ADriftingSpiritRepaintsOnlyWhenItCrossesAWholePixel)
{
    OverlayRig rig({screen0}, groveFixed(0.5));
    groveFive(rig);
    rig.world.isNight = true;
    auto& fx = groveFX(rig);
    rig.overlay->render();
    ASSERT_EQ(fx.tables().spirits.size(), 1u);
    const auto spirit = fx.tables().spirits[0];
    rig.now += 2;  // fully bright
    rig.overlay->render();
    // Half a second of an active troupe's 24 ticks: the spirit drifts at most
    // 17 pt a second, so most ticks leave it on the same pixel.
    int moves = 0;
    stage::Point last = spirit.layer->position();
    for (int k = 0; k < 12; ++k) {
        rig.now += 1.0 / 24;
        rig.overlay->render();
        const stage::Point p = spirit.layer->position();
        EXPECT_EQ(p.x, std::round(p.x));
        EXPECT_EQ(p.y, std::round(p.y));
        moves += p != last ? 1 : 0;
        last = p;
    }
    EXPECT_GT(moves, 0) << "it still drifts";
    EXPECT_LT(moves, 12);
}

TEST(SpectacleSpirits, ASpiritFadesInFlipsItsAntennaeAndSlipsAwayFromACreature)
{
    OverlayRig rig({screen0}, groveFixed(0.5));
    groveFive(rig);
    rig.world.isNight = true;
    auto& fx = groveFX(rig);
    rig.overlay->render();
    ASSERT_EQ(fx.tables().spirits.size(), 1u);
    const auto spirit = fx.tables().spirits[0];
    EXPECT_EQ(spirit.layer->opacity(), 0);
    rig.now += 0.75;
    rig.overlay->render();
    EXPECT_NEAR(spirit.layer->opacity(), 0.5 * 0.95, 1e-9);
    EXPECT_EQ(spirit.layer->contents(), StoryArt::spirit(0)) << "2.25 thirds of a second in";
    rig.now += 0.25;
    rig.overlay->render();
    EXPECT_EQ(spirit.layer->contents(), StoryArt::spirit(1));
    EXPECT_EQ(StoryArt::spirit(1).get(), StoryArt::spirit(3).get()) << "two pictures, painted once";

    // A creature within 90 pt of a young spirit only hides it.
    const auto p = spirit.layer->position();
    auto c = rig.standing(1, {p.x, p.y - 80});
    const double body = c->pos.y + c->species.frameHeight * c->species.scale * 0.5;
    c->pos.y -= body - p.y;  // the body centre level with the spirit
    c->pos.x = p.x + 89;
    rig.overlay->render();
    ASSERT_EQ(fx.tables().spirits.size(), 1u);
    EXPECT_EQ(spirit.layer->opacity(), 0);
    rig.now += 2;  // 3 s old
    const auto q = [&] {
        const double age = rig.now - spirit.born;
        return stage::Point{spirit.home.x + 24 * std::sin(age * 0.7 + spirit.phase),
                            spirit.home.y + 10 * std::sin(age * 1.3 + spirit.phase)};
    }();
    c->pos.x = q.x + 91;
    c->pos.y -= (c->pos.y + c->species.frameHeight * c->species.scale * 0.5) - q.y;
    rig.overlay->render();
    EXPECT_EQ(fx.tables().spirits.size(), 1u) << "91 pt away it stays";
    EXPECT_GT(spirit.layer->opacity(), 0);
    c->pos.x = q.x + 89;
    rig.overlay->render();
    EXPECT_TRUE(fx.tables().spirits.empty()) << "89 pt away a 3-second-old spirit slips away";
    EXPECT_EQ(spirit.layer->superlayer(), nullptr);
}

TEST(SpectacleSpirits, AnEmptyGroveSpawnsNothingButTheTimerMovesOn)
{
    OverlayRig rig({screen0}, groveFixed(1));
    rig.world.isNight = true;
    rig.overlay->render();
    auto& fx = groveFX(rig);
    EXPECT_TRUE(fx.tables().spirits.empty());
    EXPECT_DOUBLE_EQ(fx.tables().nextSpirit, rig.now + 10);
}

// ---- The merchant ----

TEST(SpectacleMerchant, TheCartWalksInTwoFramesStandsToTradeAndMirrorsFacingLeft)
{
    OverlayRig rig;
    Merchant m;
    m.x = 400.4;
    m.facing = 0;
    rig.world.merchant = m;
    rig.now = 100;  // 400 quarter seconds: frame 0
    rig.overlay->render();
    auto& fx = groveFX(rig);
    const LayerRef cart = fx.tables().merchantLayer;
    ASSERT_NE(cart, nullptr);
    EXPECT_EQ(cart->bounds(), (stage::Rect{0, 0, 54, 78}));
    EXPECT_EQ(cart->position(), (stage::Point{400, 0}));
    EXPECT_EQ(cart->transform(), stage::Transform::scale(1, 1)) << "facing 0 is unmirrored";
    EXPECT_EQ(*cart->contents(), *VillageArt::merchant(0));
    rig.now = 100.25;
    rig.world.merchant->facing = -1;
    rig.overlay->render();
    EXPECT_EQ(*cart->contents(), *VillageArt::merchant(1));
    EXPECT_EQ(cart->transform(), stage::Transform::scale(-1, 1));
    rig.world.merchant->phase = Merchant::Phase::trading;
    rig.overlay->render();
    EXPECT_EQ(*cart->contents(), *VillageArt::merchant(0)) << "standing still to trade";

    rig.world.merchant.reset();
    rig.overlay->render();
    EXPECT_EQ(fx.tables().merchantLayer, nullptr);
    EXPECT_EQ(cart->opacity(), 0);
    rig.world.merchant = m;
    rig.overlay->render();
    ASSERT_NE(fx.tables().merchantLayer, nullptr);
    EXPECT_NE(fx.tables().merchantLayer, cart) << "a merchant that comes back gets a new cart";
}

TEST(SpectacleMerchant, ASaleThrowsTheItsPriceInGemsAndSparklesTheLatestItem)
{
    OverlayRig rig;
    Merchant m;
    m.x = 300;
    rig.world.merchant = m;
    House first;
    first.biome = houseKey(VillageItem::well);
    first.x = 0.2;
    first.w = 66;
    first.h = 72;
    House second = first;
    second.x = 0.7;
    rig.world.grove->village = {first, second};
    auto& fx = groveFX(rig);
    fx.handle(std::vector<MerchantEvent>{MerchantEvent::Arrived{}, MerchantEvent::Left{}});
    EXPECT_TRUE(rootLayersNamed(rig, "fx").empty());

    std::int64_t price = 0;
    for (const auto& [kind, n] : cost(VillageItem::well))
        price += n;
    EXPECT_EQ(static_cast<std::int64_t>(SpectacleFX::saleGems(VillageItem::well).size()), price);
    fx.handle(std::vector<MerchantEvent>{MerchantEvent::Sold{VillageItem::well}});
    EXPECT_EQ(static_cast<std::int64_t>(rootLayersNamed(rig, "fx").size()), price + 10);
    const double floorX = rig.world.groveFloor()->minX();
    const double later = floorX + 0.7 * rig.world.groveFloor()->w;
    std::size_t nearLater = 0;
    for (const auto& l : rootLayersNamed(rig, "fx"))
        if (l->contents() == Effects::star() && std::abs(l->position().x - later) < 1)
            ++nearLater;
    EXPECT_EQ(nearLater, 5u) << "the sparkle goes to the later entry";

    OverlayRig gone;
    gone.world.grove->village = {first};
    groveFX(gone).handle(std::vector<MerchantEvent>{MerchantEvent::Sold{VillageItem::well},
                                                    MerchantEvent::Drink{99}, MerchantEvent::Soak{99}});
    EXPECT_EQ(rootLayersNamed(gone, "fx").size(), 10u) << "no merchant, no gems; no creature, no bubbles";
    gone.standing(3, {500, 0});
    groveFX(gone).handle(std::vector<MerchantEvent>{MerchantEvent::Drink{3}, MerchantEvent::Soak{3}});
    EXPECT_EQ(rootLayersNamed(gone, "fx").size(), 10u + 2u + 6u);
}

TEST(SpectaclePainters, MerchantFramesDifferOnlyInTheFeet)
{
    const auto a = VillageArt::merchant(0);
    const auto b = VillageArt::merchant(1);
    EXPECT_EQ(a->width(), 18);
    EXPECT_EQ(a->height(), 26);
    EXPECT_EQ(*a, *VillageArt::merchant(2));
    EXPECT_NE(*a, *b);
}
