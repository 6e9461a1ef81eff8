// The stage's one-shot effects and its reactions to world events, on the
// headless panels with a hand-moved media clock and a fixed jitter source.

#include "Overlay/OverlayRig.h"
#include "Overlay/ShownIcons.h"

#include "Effects.h"
#include "Layer.h"
#include "PropArt.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using ImageRef = std::shared_ptr<const Image>;
using LayerRef = std::shared_ptr<stage::Layer>;

// The same draw every time: 0 gives each range's low end, 1 its high end.
std::function<double()> fixedJitter(double u)
{
    return [u] { return u; };
}

// What the effects added on a screen: everything but creature sprites and shadows.
std::vector<LayerRef> effectLayers(const OverlayRig& rig, std::size_t si = 0)
{
    std::vector<LayerRef> out;
    for (const auto& l : rig.overlay->screenRefs()[si].root->sublayers())
        if (l->name() != "creature" && l->name() != "shadow")
            out.push_back(l);
    return out;
}

std::vector<ImageRef> contentsOf(const std::vector<LayerRef>& layers)
{
    std::vector<ImageRef> out;
    for (const auto& l : layers)
        out.push_back(l->contents());
    return out;
}

// The effect's grouped animation (bursts and pops run under "fx", rising sprites under "float").
const stage::Animation& effectGroup(const stage::Layer& layer)
{
    const stage::Animation* a = layer.animation("fx");
    if (!a)
        a = layer.animation("float");
    EXPECT_TRUE(a);
    static const stage::Animation none;
    return a ? *a : none;
}

stage::Point pointOf(const std::optional<stage::Value>& v)
{
    return v ? std::get<stage::Point>(*v) : stage::Point{};
}

double numberOf(const std::optional<stage::Value>& v)
{
    return v ? std::get<double>(*v) : 0;
}

// Where a position animation starts and how far it takes the layer.
stage::Point flightStart(const stage::Layer& layer)
{
    return pointOf(groupMember(effectGroup(layer), "position").from);
}

stage::Point flight(const stage::Layer& layer)
{
    const auto& move = groupMember(effectGroup(layer), "position");
    const stage::Point from = pointOf(move.from);
    const stage::Point to = pointOf(move.to);
    return {to.x - from.x, to.y - from.y};
}

double spriteW(const Creature& c)
{
    return c.species.frameWidth * c.species.scale;
}

double spriteH(const Creature& c)
{
    return c.species.frameHeight * c.species.scale;
}

void expectNear(stage::Point actual, stage::Point expected, const std::string& what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-9) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-9) << what;
}

}  // namespace

TEST(OverlayEffects, ABurstCyclesItsImagesStaggersItsParticlesAndDrawsWithinItsRanges)
{
    for (const double u : {0.0, 1.0}) {
        SCOPED_TRACE(u);
        OverlayRig rig({screen0}, fixedJitter(u));
        const std::vector<ImageRef> images{Effects::heart(), Effects::smallHeart(), Effects::star()};
        const stage::Point at{500, 400};
        rig.overlay->burst(images, 0, {at.x, at.y}, 7, {-10, 20}, {5, 30}, 1.0, 0.3, 0.05);

        const auto layers = effectLayers(rig);
        ASSERT_EQ(layers.size(), 7u);
        EXPECT_EQ(contentsOf(layers), (std::vector<ImageRef>{images[0], images[1], images[2], images[0], images[1],
                                                             images[2], images[0]}));
        for (std::size_t i = 0; i < layers.size(); ++i) {
            const auto& group = effectGroup(*layers[i]);
            EXPECT_NEAR(group.beginTime, 100 + 0.3 + 0.05 * static_cast<double>(i), 1e-9);
            EXPECT_NEAR(group.duration, u == 0 ? 0.85 : 1.15, 1e-9);
            expectNear(flight(*layers[i]), u == 0 ? stage::Point{-10, 5} : stage::Point{20, 30}, "offset");
            EXPECT_EQ(groupMember(group, "position").timingFunction, stage::TimingFunction::easeOut());
            EXPECT_NEAR(numberOf(groupMember(group, "transform.rotation").to), u == 0 ? -1.2 : 1.2, 1e-9);
            EXPECT_EQ(layers[i]->bounds(), (stage::Rect{0, 0, images[i % 3]->width() * 3.0,
                                                        images[i % 3]->height() * 3.0}));
        }

        // Particle 4 starts half a second after the call; until then it waits unseen at `at`.
        const auto& p4 = *layers[4];
        const double d = effectGroup(p4).duration;
        EXPECT_EQ(p4.presentation(100.499).opacity, 0);
        EXPECT_EQ(p4.presentation(100.499).position, at);
        EXPECT_LT(p4.presentation(100.5 + 0.05 * d).opacity, 1);
        EXPECT_NEAR(p4.presentation(100.5 + 0.1 * d).opacity, 1, 1e-9);
        EXPECT_NEAR(p4.presentation(100.5 + 0.6 * d).opacity, 1, 1e-9);
        EXPECT_LT(p4.presentation(100.5 + 0.7 * d).opacity, 1);

        // Each goes when its own flight ends; the last one ends at 0.3 + 6 × 0.05 + d.
        rig.now = 100.3 + 0.05 * 3 + d + 1e-6;
        rig.overlay->render();
        EXPECT_EQ(effectLayers(rig).size(), 3u);
        rig.now = 100.3 + 0.05 * 6 + d + 1e-6;
        rig.overlay->render();
        EXPECT_TRUE(effectLayers(rig).empty());
    }

    // Nothing to draw with, or nowhere to draw.
    OverlayRig rig;
    rig.overlay->burst({Effects::heart()}, 1, {0, 0}, 3, {0, 1}, {0, 1}, 1);
    rig.overlay->burst({}, 0, {0, 0}, 3, {0, 1}, {0, 1}, 1);
    rig.overlay->burst({Effects::heart()}, 0, {0, 0}, 0, {0, 1}, {0, 1}, 1);
    EXPECT_TRUE(effectLayers(rig).empty());
}

TEST(OverlayEffects, EachWorldEventShowsItsReactionAtItsCreature)
{
    struct Case {
        const char* name;
        WorldEvent event;
        std::function<void(Creature&)> prepare;
        std::vector<ImageRef> images;  // of the new layers, in order
        std::function<stage::Point(const Creature&)> firstAt;  // where the first layer is put, in the root
    };
    const auto above = [](const Creature& c) { return stage::Point{300 + 0.2 * spriteW(c), 0.85 * spriteH(c)}; };
    const auto overHead = [](const Creature& c) { return stage::Point{300 + 0.18 * spriteW(c), 0.78 * spriteH(c)}; };
    const auto feet = [](const Creature&) { return stage::Point{300, 4}; };
    const auto asleep = [](Creature& c) { c.activity = Activity::sleep; };
    const auto waking = [](Creature& c) { c.activity = Activity::wake; };
    const ImageRef heart = Effects::heart(), smallHeart = Effects::smallHeart(), bang = Effects::bang();
    const ImageRef star = Effects::star(), smallStar = Effects::smallStar(), dust = Effects::dust();
    const ImageRef sparkle = Effects::sparkle();

    const std::vector<Case> cases{
        {"poked", WorldEvent::Poked{1}, {}, {heart}, above},
        {"petted", WorldEvent::Petted{1}, {}, {heart, smallHeart}, above},
        {"fell asleep", WorldEvent::FellAsleep{1}, asleep, {}, {}},
        {"woke up while waking", WorldEvent::WokeUp{1}, waking, {bang}, overHead},
        {"woke up, already something else", WorldEvent::WokeUp{1}, {}, {}, {}},
        {"soft landing", WorldEvent::Landed{1, 650}, {}, {}, {}},
        {"hard landing", WorldEvent::Landed{1, 651}, {}, {dust, dust}, feet},
        {"dizzy", WorldEvent::Dizzy{1}, {}, {star, smallStar, star}, {}},
        {"alert", WorldEvent::Alert{1}, {}, {bang}, overHead},
        {"greet", WorldEvent::Greet{1, 2}, {}, {heart},
         [](const Creature& c) { return stage::Point{320, 0.8 * spriteH(c)}; }},
        {"greet one not yet drawn", WorldEvent::Greet{1, 3}, {}, {}, {}},
        {"greet one unknown", WorldEvent::Greet{1, 99}, {}, {}, {}},
        {"tagged", WorldEvent::Tagged{1}, {}, {bang}, overHead},
        {"bump", WorldEvent::Bump{1, 2}, {}, {smallStar, star, smallStar, star},
         [](const Creature& c) { return stage::Point{320, 0.5 * spriteH(c)}; }},
        {"bump one not yet drawn", WorldEvent::Bump{1, 3}, {}, {}, {}},
        {"stacked", WorldEvent::Stacked{2, 1}, {}, {smallHeart},
         [](const Creature& c) { return stage::Point{340 + 0.2 * spriteW(c), 0.85 * spriteH(c)}; }},
        {"dance beat", WorldEvent::DanceBeat{1}, {}, {Effects::note()},
         [](const Creature& c) { return stage::Point{300, 0.75 * spriteH(c)}; }},
        {"startled", WorldEvent::Startled{1}, {}, {bang}, overHead},
        {"took off", WorldEvent::TookOff{1}, {}, {dust, dust}, feet},
        {"tossed", WorldEvent::Tossed{1, 2}, {}, {}, {}},
        // Drawn by the spectacle renderer: ten sparks between the pair and the white hand (a text, no picture).
        {"high five", WorldEvent::HighFive{1, 2}, {},
         {sparkle, star, smallStar, sparkle, star, smallStar, sparkle, star, smallStar, sparkle, nullptr},
         [](const Creature& c) { return stage::Point{320, 0.7 * spriteH(c)}; }},
        {"high five with one gone", WorldEvent::HighFive{1, 99}, {}, {}, {}},
        {"caught", WorldEvent::Caught{1}, {}, {smallStar, smallStar},
         [](const Creature& c) { return stage::Point{300, 0.8 * spriteH(c)}; }},
        {"unknown creature", WorldEvent::Poked{42}, {}, {}, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        OverlayRig rig;
        auto c = rig.standing(1, {300, 0});
        rig.standing(2, {340, 0});
        rig.overlay->render();
        rig.standing(3, {380, 0});  // in the world, not yet on stage
        if (k.prepare)
            k.prepare(*c);

        rig.overlay->handle({k.event});
        const auto layers = effectLayers(rig);
        EXPECT_EQ(contentsOf(layers), k.images);
        if (k.firstAt && !layers.empty())
            expectNear(layers[0]->position(), k.firstAt(*c), "placed");
    }
}

TEST(OverlayEffects, ASnackStreakCelebratesWithTwelveParticlesFromAboveTheCreature)
{
    for (const double u : {0.0, 1.0}) {
        SCOPED_TRACE(u);
        OverlayRig rig({screen0}, fixedJitter(u));
        auto c = rig.standing(1, {300, 0});
        rig.overlay->render();
        rig.overlay->celebrateAt(*c);
        const auto layers = effectLayers(rig);
        ASSERT_EQ(layers.size(), 12u);
        const ImageRef heart = Effects::heart(), star = Effects::star(), sparkle = Effects::sparkle();
        for (std::size_t i = 0; i < layers.size(); ++i) {
            EXPECT_EQ(layers[i]->contents(), (std::vector<ImageRef>{heart, star, sparkle}[i % 3]));
            // All at once from 20 points above its feet, within -40..40 across and 10..70 up.
            EXPECT_NEAR(effectGroup(*layers[i]).beginTime, 100, 1e-9);
            expectNear(flightStart(*layers[i]), {300, 20}, "start");
            expectNear(flight(*layers[i]), u == 0 ? stage::Point{-40, 10} : stage::Point{40, 70}, "offset");
            EXPECT_NEAR(effectGroup(*layers[i]).duration, 1.4 * (u == 0 ? 0.85 : 1.15), 1e-9);
        }
    }
}

TEST(OverlayEffects, LandingDustGrowsWithTheImpactUpToFullStrength)
{
    struct Case {
        double impact;
        double reach;  // how far each puff ends from the feet
        double scale;  // what it grows to
    };
    for (const Case k : {Case{651, 26 + 26 * 0.3255, 1.2 + 0.5 * 0.3255}, Case{2500, 52, 1.7}}) {
        SCOPED_TRACE(k.impact);
        OverlayRig rig;
        rig.standing(1, {300, 10});
        rig.overlay->render();
        rig.overlay->handle({WorldEvent::Landed{1, k.impact}});
        const auto puffs = effectLayers(rig);
        ASSERT_EQ(puffs.size(), 2u);
        for (std::size_t i = 0; i < 2; ++i) {
            const double direction = i == 0 ? -1 : 1;  // left first
            const auto& group = effectGroup(*puffs[i]);
            expectNear(pointOf(groupMember(group, "position").from), {300 + 10 * direction, 14}, "from");
            expectNear(pointOf(groupMember(group, "position").to), {300 + k.reach * direction, 22}, "to");
            EXPECT_NEAR(numberOf(groupMember(group, "transform.scale").from), 0.6, 1e-12);
            EXPECT_NEAR(numberOf(groupMember(group, "transform.scale").to), k.scale, 1e-12);
            EXPECT_EQ(group.duration, 0.45);
        }
    }
}

TEST(OverlayEffects, ALandingOnADesktopIconBouncesTheIconInsteadOfRaisingDust)
{
    OverlayRig rig;
    auto c = rig.standing(1, {300, 108});
    c->groundOwner = World::iconOwnerBase - 3;
    rig.overlay->render();
    const DesktopIcons::Icon icon{"Notes", {280, 60, 48, 48}, 3};

    // Without the sensor: neither a bounce nor dust.
    rig.overlay->handle({WorldEvent::Landed{1, 2500}});
    EXPECT_TRUE(effectLayers(rig).empty());

    // The icon is not among the visible ones: still nothing.
    ShownIcons sensor;
    sensor.shown = {{"Other", {500, 60, 48, 48}, 4}};
    rig.overlay->setIcons(&sensor);
    rig.overlay->handle({WorldEvent::Landed{1, 2500}});
    EXPECT_TRUE(effectLayers(rig).empty());

    sensor.shown.push_back(icon);
    rig.overlay->handle({WorldEvent::Landed{1, 2500}});
    const auto& sublayers = rig.overlay->screenRefs()[0].root->sublayers();
    ASSERT_GE(sublayers.size(), 2u);
    const auto patch = sublayers[0];
    const auto copy = sublayers[1];
    EXPECT_EQ(patch->name(), "iconPatch");
    EXPECT_EQ(patch->contents(), sensor.patch);
    EXPECT_EQ(patch->frame(), (stage::Rect{280, 60, 48, 48}));
    EXPECT_EQ(copy->name(), "iconBoing");
    EXPECT_EQ(copy->contents(), sensor.picture);
    EXPECT_EQ(copy->anchorPoint(), (stage::Point{0.5, 0}));
    EXPECT_EQ(copy->position(), (stage::Point{304, 60}));
    EXPECT_EQ(effectLayers(rig).size(), 2u);  // no dust
    const auto squash = copy->presentation(100 + 0.55 / 3).transform;
    EXPECT_NEAR(squash.a, 1.12, 1e-9);
    EXPECT_NEAR(squash.d, 0.78, 1e-9);

    rig.now += 0.56;
    rig.overlay->render();
    EXPECT_TRUE(effectLayers(rig).empty());

    // Without a wallpaper patch the copy bounces alone; without a picture nothing does.
    sensor.patch = nullptr;
    rig.overlay->handle({WorldEvent::Landed{1, 2500}});
    EXPECT_EQ(contentsOf(effectLayers(rig)), (std::vector<ImageRef>{sensor.picture}));
    rig.now += 0.56;
    rig.overlay->render();
    sensor.picture = nullptr;
    rig.overlay->handle({WorldEvent::Landed{1, 2500}});
    EXPECT_TRUE(effectLayers(rig).empty());
}

TEST(OverlayEffects, PettingShowsTheSmallHeartAQuarterSecondAfterTheBigOne)
{
    OverlayRig rig;
    auto c = rig.standing(1, {300, 0});
    rig.overlay->render();
    rig.overlay->handle({WorldEvent::Petted{1}, WorldEvent::Alert{1}});
    const auto layers = effectLayers(rig);
    ASSERT_EQ(layers.size(), 3u);  // both reactions in the same frame
    const auto& big = effectGroup(*layers[0]);
    const auto& small = effectGroup(*layers[1]);
    EXPECT_NEAR(big.beginTime, 100, 1e-12);
    EXPECT_NEAR(small.beginTime, 100.25, 1e-12);
    EXPECT_EQ(small.fillMode, stage::FillMode::both);
    EXPECT_EQ(layers[1]->presentation(100.2).opacity, 0);
    expectNear(flight(*layers[0]), {-14, 46}, "big heart");
    expectNear(flight(*layers[1]), {16, 46}, "small heart");
    rig.now += 1.66;
    rig.overlay->render();
    EXPECT_TRUE(effectLayers(rig).empty());
}

TEST(OverlayEffects, ASpecialMoveGoesTheWayTheCreatureFacesAndMatchesItsNameExactly)
{
    struct Case {
        const char* kind;
        double facing;
        std::vector<ImageRef> images;  // the first two particles
        std::size_t count;
        double offsetX;  // the middle of the forward range
        std::function<stage::Point(const Creature&)> at;
    };
    const auto muzzle = [](double facing) {
        return [facing](const Creature& c) { return stage::Point{300 + 0.22 * spriteW(c) * facing, 0.42 * spriteH(c)}; };
    };
    const auto chest = [](const Creature& c) { return stage::Point{300, 0.45 * spriteH(c)}; };
    const std::vector<Case> cases{
        {"fire", 1, {Effects::flame(), Effects::flame2()}, 7, 67.5, muzzle(1)},
        {"fire", -1, {Effects::flame(), Effects::flame2()}, 7, -67.5, muzzle(-1)},
        {"ink", 1, {Effects::ink(), Effects::ink()}, 6, -35, chest},
        {"ink", -1, {Effects::ink(), Effects::ink()}, 6, 35, chest},
        {"Fire", 1, {Effects::sparkle(), Effects::smallStar()}, 6, 0, chest},
        {"snow", 1, {Effects::snow(), Effects::snow()}, 7, 0,
         [](const Creature& c) { return stage::Point{300, 0.75 * spriteH(c) + 30}; }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.kind) + (k.facing > 0 ? " right" : " left"));
        OverlayRig rig({screen0}, fixedJitter(0.5));
        auto c = rig.standing(1, {300, 0});
        c->facing = k.facing;
        rig.overlay->render();
        rig.overlay->spawnSpecial(k.kind, *c);
        const auto layers = effectLayers(rig);
        ASSERT_EQ(layers.size(), k.count);
        EXPECT_EQ(layers[0]->contents(), k.images[0]);
        EXPECT_EQ(layers[1]->contents(), k.images[1]);
        EXPECT_NEAR(flight(*layers[0]).x, k.offsetX, 1e-9);
        expectNear(flightStart(*layers[0]), k.at(*c), "at");
        EXPECT_NEAR(effectGroup(*layers[0]).beginTime, 100.3, 1e-9);
    }
}

TEST(OverlayEffects, StompsAndBonksLandAMomentLater)
{
    for (const std::string kind : {"stomp", "bonk", "roar"}) {
        SCOPED_TRACE(kind);
        OverlayRig rig;
        auto c = rig.standing(1, {300, 0});
        rig.overlay->render();
        rig.overlay->spawnSpecial(kind, *c);
        EXPECT_TRUE(effectLayers(rig).empty());
        rig.now += 0.29;
        rig.overlay->render();
        EXPECT_TRUE(effectLayers(rig).empty());
        rig.now += 0.02;
        rig.overlay->render();
        std::vector<ImageRef> expected{Effects::dust(), Effects::dust()};
        if (kind != "stomp")
            expected.push_back(Effects::bang());
        EXPECT_EQ(contentsOf(effectLayers(rig)), expected);
    }
}

TEST(OverlayEffects, BarksGoLeftMiddleRightAndSkipOnceTheCreatureHasGone)
{
    OverlayRig rig({screen0}, fixedJitter(0.5));
    auto c = rig.standing(1, {300, 0});
    rig.overlay->render();
    rig.overlay->spawnSpecial("bark", *c);
    const double headY = 0.75 * spriteH(*c) + 8;
    c->pos.x = 320;  // the marks stay where the bark began

    const auto barks = [&rig] {
        std::vector<LayerRef> out;
        for (const auto& l : effectLayers(rig))
            if (l->contents() == Effects::smallBang())
                out.push_back(l);
        return out;
    };
    rig.now = 100.29;
    rig.overlay->render();
    EXPECT_TRUE(barks().empty());
    rig.now = 100.31;
    rig.overlay->render();
    ASSERT_EQ(barks().size(), 1u);
    expectNear(flightStart(*barks()[0]), {278, headY}, "left");
    rig.now = 100.49;
    rig.overlay->render();
    ASSERT_EQ(barks().size(), 2u);
    expectNear(flightStart(*barks()[1]), {300, headY}, "middle");

    // Gone from the world, its layer swept: the last bark is skipped.
    rig.world.creatures.clear();
    rig.now = 100.5;
    rig.overlay->render();
    rig.now = 100.7;
    rig.overlay->render();
    EXPECT_EQ(barks().size(), 2u);
}

TEST(OverlayEffects, ShootingStarCrossesTheFirstScreenUnlessTheOverlayIsHidden)
{
    OverlayRig rig({screen0, {1000, 0, 800, 600}}, fixedJitter(0));
    rig.overlay->setHidden(true);
    rig.overlay->shootingStar();
    EXPECT_TRUE(effectLayers(rig, 0).empty());

    rig.overlay->setHidden(false);
    rig.overlay->shootingStar();
    const auto layers = effectLayers(rig, 0);
    ASSERT_EQ(layers.size(), 1u);
    EXPECT_EQ(layers[0]->contents(), PropArt::shootingStar());
    const auto& move = groupMember(effectGroup(*layers[0]), "position");
    expectNear(pointOf(move.from), {150, 740}, "from");
    expectNear(pointOf(move.to), {750, 620}, "to");
    EXPECT_TRUE(effectLayers(rig, 1).empty());
    rig.now += 1.41;
    rig.overlay->render();
    EXPECT_TRUE(effectLayers(rig, 0).empty());
}

TEST(OverlayEffects, SparkleAndPortalUseTheNearestScreenAndClearAway)
{
    OverlayRig rig({screen0, {1000, 0, 800, 600}});
    rig.overlay->sparkle({1500, 700});  // above the smaller screen, in no screen
    EXPECT_TRUE(effectLayers(rig, 0).empty());
    const auto sparks = effectLayers(rig, 1);
    ASSERT_EQ(sparks.size(), 6u);
    expectNear(flightStart(*sparks[0]), {500, 700}, "sparkle");

    rig.overlay->portal({300, 300});
    const auto portal = effectLayers(rig, 0);
    ASSERT_EQ(portal.size(), 3u + 12u);
    for (std::size_t k = 0; k < 3; ++k) {
        const double d = 54 - 12.0 * static_cast<double>(k);
        EXPECT_EQ(portal[k]->bounds(), (stage::Rect{0, 0, 2 * d, 2.6 * d}));
        EXPECT_EQ(portal[k]->shapeStyle().dashPattern, (std::vector<double>{10, 6}));
        // The middle ring turns the other way.
        EXPECT_EQ(numberOf(groupMember(effectGroup(*portal[k]), "lineDashPhase").to), k == 1 ? -64 : 64);
    }
    const auto rings = [&rig] {
        std::size_t n = 0;
        for (const auto& l : effectLayers(rig, 0))
            n += l->name() == "portal";
        return n;
    };
    rig.now += 1.59;
    rig.overlay->render();
    EXPECT_EQ(rings(), 3u);
    rig.now += 0.02;
    rig.overlay->render();
    EXPECT_EQ(rings(), 0u);  // closed and gone
    rig.now += 2;
    rig.overlay->render();
    EXPECT_TRUE(effectLayers(rig, 0).empty());
    EXPECT_TRUE(effectLayers(rig, 1).empty());
}

TEST(OverlayEffects, SleepPuffsRiseAheadOfASleeperOrADozerButNotAYawner)
{
    struct Case {
        const char* name;
        Activity activity;
        const char* workPose;
        bool puffs;
    };
    for (const Case k : {Case{"asleep", Activity::sleep, "", true}, Case{"dozing at work", Activity::work, "sleep", true},
                         Case{"yawning", Activity::yawn, "", false}, Case{"working", Activity::work, "type", false}}) {
        SCOPED_TRACE(k.name);
        OverlayRig rig;
        auto c = rig.standing(1, {300, 0});
        c->activity = k.activity;
        c->workPose = k.workPose;
        c->facing = -1;
        rig.overlay->render();
        const auto layers = effectLayers(rig);
        ASSERT_EQ(layers.size(), k.puffs ? 1u : 0u);
        if (!k.puffs)
            continue;
        const auto& puff = *layers[0];
        EXPECT_EQ(puff.contents(), Effects::zzz());
        ASSERT_TRUE(puff.animation("float"));
        const auto& group = *puff.animation("float");
        EXPECT_EQ(group.duration, 1.4);
        EXPECT_EQ(group.fillMode, stage::FillMode::both);
        EXPECT_EQ(group.frameRate, stage::slowFrameRate);
        expectNear(flightStart(puff), {300 - 0.2 * spriteW(*c), 0.85 * spriteH(*c)}, "above, ahead");
        expectNear(flight(puff), {-18, 46}, "drift");
        EXPECT_EQ(puff.bounds(), (stage::Rect{0, 0, Effects::zzz()->width() * 3.0, Effects::zzz()->height() * 3.0}));
    }
}
