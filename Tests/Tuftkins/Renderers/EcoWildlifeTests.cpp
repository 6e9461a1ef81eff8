// The wildlife on the headless panels: critters with their keys, frames,
// occlusion and bob; birds perched a point lower; the hive's wobble and its
// bees' count and route; shooting stars with their wait and the one bubble;
// and every wildlife and Dock event's reaction as the overlay is asked for it.

#include "Overlay/OverlayRig.h"
#include "Renderers/Eco/EcoFX.h"

#include "EcoArt.h"
#include "Layer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace {

// Window 1 at x 100…500 with its top at 600; window 2 in front of it at x 300…700, top 650.
const Rect backWindow{100, 300, 400, 300};
const Rect frontWindow{300, 300, 400, 350};

struct WildRig : OverlayRig {
    int draws = 0;
    double chanceValue = 0;
    std::vector<std::string> calls;

    WildRig()
        : OverlayRig({screen0}, [this] {
              ++draws;
              return chanceValue;
          })
    {
        eco().onOverlayCall = [this](const std::string& line) { calls.push_back(line); };
    }
    EcoFX& eco() { return dynamic_cast<EcoFX&>(overlay->ecoFX()); }
    void frame() { overlay->render(); }
    void windowsFrontToBack(std::vector<WindowInfo> w) { world.setEnvironment({screen0}, w, {}); }
    Critter& critter(std::int64_t id, Critter::Kind kind, std::int64_t windowID, Vec2 local)
    {
        Critter c;
        c.id = id;
        c.kind = kind;
        c.windowID = windowID;
        c.local = local;
        world.critters.push_back(c);
        return world.critters.back();
    }
};

}  // namespace

TEST(EcoWildlife, ACritterStandsOnItsWindowTopAtTwoPointsAPixel)
{
    WildRig rig;
    rig.windowsFrontToBack({window(1, backWindow)});
    rig.critter(5, Critter::Kind::ladybug, 1, {40.4, 0}).facing = -1;
    rig.frame();
    ASSERT_EQ(rig.eco().critterLayers.count(5), 1u);
    const auto& e = rig.eco().critterLayers.at(5);
    EXPECT_EQ(e.layer->zPosition(), 1.36);
    EXPECT_EQ(e.layer->anchorPoint(), (stage::Point{0.5, 0}));
    EXPECT_EQ(e.layer->bounds(), (stage::Rect{0, 0, 18, 12}));
    EXPECT_EQ(e.layer->position(), (stage::Point{140, 600}));
    EXPECT_EQ(e.layer->transform(), stage::Transform::scale(-1, 1));
    EXPECT_EQ(e.layer->contents(), EcoArt::critter(EcoArt::CritterKind::ladybug, 0));
    EXPECT_NE(e.layer->animation("pop"), nullptr);
    EXPECT_TRUE(e.layer->superlayer() == rig.overlay->screenRefs()[0].root);
}

TEST(EcoWildlife, CritterFramesFollowKindMotionAndTime)
{
    struct Case {
        Critter::Kind kind;
        bool moving;
        bool leaving;
        double phase;
        double t;
        std::int64_t frame;
    };
    const std::vector<Case> cases{
        {Critter::Kind::ladybug, false, false, 0.7, 100.3, 0},
        {Critter::Kind::ladybug, true, false, 0.7, 100.0, 0},   // int(800.7) even
        {Critter::Kind::ladybug, true, false, 0.7, 100.04, 1},  // int(801.02) odd
        // Leaving: the wing frames, 16 a second, whatever the phase.
        {Critter::Kind::ladybug, false, true, 0.9, 100.0, 2},
        {Critter::Kind::ladybug, false, true, 0.9, 100.07, 3},
        {Critter::Kind::bee, false, false, 0.5, 100.0, 0},    // int(1400.5) even
        {Critter::Kind::bee, false, false, 0.5, 100.05, 1},   // int(1401.2) odd
        {Critter::Kind::snail, true, false, 0.0, 100.5, 3},   // int(251.25) mod 4
        {Critter::Kind::snail, false, false, 0.0, 100.0, 4},  // int(80) mod 2 + 4
        {Critter::Kind::snail, false, false, 0.0, 101.3, 5},  // int(81.04) mod 2 + 4
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        WildRig rig;
        rig.windowsFrontToBack({window(1, backWindow)});
        Critter& k = rig.critter(1, c.kind, 1, {50, 0});
        k.phase = c.phase;
        k.leaving = c.leaving;
        k.vel = c.moving ? Vec2{10, 0} : Vec2{};
        rig.now = c.t;
        rig.frame();
        const auto art = c.kind == Critter::Kind::bee     ? EcoArt::CritterKind::bee
                         : c.kind == Critter::Kind::snail ? EcoArt::CritterKind::snail
                                                          : EcoArt::CritterKind::ladybug;
        EXPECT_EQ(rig.eco().critterLayers.at(1).layer->contents(), EcoArt::critter(art, c.frame)) << "case " << i;
    }
}

TEST(EcoWildlife, ABeeBobsWhileOtherCrittersStandStill)
{
    WildRig rig;
    rig.windowsFrontToBack({window(1, backWindow)});
    rig.critter(1, Critter::Kind::bee, 1, {50, 10}).phase = 0.3;
    rig.critter(2, Critter::Kind::snail, 1, {80, 0}).phase = 0.3;
    rig.now = 100.2;
    rig.frame();
    const double bob = 1.5 * std::sin(0.3 + 5 * 100.2);
    EXPECT_EQ(rig.eco().critterLayers.at(1).layer->position(), (stage::Point{150, std::round(610 + bob)}));
    EXPECT_EQ(rig.eco().critterLayers.at(2).layer->position(), (stage::Point{180, 600}));
}

TEST(EcoWildlife, AWindowInFrontHidesAWalkingCritterButNeverOneInHandOrLeaving)
{
    WildRig rig;
    rig.windowsFrontToBack({window(2, frontWindow), window(1, backWindow)});
    rig.critter(1, Critter::Kind::ladybug, 1, {300, 0});  // x 400: inside the front window
    rig.critter(2, Critter::Kind::ladybug, 1, {100, 0});  // x 200: clear of it
    rig.critter(3, Critter::Kind::ladybug, 1, {300, 0}).leaving = true;
    rig.frame();
    auto& layers = rig.eco().critterLayers;
    EXPECT_EQ(layers.count(1), 0u);
    EXPECT_EQ(layers.count(2), 1u);
    EXPECT_EQ(layers.count(3), 1u);

    // Walking out from behind it, it pops in; walking back, it fades away.
    rig.world.critters[0].local = {150, 0};
    rig.frame();
    ASSERT_EQ(layers.count(1), 1u);
    const auto layer = layers.at(1).layer;
    EXPECT_NE(layer->animation("pop"), nullptr);
    rig.world.critters[0].local = {300, 0};
    rig.frame();
    EXPECT_EQ(layers.count(1), 0u);
    EXPECT_NE(layer->animation("fade"), nullptr);

    // A window that is gone takes its critters' positions with it.
    rig.windowsFrontToBack({window(2, frontWindow)});
    rig.frame();
    EXPECT_TRUE(layers.empty());
}

TEST(EcoWildlife, ABirdPerchesOnePointLowerWithoutAPopAndVanishesAtOnce)
{
    WildRig rig;
    Bird b;
    b.id = 4;
    b.pos = {300.4, 500.4};
    b.state = Bird::State::flyingIn;
    b.facing = -1;
    rig.world.birds.push_back(b);
    rig.now = 100.0;  // int(4 + 1200) even: wings up
    rig.frame();
    auto& layers = rig.eco().birdLayers;
    ASSERT_EQ(layers.count(4), 1u);
    const auto layer = layers.at(4).layer;
    EXPECT_EQ(layer->contents(), EcoArt::bird(0));
    EXPECT_EQ(layer->position(), (stage::Point{300, 500}));
    EXPECT_EQ(layer->zPosition(), 1.37);
    EXPECT_EQ(layer->bounds(), (stage::Rect{0, 0, 22, 14}));
    EXPECT_EQ(layer->transform(), stage::Transform::scale(-1, 1));
    EXPECT_FALSE(layer->hasAnimations());

    rig.world.birds[0].state = Bird::State::perched;
    rig.frame();
    EXPECT_EQ(layer->position(), (stage::Point{300, 499}));
    EXPECT_EQ(layer->contents(), EcoArt::bird(std::sin(8 + 0.9 * 100.0) > 0.75 ? 3 : 2));

    rig.world.birds.clear();
    rig.frame();
    EXPECT_TRUE(layers.empty());
    EXPECT_EQ(layer->superlayer(), nullptr);
}

namespace {

// The nest hut at the top-left corner (x 22 to 128, top 668) at stage 2 brings the hive.
void hiveAtTheNest(WildRig& rig)
{
    rig.world.setTopCornerPerches(true);
    rig.world.homeCare = 45;
    rig.world.isNight = false;
}

}  // namespace

TEST(EcoWildlife, TheHiveWobblesAfterANudgeAndItsThreeBeesFlyToThePatch)
{
    WildRig rig;
    hiveAtTheNest(rig);
    const auto spot = rig.world.hiveSpot();
    const auto patch = rig.world.patchSpot(1);
    ASSERT_TRUE(spot && patch);
    rig.world.homeNudgedAt = rig.world.clock - 0.3;
    rig.now = 100.1;
    rig.frame();
    auto& eco = rig.eco();
    ASSERT_TRUE(eco.hiveLayer);
    const double w = 4 * std::exp(-1.2 * 0.3) * std::sin(7 * 0.3);
    EXPECT_EQ(eco.hiveLayer->position(), (stage::Point{std::round(spot->x + w), std::round(spot->y)}));
    EXPECT_EQ(eco.hiveLayer->anchorPoint(), (stage::Point{0.5, 1}));
    EXPECT_EQ(eco.hiveLayer->zPosition(), 1.17);
    EXPECT_NE(eco.hiveLayer->animation("pop"), nullptr);

    ASSERT_EQ(eco.beeLayers.size(), 3u);
    const double t = 100.1;
    for (std::size_t k = 0; k < 3; ++k) {
        const double i = static_cast<double>(k);
        const double phi = 2 * std::numbers::pi * (i / 3 + 0.16 * t);
        const double u = 0.5 - 0.5 * std::cos(phi);
        const double ax = spot->x + w, ay = spot->y - 16, ex = patch->x, ey = patch->y + 14;
        const double x = ax + u * (ex - ax) + 9 * std::sin(2 * i + 2.1 * t);
        const double y = ay + u * (ey - ay) + 18 * std::sin(std::numbers::pi * u) + 6 * std::sin(i + 3.3 * t);
        const auto& bee = eco.beeLayers[k];
        EXPECT_EQ(bee.layer->position(), (stage::Point{std::round(x), std::round(y)})) << k;
        EXPECT_EQ(bee.layer->contents(),
                  EcoArt::critter(EcoArt::CritterKind::bee, static_cast<std::int64_t>(14 * t + i) % 2))
            << k;
        EXPECT_EQ(bee.layer->zPosition(), 1.36);
        EXPECT_FALSE(bee.layer->hasAnimations());
        const bool right = (ax >= ex) != (std::sin(phi) > 0);
        EXPECT_EQ(bee.layer->transform(), stage::Transform::scale(right ? 1 : -1, 1)) << k;
    }

    // Long after the nudge the hive hangs still.
    rig.world.homeNudgedAt = rig.world.clock - 4;
    rig.frame();
    EXPECT_EQ(eco.hiveLayer->position(), (stage::Point{std::round(spot->x), std::round(spot->y)}));
}

TEST(EcoWildlife, BeesKeepTheirPictureUntilTheirWingFrameChanges)
{
    WildRig rig;
    hiveAtTheNest(rig);
    rig.now = 100.0;
    rig.frame();
    auto& bees = rig.eco().beeLayers;
    ASSERT_EQ(bees.size(), 3u);
    // Clearing the picture shows whether the pass sets it again.
    for (auto& bee : bees)
        bee.layer->setContents(nullptr);
    rig.now = 100.01;  // 14 t moves by 0.14: no bee changes its frame
    rig.frame();
    for (const auto& bee : bees)
        EXPECT_EQ(bee.layer->contents(), nullptr);
    rig.now = 100.0 + 1.5 / 14;  // every bee's frame flips
    rig.frame();
    for (std::size_t k = 0; k < bees.size(); ++k)
        EXPECT_EQ(bees[k].layer->contents(),
                  EcoArt::critter(EcoArt::CritterKind::bee,
                                  static_cast<std::int64_t>(14 * rig.now + static_cast<double>(k)) % 2))
            << k;
}

TEST(EcoWildlife, BeesGoInAtNightWhileTheHiveStays)
{
    WildRig rig;
    hiveAtTheNest(rig);
    rig.frame();
    auto& eco = rig.eco();
    ASSERT_EQ(eco.beeLayers.size(), 3u);
    const auto first = eco.beeLayers[0].layer;
    rig.world.isNight = true;
    rig.frame();
    EXPECT_TRUE(eco.beeLayers.empty());
    EXPECT_EQ(first->superlayer(), nullptr);
    EXPECT_TRUE(eco.hiveLayer);

    // Without the hut the hive fades out.
    const auto hive = eco.hiveLayer;
    rig.world.setTopCornerPerches(false);
    rig.frame();
    EXPECT_FALSE(eco.hiveLayer);
    EXPECT_NE(hive->animation("fade"), nullptr);
}

TEST(EcoWildlife, AShootingStarStreaksThenWaitsAndOnlyTheFirstIdleStargazerMaySpeak)
{
    WildRig rig;
    rig.world.isNight = true;
    ASSERT_TRUE(rig.world.stargazing());
    auto low = rig.standing(1, {500, 100});  // too far below the top
    auto near = rig.standing(2, {500, 600});
    auto other = rig.standing(3, {600, 600});
    rig.chanceValue = 0;  // coins come up true, ranges give their low ends, first lines
    rig.draws = 0;
    rig.eco().render(false);
    // Wait draw, coin, offset, height; then the bubble's coin and line.
    EXPECT_EQ(rig.draws, 6);
    EXPECT_EQ(rig.eco().nextStar, rig.now + 35);
    EXPECT_EQ(rig.calls, (std::vector<std::string>{"bubble by=2 seconds=2 text=A shooting star! ✨"}));
    const auto streaks = rootLayersNamed(rig, "eco.shootingStar");
    ASSERT_EQ(streaks.size(), 1u);
    const auto& s = streaks[0];
    EXPECT_EQ(s->zPosition(), 1.05);
    EXPECT_EQ(s->model().lineWidth, 2);
    EXPECT_EQ(s->model().strokeStart, 1);
    EXPECT_EQ(s->model().strokeEnd, 1);
    // From the right: 60 in from the right edge, 20 below the top, heading left and down.
    const auto& path = s->model().path->elements();
    EXPECT_EQ(path[0].p[0], (stage::Point{940, 780}));
    EXPECT_EQ(path[1].p[0], (stage::Point{810, 725}));
    ASSERT_NE(s->animation("draw"), nullptr);
    ASSERT_NE(s->animation("tail"), nullptr);
    EXPECT_EQ(s->animation("tail")->beginTime, rig.now + 0.25);
    EXPECT_EQ(s->animation("tail")->fillMode, stage::FillMode::backwards);

    // Nothing before the wait is over, even when the stargazing stops and resumes.
    rig.calls.clear();
    rig.now += 30;
    rig.world.isNight = false;
    rig.eco().render(false);
    rig.world.isNight = true;
    rig.eco().render(false);
    EXPECT_TRUE(rig.calls.empty());
    EXPECT_EQ(rig.eco().nextStar, rig.now - 30 + 35);

    // A failed coin for the first stargazer asks no one else.
    rig.now += 6;
    rig.chanceValue = 0.99;
    rig.eco().render(false);
    EXPECT_TRUE(rig.calls.empty());
    EXPECT_EQ(rig.eco().nextStar, rig.now + 35 + 0.99 * 75);
    (void)low;
    (void)near;
    (void)other;
}

TEST(EcoWildlife, RebuildDropsTheAnimalsAndTheHive)
{
    WildRig rig;
    hiveAtTheNest(rig);
    rig.windowsFrontToBack({window(1, backWindow)});
    rig.critter(1, Critter::Kind::snail, 1, {40, 0});
    Bird b;
    b.id = 2;
    b.pos = {300, 300};
    rig.world.birds.push_back(b);
    rig.frame();
    auto& eco = rig.eco();
    ASSERT_FALSE(eco.critterLayers.empty() || eco.birdLayers.empty() || eco.beeLayers.empty() || !eco.hiveLayer);
    const auto hive = eco.hiveLayer;
    rig.overlay->rebuildScreens();
    EXPECT_TRUE(eco.critterLayers.empty() && eco.birdLayers.empty() && eco.beeLayers.empty() && !eco.hiveLayer);
    EXPECT_EQ(hive->superlayer(), nullptr);
}

TEST(EcoEvents, EveryCaseAsksTheOverlayForItsBurstAndBubble)
{
    struct Case {
        EcoEvent event;
        std::vector<std::string> calls;
        int draws;
    };
    const Vec2 p{100, 200};
    const std::vector<Case> cases{
        {EcoEvent::DockHop{p, 1}, {"burst dust si=0 at=100,202 count=2 dx=-16..16 dy=0..6 duration=0.5 delay=0 stagger=0"}, 8},
        {EcoEvent::DockBounce{p, 1, "Mail"},
         {"burst star,smallStar,sparkle si=0 at=100,206 count=6 dx=-30..30 dy=10..60 duration=0.9 delay=0 stagger=0.03",
          "bubble by=1 seconds=1.4 text=Wheee!"},
         25},
        {EcoEvent::DockCheer{2, "Music"}, {"bubble by=2 seconds=1.6 text=Ooh, Music!"}, 1},
        {EcoEvent::DockMail{p, 3, "Mail", "3"},
         {"burst sparkle si=0 at=100,204 count=3 dx=-14..14 dy=8..26 duration=0.7 delay=0 stagger=0",
          "bubble by=3 seconds=2 text=3 new in Mail!"},
         12},
        // Three user-perceived characters, though many more bytes.
        {EcoEvent::DockMail{p, 3, "Chat", "👍🏽👍🏽!"},
         {"burst sparkle si=0 at=100,204 count=3 dx=-14..14 dy=8..26 duration=0.7 delay=0 stagger=0",
          "bubble by=3 seconds=2 text=👍🏽👍🏽! new in Chat!"},
         12},
        {EcoEvent::DockMail{p, 3, "Mail", "1234"},
         {"burst sparkle si=0 at=100,204 count=3 dx=-14..14 dy=8..26 duration=0.7 delay=0 stagger=0",
          "bubble by=3 seconds=2 text=Something new in Mail!"},
         12},
        {EcoEvent::DockMail{p, 3, "Mail", ""},
         {"burst sparkle si=0 at=100,204 count=3 dx=-14..14 dy=8..26 duration=0.7 delay=0 stagger=0",
          "bubble by=3 seconds=2 text=Something new in Mail!"},
         12},
        {EcoEvent::DockWave{4, "Notes"}, {"bubble by=4 seconds=1.4 text=Bye, Notes!"}, 0},
        {EcoEvent::DockNap{5}, {"bubble by=5 seconds=1.6 text=Comfy up here…"}, 1},
        {EcoEvent::TunnelDive{p, 6},
         {"burst leaf,leaf2,dust si=0 at=100,200 count=7 dx=-40..40 dy=6..46 duration=0.9 delay=0 stagger=0.02",
          "bubble by=6 seconds=1.8 text=Through the moss tunnel!"},
         29},
        {EcoEvent::TunnelPop{p, 6},
         {"burst leaf,leaf2,sparkle si=0 at=100,208 count=6 dx=-30..30 dy=10..50 duration=0.9 delay=0.1 stagger=0.03"},
         24},
        {EcoEvent::CritterHello{p, 7, Critter::Kind::bee},
         {"burst smallHeart si=0 at=100,208 count=2 dx=-10..10 dy=10..26 duration=0.9 delay=0 stagger=0",
          "bubble by=7 seconds=1.6 text=Hello, bee!"},
         10},
        {EcoEvent::CritterHello{p, 7, Critter::Kind::snail},
         {"burst smallHeart si=0 at=100,208 count=2 dx=-10..10 dy=10..26 duration=0.9 delay=0 stagger=0",
          "bubble by=7 seconds=1.6 text=Take your time."},
         10},
        {EcoEvent::CritterFlew{p}, {"burst smallStar si=0 at=100,200 count=2 dx=-12..12 dy=6..20 duration=0.6 delay=0 stagger=0"}, 8},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        WildRig rig;
        rig.draws = 0;
        rig.eco().handle(std::vector<EcoEvent>{cases[i].event});
        EXPECT_EQ(rig.calls, cases[i].calls) << "case " << i;
        EXPECT_EQ(rig.draws, cases[i].draws) << "case " << i;
    }
}

TEST(EcoEvents, ChancesFailOnHighDrawsAndAnEmptyListDrawsNothing)
{
    WildRig rig;
    rig.chanceValue = 0.99;
    rig.eco().handle(std::vector<EcoEvent>{EcoEvent::DockNap{1}, EcoEvent::CritterHello{{10, 10}, 2, Critter::Kind::ladybug},
                                           EcoEvent::DockBounce{{10, 10}, 3, "x"}});
    std::vector<std::string> bubbles;
    for (const auto& c : rig.calls)
        if (c.starts_with("bubble"))
            bubbles.push_back(c);
    EXPECT_EQ(bubbles, (std::vector<std::string>{"bubble by=3 seconds=1.4 text=Whoa, it bounced!"}));
    rig.calls.clear();
    rig.draws = 0;
    rig.eco().handle(std::vector<EcoEvent>{});
    EXPECT_TRUE(rig.calls.empty());
    EXPECT_EQ(rig.draws, 0);
}

TEST(EcoEvents, WithoutScreensOnlyTheBubbleShows)
{
    WildRig rig;
    rig.windows->screens.clear();
    rig.overlay->rebuildScreens();
    ASSERT_TRUE(rig.overlay->screenRefs().empty());
    rig.eco().handle(std::vector<EcoEvent>{EcoEvent::TunnelDive{{10, 10}, 1}, EcoEvent::DockBounce{{10, 10}, 2, "x"}});
    EXPECT_EQ(rig.calls, (std::vector<std::string>{"bubble by=1 seconds=1.8 text=Through the moss tunnel!",
                                                   "bubble by=2 seconds=1.4 text=Wheee!"}));
}
