// The hanging home and its homestead on the headless panels: the home's
// layers under the top edge, the porch props and their keys, the postcard
// panel, lanterns, the jar, the door log, rebuilds, and every home event's
// reaction as the overlay is asked for it.

#include "Overlay/OverlayRig.h"
#include "Renderers/Eco/EcoFX.h"
#include "Renderers/Eco/PorchPostcards.h"
#include "Renderers/Spectacle/SpectacleFX.h"

#include "EcoArt.h"
#include "GuiTestApp.h"
#include "Layer.h"
#include "NotchArt.h"
#include "PorchArt.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// The home hangs in the middle of the 1000 × 800 screen, its top edge at 770.
const NotchHome home{405, 595, 770};

struct HomeRig : OverlayRig {
    int draws = 0;
    double chanceValue = 0;
    double unix = 1700000000;
    std::vector<std::string> calls;

    explicit HomeRig(std::vector<Rect> screens = {screen0})
        : OverlayRig(std::move(screens), [this] {
              ++draws;
              return chanceValue;
          })
    {
        world.setNotchHome(home);
        WorkSiteHooks hooks;
        hooks.unixTime = [this] { return unix; };
        eco().setSiteHooks(hooks);
        eco().onOverlayCall = [this](const std::string& line) { calls.push_back(line); };
    }
    EcoFX& eco() { return dynamic_cast<EcoFX&>(overlay->ecoFX()); }
    SpectacleFX& fx() { return dynamic_cast<SpectacleFX&>(overlay->fx()); }
    void frame() { overlay->render(); }
};

double snapped(double v)
{
    return std::round(v);
}

}  // namespace

TEST(EcoHomeEvents, EveryCaseAsksTheOverlayForItsBurstAndBubble)
{
    struct Case {
        HomeEvent event;
        std::int64_t pantry;
        std::vector<std::string> calls;
        int draws;
    };
    const Vec2 p{100, 200};
    const std::vector<Case> cases{
        {HomeEvent::Foraged{p, 1, "acorn"}, 0,
         {"burst leaf,leaf2 si=0 at=100,200 count=3 dx=-14..14 dy=4..20 duration=0.7 delay=0 stagger=0",
          "bubble by=1 seconds=1.5 text=An acorn!"},
         13},
        {HomeEvent::Foraged{p, 1, "pebble"}, 0,
         {"burst leaf,leaf2 si=0 at=100,200 count=3 dx=-14..14 dy=4..20 duration=0.7 delay=0 stagger=0",
          "bubble by=1 seconds=1.5 text=Found one!"},
         13},
        {HomeEvent::Stocked{p, 2, "seeds"}, 6,
         {"burst sparkle,smallStar si=0 at=100,200 count=3 dx=-10..10 dy=6..22 duration=0.8 delay=0 stagger=0",
          "bubble by=2 seconds=1.8 text=The pantry's full!"},
         12},
        {HomeEvent::Stocked{p, 2, "seeds"}, 5,
         {"burst sparkle,smallStar si=0 at=100,200 count=3 dx=-10..10 dy=6..22 duration=0.8 delay=0 stagger=0",
          "bubble by=2 seconds=1.4 text=For the pantry."},
         13},
        {HomeEvent::Supper{p, 3}, 0,
         {"burst smallHeart si=0 at=100,230 count=2 dx=-10..10 dy=10..26 duration=1 delay=0.8 stagger=0.4",
          "bubble by=3 seconds=1.6 text=Mmm, supper."},
         10},
        {HomeEvent::BirdLanded{p}, 0, {"burst dust si=0 at=100,200 count=1 dx=-6..6 dy=0..4 duration=0.4 delay=0 stagger=0"}, 4},
        {HomeEvent::BirdLeft{p}, 0,
         {"burst feather si=0 at=100,206 count=1 dx=-10..10 dy=-20..-6 duration=1.4 delay=0 stagger=0"}, 4},
        {HomeEvent::BirdSeed{p}, 0, {"burst sparkle si=0 at=100,204 count=2 dx=-8..8 dy=4..16 duration=0.7 delay=0 stagger=0"}, 8},
        {HomeEvent::Nudged{p}, 0, {}, 0},
        {HomeEvent::CameOut{4}, 0, {"bubble by=4 seconds=1.6 text=Hi! 👋"}, 1},
        {HomeEvent::BarrelFull{p}, 0,
         {"burst sparkle si=0 at=100,224 count=3 dx=-10..10 dy=4..16 duration=0.8 delay=0 stagger=0"}, 12},
        {HomeEvent::DrewWater{p, 5}, 0,
         {"burst splash si=0 at=100,200 count=3 dx=-8..8 dy=2..14 duration=0.5 delay=0 stagger=0.12",
          "bubble by=5 seconds=1.5 text=Rainwater! 💧"},
         14},
        {HomeEvent::BasketCalled{6}, 0, {"bubble by=6 seconds=1.5 text=Basket, please!"}, 2},
        {HomeEvent::BasketAboard{6}, 0, {}, 0},
        {HomeEvent::BasketArrived{p, 6, false}, 0,
         {"burst dust si=0 at=100,200 count=2 dx=-10..10 dy=0..6 duration=0.4 delay=0 stagger=0"}, 8},
        {HomeEvent::BasketArrived{p, 6, true}, 0,
         {"burst dust si=0 at=100,200 count=2 dx=-10..10 dy=0..6 duration=0.4 delay=0 stagger=0",
          "bubble by=6 seconds=1.4 text=Home!"},
         10},
        {HomeEvent::Sowed{p, 7, "tomato"}, 0,
         {"burst dust si=0 at=100,200 count=2 dx=-6..6 dy=0..6 duration=0.5 delay=0 stagger=0",
          "bubble by=7 seconds=1.5 text=In you go."},
         9},
        {HomeEvent::PatchWatered{p, 7, false}, 0,
         {"burst splash si=0 at=100,200 count=3 dx=-6..6 dy=0..10 duration=0.5 delay=0 stagger=0.12"}, 12},
        {HomeEvent::PatchWatered{p, 7, true}, 0,
         {"burst splash si=0 at=100,200 count=3 dx=-6..6 dy=0..10 duration=0.5 delay=0 stagger=0.12",
          "bubble by=7 seconds=1.4 text=Rainwater 💧"},
         13},
        {HomeEvent::PatchRipe{p}, 0,
         {"burst sparkle si=0 at=100,216 count=2 dx=-6..6 dy=2..12 duration=0.8 delay=0 stagger=0.2"}, 8},
        {HomeEvent::Harvested{p, 8, "tomato"}, 0,
         {"burst leaf,leaf2 si=0 at=100,200 count=3 dx=-10..10 dy=4..18 duration=0.7 delay=0 stagger=0",
          "bubble by=8 seconds=1.5 text=Tomato! 🍅"},
         13},
        {HomeEvent::MailArrived{p}, 0,
         {"burst sparkle si=0 at=100,186 count=2 dx=-8..8 dy=0..10 duration=0.8 delay=0 stagger=0.2"}, 8},
        {HomeEvent::LanternHung{p, 9}, 0,
         {"burst sparkle si=0 at=100,200 count=1 dx=-4..4 dy=0..8 duration=0.7 delay=0 stagger=0",
          "bubble by=9 seconds=1.5 text=There. Cozy."},
         6},
        {HomeEvent::LanternTaken{p, 9}, 0, {}, 0},
        {HomeEvent::BeeBonus{p}, 0,
         {"burst smallHeart,sparkle si=0 at=100,200 count=2 dx=-8..8 dy=4..16 duration=0.9 delay=0 stagger=0.2"}, 8},
        {HomeEvent::Swept{p, 10, true}, 0,
         {"burst snow si=0 at=100,200 count=8 dx=-50..50 dy=-40..10 duration=1.6 delay=0 stagger=0.08",
          "bubble by=10 seconds=1.5 text=Brr! All clear."},
         34},
        {HomeEvent::Swept{p, 10, false}, 0,
         {"burst leaf,leaf2 si=0 at=100,200 count=8 dx=-50..50 dy=-40..10 duration=1.6 delay=0 stagger=0.08",
          "bubble by=10 seconds=1.5 text=Tidy!"},
         34},
        {HomeEvent::JarCaught{p}, 0, {"burst sparkle si=0 at=100,212 count=2 dx=-6..6 dy=0..10 duration=0.7 delay=0 stagger=0"}, 8},
        {HomeEvent::JarReleased{p, 5}, 0,
         {"burst sparkle,smallStar si=0 at=100,216 count=10 dx=-40..40 dy=30..90 duration=2.2 delay=0 stagger=0.15"}, 40},
        {HomeEvent::JarReleased{p, 0}, 0, {}, 0},
        {HomeEvent::SeedGift{11, "pumpkin"}, 0, {"bubble by=11 seconds=2.6 text=I brought pumpkin seeds! 🎃"}, 0},
        {HomeEvent::SeedGift{11, "carrot"}, 0, {"bubble by=11 seconds=2.6 text=I brought carrot seeds!"}, 0},
        {HomeEvent::SeedGift{std::nullopt, "carrot"}, 0, {}, 0},
        {HomeEvent::MailRead{}, 0, {}, 0},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        HomeRig rig;
        rig.world.pantry = cases[i].pantry;
        rig.draws = 0;
        rig.eco().handle(std::vector<HomeEvent>{cases[i].event});
        EXPECT_EQ(rig.calls, cases[i].calls) << "case " << i;
        EXPECT_EQ(rig.draws, cases[i].draws) << "case " << i;
    }
}

TEST(EcoHomeEvents, AHighDrawShowsNoChanceBubbleButTheSureOnes)
{
    HomeRig rig;
    rig.chanceValue = 0.99;
    rig.world.pantry = 6;
    rig.eco().handle(std::vector<HomeEvent>{HomeEvent::Foraged{{10, 10}, 1, "acorn"}, HomeEvent::Stocked{{10, 10}, 1, "x"},
                                            HomeEvent::CameOut{2}, HomeEvent::DrewWater{{10, 10}, 3}});
    std::vector<std::string> bubbles;
    for (const auto& c : rig.calls)
        if (c.starts_with("bubble"))
            bubbles.push_back(c);
    EXPECT_EQ(bubbles, (std::vector<std::string>{"bubble by=1 seconds=1.8 text=The pantry's full!",
                                                 "bubble by=2 seconds=1.6 text=Coming!"}));
    rig.draws = 0;
    rig.calls.clear();
    rig.eco().handle(std::vector<HomeEvent>{});
    EXPECT_TRUE(rig.calls.empty());
    EXPECT_EQ(rig.draws, 0);
}

TEST(SpectacleNotch, TheHomeHangsUnderTheTopEdgeWithHammockRopesAndSwing)
{
    HomeRig rig;
    rig.world.isNight = false;
    rig.frame();
    const auto& n = rig.fx().tables().notchLayers;
    ASSERT_TRUE(n);
    const auto& house = n->house;
    EXPECT_EQ(house->name(), "fx.notchLayers.house");
    EXPECT_EQ(house->anchorPoint(), (stage::Point{0, 0}));
    EXPECT_EQ(house->zPosition(), 1.15);
    EXPECT_EQ(house->position(), (stage::Point{407, 675}));  // (minX + 2, menuBottom − 92 − 3)
    EXPECT_EQ(house->bounds().width, 69);
    EXPECT_EQ(n->hammock->anchorPoint(), (stage::Point{0.5, 0}));
    EXPECT_EQ(n->hammock->bounds().width, 60);
    EXPECT_EQ(n->hammock->position(), (stage::Point{509, 676}));  // c = max(500, minX + 104)
    EXPECT_EQ(n->ropes->zPosition(), 1.14);
    EXPECT_TRUE(n->house->superlayer() == rig.overlay->screenRefs()[0].root);
    const auto& ropes = n->ropes->model().path;
    ASSERT_TRUE(ropes);
    // The four ropes reach 2 points above the top edge; the hammock's lean out by 6.
    const auto& el = ropes->elements();
    ASSERT_EQ(el.size(), 8u);
    EXPECT_EQ(el[1].p[0], (stage::Point{413, 772}));
    EXPECT_EQ(el[3].p[0], (stage::Point{447, 772}));
    EXPECT_EQ(el[4].p[0], (stage::Point{480, 682}));
    EXPECT_EQ(el[5].p[0], (stage::Point{474, 772}));
    EXPECT_EQ(el[7].p[0], (stage::Point{544, 772}));
    ASSERT_TRUE(rig.fx().tables().swingLayer);
    EXPECT_EQ(rig.fx().tables().swingLayer->zPosition(), 1.14);
    const double s = snapped(3 * std::sin(1.6 * rig.now));
    const auto& swing = rig.fx().tables().swingLayer->model().path->elements();
    EXPECT_EQ(swing[1].p[0], (stage::Point{415 + s, 644}));

    // A day window is dark, a night one lit, and the hammock's lights with it.
    const auto dayImage = house->contents();
    const auto dayHammock = n->hammock->contents();
    rig.world.isNight = true;
    rig.frame();
    EXPECT_NE(house->contents(), dayImage);
    EXPECT_EQ(*n->hammock->contents(), *NotchArt::hammock(20, true));
    EXPECT_NE(n->hammock->contents(), dayHammock);

    // A covering window takes the home away at once.
    rig.world.setNotchHome(std::nullopt);
    rig.frame();
    EXPECT_FALSE(rig.fx().tables().notchLayers);
    EXPECT_FALSE(rig.fx().tables().swingLayer);
    EXPECT_EQ(house->superlayer(), nullptr);
}

TEST(SpectacleNotch, ANudgeSwingsTheHouseBriefly)
{
    HomeRig rig;
    rig.world.homeNudgedAt = rig.world.clock - 0.2;
    rig.frame();
    const double w = snapped(4 * std::exp(-1.4 * 0.2) * std::sin(8 * 0.2));
    EXPECT_EQ(rig.fx().tables().notchLayers->house->position().x, 407 + w);
    rig.world.homeNudgedAt = rig.world.clock - 3;
    rig.frame();
    EXPECT_EQ(rig.fx().tables().notchLayers->house->position().x, 407);
}

TEST(EcoHome, PorchPropsHangAndStandAtTheirPlaces)
{
    HomeRig rig;
    rig.world.pantry = 3;
    rig.world.rainBarrel = 0.98;
    rig.frame();
    auto& eco = rig.eco();
    ASSERT_TRUE(eco.pantryLayer);
    EXPECT_EQ(*eco.pantryLayer->layer->contents(), *EcoArt::pantry(3));
    EXPECT_EQ(eco.pantryLayer->layer->name(), "eco.pantry");
    EXPECT_EQ(eco.pantryLayer->layer->anchorPoint(), (stage::Point{0.5, 1}));
    EXPECT_EQ(eco.pantryLayer->layer->bounds(), (stage::Rect{0, 0, 27, 33}));
    const double pantrySway = snapped(1.2 * std::sin(1.3 * rig.now));
    EXPECT_EQ(eco.pantryLayer->layer->position(), (stage::Point{465 + pantrySway, 665}));
    EXPECT_EQ(eco.pantryLayer->rope->zPosition(), 1.14);
    ASSERT_TRUE(eco.barrelLayer);
    EXPECT_EQ(*eco.barrelLayer->layer->contents(), *EcoArt::barrel(3, false));
    EXPECT_EQ(eco.barrelLayer->layer->bounds().height, 27);
    EXPECT_EQ(eco.barrelLayer->layer->position(), (stage::Point{445, 677}));
    EXPECT_EQ(eco.barrelLayer->layer->zPosition(), 1.16);
    ASSERT_TRUE(eco.mailLayer);
    EXPECT_EQ(*eco.mailLayer->layer->contents(), *PorchArt::mailbox(false, false));
    const double mailSway = snapped(std::sin(1.1 * rig.now + 1));
    EXPECT_EQ(eco.mailLayer->layer->position(), (stage::Point{413 + mailSway, 668}));
    ASSERT_TRUE(eco.basketLayer);
    EXPECT_EQ(eco.basketLayer->layer->zPosition(), 1.2);

    // A new portion repaints the pantry; an unchanged frame changes nothing.
    const auto before = eco.pantryLayer->layer->contents();
    rig.frame();
    EXPECT_EQ(eco.pantryLayer->layer->contents(), before);
    rig.world.pantry = 6;
    rig.frame();
    EXPECT_EQ(*eco.pantryLayer->layer->contents(), *EcoArt::pantry(6));
    EXPECT_NE(eco.pantryLayer->layer->contents(), before);

    // Without a porch the props go: sprites fade, ropes leave at once.
    const auto rope = eco.pantryLayer->rope;
    rig.world.setNotchHome(std::nullopt);
    rig.frame();
    EXPECT_FALSE(eco.pantryLayer);
    EXPECT_FALSE(eco.mailLayer);
    EXPECT_FALSE(eco.barrelLayer);
    EXPECT_EQ(rope->superlayer(), nullptr);
}

TEST(EcoHome, ThePostcardPanelOpensBesideTheMailboxAndEmptiesWithTheCards)
{
    GuiTestApp gui;
    HomeRig rig;
    rig.world.mailbox.push_back(Postcard{"tuftkins", "Tests pass", rig.unix - 120, false});
    rig.world.mailOpen = true;
    rig.frame();
    auto& eco = rig.eco();
    ASSERT_TRUE(eco.mailLayer);
    EXPECT_EQ(*eco.mailLayer->layer->contents(), *PorchArt::mailbox(true, true));
    ASSERT_TRUE(eco.mailPanel);
    const auto& panel = eco.mailPanel->layer;
    EXPECT_EQ(panel->zPosition(), 1.6);
    EXPECT_EQ(panel->bounds(), (stage::Rect{0, 0, 272, 78}));
    // The mailbox is in the left half: the panel opens to its right, below it.
    EXPECT_EQ(panel->position(), (stage::Point{413 + 18, 678 - 10 - 78}));
    // Every card gone: the panel shows nothing, not the cards that were.
    rig.world.mailbox.clear();
    rig.frame();
    ASSERT_TRUE(eco.mailPanel);
    EXPECT_EQ(panel->contents(), nullptr);
    rig.world.mailOpen = false;
    rig.frame();
    EXPECT_FALSE(eco.mailPanel);
}

TEST(PorchPostcards, SizeTitleAndTheLastFourCards)
{
    GuiTestApp gui;
    EXPECT_EQ(PorchArt::postcards({}, 0, 1), nullptr);
    std::vector<Postcard> cards;
    for (int i = 0; i < 6; ++i)
        cards.push_back(Postcard{"project " + std::to_string(i), std::string(300, 'x'), 1000.0 * i, i < 2});
    const auto six = PorchArt::postcards(cards, 10000, 2);
    ASSERT_TRUE(six);
    EXPECT_EQ(six->width(), 544);
    EXPECT_EQ(six->height(), 372);  // 186 points
    const auto one = PorchArt::postcards(std::span(cards).subspan(5), 10000, 1);
    EXPECT_EQ(one->height(), 78);
    // The stamp's green at the top right; the paper is nearly opaque.
    const std::uint32_t stamp = one->pixel(247, 78 - 55);
    EXPECT_EQ(Image::alphaOf(stamp), 255);
    EXPECT_GT((stamp >> 8) & 0xFF, (stamp >> 16) & 0xFF);
    EXPECT_GE(Image::alphaOf(one->pixel(136, 70)), 240);
    // The title's unread count changes its ink; every read card leaves no dot.
    for (auto& c : cards)
        c.read = true;
    const auto read = PorchArt::postcards(cards, 10000, 1);
    cards.back().read = false;
    const auto withNew = PorchArt::postcards(cards, 10000, 1);
    EXPECT_NE(withNew->pixels(), read->pixels());
}

TEST(EcoHome, LanternsGlowWhenLitAndVisibleAndTheJarAtNight)
{
    HomeRig rig;
    rig.world.setEnvironment({screen0}, {WindowInfo{5, Rect{200, 100, 400, 300}, {}, {}, false}}, {});
    rig.world.setNotchHome(home);
    rig.world.mossLanterns.push_back(MossLantern{3, 5, 40, true});
    rig.world.mossLanterns.push_back(MossLantern{4, 5, 90, false});
    rig.world.fireflyJar = 3;
    rig.world.isNight = true;
    rig.frame();
    auto& eco = rig.eco();
    ASSERT_EQ(eco.lanternLayers.size(), 2u);
    const auto& lit = eco.lanternLayers.at(3);
    EXPECT_EQ(lit.layer->name(), "eco.lanternLayers[3]");
    EXPECT_EQ(lit.glow->name(), "eco.lanternLayers[3].glow");
    EXPECT_EQ(lit.layer->bounds(), (stage::Rect{0, 0, 14, 20}));
    EXPECT_EQ(lit.glow->bounds(), (stage::Rect{0, 0, 64, 64}));
    EXPECT_EQ(lit.glow->zPosition(), 1.11);
    EXPECT_EQ(lit.layer->zPosition(), 1.12);
    const auto spot = rig.world.lanternSpot(rig.world.mossLanterns[0]);
    ASSERT_TRUE(spot);
    EXPECT_EQ(lit.glow->isHidden(), !spot->visible);
    EXPECT_TRUE(eco.lanternLayers.at(4).glow->isHidden());
    ASSERT_TRUE(eco.jarLayer);
    EXPECT_FALSE(eco.jarLayer->glow->isHidden());
    EXPECT_EQ(eco.jarLayer->layer->position(), (stage::Point{446, 700}));
    EXPECT_EQ(eco.jarLayer->glow->bounds(), (stage::Rect{0, 0, 70, 70}));
    rig.world.isNight = false;
    rig.frame();
    EXPECT_TRUE(eco.jarLayer->glow->isHidden());
    rig.world.mossLanterns.erase(rig.world.mossLanterns.begin());
    rig.world.fireflyJar = 0;
    rig.frame();
    EXPECT_EQ(eco.lanternLayers.size(), 1u);
    EXPECT_FALSE(eco.jarLayer);
}

TEST(EcoHome, TheDoorLogLiesAtItsEdgeMirroredOnTheLeft)
{
    for (const double side : {1.0, -1.0}) {
        HomeRig rig;
        rig.world.setDoor(side);
        rig.overlay->peerOnline = true;
        rig.frame();
        auto& eco = rig.eco();
        ASSERT_TRUE(eco.logLayer) << side;
        EXPECT_EQ(*eco.logLayer->layer->contents(), *EcoArt::log(rig.world.month));
        EXPECT_EQ(eco.logLayer->layer->bounds(), (stage::Rect{0, 0, 96, 57}));
        const double W = 0.62 * 96;
        const double qx = side > 0 ? 1000 : 0;
        EXPECT_EQ(eco.logLayer->layer->position().x, std::round(side > 0 ? qx - W : qx + W));
        EXPECT_EQ(eco.logLayer->glow->position(),
                  (stage::Point{std::round(side > 0 ? qx - W + 15 : qx + W - 15), std::round(22.5)}));
        EXPECT_EQ(eco.logLayer->layer->transform(), stage::Transform::scale(side, 1));
        EXPECT_EQ(eco.logLayer->glow->opacity(), 1.0);
        rig.overlay->peerOnline = false;
        rig.frame();
        EXPECT_EQ(eco.logLayer->glow->opacity(), 0.15);
    }
}

TEST(EcoHome, RebuildDropsEveryHomeLayerAndKeepsTheTimers)
{
    HomeRig rig;
    rig.world.fireflyJar = 2;
    rig.world.birthdayIDs.insert(1);
    rig.eco().nextBarrelDrip = 123;
    rig.frame();
    ASSERT_TRUE(rig.eco().pantryLayer);
    ASSERT_TRUE(rig.eco().cakeLayer);
    const auto pantry = rig.eco().pantryLayer->layer;
    rig.overlay->rebuildScreens();
    auto& eco = rig.eco();
    EXPECT_FALSE(eco.pantryLayer || eco.barrelLayer || eco.basketLayer || eco.mailLayer || eco.jarLayer ||
                 eco.cakeLayer || eco.logLayer || eco.mailPanel || eco.seasonLayer || eco.vaneLayer);
    EXPECT_EQ(pantry->superlayer(), nullptr);
    EXPECT_EQ(eco.nextBarrelDrip, 123);
    rig.frame();
    EXPECT_TRUE(eco.pantryLayer);
}

TEST(EcoHome, ASettledHomeAsksForNoDisplayFramesAndItsSwaysStepByWholePoints)
{
    HomeRig rig;
    rig.world.setDoor(1.0);
    rig.world.fireflyJar = 2;
    rig.world.mossLanterns.clear();
    rig.frame();
    // Once the pop-ins are over nothing on the home animates on its own.
    rig.now += 1;
    rig.frame();
    rig.windows->fireFrame();
    EXPECT_NE(rig.windows->frameWanted, std::optional<double>(0.0));
    // The sways and the glow move only in whole points: over a second of
    // ticks at 60 Hz most frames leave every layer where it was.
    auto& eco = rig.eco();
    int moved = 0;
    stage::Point pantry = eco.pantryLayer->layer->position();
    double radius = eco.logLayer->glow->model().shadowRadius;
    for (int i = 0; i < 60; ++i) {
        rig.now += 1.0 / 60;
        rig.frame();
        const auto p = eco.pantryLayer->layer->position();
        EXPECT_EQ(p.x, std::round(p.x));
        moved += p != pantry || eco.logLayer->glow->model().shadowRadius != radius;
        pantry = p;
        radius = eco.logLayer->glow->model().shadowRadius;
    }
    EXPECT_LT(moved, 30);
}

TEST(EcoHome, ASwayingPropIsPlacedAnewOnlyWhenWhatItIsPlacedFromChanges)
{
    struct Case {
        const char* name;
        std::function<void(HomeRig&)> change;
        bool places;
    };
    const std::vector<Case> cases{
        {"a moment on, every sway within its pixel", [](HomeRig&) {}, false},
        {"the pantry filled", [](HomeRig& r) { r.world.pantry = 6; }, true},
        {"a postcard come", [](HomeRig& r) { r.world.mailbox.push_back(Postcard{"tuftkins", "Hi", r.unix, false}); },
         true},
        {"the home nudged", [](HomeRig& r) { r.world.homeNudgedAt = r.world.clock - 0.2; }, true},
        {"the sways a second on", [](HomeRig& r) { r.now += 1; }, true},
        {"a lantern lit", [](HomeRig& r) { r.world.mossLanterns[1].lit = true; }, true},
        {"day come", [](HomeRig& r) { r.world.isNight = false; }, true},
        {"the jar's fireflies at their next frame", [](HomeRig& r) { r.now += 0.4; }, true},
        {"a windy vane at its next frame", [](HomeRig& r) { r.now += 0.12; }, true},
        {"the panels rebuilt", [](HomeRig& r) { r.overlay->rebuildScreens(); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Pantry, basket and mailbox on the porch, two lanterns, the jar at
        // night, and the vane on the nest hut turning in the wind.
        HomeRig rig;
        rig.world.setEnvironment({screen0}, {WindowInfo{5, Rect{200, 100, 400, 300}, {}, {}, false}}, {});
        rig.world.setNotchHome(home);
        rig.world.setTopCornerPerches(true);
        LocalWeather wind;
        wind.windKmh = 30;
        rig.world.setWeather(wind, std::nullopt);
        rig.world.mossLanterns = {MossLantern{3, 5, 40, true}, MossLantern{4, 5, 90, false}};
        rig.world.fireflyJar = 3;
        rig.world.isNight = true;
        rig.frame();
        ASSERT_TRUE(rig.eco().pantryLayer && rig.eco().basketLayer && rig.eco().mailLayer && rig.eco().jarLayer &&
                    rig.eco().vaneLayer);
        ASSERT_EQ(rig.eco().lanternLayers.size(), 2u);
        const auto placed = rig.eco().homePlacements();
        c.change(rig);
        rig.now += 0.002;
        rig.frame();
        EXPECT_EQ(rig.eco().homePlacements() > placed, c.places);
    }
}

TEST(EcoHome, OnTheNestHutTheBedSeasonVaneAndCakeStandAtTheirAnchors)
{
    HomeRig rig;
    rig.world.setNotchHome(std::nullopt);
    rig.world.setTopCornerPerches(true);  // the nest hut at the top-left corner: x 22 to 128, y 668
    rig.world.porchLeaves = 0.5;
    rig.world.roofSnow = 0.8;
    rig.world.birthdayIDs.insert(1);
    LocalWeather rain;
    rain.sky = Sky::rain;
    rig.world.setWeather(rain, std::nullopt);
    rig.frame();
    auto& eco = rig.eco();
    ASSERT_TRUE(eco.patchLayer);
    EXPECT_EQ(eco.patchLayer->layer->position(), (stage::Point{67, 666}));  // plot 1 at minX + 45
    EXPECT_EQ(eco.patchLayer->layer->bounds(), (stage::Rect{0, 0, 33, 24}));
    EXPECT_EQ(eco.patchLayer->layer->zPosition(), 1.17);
    ASSERT_TRUE(eco.seasonLayer);
    EXPECT_EQ(*eco.seasonLayer->layer->contents(), *PorchArt::season(2, 3));
    EXPECT_EQ(eco.seasonLayer->layer->position(), (stage::Point{16, 662}));
    EXPECT_EQ(eco.seasonLayer->layer->bounds(), (stage::Rect{0, 0, 108, 84}));
    ASSERT_TRUE(eco.vaneLayer);
    EXPECT_EQ(eco.vaneLayer->position(), (stage::Point{76, 725}));
    EXPECT_EQ(eco.vaneLayer->zPosition(), 1.161);
    ASSERT_TRUE(eco.cakeLayer);
    EXPECT_EQ(eco.cakeLayer->position(), (stage::Point{80, 667}));
    // Rain drips from the barrel at once, then not again before 0.8 s.
    const std::vector<std::string> drip{
        "burst splash si=0 at=98,690 count=1 dx=-4..4 dy=0..3 duration=0.35 delay=0 stagger=0"};
    EXPECT_EQ(rig.calls, drip);
    EXPECT_DOUBLE_EQ(eco.nextBarrelDrip, rig.now + 0.8);
    rig.now += 0.5;
    rig.frame();
    EXPECT_EQ(rig.calls, drip);
    // The patch repaints only for a new bed state.
    const auto bed = eco.patchLayer->layer->contents();
    rig.world.vegPatch[0].crop = PatchPlot::Crop::pumpkin;
    rig.world.vegPatch[0].growth = 1;
    rig.frame();
    EXPECT_NE(eco.patchLayer->layer->contents(), bed);
    // Both levels gone: the dressing fades away.
    rig.world.porchLeaves = 0;
    rig.world.roofSnow = 0.1;
    rig.frame();
    EXPECT_FALSE(eco.seasonLayer);
}

TEST(EcoHome, TheBedIsPaintedAnewOnlyWhenWhatItShowsChanges)
{
    struct Case {
        const char* name;
        std::function<void(std::vector<PatchPlot>&)> change;
        bool paints;
    };
    const std::vector<Case> cases{
        {"nothing changed", [](std::vector<PatchPlot>&) {}, false},
        {"the crops a tick taller", [](std::vector<PatchPlot>& v) { v[0].growth += 0.01; v[1].growth += 0.01; },
         false},
        {"a little water gone, still moist", [](std::vector<PatchPlot>& v) { v[0].water = 0.45; }, false},
        {"an empty plot a little wetter", [](std::vector<PatchPlot>& v) { v[2].water = 0.3; }, false},
        {"the sprout grown past its first stage", [](std::vector<PatchPlot>& v) { v[1].growth = 0.3; }, true},
        {"a crop ripe", [](std::vector<PatchPlot>& v) { v[0].growth = 1; }, true},
        {"a crop dried", [](std::vector<PatchPlot>& v) { v[0].water = 0.2; }, true},
        {"a crop watered", [](std::vector<PatchPlot>& v) { v[0].water = 0.6; }, true},
        {"the empty plot watered", [](std::vector<PatchPlot>& v) { v[2].water = 0.6; }, true},
        {"the empty plot sown", [](std::vector<PatchPlot>& v) { v[2].crop = PatchPlot::Crop::radish; }, true},
        {"a crop harvested", [](std::vector<PatchPlot>& v) { v[0].crop.reset(); }, true},
        {"another crop", [](std::vector<PatchPlot>& v) { v[1].crop = PatchPlot::Crop::tomato; }, true},
        {"a fourth plot dug", [](std::vector<PatchPlot>& v) { v.push_back({}); }, true},
    };
    const auto painted = [](const std::vector<PatchPlot>& patch) {
        std::vector<PorchArt::BedPlot> plots;
        for (const PatchPlot& p : patch)
            plots.push_back({p.crop ? std::string(rawValue(*p.crop)) : std::string(), p.growth, p.water});
        return PorchArt::bed(plots);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HomeRig rig;
        rig.world.setNotchHome(std::nullopt);
        rig.world.setTopCornerPerches(true);
        // A growing carrot, a sprouting pea, an empty plot.
        rig.world.vegPatch[0] = {PatchPlot::Crop::carrot, 0.5, 0.4};
        rig.world.vegPatch[1] = {PatchPlot::Crop::peas, 0.2, 0.4};
        rig.world.vegPatch[2] = {std::nullopt, 0, 0.1};
        rig.frame();
        auto& eco = rig.eco();
        ASSERT_TRUE(eco.patchLayer);
        ASSERT_EQ(eco.patchLayer->layer->contents(), painted(rig.world.vegPatch));
        const auto paints = eco.bedPaints();
        c.change(rig.world.vegPatch);
        rig.now += 0.002;
        rig.frame();
        EXPECT_EQ(eco.bedPaints() > paints, c.paints);
        // Whatever was skipped, the bed shows the picture of its plots as they are.
        EXPECT_EQ(*eco.patchLayer->layer->contents(), *painted(rig.world.vegPatch));
    }
}

TEST(EcoHome, AMailboxInTheRightHalfOpensItsPanelToTheLeft)
{
    GuiTestApp gui;
    HomeRig rig;
    rig.world.setNotchHome(NotchHome{700, 890, 770});
    rig.world.mailbox.push_back(Postcard{"p", "t", rig.unix, false});
    rig.world.mailOpen = true;
    rig.frame();
    ASSERT_TRUE(rig.eco().mailPanel);
    EXPECT_EQ(rig.eco().mailPanel->layer->position(), (stage::Point{708 - 18 - 272, 590}));
    // A minute later the ages are written anew; within it, nothing is repainted.
    const auto& panel = rig.eco().mailPanel->layer;
    const auto picture = panel->contents();
    rig.unix += 30;
    rig.frame();
    EXPECT_EQ(panel->contents(), picture);
    rig.unix += 60;
    rig.frame();
    EXPECT_NE(panel->contents(), picture);
}

TEST(EcoHome, TheBarrelDripsOnTheScreenThatShowsIt)
{
    // The home hangs on the right-hand screen: its barrel and its drips are
    // drawn there, at the barrel's point in that screen's root.
    const Rect right{1000, 0, 1000, 800};
    HomeRig rig({screen0, right});
    rig.world.setNotchHome(NotchHome{1405, 1595, 770});
    LocalWeather rain;
    rain.sky = Sky::rain;
    rig.world.setWeather(rain, std::nullopt);
    rig.frame();
    auto& eco = rig.eco();
    ASSERT_TRUE(eco.barrelLayer);
    EXPECT_EQ(eco.barrelLayer->layer->superlayer(), rig.overlay->screenRefs()[1].root);
    EXPECT_EQ(eco.barrelLayer->layer->position(), (stage::Point{445, 677}));
    EXPECT_EQ(rig.calls, (std::vector<std::string>{
                             "burst splash si=1 at=445,700 count=1 dx=-4..4 dy=0..3 duration=0.35 delay=0 stagger=0"}));
}

TEST(EcoHome, AGoingGlowFadesFromTheOpacityItShows)
{
    // Each glow below is dimmer than full when its prop goes: its fade must
    // start there, not flash up to full first.
    struct Case {
        const char* what;
        std::function<void(HomeRig&)> show, remove;
        std::function<EcoFX::LayerRef(EcoFX&)> glow;
    };
    const std::vector<Case> cases{
        {"door log offline", [](HomeRig& r) { r.world.setDoor(1.0); },
         [](HomeRig& r) { r.world.setDoor(std::nullopt); }, [](EcoFX& e) { return e.logLayer->glow; }},
        {"firefly jar", [](HomeRig& r) {
             r.world.fireflyJar = 3;
             r.world.isNight = true;
         },
         [](HomeRig& r) { r.world.fireflyJar = 0; }, [](EcoFX& e) { return e.jarLayer->glow; }},
        {"lantern", [](HomeRig& r) {
             r.world.setEnvironment({screen0}, {WindowInfo{5, Rect{200, 100, 400, 300}, {}, {}, false}}, {});
             r.world.setNotchHome(home);
             r.world.mossLanterns.push_back(MossLantern{3, 5, 40, true});
         },
         [](HomeRig& r) { r.world.mossLanterns.clear(); }, [](EcoFX& e) { return e.lanternLayers.at(3).glow; }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        HomeRig rig;
        k.show(rig);
        rig.frame();
        const EcoFX::LayerRef glow = k.glow(rig.eco());
        ASSERT_TRUE(glow);
        const double shown = glow->opacity();
        ASSERT_LT(shown, 0.95);
        k.remove(rig);
        rig.frame();
        ASSERT_TRUE(glow->animation("fade"));
        EXPECT_DOUBLE_EQ(glow->presentation(rig.now).opacity, shown);
        EXPECT_LT(glow->presentation(rig.now + 0.25).opacity, shown);
        EXPECT_DOUBLE_EQ(glow->presentation(rig.now + 0.5).opacity, 0);
        // Gone from the panel once the fade is over.
        rig.now += 0.51;
        rig.frame();
        EXPECT_EQ(glow->superlayer(), nullptr);
    }
}

TEST(EcoHome, AnOpenPanelShowsANewCardThatCameInTheSameMinute)
{
    // Two cards that differ only by seconds in their time: the panel's
    // picture is painted from the cards themselves and repaints at once.
    GuiTestApp gui;
    HomeRig rig;
    rig.world.mailbox.push_back(Postcard{"tuftkins", "Tests pass", rig.unix - 40, false});
    rig.world.mailOpen = true;
    rig.frame();
    auto& eco = rig.eco();
    ASSERT_TRUE(eco.mailPanel);
    const auto before = eco.mailPanel->layer->contents();
    rig.world.mailbox.front() = Postcard{"garden", "All seeds sown", rig.unix - 10, false};
    rig.frame();
    EXPECT_NE(eco.mailPanel->layer->contents(), before);
    EXPECT_EQ(eco.mailPanel->layer->contents()->pixels(),
              PorchArt::postcards(rig.world.mailbox, std::floor(rig.unix / 60) * 60, 1)->pixels());
}

// The panel is painted at the density of the screen that shows it: when the
// home moves to a sharper screen, it is painted anew there within the minute.
TEST(EcoHome, ThePostcardPanelIsPaintedAnewOnAScreenOfAnotherScale)
{
    GuiTestApp gui;
    const Rect right{1000, 0, 1000, 800};
    HomeRig rig({screen0, right});
    rig.windows->screens[1].scale = 2;
    rig.overlay->rebuildScreens();
    rig.world.mailbox.push_back(Postcard{"tuftkins", "Tests pass", rig.unix - 120, false});
    rig.world.mailOpen = true;
    rig.frame();
    auto& eco = rig.eco();
    ASSERT_TRUE(eco.mailPanel);
    const auto before = eco.mailPanel->layer->contents();
    ASSERT_TRUE(before);
    rig.world.setNotchHome(NotchHome{1405, 1595, 770});
    rig.frame();
    ASSERT_TRUE(eco.mailPanel);
    const auto after = eco.mailPanel->layer->contents();
    ASSERT_TRUE(after);
    EXPECT_EQ(after->width(), 2 * before->width());
    EXPECT_EQ(eco.mailPanel->layer->bounds(), (stage::Rect{0, 0, 272, 78}));
}
