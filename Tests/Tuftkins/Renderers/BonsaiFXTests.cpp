// The bonsai renderer on the headless panels with a hand-moved media clock and
// a fixed wall clock: the tree pass (image keys, tags, glow, carried pot,
// arrival burst), the hit test and the card, the event reactions, brackets,
// ledges and ivy, nests and birds, fireflies and lanterns.

#include "Overlay/OverlayRig.h"
#include "Renderers/Bonsai/BonsaiFX.h"
#include "Renderers/Bonsai/BonsaiText.h"

#include "Layer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using LayerRef = std::shared_ptr<stage::Layer>;

constexpr double bonsaiWall = 1'800'000'000;  // the wall clock of every test

BonsaiFX& bonsai(OverlayRig& rig)
{
    auto* fx = dynamic_cast<BonsaiFX*>(&rig.overlay->bonsaiFX());
    if (!fx)
        throw std::runtime_error("the stage made no bonsai renderer");
    return *fx;
}

// A hand-made shape: a pot 20 wide and 6 deep, two limbs, and pads for
// branches 0 and 1 and the crown; bounds 60 wide, 70 high.
BonsaiLayout bonsaiShape()
{
    BonsaiLayout l;
    l.trunk = {{0, 0}, {0, 20}, {0, 40}};
    l.limbs = {{{{0, 18}, {-12, 24}, {-22, 28}}, 4}, {{{0, 24}, {10, 30}, {16, 34}}, 3}};
    l.pads = {{{-22, 30}, 10, 5, 0, {}, {}}, {{16, 36}, 9, 5, 1, {}, {}}, {{0, 50}, 14, 7, -1, {}, {}}};
    l.potWidth = 20;
    l.potHeight = 6;
    l.thickness = 6;
    l.bounds = {-30, -6, 60, 70};
    return l;
}

Bonsai& bonsaiPlant(OverlayRig& rig, const std::string& project, Vec2 base, double scale = 1,
                    std::int64_t slot = -1, std::optional<std::int64_t> window = std::nullopt)
{
    Bonsai tree = Bonsai::planted(project, bonsaiWall - 36 * 3600);
    tree.branches = {{1, 3, 0, 0}, {-1, 2, 0, 0}};
    tree.sessions = 2;
    rig.world.bonsaiBook.trees.push_back(tree);
    BonsaiPlacement p;
    p.project = project;
    p.base = base;
    p.scale = scale;
    p.windowID = window;
    p.slot = slot;
    p.layout = bonsaiShape();
    p.index = static_cast<std::int64_t>(rig.world.bonsaiPlacements.size());
    rig.world.bonsaiPlacements.push_back(p);
    return rig.world.bonsaiBook.trees.back();
}

std::shared_ptr<Creature> bonsaiWorker(OverlayRig& rig, std::int64_t id, const std::string& project, Job::Phase phase,
                                       Job::Kind kind = Job::Kind::claude)
{
    auto c = rig.standing(id, {200, 0});
    c->job = Job(Craft::garden, kind, std::nullopt, 1, 0);
    c->job->label = project;
    c->job->phase = phase;
    return c;
}

struct BonsaiRig : OverlayRig {
    BonsaiRig() : OverlayRig({screen0}, [] { return 0.5; })
    {
        world.wallClock = bonsaiWall;
        world.month = 6;
    }
    BonsaiFX& fx() { return bonsai(*this); }
    std::size_t particles() const { return rootLayersNamed(*this, "fx").size(); }
    std::vector<LayerRef> named(const std::string& name) const { return rootLayersNamed(*this, name); }
    void advance(double dt)
    {
        now += dt;
        overlay->stage().advance(now);
    }
};

}  // namespace

TEST(BonsaiFX, TheStageMakesTheRendererAndAFrameRunsTheSevenPassesInOrder)
{
    BonsaiRig rig;
    std::vector<std::string> ran;
    rig.fx().onPass = [&](std::string_view name) { ran.emplace_back(name); };
    rig.overlay->render();
    EXPECT_EQ(ran, (std::vector<std::string>{"renderBrackets", "renderTrees", "renderIvy", "renderLedges",
                                             "renderNests", "renderNightLife", "renderWaitLanterns"}));
}

TEST(BonsaiFX, ATreeIsPaintedOnceByKeyAnchoredAtItsBaseWithThreePointPixels)
{
    BonsaiRig rig;
    bonsaiPlant(rig, "alpha", {300.4, 200.6}, 0.8333);
    rig.overlay->render();
    const auto& t = rig.fx().tables();
    ASSERT_EQ(t.trees.count("alpha"), 1u);
    const auto& tree = t.trees.at("alpha");
    // Painted at the scale rounded to twentieths, 36 hours old at a whole day.
    ASSERT_TRUE(tree.layer->contents());
    const Image& image = *tree.layer->contents();
    const Bonsai& record = rig.world.bonsaiBook.trees[0];
    const auto layout = BonsaiFX::artLayout(rig.world.bonsaiPlacements[0].layout);
    EXPECT_EQ(image, *BonsaiArt::image(BonsaiFX::artTree(record), layout, 0.85, 6, false, 1).image);
    EXPECT_EQ(tree.layer->bounds().width, 3.0 * image.width());
    EXPECT_EQ(tree.layer->bounds().height, 3.0 * image.height());
    const double k = 0.85 / 3;  // the painter's pixels per layout unit
    EXPECT_EQ(image.width(), static_cast<int>(std::ceil(60 * k)));
    EXPECT_EQ(tree.layer->position(), (stage::Point{300, 201}));
    EXPECT_DOUBLE_EQ(tree.layer->anchorPoint().x, (30 * k) / image.width());
    EXPECT_DOUBLE_EQ(tree.layer->zPosition(), 2);
    EXPECT_NE(tree.layer->animation("sway"), nullptr);
    EXPECT_NE(tree.layer->animation("pop"), nullptr);
    EXPECT_TRUE(tree.tag->isHidden());

    // A frame with nothing changed paints nothing: the same picture stays.
    const auto before = tree.layer->contents();
    rig.overlay->render();
    EXPECT_EQ(rig.fx().tables().trees.at("alpha").layer->contents(), before);
    EXPECT_EQ(rig.fx().tables().images.size(), 1u);

    // Within the day, the tree stays as it is; a new day of age repaints.
    rig.world.wallClock += 3600;
    rig.overlay->render();
    EXPECT_EQ(rig.fx().tables().trees.at("alpha").layer->contents(), before);
    rig.world.bonsaiPlacements[0].scale = 1;
    rig.world.wallClock += 86400;
    rig.overlay->render();
    EXPECT_EQ(*rig.fx().tables().trees.at("alpha").layer->contents(),
              *BonsaiArt::image(BonsaiFX::artTree(record), layout, 1, 6, false, 2).image);
}

// Whatever the painter reads changes the picture at once: the layout (edits,
// blooms, fruit, branches, sessions and commits all shape it), the tree's
// record, the month, day and night, the rounded scale and the whole days of
// age; what it does not read (minutes, the last visit) repaints nothing.
TEST(BonsaiFX, ATreeIsRepaintedWhenAnythingItsPainterReadsChanges)
{
    struct Case {
        const char* name;
        std::function<void(BonsaiRig&)> change;
        bool repaints;
    };
    const std::vector<Case> cases{
        {"a pad grows", [](BonsaiRig& r) { r.world.bonsaiPlacements[0].layout.pads[0].rx += 3; }, true},
        {"a fruit on a pad",
         [](BonsaiRig& r) { r.world.bonsaiPlacements[0].layout.pads[2].fruit.push_back({1, 52}); }, true},
        {"a milestone", [](BonsaiRig& r) { r.world.bonsaiBook.trees[0].milestones.push_back("first"); }, true},
        {"autumn", [](BonsaiRig& r) { r.world.month = 10; }, true},
        {"night", [](BonsaiRig& r) { r.world.isNight = true; }, true},
        {"a scale a hair larger", [](BonsaiRig& r) { r.world.bonsaiPlacements[0].scale = 1.01; }, false},
        {"a twentieth larger", [](BonsaiRig& r) { r.world.bonsaiPlacements[0].scale = 1.05; }, true},
        {"minutes", [](BonsaiRig& r) { r.world.bonsaiBook.trees[0].minutes += 30; }, false},
        {"an hour older", [](BonsaiRig& r) { r.world.wallClock += 3600; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BonsaiRig rig;
        bonsaiPlant(rig, "alpha", {300, 200});
        rig.overlay->render();
        const auto before = rig.fx().tables().trees.at("alpha").layer->contents();
        c.change(rig);
        rig.overlay->render();
        EXPECT_EQ(rig.fx().tables().trees.at("alpha").layer->contents() != before, c.repaints);
    }
}

// A session that brings a higher commit count makes the tree taller at once:
// its picture follows the layout the model worked out, and so does its click area.
TEST(BonsaiFX, ATreeRepaintedWithTheStatureItsCommitsGiveIt)
{
    BonsaiRig rig;
    rig.world.bonsaiStart("alpha", "s1", std::nullopt, 300.0, std::nullopt, std::nullopt);
    rig.overlay->render();
    const auto& trees = rig.fx().tables().trees;
    ASSERT_EQ(trees.count("alpha"), 1u);
    const auto before = trees.at("alpha").layer->contents();
    const BonsaiLayout small = rig.world.bonsaiPlacements.at(0).layout;

    rig.world.bonsaiStart("alpha", "s1", std::nullopt, 300.0, 5000, std::nullopt);
    const BonsaiPlacement& grown = rig.world.bonsaiPlacements.at(0);
    ASSERT_NE(grown.layout.bounds.h, small.bounds.h);
    rig.overlay->render();
    const auto after = trees.at("alpha").layer->contents();
    EXPECT_NE(after, before);
    const auto record = rig.world.bonsaiBook["alpha"];
    ASSERT_TRUE(record);
    EXPECT_EQ(*after, *BonsaiArt::image(BonsaiFX::artTree(*record), BonsaiFX::artLayout(grown.layout),
                                        BonsaiText::keyScale(grown.scale), 6, false,
                                        std::trunc(record->ageDays(rig.world.wallClock)))
                           .image);
}

// A tree converts its layout for the painter once, not at every frame: the
// shape it keeps lives on until the placement's layout changes.
TEST(BonsaiFX, ATreeConvertsItsLayoutOnlyWhenTheLayoutChanges)
{
    BonsaiRig rig;
    bonsaiPlant(rig, "alpha", {300, 200});
    rig.overlay->render();
    const auto& trees = rig.fx().tables().trees;
    const auto first = trees.at("alpha").shape;
    ASSERT_TRUE(first);
    rig.world.isNight = true;
    rig.overlay->render();
    EXPECT_EQ(trees.at("alpha").shape, first);

    rig.world.bonsaiPlacements[0].layout.pads[1].ry += 2;
    rig.overlay->render();
    ASSERT_NE(trees.at("alpha").shape, first);
    EXPECT_EQ(*trees.at("alpha").shape, BonsaiFX::artLayout(rig.world.bonsaiPlacements[0].layout));
}

TEST(BonsaiFX, TheImageCacheIsEmptiedWhenItWouldPassSixtyOneImages)
{
    BonsaiRig rig;
    bonsaiPlant(rig, "alpha", {300, 200});
    for (int i = 0; i < 61; ++i) {
        rig.world.bonsaiPlacements[0].layout.potWidth = 20 + i;
        rig.overlay->render();
    }
    EXPECT_EQ(rig.fx().tables().images.size(), 61u);
    rig.world.bonsaiPlacements[0].layout.potWidth = 100;
    rig.overlay->render();
    EXPECT_EQ(rig.fx().tables().images.size(), 1u);
}

TEST(BonsaiFX, ANurseryTreeShowsItsTagCutAfterSeventeenCharacters)
{
    BonsaiRig rig;
    bonsaiPlant(rig, "eighteen-chars-abc", {100, 300}, 1, 0);
    bonsaiPlant(rig, "nineteen-chars-abcd", {400, 300}, 1, 1);
    rig.overlay->render();
    const auto& whole = rig.fx().tables().trees.at("eighteen-chars-abc");
    const auto& cut = rig.fx().tables().trees.at("nineteen-chars-abcd");
    EXPECT_FALSE(whole.tag->isHidden());
    EXPECT_EQ(whole.tag->text().string, "eighteen-chars-abc");
    EXPECT_EQ(cut.tag->text().string, "nineteen-chars-ab\u2026");
    EXPECT_EQ(whole.tag->text().font.size, 8);
    EXPECT_DOUBLE_EQ(whole.layer->zPosition(), -3);
    EXPECT_EQ(whole.tag->position(), (stage::Point{100, 300 - 6 - 9}));
    // Width: the smaller of the text's estimate and the pot plus 30.
    EXPECT_DOUBLE_EQ(whole.tag->bounds().width, std::min(0.64 * 8 * 18 + 12, 20.0 + 30));
}

// The tag is laid out from what it reads, not with the tree's picture: a live
// tree set down in the nursery keeps its picture, and its tag turns to the
// nursery's smaller letters.
TEST(BonsaiFX, ATreeMovedToTheNurseryTakesTheSmallerTagThoughItsPictureStays)
{
    BonsaiRig rig;
    bonsaiPlant(rig, "eighteen-chars-abc", {100, 300});
    rig.overlay->render();
    const auto& tree = rig.fx().tables().trees.at("eighteen-chars-abc");
    EXPECT_EQ(tree.tag->text().font.size, 9);
    const auto picture = tree.layer->contents();

    rig.world.bonsaiPlacements[0].slot = 0;
    rig.overlay->render();
    EXPECT_EQ(tree.layer->contents(), picture);
    EXPECT_FALSE(tree.tag->isHidden());
    EXPECT_EQ(tree.tag->text().font.size, 8);
    EXPECT_DOUBLE_EQ(tree.tag->bounds().height, 8 + 5);
}

TEST(BonsaiFX, FruitGlowsAtNightOnlyAndDayAndNightRepaint)
{
    BonsaiRig rig;
    Bonsai& tree = bonsaiPlant(rig, "alpha", {300, 200});
    tree.branches[0].fruit = 2;
    rig.overlay->render();
    const auto& layer = rig.fx().tables().trees.at("alpha").layer;
    EXPECT_EQ(layer->model().shadowOpacity, 0);
    rig.world.isNight = true;
    rig.overlay->render();
    EXPECT_DOUBLE_EQ(layer->model().shadowOpacity, 0.55);
    EXPECT_DOUBLE_EQ(layer->model().shadowRadius, 7);
    rig.world.bonsaiBook.trees[0].branches[0].fruit = 0;
    rig.overlay->render();
    EXPECT_EQ(layer->model().shadowOpacity, 0);
}

TEST(BonsaiFX, ATravellingWorkerCarriesThePotAndTheTreePopsInWithABurstWhenItWorks)
{
    BonsaiRig rig;
    bonsaiPlant(rig, "alpha", {300, 200});
    auto w = bonsaiWorker(rig, 1, "alpha", Job::Phase::travel);
    w->facing = -1;
    rig.overlay->render();
    const auto& t = rig.fx().tables();
    EXPECT_EQ(t.trees.count("alpha"), 0u);
    ASSERT_EQ(t.carried.count(1), 1u);
    const auto pot = t.carried.at(1);
    EXPECT_EQ(pot->bounds(), (stage::Rect{0, 0, 21, 24}));
    EXPECT_EQ(pot->position(), (stage::Point{196, std::round(w->species.frameHeight * w->species.scale + 2)}));
    EXPECT_EQ(pot->transform(), stage::Transform::scale(-1, 1));
    EXPECT_EQ(rig.particles(), 0u);

    w->job->phase = Job::Phase::working;
    rig.overlay->render();
    EXPECT_EQ(t.carried.count(1), 0u);
    EXPECT_NE(pot->animation("fade"), nullptr);
    EXPECT_EQ(t.trees.count("alpha"), 1u);
    EXPECT_EQ(rig.particles(), 8u);
    EXPECT_TRUE(t.moveBurst.empty());
    rig.overlay->render();
    EXPECT_EQ(rig.particles(), 8u);  // once
}

TEST(BonsaiFX, AHobbyLabelledWithTheProjectCarriesNothingAndMakesNoNestOrLantern)
{
    BonsaiRig rig;
    bonsaiPlant(rig, "alpha", {300, 200});
    auto w = bonsaiWorker(rig, 1, "alpha", Job::Phase::travel, Job::Kind::hobby);
    w->job->workSeconds = 8000;
    w->job->needsYou = true;
    rig.overlay->render();
    EXPECT_TRUE(rig.fx().tables().carried.empty());
    EXPECT_TRUE(rig.fx().tables().nests.empty());
    EXPECT_TRUE(rig.fx().tables().waitLanterns.empty());
    EXPECT_EQ(rig.fx().tables().trees.count("alpha"), 1u);
}

TEST(BonsaiFX, HitFindsThePotAndPadsAndTheLaterPlacementWins)
{
    BonsaiRig rig;
    bonsaiPlant(rig, "alpha", {300, 200}, 2);
    const auto& fx = rig.fx();
    EXPECT_TRUE(fx.hit({300 + 2 * 9, 200 - 2 * 1}));        // 1 unit below the foot, inside the pot's half width
    EXPECT_FALSE(fx.hit({300 + 2 * 11, 200 - 2 * 1}));      // beside the pot
    EXPECT_FALSE(fx.hit({300 + 2 * 5, 200 + 2 * 5}));       // above the pot line, outside every pad
    EXPECT_TRUE(fx.hit({300 - 2 * 22, 200 + 2 * 30}));      // a pad's centre
    EXPECT_TRUE(fx.hit({300 + 2 * 10.5, 200 + 2 * 50}));    // the crown pad, inside its margin
    EXPECT_FALSE(fx.hit({300 + 2 * 16, 200 + 2 * 50}));

    bonsaiPlant(rig, "beta", {300, 200}, 2);
    EXPECT_EQ(fx.hit({300, 199})->project, "beta");
    EXPECT_EQ(fx.hit({800, 700}), std::nullopt);
}

TEST(BonsaiFX, AClickOnTheTreeShowsItsCardAndOneBesideItFallsThrough)
{
    BonsaiRig rig;
    std::vector<double> dates;
    rig.overlay->install(std::make_unique<BonsaiFX>(*rig.overlay, rig.world, [&] { return rig.now; },
                                                    [] { return 0.5; }, [&](double t) {
                                                        dates.push_back(t);
                                                        return std::string("Jan 2, 2027");
                                                    }));
    Bonsai& tree = bonsaiPlant(rig, "alpha", {300, 200}, 2);
    tree.minutes = 90;
    rig.overlay->render();
    const auto shapes = rig.overlay->bonsaiFX().hitShapes();
    ASSERT_FALSE(shapes.empty());
    for (const HitShape& s : shapes)
        for (const Vec2 corner : {Vec2{s.rect.minX() + 0.01, s.rect.minY() + 0.01}, Vec2{s.rect.maxX() - 0.01, s.rect.maxY() - 0.01}})
            EXPECT_TRUE(bonsai(rig).hit(corner)) << corner.x << "," << corner.y;

    rig.overlay->mouseDown({300 + 2 * 60, 200 + 2 * 10}, 1);
    EXPECT_TRUE(rig.named("fx.floatText").empty());
    rig.overlay->mouseDown({300, 201}, 1);
    const auto texts = rig.named("fx.floatText");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0]->text().string,
              std::string(BonsaiText::card(rig.world.bonsaiBook.trees[0], "Jan 2, 2027")));
    EXPECT_EQ(texts[0]->position(), (stage::Point{300, 200 + 64 * 2 + 18}));
    EXPECT_EQ(dates, std::vector<double>{bonsaiWall - 36 * 3600});
    EXPECT_EQ(bonsai(rig).tables().trees.at("alpha").layer->animation("boing") != nullptr, true);
}

TEST(BonsaiFX, EventBurstsAndBouncesFollowTheirKind)
{
    BonsaiRig rig;
    bonsaiPlant(rig, "alpha", {300, 200});
    rig.overlay->render();
    auto& fx = rig.fx();
    const LayerRef tree = fx.tables().trees.at("alpha").layer;

    fx.handle({BonsaiEvent::Grew{"alpha", "leaf", 7}});  // no pad of its own: the crown
    EXPECT_EQ(rig.particles(), 2u);
    EXPECT_EQ(tree->animation("boing"), nullptr);
    fx.handle({BonsaiEvent::Grew{"alpha", "fruit", 0}});
    EXPECT_EQ(rig.particles(), 2u + 7u);
    fx.handle({BonsaiEvent::Grew{"alpha", "bloom", 1}});
    EXPECT_EQ(rig.particles(), 9u + 5u);
    fx.handle({BonsaiEvent::Sprouted{"alpha", 1}});
    EXPECT_EQ(rig.particles(), 14u + 6u);
    EXPECT_NE(tree->animation("boing"), nullptr);
    fx.handle({BonsaiEvent::Sprouted{"alpha", 5}});  // no such limb
    EXPECT_EQ(rig.particles(), 20u);
    fx.handle({BonsaiEvent::Milestone{"alpha", "100 edits"}});
    EXPECT_EQ(rig.particles(), 20u + 18u);
    const auto texts = rig.named("fx.floatText");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0]->text().string, "alpha \u00b7 100 edits");
    fx.handle({BonsaiEvent::Grew{"nobody", "leaf", 0}});
    EXPECT_EQ(rig.particles(), 38u);
}

TEST(BonsaiFX, ShedBurstsAtTheFirstTenPadsAndTravellingTreesShowNothing)
{
    BonsaiRig rig;
    bonsaiPlant(rig, "alpha", {300, 200});
    auto& pads = rig.world.bonsaiPlacements[0].layout.pads;
    while (pads.size() < 14)
        pads.push_back(pads.back());
    rig.overlay->render();
    rig.fx().handle({BonsaiEvent::Shed{"alpha"}});
    EXPECT_EQ(rig.particles(), 20u);

    BonsaiRig travel;
    bonsaiPlant(travel, "alpha", {300, 200});
    bonsaiWorker(travel, 1, "alpha", Job::Phase::travel);
    travel.fx().handle({BonsaiEvent::Planted{"alpha"}, BonsaiEvent::Sprouted{"alpha", 0},
                        BonsaiEvent::Moved{"alpha", true}});
    EXPECT_EQ(travel.particles(), 0u);
    EXPECT_EQ(travel.fx().tables().moveBurst, (std::set<std::string>{"alpha"}));
    // A resting tree shows its events even while a worker of its project travels.
    travel.world.bonsaiPlacements[0].slot = 0;
    travel.fx().handle({BonsaiEvent::Sprouted{"alpha", 0}});
    EXPECT_EQ(travel.particles(), 6u);
}

TEST(BonsaiFX, RebuildDropsTheTreeAndFixtureLayersAndKeepsTheImages)
{
    BonsaiRig rig;
    bonsaiPlant(rig, "alpha", {300, 200});
    rig.overlay->render();
    const auto old = rig.fx().tables().trees.at("alpha").layer;
    rig.overlay->rebuildScreens();
    EXPECT_TRUE(rig.fx().tables().trees.empty());
    EXPECT_EQ(old->superlayer(), nullptr);
    rig.overlay->render();
    const auto& made = rig.fx().tables().trees.at("alpha");
    EXPECT_NE(made.layer, old);
    EXPECT_EQ(made.layer->contents(), old->contents());
    EXPECT_NE(made.layer->animation("pop"), nullptr);
}

TEST(BonsaiFX, BracketsSitUnderNurseryTreesMirroredOnTheRightSide)
{
    BonsaiRig rig;
    bonsaiPlant(rig, "alpha", {0, 0}, 1, 0);
    bonsaiPlant(rig, "beta", {0, 0}, 1, 1);
    rig.overlay->render();
    const auto& brackets = rig.fx().tables().brackets;
    ASSERT_EQ(brackets.size(), 2u);
    const auto shelf = rig.world.nurseryBracket(0);
    ASSERT_TRUE(shelf);
    const auto& b0 = brackets.at(0);
    EXPECT_DOUBLE_EQ(b0.layer->zPosition(), -4);
    const int w = static_cast<int>(shelf->maxX - shelf->minX);
    EXPECT_EQ(b0.layer->bounds().width, 3.0 * std::max(w / 3, 10));
    const bool right = rig.world.nurserySide() >= 0;
    EXPECT_EQ(b0.layer->transform(), stage::Transform::scale(right ? -1 : 1, 1));
    EXPECT_DOUBLE_EQ(b0.layer->position().y, std::round(shelf->y + 3));
    EXPECT_DOUBLE_EQ(b0.layer->position().x, std::round(right ? shelf->maxX : shelf->minX));
    EXPECT_EQ(*b0.layer->contents(), *BonsaiArt::bracket(w / 3, false));
    // Odd slots hang vines: their pictures differ from the even slots' ones.
    EXPECT_NE(*b0.layer->contents(), *brackets.at(1).layer->contents());

    const LayerRef layer = b0.layer;
    rig.world.bonsaiPlacements.clear();
    rig.overlay->render();
    EXPECT_TRUE(rig.fx().tables().brackets.empty());
    EXPECT_NE(layer->animation("fade"), nullptr);
}

TEST(BonsaiFX, LedgesBurstOnceWhenMadeAndMirrorOnTheLeftOfTheWindow)
{
    BonsaiRig rig;
    TerminalLedge right{1, 9, 1, 0, {-470001, Surface::Kind::shelf, 500, 610, 680}};
    TerminalLedge left{1, 9, -1, 1, {-470002, Surface::Kind::shelf, 450, 330, 400}};
    rig.world.terminalLedges = {right, left};
    rig.overlay->render();
    EXPECT_EQ(rig.particles(), 8u);
    const auto& ledges = rig.fx().tables().ledges;
    const LayerRef r = ledges.at(-470001).layer;
    const LayerRef l = ledges.at(-470002).layer;
    EXPECT_EQ(r->bounds(), (stage::Rect{0, 0, 75, 30}));
    EXPECT_EQ(r->anchorPoint(), (stage::Point{0, 0.7}));
    EXPECT_EQ(r->position(), (stage::Point{610, 500}));
    EXPECT_EQ(r->transform(), stage::Transform::scale(1, 1));
    EXPECT_EQ(l->position(), (stage::Point{400, 450}));
    EXPECT_EQ(l->transform(), stage::Transform::scale(-1, 1));
    EXPECT_DOUBLE_EQ(r->zPosition(), 1.4);
    rig.overlay->render();
    EXPECT_EQ(rig.particles(), 8u);
    rig.world.terminalLedges = {right};
    rig.overlay->render();
    EXPECT_EQ(rig.fx().tables().ledges.count(-470002), 0u);
    EXPECT_NE(l->animation("fade"), nullptr);
}

TEST(BonsaiFX, IvyGrowsAlongAWorkedWindowInFifteenPointSteps)
{
    BonsaiRig rig;
    rig.world.windows[9] = {100, 100, 600, 300};
    auto w = rig.standing(1, {200, 400});
    w->job = Job(Craft::garden, Job::Kind::claude, 9, 1, 0);
    w->job->phase = Job::Phase::working;
    w->job->workSeconds = 22.4;
    rig.overlay->render();
    EXPECT_TRUE(rig.fx().tables().ivy.empty());
    w->job->workSeconds = 22.5;
    rig.overlay->render();
    ASSERT_EQ(rig.fx().tables().ivy.count(1), 1u);
    const auto& ivy = rig.fx().tables().ivy.at(1);
    // The right gap (300) is larger than the left (100): it grows rightwards from the left end.
    EXPECT_EQ(*ivy.layer->contents(), *BonsaiArt::ivy(5, 9));
    EXPECT_EQ(ivy.layer->position(), (stage::Point{104, 398}));
    EXPECT_EQ(ivy.layer->bounds().width, 15);
    w->job->workSeconds = 5000;
    rig.overlay->render();
    EXPECT_EQ(*rig.fx().tables().ivy.at(1).layer->contents(), *BonsaiArt::ivy(195, 9));  // 592 points: 39 steps of 15

    // A tree on the window: the strand starts 6 points beyond the pot.
    bonsaiPlant(rig, "alpha", {200, 400}, 1, -1, 9);
    rig.overlay->render();
    EXPECT_EQ(rig.fx().tables().ivy.at(1).layer->position().x, 200 + 10 + 6);
    w->job->phase = Job::Phase::leaving;
    rig.overlay->render();
    EXPECT_TRUE(rig.fx().tables().ivy.empty());
}

// A window in front hides the worked window's top where it covers it: the
// ivy grows only along what shows (drawn on, it would hang in the air over
// the window in front, a maximised one say).
TEST(BonsaiFX, IvyGrowsOnlyAlongTheStretchOfTheTopNoWindowInFrontCovers)
{
    struct Case {
        const char* name;
        Rect front;
        std::optional<int> lengthPx;  // none: no ivy
    };
    // The worked window's top is y 400 from x 100 to 700; the ivy starts at 104.
    const std::vector<Case> cases{
        {"maximised over it", {0, 0, 1000, 780}, std::nullopt},
        {"over its left end, where the ivy starts", {50, 300, 100, 200}, std::nullopt},
        {"over its right part", {400, 300, 400, 200}, 95},  // 296 points: 19 steps of 15
        {"lower down, clear of its top", {400, 100, 400, 290}, 195},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BonsaiRig rig;
        rig.world.setEnvironment({screen0}, {window(3, c.front), window(9, {100, 100, 600, 300})}, {});
        auto w = rig.standing(1, {200, 400});
        w->job = Job(Craft::garden, Job::Kind::claude, 9, 1, 0);
        w->job->phase = Job::Phase::working;
        w->job->workSeconds = 5000;
        rig.overlay->render();
        const auto& ivy = rig.fx().tables().ivy;
        if (!c.lengthPx) {
            EXPECT_TRUE(ivy.empty());
            continue;
        }
        ASSERT_EQ(ivy.count(1), 1u);
        EXPECT_EQ(*ivy.at(1).layer->contents(), *BonsaiArt::ivy(*c.lengthPx, 9));
        EXPECT_EQ(ivy.at(1).layer->position(), (stage::Point{104, 398}));
    }
}

TEST(BonsaiFX, ANestComesAtAnHourAndBirdsFromTwoHours)
{
    BonsaiRig rig;
    bonsaiPlant(rig, "alpha", {300, 200});
    auto w = bonsaiWorker(rig, 1, "alpha", Job::Phase::working);
    w->job->workSeconds = 3599;
    rig.overlay->render();
    EXPECT_TRUE(rig.fx().tables().nests.empty());
    w->job->workSeconds = 3600;
    rig.overlay->render();
    ASSERT_EQ(rig.fx().tables().nests.count("alpha"), 1u);
    // On the lowest pad of a branch (branch 0 at y 30), on its top, rounded.
    EXPECT_EQ(rig.fx().tables().nests.at("alpha")->position(), (stage::Point{300 - 22, 233}));
    EXPECT_DOUBLE_EQ(rig.fx().tables().nextBird.at("alpha"), rig.now + 15);
    w->job->workSeconds = 7200;
    rig.advance(14);
    rig.overlay->render();
    EXPECT_TRUE(rig.named("bonsai.bird").empty());
    rig.advance(1);
    rig.overlay->render();
    ASSERT_EQ(rig.named("bonsai.bird").size(), 1u);
    const auto bird = rig.named("bonsai.bird")[0];
    EXPECT_NE(bird->animation("flap"), nullptr);
    EXPECT_NE(bird->animation("visit"), nullptr);
    EXPECT_DOUBLE_EQ(rig.fx().tables().nextBird.at("alpha"), rig.now + 45);
    rig.advance(6.1);
    rig.overlay->render();
    EXPECT_TRUE(rig.named("bonsai.bird").empty());

    // The crown alone holds no nest.
    rig.world.bonsaiPlacements[0].layout.pads = {rig.world.bonsaiPlacements[0].layout.pads.back()};
    rig.overlay->render();
    EXPECT_TRUE(rig.fx().tables().nests.empty());
}

TEST(BonsaiFX, FirefliesRiseAtNightWithinTheTreesUpperPartAndLedgeLanternsLight)
{
    BonsaiRig rig;
    bonsaiPlant(rig, "alpha", {300, 200});
    rig.world.terminalLedges = {{1, 9, 1, 0, {-470001, Surface::Kind::shelf, 500, 610, 680}},
                                {1, 9, 1, 1, {-470002, Surface::Kind::shelf, 450, 610, 680}}};
    rig.overlay->render();
    EXPECT_TRUE(rig.named("bonsai.firefly").empty());
    EXPECT_TRUE(rig.fx().tables().lanterns.empty());

    rig.world.isNight = true;
    rig.overlay->render();
    auto flies = rig.named("bonsai.firefly");
    ASSERT_EQ(flies.size(), 1u);
    // Random 0.5: the middle of the width, the middle of 19.2 … 64 up.
    EXPECT_EQ(flies[0]->position(), (stage::Point{300, 200 + (19.2 + 64) / 2}));
    rig.overlay->render();
    EXPECT_EQ(rig.named("bonsai.firefly").size(), 1u);  // the next in 1.35 s
    rig.advance(1.35);
    rig.overlay->render();
    EXPECT_EQ(rig.named("bonsai.firefly").size(), 2u);

    ASSERT_EQ(rig.fx().tables().lanterns.size(), 1u);
    const auto lantern = rig.fx().tables().lanterns.at(-470001);
    EXPECT_EQ(lantern->position(), (stage::Point{680 - 12, 500 - 9}));
    EXPECT_EQ(lantern->anchorPoint(), (stage::Point{0.5, 1}));
    rig.world.isNight = false;
    rig.overlay->render();
    EXPECT_TRUE(rig.fx().tables().lanterns.empty());
    EXPECT_NE(lantern->animation("fade"), nullptr);
    rig.advance(6);
    EXPECT_EQ(lantern->superlayer(), nullptr);
}

TEST(BonsaiFX, AWaitingAgentHangsASwingingLanternUnderTheWidestLimb)
{
    BonsaiRig rig;
    bonsaiPlant(rig, "alpha", {300, 200}, 2);
    auto w = bonsaiWorker(rig, 1, "alpha", Job::Phase::working);
    rig.overlay->render();
    EXPECT_TRUE(rig.fx().tables().waitLanterns.empty());
    w->job->needsYou = true;
    rig.overlay->render();
    ASSERT_EQ(rig.fx().tables().waitLanterns.count("alpha"), 1u);
    const auto lantern = rig.fx().tables().waitLanterns.at("alpha");
    // The left limb reaches farthest (tip x -22): 0.8 of it, 2 units under
    // its tip, rounded to whole points.
    EXPECT_EQ(lantern->position(), (stage::Point{265, 200 + 2 * 26}));
    EXPECT_NE(lantern->animation("pulse"), nullptr);
    EXPECT_NE(lantern->animation("swing"), nullptr);
    w->job->needsYou = false;
    rig.overlay->render();
    EXPECT_TRUE(rig.fx().tables().waitLanterns.empty());
}

TEST(BonsaiFX, WithoutATreeNothingHereKeepsTheStageBusy)
{
    BonsaiRig rig;
    rig.overlay->render();
    rig.advance(1);
    rig.overlay->render();
    EXPECT_EQ(rig.overlay->stage().runningAnimationCount(), 0u);
}

TEST(BonsaiFX, WithoutAScreenEventsAreDroppedButArrivalsAreStillMarked)
{
    OverlayRig rig(std::vector<Rect>{});
    rig.world.wallClock = bonsaiWall;
    bonsaiPlant(rig, "alpha", {300, 200});
    auto& fx = bonsai(rig);
    fx.handle({BonsaiEvent::Planted{"alpha"}, BonsaiEvent::Grew{"alpha", "leaf", 0}, BonsaiEvent::Shed{"alpha"},
               BonsaiEvent::Milestone{"alpha", "first"}});
    EXPECT_EQ(fx.tables().moveBurst, (std::set<std::string>{"alpha"}));
    rig.overlay->render();
    EXPECT_TRUE(fx.tables().trees.empty());
    EXPECT_TRUE(fx.hitShapes().empty());
    EXPECT_TRUE(fx.describeAt({300, 200}));  // the tree is there; only its card has nowhere to show
}

TEST(BonsaiFX, AnIvyStrandIsRepaintedOnlyWhenItGrowsByFifteenPoints)
{
    BonsaiRig rig;
    rig.world.windows[9] = {100, 100, 600, 300};
    auto w = rig.standing(1, {200, 400});
    w->job = Job(Craft::garden, Job::Kind::claude, 9, 1, 0);
    w->job->phase = Job::Phase::finished;
    w->job->workSeconds = 30;  // 20 points: one step
    rig.overlay->render();
    const LayerRef layer = rig.fx().tables().ivy.at(1).layer;
    const auto first = layer->contents();
    w->job->workSeconds = 44;  // 29.3 points: still one step
    rig.overlay->render();
    EXPECT_EQ(layer->contents(), first);
    w->job->workSeconds = 45;  // 30 points: two steps
    rig.overlay->render();
    EXPECT_NE(layer->contents(), first);
    EXPECT_EQ(layer->contents()->width(), 10);
    // Another window moves it there and paints it anew.
    rig.world.windows[11] = {100, 100, 600, 300};
    w->job->windowID = 11;
    const auto second = layer->contents();
    rig.overlay->render();
    EXPECT_EQ(*layer->contents(), *BonsaiArt::ivy(10, 11));
    EXPECT_NE(layer->contents(), second);
}
