// The coding agent's plan boards, backpacks and plan events, the project pods
// and the seedlings, on the headless panels with a hand-moved media clock.

#include "Overlay/OverlayRig.h"
#include "Renderers/Spectacle/SpectacleFX.h"

#include "Effects.h"
#include "PlanArt.h"
#include "PodArt.h"
#include "ToolPropArt.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

SpectacleFX& plansFX(OverlayRig& rig)
{
    auto* fx = dynamic_cast<SpectacleFX*>(&rig.overlay->fx());
    if (!fx)
        throw std::runtime_error("the stage made no spectacle renderer");
    return *fx;
}

// The terminal window 5 at (100, 200, 400, 300): its top edge is y 500.
constexpr Rect plansWindow{100, 200, 400, 300};

// A coding worker standing on window 5's top at x, working.
std::shared_ptr<Creature> plansWorker(OverlayRig& rig, std::int64_t id, double x)
{
    rig.world.setEnvironment({screen0}, {window(5, plansWindow)}, {});
    auto c = rig.standing(id, {x, 500});
    c->job = Job{};
    c->job->kind = Job::Kind::claude;
    c->job->phase = Job::Phase::working;
    c->job->windowID = 5;
    return c;
}

std::vector<std::shared_ptr<stage::Layer>> plansParticles(const OverlayRig& rig)
{
    return rootLayersNamed(rig, "fx");
}

stage::Point plansFrom(const stage::Layer& particle)
{
    return std::get<stage::Point>(*groupMember(*particle.animation("fx"), "position").from);
}

}  // namespace

// ---- Plan events ----

TEST(SpectaclePlans, PlanEventsSayTheirTextsOnTheWorker)
{
    struct Case {
        ClaudePlanEvent event;
        double chance;
        std::optional<std::string> text;
    };
    const Case cases[] = {
        {ClaudePlanEvent::PlanSet{1, 1}, 0, "The plan: 1 step"},
        {ClaudePlanEvent::PlanSet{1, 5}, 0, "The plan: 5 steps"},
        {ClaudePlanEvent::PlanSet{1, 0}, 0, std::nullopt},
        {ClaudePlanEvent::ContextFilling{1, 81}, 0, "My pack's 81% full\u2026 Claude may compact soon"},
        {ClaudePlanEvent::Knocked{1}, 0, "tap tap\u2026 Claude's still waiting for you"},
        {ClaudePlanEvent::Unpacked{1}, 0, "Ahh, lighter!"},
        {ClaudePlanEvent::Unpacked{1}, 0.5, "Unpacked. Much better."},
        {ClaudePlanEvent::Unpacked{1}, 1, "*stretch*"},
        {ClaudePlanEvent::Goodbye{1}, 0, "Bye for now!"},
        {ClaudePlanEvent::Goodbye{1}, 0.4, "Good session. Off home!"},
        {ClaudePlanEvent::Goodbye{1}, 1, "See you next time."},
        // A plan of five steps on the board: every step done.
        {ClaudePlanEvent::PlanComplete{1}, 0, "Every step done! \u2713"},
    };
    for (const Case& c : cases) {
        OverlayRig rig({screen0}, [&c] { return c.chance; });
        auto w = plansWorker(rig, 1, 300);
        w->job->planTotal = 5;
        rig.overlay->render();
        plansFX(rig).handle(std::vector<ClaudePlanEvent>{c.event});
        EXPECT_EQ(rig.overlay->bubbleText(1), c.text) << (c.text ? *c.text : "none");
    }
}

TEST(SpectaclePlans, AStepBurstsOverItsPlankAndAFinishedPlanRipplesStarsAlongTheBridge)
{
    OverlayRig rig({screen0}, [] { return 0.0; });
    auto w = plansWorker(rig, 1, 300);
    w->job->planTotal = 6;
    rig.overlay->render();

    // No tree on the window: the row ends 14 points before its right edge;
    // step index 2 of 6 lies at 500 - 14 - 18 × 4 + 9.
    plansFX(rig).handle(std::vector<ClaudePlanEvent>{ClaudePlanEvent::StepDone{1, 2}});
    auto dust = plansParticles(rig);
    ASSERT_EQ(dust.size(), 4u);
    EXPECT_EQ(plansFrom(*dust[0]), (stage::Point{423, 500}));
    EXPECT_EQ(dust[0]->contents(), Effects::dust());
    EXPECT_EQ(dust[1]->contents(), Effects::sparkle());
    for (const auto& l : dust)
        l->removeFromSuperlayer();

    plansFX(rig).handle(std::vector<ClaudePlanEvent>{ClaudePlanEvent::PlanComplete{1}});
    const auto stars = plansParticles(rig);
    ASSERT_EQ(stars.size(), 6u);
    for (std::size_t i = 0; i < stars.size(); ++i) {
        EXPECT_EQ(stars[i]->contents(), Effects::star());
        EXPECT_NEAR(stars[i]->animation("fx")->beginTime - rig.now, 0.05 * static_cast<double>(i), 1e-9) << i;
        EXPECT_EQ(plansFrom(*stars[i]).x, 405 - 18 + 18 * static_cast<double>(i)) << i;
    }
}

TEST(SpectaclePlans, AKnockTapsTwiceInFrontOfTheWorkerAndEventsOfAnAbsentWorkerStillSpeakWhereTheyCan)
{
    OverlayRig rig({screen0}, [] { return 0.0; });
    auto w = plansWorker(rig, 1, 300);
    w->facing = -1;
    rig.overlay->render();
    plansFX(rig).handle(std::vector<ClaudePlanEvent>{ClaudePlanEvent::Knocked{1}});
    const auto taps = plansParticles(rig);
    ASSERT_EQ(taps.size(), 2u);
    const double front = 300 - w->species.frameWidth * w->species.scale * 0.4;
    EXPECT_EQ(plansFrom(*taps[0]), (stage::Point{front, 506}));
    EXPECT_NEAR(taps[0]->animation("fx")->beginTime, rig.now, 1e-9);
    EXPECT_NEAR(taps[1]->animation("fx")->beginTime, rig.now + 0.35, 1e-9);

    // A worker that is not out: no bursts, and the stage shows no bubble for it.
    plansFX(rig).handle(std::vector<ClaudePlanEvent>{ClaudePlanEvent::Knocked{9}, ClaudePlanEvent::StepDone{9, 0},
                                                     ClaudePlanEvent::PlanComplete{9}, ClaudePlanEvent::Unpacked{9}});
    EXPECT_EQ(plansParticles(rig).size(), 2u);
}

// ---- Boards and packs ----

TEST(SpectaclePlans, TheBoardLiesOnTheWindowTopAwayFromTheTreeAndRedrawsOnlyWhenAStepIsDone)
{
    struct Case {
        std::optional<double> treeX;
        double left;  // the board's left edge
    };
    // Window centre 300: a tree at or right of it puts the board at the left end.
    for (const Case& c : {Case{std::nullopt, 396}, Case{350, 114}, Case{300, 114}, Case{250, 396}}) {
        OverlayRig rig;
        auto w = plansWorker(rig, 1, 300);
        w->job->planTotal = 5;
        w->job->planDone = 2;
        if (c.treeX) {
            BonsaiPlacement tree;
            tree.project = "acorn";
            tree.windowID = 5;
            tree.base = {*c.treeX, 500};
            rig.world.bonsaiPlacements = {tree};
        }
        rig.overlay->render();
        auto& boards = plansFX(rig).tables().planLayers;
        ASSERT_EQ(boards.count(1), 1u);
        const auto board = boards[1].layer;
        EXPECT_EQ(board->name(), "fx.planLayers[1]");
        EXPECT_EQ(board->bounds(), (stage::Rect{0, 0, 90, 12}));
        EXPECT_EQ(board->position(), (stage::Point{c.left, 498})) << (c.treeX ? *c.treeX : -1);
        EXPECT_EQ(board->anchorPoint(), (stage::Point{0, 0}));
        EXPECT_EQ(board->zPosition(), 1.45);
        EXPECT_EQ(*board->contents(), *PlanArt::bridge(5, 2));

        const auto shown = board->contents();
        rig.overlay->render();
        EXPECT_EQ(board->contents(), shown) << "the same key keeps its picture";
        w->job->planDone = 3;
        rig.overlay->render();
        EXPECT_EQ(*board->contents(), *PlanArt::bridge(5, 3));
    }
}

// The board (five planks, x 396 to 486 on window 5's top) is drawn only
// while no window in front covers any of it: it would lie in the air over
// that window. It comes back once the top shows again.
TEST(SpectaclePlans, TheBoardLiesOnlyWhereNoWindowInFrontCoversTheTop)
{
    struct Case {
        const char* name;
        Rect front;
        bool shown;
    };
    const std::vector<Case> cases{
        {"a window maximised over it", {0, 0, 1000, 780}, false},
        {"a window over the board's right end", {480, 300, 200, 300}, false},
        {"a window over the top's other end", {50, 300, 200, 300}, true},
        {"a window lower down, clear of the top", {300, 100, 300, 390}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OverlayRig rig;
        auto w = plansWorker(rig, 1, 300);
        w->job->planTotal = 5;
        rig.world.setEnvironment({screen0}, {window(6, c.front), window(5, plansWindow)}, {});
        rig.overlay->render();
        EXPECT_EQ(plansFX(rig).tables().planLayers.count(1), c.shown ? 1u : 0u);
        rig.world.setEnvironment({screen0}, {window(5, plansWindow)}, {});
        rig.overlay->render();
        EXPECT_EQ(plansFX(rig).tables().planLayers.count(1), 1u);
    }
}

TEST(SpectaclePlans, ThePackGrowsByLevelsWithABoingOnlyOnAChangeAndStaysUnmirrored)
{
    OverlayRig rig;
    auto w = plansWorker(rig, 1, 300);
    w->job->contextPct = 21;
    rig.overlay->render();
    auto& packs = plansFX(rig).tables().packLayers;
    ASSERT_EQ(packs.count(1), 1u);
    const auto pack = packs[1].layer;
    EXPECT_EQ(pack->contents(), PackLevelCache::image(0));
    EXPECT_FALSE(pack->animation("boing"));
    EXPECT_FALSE(pack->animation("pop"));
    const double back = w->species.frameWidth * w->species.scale * 0.28;
    EXPECT_EQ(pack->position(), (stage::Point{std::round(300 - back), std::round(500 + w->species.headTop * 0.42)}));

    w->job->contextPct = 22;
    rig.overlay->render();
    EXPECT_EQ(pack->contents(), PackLevelCache::image(1));
    EXPECT_TRUE(pack->animation("boing"));
    rig.overlay->stage().removeAll(pack);
    w->job->contextPct = 30;  // still level 1
    rig.overlay->render();
    EXPECT_FALSE(pack->animation("boing"));
    w->job->contextPct = 100;
    w->facing = -1;
    rig.overlay->render();
    EXPECT_EQ(pack->contents(), PackLevelCache::image(4));
    EXPECT_EQ(pack->bounds().width, PackLevelCache::image(4)->width() * 3);
    EXPECT_TRUE(pack->transform().isIdentity());
    EXPECT_EQ(pack->position().x, std::round(300 + back));
}

TEST(SpectaclePlans, TheBoardFadesWhenThePlanGoesAndThePackGoesAtOnce)
{
    OverlayRig rig;
    auto w = plansWorker(rig, 1, 300);
    w->job->planTotal = 4;
    w->job->contextPct = 50;
    rig.overlay->render();
    auto& t = plansFX(rig).tables();
    const auto board = t.planLayers[1].layer;
    const auto pack = t.packLayers[1].layer;
    ASSERT_TRUE(board->superlayer());
    ASSERT_TRUE(pack->superlayer());

    w->job->planTotal = 0;
    w->job->contextPct.reset();
    rig.overlay->render();
    EXPECT_TRUE(t.planLayers.empty());
    EXPECT_TRUE(t.packLayers.empty());
    EXPECT_EQ(board->opacity(), 0);
    EXPECT_TRUE(board->superlayer()) << "the board fades before it goes";
    EXPECT_FALSE(pack->superlayer());
    rig.overlay->stage().advance(rig.now + 1);
    EXPECT_FALSE(board->superlayer());

    // A hobby job shows neither.
    w->job->kind = Job::Kind::hobby;
    w->job->planTotal = 4;
    w->job->contextPct = 50;
    rig.overlay->render();
    EXPECT_TRUE(t.planLayers.empty());
    EXPECT_TRUE(t.packLayers.empty());
}

// ---- Pods ----

TEST(SpectaclePlans, APodHangsFromItsTieSwingingWithTheWindowsSwayOnAGreenRope)
{
    OverlayRig rig;
    PodPlacement right;
    right.project = "acorn";
    right.windowID = 5;
    right.side = 1;
    right.tie = {540, 501};
    right.branch = {-440000, Surface::Kind::shelf, 503, 484, 556};
    PodPlacement left = right;
    left.project = "birch";
    left.side = -1;
    left.windowID = 6;
    left.tie = {60, 501};
    left.branch = {-440001, Surface::Kind::shelf, 503, 44, 116};
    rig.world.podPlacements = {right, left};
    auto& t = plansFX(rig).tables();
    // Window 5 is dragged left: the moss pass sways it, and its pod swings with it.
    rig.world.setEnvironment({screen0}, {window(5, {300, 200, 240, 300}), window(6, {60, 200, 200, 300})}, {});
    rig.overlay->render();
    rig.world.setEnvironment({screen0}, {window(5, {290, 200, 240, 300}), window(6, {60, 200, 200, 300})}, {});
    rig.world.podPlacements = {right, left};
    rig.now += 0.05;
    rig.overlay->render();
    const double sway = t.windowSway.at(5);
    ASSERT_GT(sway, 0);

    ASSERT_EQ(t.podLayers.size(), 2u);
    const auto& a = t.podLayers["acorn"];
    const double angle = sway * 0.9 + 0.05 * std::sin(1.3 * rig.now);
    const stage::Point end{540 + 14 * std::sin(angle), 501 - 14 * std::cos(angle)};
    EXPECT_EQ(a.pod->position(), (stage::Point{std::round(end.x), std::round(end.y)}));
    EXPECT_NEAR(stage::TransformParts::of(a.pod->transform()).rotation, angle, 1e-9);
    EXPECT_EQ(a.pod->bounds(), (stage::Rect{0, 0, 36, 45}));
    EXPECT_EQ(a.pod->anchorPoint(), (stage::Point{0.5, 1}));
    EXPECT_EQ(a.branch->position(), (stage::Point{484, 502}));
    EXPECT_TRUE(a.branch->transform().isIdentity());
    EXPECT_EQ(a.branch->bounds(), (stage::Rect{0, 0, 72, 18}));
    EXPECT_EQ(a.branch->contents(), PodArt::branch());
    EXPECT_EQ(a.rope->name(), "fx.podLayers[acorn].rope");
    const auto& rope = a.rope->model().path->elements();
    ASSERT_EQ(rope.size(), 2u);
    EXPECT_EQ(rope[0].p[0], (stage::Point{540, 501}));
    EXPECT_NEAR(rope[1].p[0].x, end.x, 1e-9);
    EXPECT_NEAR(rope[1].p[0].y, end.y, 1e-9);
    EXPECT_EQ(a.rope->model().lineWidth, 2);
    EXPECT_EQ(a.rope->model().strokeColor, (stage::Color{0.33, 0.58, 0.27, 1}));

    // The second pod: no sway on its window, its own phase, its branch mirrored from the right end.
    const auto& b = t.podLayers["birch"];
    EXPECT_NEAR(stage::TransformParts::of(b.pod->transform()).rotation, 0.05 * std::sin(1 + 1.3 * rig.now), 1e-9);
    EXPECT_EQ(b.branch->transform(), stage::Transform::scale(-1, 1));
    EXPECT_EQ(b.branch->position(), (stage::Point{116, 502}));
}

TEST(SpectaclePlans, APodIsLitWhileTheAgentWorksOrAtNightAndFadesWithItsPlacement)
{
    OverlayRig rig;
    PodPlacement pod;
    pod.project = "acorn";
    pod.windowID = 5;
    pod.side = 1;
    pod.tie = {540, 501};
    pod.branch = {-440000, Surface::Kind::shelf, 503, 484, 556};
    rig.world.podPlacements = {pod};
    auto& t = plansFX(rig).tables();
    rig.overlay->render();
    EXPECT_EQ(*t.podLayers["acorn"].pod->contents(), *PodArt::pod(false));

    rig.world.dayFollowsClaude = true;
    rig.world.lastClaudeWorkAt = rig.world.clock;
    rig.overlay->render();
    EXPECT_EQ(*t.podLayers["acorn"].pod->contents(), *PodArt::pod(true));
    rig.world.dayFollowsClaude = false;
    rig.world.isNight = true;
    const auto shown = t.podLayers["acorn"].pod->contents();
    rig.overlay->render();
    EXPECT_EQ(t.podLayers["acorn"].pod->contents(), shown) << "still lit: the picture is not painted again";

    const auto entry = t.podLayers["acorn"];
    rig.world.podPlacements.clear();
    rig.overlay->render();
    EXPECT_TRUE(t.podLayers.empty());
    EXPECT_EQ(entry.branch->opacity(), 0);
    EXPECT_EQ(entry.pod->opacity(), 0);
    EXPECT_FALSE(entry.rope->superlayer());
}

// ---- Seedlings ----

TEST(SpectaclePlans, SeedlingsWalkFromBesideTheirWorkerToTheWindowsEdgeAndBack)
{
    OverlayRig rig;
    auto w = plansWorker(rig, 1, 300);
    w->job->helpers = 3;
    rig.now = 0;  // every phase at its start
    rig.overlay->render();
    auto& layers = plansFX(rig).tables().seedlingLayers;
    ASSERT_EQ(layers.size(), 3u);
    const auto first = layers["1-0"].layer;
    EXPECT_EQ(first->name(), "fx.seedlingLayers[1-0]");
    EXPECT_EQ(first->position(), (stage::Point{320, 499}));
    EXPECT_EQ(first->bounds(), (stage::Rect{0, 0, 14, 18}));
    EXPECT_EQ(first->contents(), ToolPropArt::seedling(0, false));
    EXPECT_TRUE(first->transform().isIdentity());

    // Half a turn later seedling 0 is 55 % of the way to 14 points inside the
    // right edge, turning back with its leaf.
    rig.now = 0.5 / 0.18 + 0.001;
    rig.overlay->render();
    EXPECT_EQ(first->position(), (stage::Point{std::round(320 + 0.55 * (486 - 300)), 499}));
    EXPECT_EQ(first->contents(), ToolPropArt::seedling(static_cast<int>(std::floor(6 * rig.now)) % 2, true));
    EXPECT_EQ(first->transform(), stage::Transform::scale(-1, 1));

    // Seedling 2 covers 95 % of the way: at its half turn it is at the far end.
    rig.now = (3.5 - 3.4) / 0.24;
    rig.overlay->render();
    EXPECT_EQ(layers["1-2"].layer->position().x, std::round(320 + 0.95 * 186));
    // Seedling 1 starts 20 points left of its worker and walks to the left edge.
    rig.now = (2 - 1.7) / 0.21;
    rig.overlay->render();
    EXPECT_EQ(layers["1-1"].layer->position().x, 280);
    rig.now = (2.5 - 1.7) / 0.21 + 0.001;
    rig.overlay->render();
    EXPECT_EQ(layers["1-1"].layer->position().x, std::round(280 + 0.55 * (114 - 300)));
    // Turning back towards its worker with the leaf, it faces right.
    EXPECT_EQ(layers["1-1"].layer->transform(), stage::Transform{});

    // Fewer helpers: the last seedling fades; a stopped session drops them all.
    w->job->helpers = 2;
    const auto last = layers["1-2"].layer;
    rig.overlay->render();
    EXPECT_EQ(layers.size(), 2u);
    EXPECT_EQ(last->opacity(), 0);
    w->job->phase = Job::Phase::finished;
    rig.overlay->render();
    EXPECT_TRUE(layers.empty());
}

TEST(SpectaclePlans, NoSeedlingsForAHobbyATravellerNoHelpersOrAWorkerOffTheWindowTop)
{
    struct Case {
        const char* what;
        Job::Kind kind;
        Job::Phase phase;
        std::int64_t helpers;
        double x;
    };
    for (const Case& c : {Case{"hobby", Job::Kind::hobby, Job::Phase::working, 2, 300},
                          Case{"travelling", Job::Kind::claude, Job::Phase::travel, 2, 300},
                          Case{"no helpers", Job::Kind::claude, Job::Phase::working, 0, 300},
                          Case{"beside the window", Job::Kind::claude, Job::Phase::working, 2, 520}}) {
        OverlayRig rig;
        auto w = plansWorker(rig, 1, c.x);
        w->job->kind = c.kind;
        w->job->phase = c.phase;
        w->job->helpers = c.helpers;
        rig.overlay->render();
        EXPECT_TRUE(plansFX(rig).tables().seedlingLayers.empty()) << c.what;
    }
}

TEST(SpectaclePlans, PlankPointsRunFromTheEndAwayFromTheTreeAndNeedAPlanAndAWindow)
{
    struct Case {
        std::optional<double> treeX;
        std::int64_t plank;
        Vec2 at;
    };
    for (const Case& c : {Case{std::nullopt, 0, {405, 500}}, Case{std::nullopt, 4, {477, 500}},
                          Case{350, 0, {123, 500}}, Case{350, 4, {195, 500}}, Case{300, 0, {123, 500}},
                          Case{std::nullopt, 6, {513, 500}}}) {
        OverlayRig rig;
        auto w = plansWorker(rig, 1, 300);
        w->job->planTotal = 5;
        if (c.treeX) {
            BonsaiPlacement other;
            other.windowID = 6;
            other.base = {0, 0};
            BonsaiPlacement tree;
            tree.windowID = 5;
            tree.base = {*c.treeX, 500};
            rig.world.bonsaiPlacements = {other, tree};
        }
        EXPECT_EQ(plansFX(rig).plankPoint(*w, c.plank), c.at) << c.plank;
    }

    OverlayRig rig;
    auto w = plansWorker(rig, 1, 300);
    SpectacleFX& fx = plansFX(rig);
    EXPECT_FALSE(fx.plankPoint(*w, 0)) << "no plan";
    w->job->planTotal = 5;
    ASSERT_TRUE(fx.plankPoint(*w, 0));
    w->job->windowID = 6;
    EXPECT_FALSE(fx.plankPoint(*w, 0)) << "a window that is not open";
    w->job->windowID.reset();
    EXPECT_FALSE(fx.plankPoint(*w, 0)) << "no window";
    w->job.reset();
    EXPECT_FALSE(fx.plankPoint(*w, 0)) << "no job";
}
