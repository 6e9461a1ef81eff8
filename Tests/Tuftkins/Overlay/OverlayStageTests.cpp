// The stage against the World: sprites and shadows each frame, screens,
// compact mode, the press/drag/throw/poke/pet state machine, click-through
// and speech bubbles with hover text, on headless panels and a hand-moved
// media clock.

#include "Overlay/OverlayRig.h"

#include "DisplayList.h"
#include "Effects.h"
#include "Layer.h"
#include "QtCompositor.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

bool overlayHasEvent(const World& world, std::int64_t id)
{
    return std::any_of(world.events.begin(), world.events.end(), [id](const WorldEvent& e) {
        const auto* p = e.as<WorldEvent::Poked>();
        return p && p->id == id;
    });
}

}  // namespace

TEST(OverlayStage, ASpriteStandsOnItsRoundedFeetWithTheCurrentFrameAndAShadow)
{
    OverlayRig rig;
    auto c = rig.standing(1, {200.5, 40.49});
    rig.overlay->render();
    const auto sprite = rig.overlay->spriteLayer(1);
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->position(), (stage::Point{201, 40}));
    EXPECT_EQ(sprite->anchorPoint(), (stage::Point{0.5, 0}));
    EXPECT_EQ(sprite->bounds(), (stage::Rect{0, 0, 32 * 2.7, 32 * 2.7}));
    EXPECT_EQ(sprite->contents(), rig.species.at("testkin").frames[static_cast<std::size_t>(c->currentFrame())]);
    EXPECT_EQ(sprite->superlayer(), rig.overlay->screenRefs()[0].root);
    const auto shadow = rig.overlay->shadowLayer(1);
    ASSERT_TRUE(shadow);
    EXPECT_EQ(shadow->zPosition(), -1);
    EXPECT_EQ(shadow->position(), (stage::Point{201, 41}));
    EXPECT_FALSE(shadow->isHidden());

    // Facing left mirrors it about its feet.
    c->facing = -1;
    rig.overlay->render();
    EXPECT_LT(sprite->transform().a, 0);
    EXPECT_NEAR(sprite->frame().x, 201 - 32 * 2.7 / 2, 1e-9);
}

// Without a compositor the panels show whole pixels only, and a layer below
// full opacity is drawn in dots: under every walking creature that would be
// a shape piece per dot. A shadow is too faint to keep whole, so there it is
// cut away, and with a compositor it is drawn as faint as before.
TEST(OverlayStage, AShadowAddsNoDotsWithoutACompositorAndShowsFaintWithOne)
{
    OverlayRig rig;
    rig.standing(1, {200, 40});
    rig.overlay->render();
    rig.overlay->spriteLayer(1)->setHidden(true);  // the shadow alone
    const auto shadow = rig.overlay->shadowLayer(1);
    ASSERT_TRUE(shadow);
    const auto painted = [&](bool wholePixelsOnly) {
        QImage canvas(1000, 800, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(Qt::transparent);
        stage::QtCompositor compositor;
        compositor.setWholePixelsOnly(wholePixelsOnly);
        QPainter p(&canvas);
        compositor.render(p, rig.overlay->stage(), rig.overlay->screenRefs()[0].root);
        return canvas;
    };
    // (Alpha 128 and up is what a cut panel keeps.)
    const auto count = [](const QImage& canvas, int fromAlpha) {
        int n = 0;
        for (int y = 0; y < canvas.height(); ++y)
            for (int x = 0; x < canvas.width(); ++x)
                n += qAlpha(canvas.pixel(x, y)) >= fromAlpha;
        return n;
    };
    EXPECT_EQ(count(painted(true), 128), 0);
    const QImage composited = painted(false);
    EXPECT_GT(count(composited, 1), 40);
    EXPECT_EQ(count(composited, 128), 0);
}

TEST(OverlayStage, ACreatureCrossingToAnotherScreenTakesItsSpriteAndShadowAlongInOneFrame)
{
    OverlayRig rig({{0, 0, 1000, 800}, {1000, 0, 800, 600}});
    auto c = rig.standing(1, {990, 0});
    rig.overlay->render();
    const auto sprite = rig.overlay->spriteLayer(1);
    const auto refs = rig.overlay->screenRefs();
    const auto contents = sprite->contents();
    EXPECT_EQ(rig.overlay->layerScreen(1), 0u);

    c->pos = {1000, 0};  // exactly on the edge: the middle is on screen 1
    rig.overlay->render();
    EXPECT_EQ(rig.overlay->layerScreen(1), 1u);
    EXPECT_EQ(sprite->superlayer(), refs[1].root);
    EXPECT_EQ(rig.overlay->shadowLayer(1)->superlayer(), refs[1].root);
    EXPECT_EQ(sprite->position(), (stage::Point{0, 0}));
    EXPECT_EQ(sprite->contents(), contents);
    EXPECT_EQ(rig.overlay->spriteLayer(1), sprite);  // the same layer, reused

    // Off every screen: drawn on the nearest.
    c->pos = {-300, 100};
    rig.overlay->render();
    EXPECT_EQ(rig.overlay->layerScreen(1), 0u);
    EXPECT_EQ(sprite->position(), (stage::Point{-300, 100}));
}

TEST(OverlayStage, HomeHidesLayersLeavingKeepsThemUntilTheCreatureIsGoneAndUnknownSpeciesGetNone)
{
    OverlayRig rig;
    auto c = rig.standing(1, {300, 0});
    auto stranger = std::make_shared<Creature>(2, TestSpecies::make({}, {}, 32, 32, 2, "nobody"), Vec2{500, 0});
    rig.world.creatures.push_back(stranger);
    rig.overlay->render();
    EXPECT_FALSE(rig.overlay->spriteLayer(2));

    c->homeUntil = 50.0;
    rig.overlay->render();
    const auto sprite = rig.overlay->spriteLayer(1);
    ASSERT_TRUE(sprite);
    EXPECT_TRUE(sprite->isHidden());
    EXPECT_TRUE(rig.overlay->shadowLayer(1)->isHidden());
    EXPECT_TRUE(sprite->superlayer());

    c->homeUntil.reset();
    rig.overlay->render();
    EXPECT_FALSE(sprite->isHidden());

    rig.world.creatures.erase(rig.world.creatures.begin());
    rig.overlay->render();
    EXPECT_FALSE(rig.overlay->spriteLayer(1));
    EXPECT_FALSE(rig.overlay->shadowLayer(1));
    EXPECT_FALSE(sprite->superlayer());
}

TEST(OverlayStage, AfterAScreenRebuildEveryCreatureReappearsOnItsScreenWithAFreshShadow)
{
    OverlayRig rig({{0, 0, 1000, 800}, {1000, 0, 800, 600}});
    rig.standing(1, {1500, 0});
    rig.overlay->render();
    const auto sprite = rig.overlay->spriteLayer(1);
    const auto oldShadow = rig.overlay->shadowLayer(1);
    rig.overlay->showBubble("hi", 1, 10);
    ASSERT_TRUE(rig.overlay->bubbleLayer(1));

    rig.windows->screens = {{Rect{0, 0, 1000, 800}, 1}};  // the second display is unplugged
    rig.overlay->rebuildScreens();
    EXPECT_FALSE(rig.overlay->layerScreen(1));
    EXPECT_FALSE(rig.overlay->localPoint(*rig.world.creatures[0], 0));
    rig.overlay->render();
    EXPECT_EQ(rig.overlay->layerScreen(1), 0u);
    EXPECT_EQ(rig.overlay->spriteLayer(1), sprite);
    EXPECT_EQ(sprite->superlayer(), rig.overlay->screenRefs()[0].root);
    EXPECT_NE(rig.overlay->shadowLayer(1), oldShadow);
    // The bubble was on screen 1, the creature is now on screen 0.
    EXPECT_FALSE(rig.overlay->bubbleLayer(1));
}

// Each panel is kept inside its screen's usable area, in its root's points,
// found by the screen's frame; a screen not named draws anywhere, and
// rebuilt panels are told again.
TEST(OverlayStage, EachPanelIsKeptInsideItsScreensUsableArea)
{
    OverlayRig rig({{0, 0, 1000, 800}, {1000, 0, 800, 600}});
    const std::vector<OverlayController::UsableArea> areas{{{1000, 0, 800, 600}, {1000, 40, 800, 530}}};
    rig.overlay->keepInside(areas);
    ASSERT_EQ(rig.windows->kept.size(), 2u);
    EXPECT_EQ(rig.windows->kept[0], std::nullopt);
    EXPECT_EQ(rig.windows->kept[1], (Rect{0, 40, 800, 530}));
    EXPECT_TRUE(rig.windows->frameWanted) << "the change shows at the next frame";

    rig.overlay->keepInside({{{0, 0, 1000, 800}, {-20, 0, 1100, 770}}, areas[0]});
    EXPECT_EQ(rig.windows->kept[0], (Rect{0, 0, 1000, 770})) << "within the screen";
    rig.overlay->keepInside({});
    EXPECT_EQ(rig.windows->kept[0], std::nullopt);
    EXPECT_EQ(rig.windows->kept[1], std::nullopt);

    rig.overlay->keepInside(areas);
    rig.overlay->rebuildScreens();
    rig.overlay->keepInside(areas);
    EXPECT_EQ(rig.windows->kept[1], (Rect{0, 40, 800, 530})) << "the new panel is told";
}

TEST(OverlayStage, CompactModeHidesAllButTheTroupeAndShowsExactlyWhatItHid)
{
    OverlayRig rig;
    rig.standing(1, {300, 0});
    rig.overlay->render();
    const auto root = rig.overlay->screenRefs()[0].root;
    auto prop = stage::Layer::make();
    auto alreadyHidden = stage::Layer::make();
    alreadyHidden->setHidden(true);
    root->addSublayer(prop);
    root->addSublayer(alreadyHidden);

    rig.world.setCompact(true);
    rig.overlay->render();
    EXPECT_TRUE(prop->isHidden());
    EXPECT_FALSE(rig.overlay->spriteLayer(1)->isHidden());
    EXPECT_FALSE(rig.overlay->shadowLayer(1)->isHidden());

    rig.world.setCompact(false);
    rig.overlay->render();
    EXPECT_FALSE(prop->isHidden());
    EXPECT_TRUE(alreadyHidden->isHidden());
}

TEST(OverlayStage, CompactModeOnSeveralScreensSweepsOnlyTheMainScreenAgainAndAgain)
{
    OverlayRig rig({{0, 0, 1000, 800}, {1000, 0, 800, 600}});
    rig.overlay->render();
    rig.world.setCompact(true);
    rig.overlay->render();
    const auto refs = rig.overlay->screenRefs();
    auto late = stage::Layer::make();
    auto other = stage::Layer::make();
    refs[0].root->addSublayer(late);
    refs[1].root->addSublayer(other);
    rig.now += 0.2;
    rig.overlay->render();
    EXPECT_FALSE(late->isHidden());  // not yet: sweeps are 0.25 s apart
    rig.now += 0.1;
    rig.overlay->render();
    EXPECT_TRUE(late->isHidden());
    EXPECT_FALSE(other->isHidden());
}

// ---- Pointer ----

TEST(OverlayStage, AClickPokesAndAMoveOfMoreThanFourPointsDragsAndThrows)
{
    struct Case {
        double moved;
        bool drags;
    } cases[] = {{0, false}, {4, false}, {4.01, true}, {40, true}};
    for (const Case& k : cases) {
        OverlayRig rig;
        auto c = rig.standing(1, {300, 0});
        rig.overlay->render();
        const Vec2 at = OverlayRig::body(*c);
        rig.overlay->mouseDown(at, 1);
        rig.overlay->mouseDragged({at.x + k.moved, at.y}, 1.0);
        EXPECT_EQ(rig.overlay->dragging(), k.drags) << k.moved;
        EXPECT_EQ(rig.windows->closedHand, k.drags);
        if (k.drags) {
            EXPECT_EQ(c->activity, Activity::dragged);
            rig.overlay->mouseDragged({at.x + k.moved + 30, at.y + 30}, 1.05);
            rig.overlay->mouseUp({at.x + k.moved + 60, at.y + 60}, 1.1);
            EXPECT_EQ(c->activity, Activity::airborne);
            EXPECT_GT(c->vel.x, 0);  // thrown the way the hand went
            EXPECT_FALSE(overlayHasEvent(rig.world, 1));
        } else {
            rig.overlay->mouseUp({at.x + k.moved, at.y}, 1.1);
            EXPECT_TRUE(overlayHasEvent(rig.world, 1)) << k.moved;
        }
        EXPECT_FALSE(rig.overlay->dragging());
        EXPECT_FALSE(rig.windows->closedHand);
    }
}

TEST(OverlayStage, OnlyACodingWorkerClickAlsoCallsTheWorkerCallback)
{
    for (const Job::Kind kind : {Job::Kind::claude, Job::Kind::hobby}) {
        OverlayRig rig;
        auto c = rig.standing(1, {300, 0});
        c->job = Job(Craft::garden, kind, std::nullopt, 1, 0);
        int called = 0;
        rig.overlay->onWorkerClicked = [&](const Creature& w) { called += w.id == 1; };
        rig.overlay->render();
        rig.overlay->mouseDown(OverlayRig::body(*c), 1);
        rig.overlay->mouseUp(OverlayRig::body(*c), 1);
        EXPECT_EQ(called, kind == Job::Kind::claude ? 1 : 0);
    }
}

TEST(OverlayStage, DoubleAndRightClicksReachTheirCallbacksAndPausedPressesAreIgnored)
{
    OverlayRig rig;
    auto c = rig.standing(1, {300, 0});
    auto other = rig.standing(2, {700, 0});
    rig.overlay->render();
    std::vector<std::int64_t> doubles, rights;
    rig.overlay->onDoubleClick = [&](std::int64_t id) { doubles.push_back(id); };
    rig.overlay->onRightClick = [&](std::int64_t id) { rights.push_back(id); };
    const Vec2 at = OverlayRig::body(*c);

    rig.overlay->mouseDown(at, 2);
    rig.overlay->mouseDragged({at.x + 50, at.y}, 1);
    EXPECT_FALSE(rig.overlay->dragging());  // the second press of a double click starts no drag
    rig.overlay->mouseDown(OverlayRig::body(*other), 2);
    rig.overlay->rightMouseDown(OverlayRig::body(*other));
    rig.overlay->rightMouseDown(at);
    rig.overlay->rightMouseDown({900, 700});
    rig.overlay->mouseDown({900, 700}, 2);  // over nothing: an ordinary press that finds nothing
    EXPECT_EQ(doubles, (std::vector<std::int64_t>{1, 2}));
    EXPECT_EQ(rights, (std::vector<std::int64_t>{2, 1}));

    rig.overlay->setPaused(true);
    rig.overlay->mouseDown(at, 1);
    rig.overlay->mouseUp(at, 1);
    EXPECT_FALSE(overlayHasEvent(rig.world, 1));
    // A release without a press does nothing either.
    rig.overlay->setPaused(false);
    rig.overlay->mouseUp(at, 2);
    EXPECT_FALSE(overlayHasEvent(rig.world, 1));
}

TEST(OverlayStage, HidingDuringADragEndsItOnceAndClosesEveryPanel)
{
    OverlayRig rig;
    auto c = rig.standing(1, {300, 0});
    rig.overlay->render();
    rig.world.cursor = OverlayRig::body(*c);
    rig.overlay->updateClickThrough();
    ASSERT_TRUE(rig.windows->accepts[0]);
    rig.overlay->mouseDown(OverlayRig::body(*c), 1);
    rig.overlay->mouseDragged({c->pos.x + 20, 200}, 1);
    ASSERT_EQ(c->activity, Activity::dragged);

    rig.overlay->setHidden(true);
    EXPECT_FALSE(rig.windows->shown);
    EXPECT_FALSE(rig.overlay->dragging());
    EXPECT_NE(c->activity, Activity::dragged);
    EXPECT_FALSE(rig.windows->closedHand);
    EXPECT_FALSE(rig.windows->anyAccepts());
    // The release that follows finds no press.
    const Activity after = c->activity;
    rig.overlay->mouseUp({c->pos.x, 300}, 1.2);
    EXPECT_EQ(c->activity, after);

    // A rebuild while hidden keeps the new panels out of sight; showing brings them.
    rig.overlay->rebuildScreens();
    EXPECT_FALSE(rig.windows->shown);
    rig.overlay->setHidden(false);
    EXPECT_TRUE(rig.windows->shown);
}

TEST(OverlayStage, ThePanelUnderThePointerOpensOnlyOverSomethingClickable)
{
    OverlayRig rig({{0, 0, 1000, 800}, {1000, 0, 800, 600}});
    auto c = rig.standing(1, {1300, 0});
    rig.overlay->render();
    const Vec2 over = OverlayRig::body(*c);

    struct Case {
        const char* what;
        std::function<void()> arrange;
        std::optional<Vec2> mouse;
        std::vector<bool> accepts;
    } cases[] = {
        {"over the creature", [] {}, over, {false, true}},
        {"over nothing", [] {}, Vec2{500, 500}, {false, false}},
        {"pointer unknown", [] {}, std::nullopt, {false, false}},
        {"airborne", [&] { c->activity = Activity::airborne; }, over, {false, false}},
        {"on a corner perch", [&] { c->groundOwner = -431005; }, over, {false, false}},
        {"on the corner home", [&] { c->groundOwner = -430003; }, over, {false, false}},
        {"compact mode", [&] { rig.world.setCompact(true); }, over, {false, false}},
    };
    for (const Case& k : cases) {
        c->activity = Activity::idle;
        c->groundOwner = 1;
        rig.world.setCompact(false);
        k.arrange();
        rig.world.cursor = k.mouse;
        rig.overlay->updateClickThrough();
        EXPECT_EQ(rig.windows->accepts, k.accepts) << k.what;
    }

    // Pausing closes every panel at once; un-pausing opens none by itself.
    c->activity = Activity::idle;
    c->groundOwner = 1;
    rig.world.setCompact(false);
    rig.world.cursor = over;
    rig.overlay->updateClickThrough();
    rig.overlay->setPaused(true);
    EXPECT_FALSE(rig.windows->anyAccepts());
    rig.overlay->setPaused(false);
    EXPECT_FALSE(rig.windows->anyAccepts());
    rig.overlay->updateClickThrough();
    EXPECT_TRUE(rig.windows->accepts[1]);

    // Flags are written only when they change.
    const int changes = rig.windows->acceptChanges;
    rig.overlay->updateClickThrough();
    EXPECT_EQ(rig.windows->acceptChanges, changes);
}

TEST(OverlayStage, TheClickableAreaIsTheGrabbableCreaturesOfEachScreen)
{
    OverlayRig rig({{0, 0, 1000, 800}, {1000, 0, 800, 600}});
    rig.standing(1, {300, 0});
    rig.standing(2, {1300, 100});
    auto flying = rig.standing(3, {500, 300});
    flying->activity = Activity::airborne;
    rig.overlay->render();
    ASSERT_EQ(rig.windows->clickable.size(), 2u);
    ASSERT_EQ(rig.windows->clickable[0].size(), 1u);
    ASSERT_EQ(rig.windows->clickable[1].size(), 1u);
    const double w = 32 * 2.7;
    const auto near = [](const Rect& a, const Rect& b) {
        return std::abs(a.x - b.x) < 1e-9 && std::abs(a.y - b.y) < 1e-9 && std::abs(a.w - b.w) < 1e-9 &&
               std::abs(a.h - b.h) < 1e-9;
    };
    EXPECT_TRUE(near(rig.windows->clickable[0][0], {300 - w / 2, 0, w, w}));
    EXPECT_TRUE(near(rig.windows->clickable[1][0], {300 - w / 2, 100, w, w}));  // in screen 1's own points
}

TEST(OverlayStage, RubbingPetsACreatureButNotWhilePausedThoughTheCursorFollows)
{
    for (const bool paused : {false, true}) {
        OverlayRig rig;
        auto c = rig.standing(1, {300, 0});
        rig.overlay->render();
        rig.overlay->setPaused(paused);
        const Vec2 at = OverlayRig::body(*c);
        for (int i = 0; i < 40; ++i)
            rig.overlay->mouseMoved({at.x + (i % 2 ? 15 : -15), at.y});
        EXPECT_EQ(rig.world.cursor, (Vec2{at.x + 15, at.y}));
        const bool petted = std::any_of(rig.world.events.begin(), rig.world.events.end(),
                                        [](const WorldEvent& e) { return e.as<WorldEvent::Petted>() != nullptr; });
        EXPECT_EQ(petted || c->activity == Activity::pet, !paused) << paused;
    }
}

TEST(OverlayStage, APointerThatSweepsOntoACreatureFromAfarDoesNotPetIt)
{
    OverlayRig rig;
    auto c = rig.standing(1, {300, 0});
    rig.overlay->render();
    const Vec2 at = OverlayRig::body(*c);
    const auto petted = [&rig, &c] {
        return c->activity == Activity::pet ||
               std::any_of(rig.world.events.begin(), rig.world.events.end(),
                           [](const WorldEvent& e) { return e.as<WorldEvent::Petted>() != nullptr; });
    };

    // One sampled step of 400 points that ends on the creature, then a still
    // pointer: the desktop it crossed is no rubbing.
    rig.overlay->mouseMoved({at.x + 400, at.y});
    rig.overlay->mouseMoved(at);
    EXPECT_FALSE(petted());
    // Nor is leaving it the same way and coming back.
    rig.overlay->mouseMoved({at.x - 400, at.y});
    rig.overlay->mouseMoved({at.x + 2, at.y});
    EXPECT_FALSE(petted());

    // Short strokes over the creature add up as before.
    for (int i = 0; i < 20 && !petted(); ++i)
        rig.overlay->mouseMoved({at.x + (i % 2 ? 15 : -15), at.y});
    EXPECT_TRUE(petted());
}

// ---- Grove plants and village houses ----

namespace {

class DescribingFX final : public SpectacleRenderer {
public:
    std::vector<std::int64_t> plants, houses;
    void describePlant(std::int64_t i) override { plants.push_back(i); }
    void describeHouse(std::int64_t i) override { houses.push_back(i); }
};

class TreeAt final : public BonsaiRenderer {
public:
    explicit TreeAt(Rect r) : tree(r) {}
    Rect tree;
    int described = 0;
    bool hitsAt(Vec2 p) const override { return tree.contains(p); }
    bool describeAt(Vec2 p) override
    {
        described += tree.contains(p);
        return tree.contains(p);
    }
};

// A leaf pile at 112 on the floor (hit within 25.2 of it, 22.8 up) and two
// overlapping houses in the middle of the screen, the later one on the right.
struct GroveRig {
    OverlayRig rig;
    DescribingFX* fx = nullptr;
    TreeAt* trees = nullptr;

    explicit GroveRig(Rect tree = {})
    {
        auto grove = std::make_shared<Grove>();
        GrovePlant pile;
        pile.kind = GroveKind::leafpile;
        grove->plants.push_back(pile);
        House a;
        a.biome = "moss";
        a.x = 0.5;
        a.w = 60;
        a.h = 50;
        House b = a;
        b.x = 0.52;
        grove->village = {a, b};
        rig.world.grove = grove;
        auto f = std::make_unique<DescribingFX>();
        fx = f.get();
        rig.overlay->install(std::move(f));
        auto t = std::make_unique<TreeAt>(tree);
        trees = t.get();
        rig.overlay->install(std::move(t));
    }
    void press(Vec2 p)
    {
        rig.overlay->mouseDown(p, 1);
        rig.overlay->mouseUp(p, 1);
    }
};

}  // namespace

TEST(OverlayStage, APressOnAGrovePlantOrAVillageHouseAsksItToDescribeItself)
{
    struct Case {
        Vec2 at;
        std::vector<std::int64_t> plants, houses;
    } cases[] = {
        {{112, 10}, {0}, {}},
        {{112 + 25.1, 22.7}, {0}, {}},
        {{112 + 25.3, 10}, {}, {}},  // beyond 0.42 of its width
        {{112, 22.9}, {}, {}},       // above 0.95 of its height
        {{475, 10}, {}, {0}},
        {{515, 10}, {}, {1}},  // both houses: the later one wins
        {{500, 49.9}, {}, {1}},
        {{500, 50}, {}, {}},
        {{700, 10}, {}, {}},
    };
    for (const Case& k : cases) {
        GroveRig g;
        g.rig.overlay->render();
        g.press(k.at);
        EXPECT_EQ(g.fx->plants, k.plants) << k.at.x << "," << k.at.y;
        EXPECT_EQ(g.fx->houses, k.houses) << k.at.x << "," << k.at.y;
    }
}

TEST(OverlayStage, ATreeOverAPlantDescribesTheTreeAndACreatureInFrontIsPressedInstead)
{
    GroveRig g({100, 0, 30, 30});
    g.rig.overlay->render();
    g.press({112, 10});
    EXPECT_EQ(g.trees->described, 1);
    EXPECT_TRUE(g.fx->plants.empty());

    GroveRig front;
    auto c = front.rig.standing(1, {500, 0});
    front.rig.overlay->render();
    front.press(OverlayRig::body(*c));
    EXPECT_TRUE(front.fx->houses.empty());
    EXPECT_TRUE(overlayHasEvent(front.rig.world, 1));
}

TEST(OverlayStage, PlantsAndHousesOpenThePanelAndItsClickableArea)
{
    GroveRig g;
    g.rig.overlay->render();
    const auto& areas = g.rig.windows->clickable.at(0);
    const auto has = [&areas](const Rect& want) {
        return std::any_of(areas.begin(), areas.end(), [&want](const Rect& r) {
            return std::abs(r.x - want.x) < 1e-9 && std::abs(r.y - want.y) < 1e-9 && std::abs(r.w - want.w) < 1e-9 &&
                   std::abs(r.h - want.h) < 1e-9;
        });
    };
    EXPECT_TRUE(has({112 - 25.2, 0, 50.4, 24 * 0.95}));
    EXPECT_TRUE(has({500 - 27, 0, 54, 50}));
    EXPECT_TRUE(has({520 - 27, 0, 54, 50}));

    for (const auto& [at, open] : std::vector<std::pair<Vec2, bool>>{{{112, 10}, true}, {{515, 40}, true}, {{700, 10}, false}}) {
        g.rig.world.cursor = at;
        g.rig.overlay->updateClickThrough();
        EXPECT_EQ(g.rig.windows->accepts[0], open) << at.x;
    }
}

TEST(OverlayStage, WithTheVillageOffItsHousesTakeNoClickAndOpenNoArea)
{
    // The launch turns the village off; houses bought or restored stay in
    // the grove but are not drawn, so the desktop under them keeps its clicks.
    GroveRig g;
    g.rig.world.villageOn = false;
    g.rig.overlay->render();
    const auto& areas = g.rig.windows->clickable.at(0);
    EXPECT_FALSE(std::any_of(areas.begin(), areas.end(), [](const Rect& r) { return r.h == 50; }));
    g.rig.world.cursor = {515, 40};
    g.rig.overlay->updateClickThrough();
    EXPECT_FALSE(g.rig.windows->accepts[0]);
    g.press({515, 10});
    EXPECT_TRUE(g.fx->houses.empty());
    // The grove's plants are not the village: they still answer.
    g.press({112, 10});
    EXPECT_EQ(g.fx->plants, (std::vector<std::int64_t>{0}));
}

TEST(OverlayStage, InCornerModeOnlyTheFeaturedPlantTakesAClick)
{
    GroveRig g;
    GrovePlant second;
    second.kind = GroveKind::leafpile;
    g.rig.world.grove->plants.push_back(second);
    g.rig.world.grove->village.clear();
    g.rig.world.grove->featured = 1;
    g.rig.overlay->render();
    const Vec2 base = g.rig.world.grove->base(1, screen0);
    g.press({base.x, base.y + 5});
    EXPECT_EQ(g.fx->plants, (std::vector<std::int64_t>{1}));

    g.rig.world.grove->featured = -1;  // nothing shown
    g.press({base.x, base.y + 5});
    EXPECT_EQ(g.fx->plants, (std::vector<std::int64_t>{1}));
}

// ---- Bubbles ----

TEST(OverlayStage, ABubbleReplacesTheOldOneFollowsItsCreatureAndFadesWhenItsTimeIsUp)
{
    OverlayRig rig;
    auto c = rig.standing(1, {300, 0});
    rig.overlay->showBubble("too early", 1, 5);  // never drawn yet: dropped
    EXPECT_FALSE(rig.overlay->bubbleLayer(1));
    rig.overlay->render();
    rig.overlay->showBubble("nobody", 99, 5);
    EXPECT_FALSE(rig.overlay->bubbleLayer(99));

    rig.overlay->showBubble("first", 1, 10);
    const auto first = rig.overlay->bubbleLayer(1);
    rig.overlay->showBubble("second", 1, 2);
    const auto bubble = rig.overlay->bubbleLayer(1);
    EXPECT_NE(bubble, first);
    EXPECT_FALSE(first->superlayer());  // replaced at once, without a fade
    EXPECT_EQ(rig.overlay->bubbleText(1), "second");
    EXPECT_EQ(rig.overlay->screenRefs()[0].root->sublayers().back(), bubble);

    c->pos.x = 400;
    rig.now += 1.9;
    rig.overlay->render();
    EXPECT_EQ(bubble->position().x, 400);
    EXPECT_TRUE(rig.overlay->showsBubbles());

    rig.now += 0.2;  // the second text's 2 s are over
    rig.overlay->render();
    EXPECT_FALSE(rig.overlay->bubbleLayer(1));
    EXPECT_FALSE(rig.overlay->showsBubbles());
    EXPECT_TRUE(bubble->superlayer());  // fading
    rig.now += 0.31;
    rig.overlay->render();
    EXPECT_FALSE(bubble->superlayer());
}

// A creature near the top of a screen with a top panel: its bubble stays
// whole below the panel, not under it where the panel's edge cuts it off,
// and where that would cover the creature it goes under its feet.
TEST(OverlayStage, ABubbleNearTheTopStaysBelowATopPanel)
{
    OverlayRig rig({{0, 0, 1000, 800}});
    auto c = rig.standing(1, {500, 640});  // its head 82 points higher, under the highest bubble
    rig.overlay->keepInside({{{0, 0, 1000, 800}, {0, 0, 1000, 770}}});
    rig.overlay->render();
    rig.overlay->showBubble("hello up there", 1, 10);
    const auto bubble = rig.overlay->bubbleLayer(1);
    ASSERT_TRUE(bubble);
    rig.overlay->render();
    EXPECT_EQ(bubble->position().y + bubble->bounds().height, 770 - 4);
    c->pos.y = 740;
    rig.overlay->render();
    EXPECT_EQ(bubble->position().y + bubble->bounds().height, 740 - 4);
}

// The tail's tip: the middle point of the three the outline ends with.
stage::Point bubbleTailTip(const stage::Layer& bubble)
{
    const auto& path = bubble.sublayers()[0]->model().path;
    if (!path || path->elements().size() < 3)
        return {};
    return path->elements()[path->elements().size() - 2].p[0];
}

// A creature hanging at the top centre has no room above it: its bubble
// hangs under its feet with the tail pointing up at it, the text inside the
// body, and goes back above it, tail down, once it is lower again.
TEST(OverlayStage, ABubbleWithNoRoomAboveHangsUnderItsCreatureWithItsTailUp)
{
    OverlayRig rig({{0, 0, 1000, 800}});
    auto c = rig.standing(1, {500, 790});
    rig.overlay->render();
    rig.overlay->showBubble("up here", 1, 10);
    const auto bubble = rig.overlay->bubbleLayer(1);
    ASSERT_TRUE(bubble);
    const double H = bubble->bounds().height;
    const double W = bubble->bounds().width;
    const auto under = [&] {
        EXPECT_EQ(bubble->position().y + H, 790 - 4);  // its top just under the feet
        EXPECT_EQ(bubbleTailTip(*bubble), (stage::Point{W / 2, H - 1}));
        EXPECT_EQ(bubble->sublayers()[1]->frame().y, H - 11);  // the seam's patch under the tail
        EXPECT_EQ(bubble->sublayers()[2]->frame().y, 6);
    };
    under();

    c->pos.y = 300;
    rig.overlay->render();
    EXPECT_GT(bubble->position().y, 300 + c->species.frameHeight * c->species.scale * 0.95);
    EXPECT_EQ(bubbleTailTip(*bubble), (stage::Point{W / 2, 1}));
    EXPECT_EQ(bubble->sublayers()[1]->frame().y, 8);
    EXPECT_EQ(bubble->sublayers()[2]->frame().y, 13);

    c->pos.y = 790;
    rig.overlay->render();
    under();
}

// What a creature holds or wears is drawn under its bubble, not over the
// text: the crown and the waiting lantern come before the bubble's text in
// the screen's drawing order.
TEST(OverlayStage, ABubbleIsDrawnOverTheCreaturesProps)
{
    OverlayRig rig;
    auto c = rig.standing(1, {300, 100});
    c->job = Job{};
    c->job->kind = Job::Kind::claude;
    c->job->phase = Job::Phase::working;
    c->job->needsYou = true;
    rig.world.crowned.insert(1);
    rig.overlay->render();
    rig.overlay->showBubble("look at my crown", 1, 10);
    rig.overlay->render();
    const auto bubble = rig.overlay->bubbleLayer(1);
    ASSERT_TRUE(bubble);
    const auto root = rig.overlay->screenRefs()[0].root;
    const stage::DisplayList list = stage::buildDisplayList(rig.overlay->stage(), root);
    std::optional<std::size_t> text;
    std::vector<std::string> drawnOver;  // everything of the troupe drawn after the text
    std::size_t props = 0;
    for (std::size_t i = 0; i < list.items.size(); ++i) {
        const auto& layer = list.items[i].layer;
        if (layer == bubble->sublayers()[2])
            text = i;
        else if (text && layer->name().find("bubble") == std::string::npos && layer->superlayer() != bubble)
            drawnOver.push_back(layer->name());
        if (layer->name().find("propLayers") != std::string::npos ||
            layer->name().find("moodLayers") != std::string::npos)
            ++props;
    }
    ASSERT_TRUE(text);
    EXPECT_EQ(props, 2u);  // the crown and the lantern are there to be covered
    EXPECT_TRUE(drawnOver.empty()) << drawnOver.front();
}

TEST(OverlayStage, ABubbleGoesWithItsCreatureButOneAtHomeKeepsItsBubble)
{
    OverlayRig rig;
    auto c = rig.standing(1, {300, 0});
    rig.standing(2, {600, 0});
    rig.overlay->render();
    rig.overlay->showBubble("bye", 1, 10);
    rig.overlay->showBubble("home", 2, 10);
    rig.world.creatures[1]->homeUntil = 20.0;
    rig.world.creatures.erase(rig.world.creatures.begin());
    rig.overlay->render();
    EXPECT_FALSE(rig.overlay->bubbleLayer(1));
    EXPECT_TRUE(rig.overlay->bubbleLayer(2));
}

TEST(OverlayStage, BubbleTextIsShownAsPlainTextAndWrapsAtItsWidth)
{
    OverlayRig rig;
    rig.standing(1, {500, 0});
    rig.overlay->render();
    const std::string markup = "<b>bold</b> &amp; <img src=x>";
    rig.overlay->showBubble(markup, 1, 5);
    const auto bubble = rig.overlay->bubbleLayer(1);
    ASSERT_EQ(bubble->sublayers().size(), 3u);
    EXPECT_EQ(bubble->sublayers()[2]->text().string, markup);
    EXPECT_TRUE(bubble->sublayers()[2]->text().wraps);

    // The fixed metrics make every character 6.5 points wide at 13 points.
    rig.overlay->showBubble(std::string(100, 'a') + " " + std::string(10, 'b'), 1, 5);
    const double W = rig.overlay->bubbleLayer(1)->bounds().width;
    EXPECT_GT(W, 240);
    EXPECT_LE(W, 266);
    rig.overlay->showBubble("hi", 1, 5);
    EXPECT_EQ(rig.overlay->bubbleLayer(1)->bounds().width, 13 + 26);
}

TEST(OverlayStage, HoveringOverAWorkerShowsItsJobAfterAMomentAndAgainEveryEightSeconds)
{
    OverlayRig rig;
    auto worker = rig.standing(1, {300, 0});
    worker->job = Job(Craft::garden, Job::Kind::hobby, std::nullopt, 1, 0);
    rig.standing(2, {700, 0});
    std::vector<bool> dozing;
    rig.overlay->describeJob = [&](const Job&, bool d) {
        dozing.push_back(d);
        return std::string("tending");
    };
    rig.overlay->render();

    rig.world.cursor = OverlayRig::body(*worker);
    rig.overlay->render();  // the hover begins
    rig.now += 0.6;
    rig.overlay->render();
    EXPECT_FALSE(rig.overlay->bubbleLayer(1));
    rig.now += 0.01;
    rig.overlay->render();
    EXPECT_EQ(rig.overlay->bubbleText(1), "tending");
    rig.now += 4;
    rig.overlay->render();
    EXPECT_FALSE(rig.overlay->bubbleLayer(1));
    rig.now += 4.1;
    worker->activity = Activity::work;
    worker->workPose = "sleep";
    rig.overlay->render();
    EXPECT_EQ(rig.overlay->bubbleText(1), "tending");
    EXPECT_EQ(dozing, (std::vector<bool>{false, true}));

    // A creature without a job shows nothing.
    rig.world.cursor = OverlayRig::body(*rig.world.creatures[1]);
    rig.now += 20;
    rig.overlay->render();
    rig.now += 1;
    rig.overlay->render();
    EXPECT_FALSE(rig.overlay->bubbleLayer(2));
    EXPECT_FALSE(rig.overlay->hovered());
}

TEST(OverlayStage, ASleeperPuffsAboveItselfEveryOnePointSixSeconds)
{
    OverlayRig rig;
    auto c = rig.standing(1, {300, 0});
    c->activity = Activity::sleep;
    const auto puffs = [&rig] {
        int n = 0;
        for (const auto& l : rig.overlay->screenRefs()[0].root->sublayers())
            n += l->contents() == Effects::zzz();
        return n;
    };
    rig.overlay->render();
    EXPECT_EQ(puffs(), 1);
    std::shared_ptr<stage::Layer> first;
    for (const auto& l : rig.overlay->screenRefs()[0].root->sublayers())
        if (l->contents() == Effects::zzz())
            first = l;
    rig.now += 1.39;
    rig.overlay->render();
    EXPECT_EQ(puffs(), 1);  // still rising, and no second one yet
    rig.now += 0.11;
    rig.overlay->render();
    EXPECT_EQ(puffs(), 0);  // the first has risen and gone
    EXPECT_FALSE(first->superlayer());
    rig.now += 0.11;
    rig.overlay->render();
    EXPECT_EQ(puffs(), 1);  // 1.6 s after the first, the second is out
    c->activity = Activity::idle;
    rig.now += 5;
    rig.overlay->render();
    EXPECT_EQ(puffs(), 0);
}
