// The spectacle renderer's object: the frame order of its passes, compact
// mode, rebuilds, the spin marks, its layer helpers and its answers to world
// events, on the headless panels with a hand-moved media clock.

#include "Overlay/OverlayRig.h"
#include "Renderers/Spectacle/SpectacleFX.h"

#include "Effects.h"
#include "Layer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

using LayerRef = std::shared_ptr<stage::Layer>;

SpectacleFX& spectacle(OverlayRig& rig)
{
    auto* fx = dynamic_cast<SpectacleFX*>(&rig.overlay->fx());
    if (!fx)
        throw std::runtime_error("the stage made no spectacle renderer");
    return *fx;
}

LayerRef named(const std::string& name)
{
    auto layer = SpectacleFX::pixelLayer();
    layer->setName(name);
    return layer;
}

std::vector<LayerRef> floatTexts(const OverlayRig& rig, std::size_t si = 0)
{
    return rootLayersNamed(rig, "fx.floatText", si);
}

std::vector<LayerRef> particles(const OverlayRig& rig, std::size_t si = 0)
{
    return rootLayersNamed(rig, "fx", si);
}

std::vector<double> numbers(const std::vector<stage::Value>& values)
{
    std::vector<double> out;
    for (const auto& v : values)
        out.push_back(std::get<double>(v));
    return out;
}

// Runs the stage's clock to the rig's media time, as a display frame does.
void advanceTo(OverlayRig& rig, double now)
{
    rig.now = now;
    rig.overlay->stage().advance(now);
}

}  // namespace

TEST(SpectacleFX, TheStageMakesTheRendererAndAFrameRunsTheThirtyThreePassesInOrder)
{
    OverlayRig rig;
    std::vector<std::string> ran;
    spectacle(rig).onPass = [&](std::string_view name) { ran.emplace_back(name); };
    rig.overlay->render();
    const std::vector<std::string> order{
        "renderGrove",     "renderGliders",       "renderKite",       "renderSpirits",      "renderWind",
        "renderCampfire",  "renderFerry",         "renderMerchant",   "renderVillage",      "renderBridges",
        "renderStairs",    "renderRails",         "renderExpeditions", "renderMoss",        "renderFireflies",
        "renderMoods",     "renderHeldProps",     "renderSeedlings",  "renderGarden2",      "renderSeason",
        "renderWeather",   "renderPods",          "renderNotch",      "renderCornerBranch", "renderCornerStumps",
        "renderTopStructures", "renderLift",      "renderCarried",    "renderPlans",        "renderRoutes",
        "renderRopes",     "renderSpectacle",     "renderBalls",
    };
    EXPECT_EQ(ran, order);
}

TEST(SpectacleFX, CompactModeOnOneScreenRunsOnlyTheFiveKeptPassesAndOnTwoScreensTheWholeFrame)
{
    const std::vector<std::string> five{"renderNotch", "renderCornerBranch", "renderCornerStumps", "renderLift",
                                        "renderCarried"};
    {
        OverlayRig rig;
        rig.world.setCompact(true);
        std::vector<std::string> ran;
        spectacle(rig).onPass = [&](std::string_view name) { ran.emplace_back(name); };
        rig.overlay->render();
        EXPECT_EQ(ran, five);
    }
    {
        OverlayRig rig({{0, 0, 1000, 800}, {1000, 0, 800, 600}});
        rig.world.setCompact(true);
        std::vector<std::string> ran;
        spectacle(rig).onPass = [&](std::string_view name) { ran.emplace_back(name); };
        rig.overlay->render();
        EXPECT_EQ(ran.size(), 33u);
    }
}

TEST(SpectacleFX, CompactKeepListsTheHomeSwingCornersLiftCarriedAndHeldLayersInThatOrder)
{
    OverlayRig rig;
    auto& t = spectacle(rig).tables();
    EXPECT_TRUE(spectacle(rig).compactKeep().empty());

    t.propLayers[2] = {named("prop2"), {}};
    t.carryLayers[4] = {named("carry4"), {}};
    t.liftLayer = named("lift");
    t.cornerStumpLayers = {named("stump0")};
    t.cornerBranchLayers = {named("branch0"), named("branch1")};
    t.swingLayer = named("swing");
    t.notchLayers = SpectacleTables::Notch{named("house"), named("hammock"), named("ropes"), {}, {}};
    t.moodLayers[1] = {named("mood1"), {}};  // not kept

    std::vector<std::string> names;
    for (const auto& l : spectacle(rig).compactKeep())
        names.push_back(l->name());
    EXPECT_EQ(names, (std::vector<std::string>{"house", "hammock", "ropes", "swing", "branch0", "branch1", "stump0",
                                                "lift", "carry4", "prop2"}));

    // In compact mode the kept layers stay visible and the others hide. The
    // lift is held, so the lift pass keeps its cloud.
    rig.world.lift = CursorLift{};
    spectacle(rig).attach(t.liftLayer, 0);
    spectacle(rig).attach(t.moodLayers[1].layer, 0);
    rig.world.setCompact(true);
    rig.overlay->render();
    EXPECT_FALSE(t.liftLayer->isHidden());
    EXPECT_TRUE(t.moodLayers[1].layer->isHidden());
}

TEST(SpectacleFX, ARebuildEmptiesOnlyTheGroveTableAndMovesTheOtherLayersToTheNewPanels)
{
    OverlayRig rig({{0, 0, 1000, 800}, {1000, 0, 800, 600}});
    SpectacleFX& fx = spectacle(rig);
    auto& t = fx.tables();
    // A frame first, so the renderer knows the panels; its passes would drop
    // these hand-made entries, whose creatures, plans and pods are not there.
    rig.overlay->render();
    const auto plant = named("plant");
    const auto glow = named("glow");
    t.plants[0] = {plant, glow, {}, 0, {30, 30}};
    t.moodLayers[1] = {named("mood"), {}};
    t.podLayers["alpha"] = {named("branch"), named("pod"), named("rope"), {}};
    t.planLayers[3] = {named("plan"), {}};
    for (const auto& l : {plant, glow, t.moodLayers[1].layer, t.podLayers["alpha"].pod})
        fx.attach(l, 0);
    fx.attach(t.planLayers[3].layer, 1);

    rig.overlay->rebuildScreens();
    const auto refs = rig.overlay->screenRefs();
    EXPECT_TRUE(t.plants.empty());
    EXPECT_FALSE(plant->superlayer());
    EXPECT_FALSE(glow->superlayer());
    ASSERT_EQ(t.moodLayers.size(), 1u);
    ASSERT_EQ(t.podLayers.size(), 1u);
    ASSERT_EQ(t.planLayers.size(), 1u);
    EXPECT_EQ(t.moodLayers[1].layer->superlayer(), refs[0].root);
    EXPECT_EQ(t.podLayers["alpha"].pod->superlayer(), refs[0].root);
    EXPECT_EQ(t.planLayers[3].layer->superlayer(), refs[1].root);
    // A part never attached stays off every panel.
    EXPECT_FALSE(t.podLayers["alpha"].rope->superlayer());
}

TEST(SpectacleFX, AttachPutsALayerOnItsScreenOnceAndMovesItAcrossRoots)
{
    OverlayRig rig({{0, 0, 1000, 800}, {1000, 0, 800, 600}});
    SpectacleFX& fx = spectacle(rig);
    const auto refs = rig.overlay->screenRefs();
    const auto a = named("a");
    const auto b = named("b");
    fx.attach(a, 0);
    fx.attach(b, 0);
    // Attached every frame: a layer already there keeps its place in the stacking order.
    fx.attach(a, 0);
    ASSERT_EQ(refs[0].root->sublayers().size(), 2u);
    EXPECT_EQ(refs[0].root->sublayers()[0], a);

    fx.attach(a, 1);
    EXPECT_EQ(a->superlayer(), refs[1].root);
    EXPECT_EQ(refs[0].root->sublayers().size(), 1u);
    fx.attach(a, 2);  // no such screen: nothing changes
    EXPECT_EQ(a->superlayer(), refs[1].root);

    // Screen places: the screen holding the point, else the nearest one.
    const auto onSecond = fx.local({1200.5, 40});
    ASSERT_TRUE(onSecond);
    EXPECT_EQ(onSecond->first, 1u);
    EXPECT_EQ(onSecond->second, (stage::Point{200.5, 40}));
    const auto beyond = fx.local({2500, 700});
    ASSERT_TRUE(beyond);
    EXPECT_EQ(beyond->first, 1u);
}

TEST(SpectacleFX, PopAndBoingAddTheirKeyframesUnderTheirKeys)
{
    OverlayRig rig;
    SpectacleFX& fx = spectacle(rig);
    const auto layer = named("l");
    fx.popIn(layer);
    fx.boing(layer, 0.2);
    const stage::Animation* pop = layer->animation("pop");
    ASSERT_TRUE(pop);
    EXPECT_EQ(pop->keyPath, "transform.scale");
    EXPECT_EQ(numbers(pop->values), (std::vector<double>{0.1, 1.15, 0.95, 1}));
    EXPECT_EQ(pop->duration, 0.6);
    EXPECT_EQ(pop->beginTime, rig.now);
    const stage::Animation* boing = layer->animation("boing");
    ASSERT_TRUE(boing);
    EXPECT_EQ(boing->keyPath, "transform.scale.y");
    const std::vector<double> expected{1, 0.8, 1.12, 0.95, 1};
    const std::vector<double> got = numbers(boing->values);
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], expected[i], 1e-12);
    EXPECT_EQ(boing->duration, 0.45);
}

TEST(SpectacleFX, FadeChangesAPixelLayersOpacityAtOnceAndRemovesItWhenTheTransactionCompletes)
{
    OverlayRig rig;
    SpectacleFX& fx = spectacle(rig);
    const auto root = rig.overlay->screenRefs()[0].root;
    const auto gone = named("gone");
    const auto dimmed = named("dimmed");
    fx.attach(gone, 0);
    fx.attach(dimmed, 0);
    fx.fade(gone, 0, true);
    fx.fade(dimmed, 0.4, false);
    EXPECT_EQ(gone->opacity(), 0);
    EXPECT_EQ(dimmed->opacity(), 0.4);
    EXPECT_EQ(gone->superlayer(), root);  // not before the commit has been seen through
    advanceTo(rig, rig.now + 0.01);
    EXPECT_FALSE(gone->superlayer());
    EXPECT_EQ(dimmed->superlayer(), root);
}

TEST(SpectacleFX, AFloatingTextIsSizedByItsCharactersPopsRisesFadesAndTakesItselfAway)
{
    struct Case {
        std::string text;
        double size;
        double width;
    } cases[] = {
        {"Hi!", 20, 3 * 20 * 0.62 + 24},
        {"", 15, 24},                                   // empty: only the margin
        {"\u270B", 22, 22 * 0.62 + 24},                 // one character, however many bytes
        {"<b>x</b> &amp;", 10, 14 * 10 * 0.62 + 24},    // plain text: every character counts
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        OverlayRig rig({{0, 0, 1000, 800}, {1000, 0, 800, 600}});
        SpectacleFX& fx = spectacle(rig);
        const stage::Color green{0.2, 0.8, 0.4, 1};
        fx.floatText(k.text, 1, {100, 200}, green, k.size, 50, 3.2);
        EXPECT_TRUE(floatTexts(rig, 0).empty());
        const auto texts = floatTexts(rig, 1);
        ASSERT_EQ(texts.size(), 1u);
        const auto& l = *texts[0];
        EXPECT_EQ(l.kind(), stage::LayerKind::text);
        EXPECT_NEAR(l.bounds().width, k.width, 1e-9);
        EXPECT_NEAR(l.bounds().height, k.size * 1.5, 1e-9);
        EXPECT_EQ(l.position(), (stage::Point{100, 200}));
        EXPECT_EQ(l.zPosition(), 90);
        EXPECT_EQ(l.model().shadowColor, green);
        EXPECT_EQ(l.model().shadowOpacity, 0.6);
        EXPECT_EQ(l.model().shadowRadius, 3);
        EXPECT_EQ(l.model().shadowOffset, (stage::Point{0, 0}));
        const stage::TextStyle& style = l.text();
        EXPECT_EQ(style.string, k.text);
        EXPECT_EQ(style.font, (stage::Font{k.size, stage::FontWeight::heavy}));
        EXPECT_EQ(style.foregroundColor, (stage::Color{1, 1, 1, 1}));
        EXPECT_EQ(style.strokeColor, (stage::Color{0.1, 0.4, 0.2, 1}));
        EXPECT_EQ(style.strokeWidth, -3.5);
        EXPECT_EQ(style.alignment, stage::TextAlignment::center);

        const stage::Animation* group = l.animation("float");
        ASSERT_TRUE(group);
        EXPECT_EQ(group->duration, 3.2);
        EXPECT_FALSE(group->removedOnCompletion);
        EXPECT_EQ(group->fillMode, stage::FillMode::forwards);
        const auto& rise = groupMember(*group, "position.y");
        ASSERT_TRUE(rise.by);
        EXPECT_EQ(std::get<double>(*rise.by), 50);
        EXPECT_FALSE(rise.from || rise.to);
        const auto& opacity = groupMember(*group, "opacity");
        EXPECT_EQ(numbers(opacity.values), (std::vector<double>{0, 1, 1, 0}));
        EXPECT_EQ(opacity.keyTimes, (std::vector<double>{0, 0.1, 0.75, 1}));
        const auto& pop = groupMember(*group, "transform.scale");
        EXPECT_EQ(numbers(pop.values), (std::vector<double>{0.4, 1.15, 1}));
        EXPECT_EQ(pop.keyTimes, (std::vector<double>{0, 0.12, 0.2}));
        for (const auto& a : group->animations)
            EXPECT_EQ(a.duration, 0) << a.keyPath;

        // Risen and faded out at the end; gone once the group is over.
        const stage::LayerState late = l.presentation(rig.now + 3.1);
        EXPECT_GT(late.position.y, 240);
        EXPECT_LT(late.opacity, 0.2);
        advanceTo(rig, rig.now + 3.0);
        EXPECT_EQ(floatTexts(rig, 1).size(), 1u);
        advanceTo(rig, rig.now + 0.3);
        EXPECT_TRUE(floatTexts(rig, 1).empty());
    }
}

TEST(SpectacleFX, AFloatingTextOnAScreenThatIsNotThereShowsNothing)
{
    OverlayRig rig;
    spectacle(rig).floatText("x", 1, {10, 10}, {1, 0, 0, 1}, 15, 50, 3.2);
    EXPECT_TRUE(floatTexts(rig, 0).empty());
}

TEST(SpectacleFX, AHighFiveBurstsBetweenThePairAndFloatsAWhiteHandAboveThem)
{
    for (const double u : {0.0, 1.0}) {
        SCOPED_TRACE(u);
        OverlayRig rig({screen0}, [u] { return u; });
        auto a = rig.standing(1, {300, 100});
        rig.standing(2, {340, 80});
        rig.overlay->render();
        rig.overlay->handle({WorldEvent::HighFive{1, 2}});

        const double h = a->species.frameHeight * a->species.scale;
        const stage::Point at{320, 90 + 0.7 * h};
        const auto sparks = particles(rig);
        ASSERT_EQ(sparks.size(), 10u);
        for (const auto& s : sparks) {
            const stage::Animation* group = s->animation("fx");
            ASSERT_TRUE(group);
            const auto& fly = groupMember(*group, "position");
            const auto from = std::get<stage::Point>(*fly.from);
            const auto to = std::get<stage::Point>(*fly.to);
            EXPECT_NEAR(from.x, at.x, 1e-9);
            EXPECT_NEAR(from.y, at.y, 1e-9);
            // The ends of the ranges: x −50…50, y −10…60.
            EXPECT_NEAR(to.x - from.x, u == 0 ? -50 : 50, 1e-9);
            EXPECT_NEAR(to.y - from.y, u == 0 ? -10 : 60, 1e-9);
            EXPECT_NEAR(group->duration, 0.8 * (u == 0 ? 0.85 : 1.15), 1e-9);
        }
        const auto hands = floatTexts(rig);
        ASSERT_EQ(hands.size(), 1u);
        const auto& hand = *hands[0];
        EXPECT_EQ(hand.text().string, "\u270B");
        EXPECT_EQ(hand.text().font.size, 22);
        EXPECT_EQ(hand.text().foregroundColor, (stage::Color{1, 1, 1, 1}));
        EXPECT_EQ(hand.model().shadowColor, SpectacleColors::pink);
        EXPECT_NEAR(hand.position().x, at.x, 1e-9);
        EXPECT_NEAR(hand.position().y, at.y + 10, 1e-9);
        EXPECT_EQ(hand.animation("float")->duration, 0.8);
        EXPECT_EQ(std::get<double>(*groupMember(*hand.animation("float"), "position.y").by), 24);
    }
}

TEST(SpectacleFX, ACatchBurstsTwoSmallStarsOverTheCatcher)
{
    OverlayRig rig({screen0}, [] { return 0.0; });
    auto c = rig.standing(1, {300, 100});
    rig.overlay->render();
    rig.overlay->handle({WorldEvent::Caught{1}});
    const auto stars = particles(rig);
    ASSERT_EQ(stars.size(), 2u);
    const double h = c->species.frameHeight * c->species.scale;
    for (const auto& s : stars) {
        EXPECT_EQ(s->contents(), Effects::smallStar());
        const auto& fly = groupMember(*s->animation("fx"), "position");
        const auto from = std::get<stage::Point>(*fly.from);
        const auto to = std::get<stage::Point>(*fly.to);
        EXPECT_NEAR(from.y, 100 + 0.8 * h, 1e-9);
        EXPECT_NEAR(to.x - from.x, -16, 1e-9);
        EXPECT_NEAR(to.y - from.y, 6, 1e-9);
    }
    EXPECT_TRUE(floatTexts(rig).empty());
}

TEST(SpectacleFX, EventsOfCreaturesThatAreGoneDrawNothing)
{
    OverlayRig rig;
    rig.standing(1, {300, 0});
    rig.overlay->render();
    rig.overlay->handle({WorldEvent::HighFive{1, 7}, WorldEvent::HighFive{7, 1}, WorldEvent::Caught{7},
                         WorldEvent::Tossed{7, 1}});
    EXPECT_TRUE(particles(rig).empty());
    EXPECT_TRUE(floatTexts(rig).empty());
    rig.overlay->render();
    EXPECT_FALSE(spectacle(rig).spinning(7));  // a mark of a creature that is gone goes at once
}

TEST(SpectacleFX, WithoutScreensFramesAndEventsMakeNoLayers)
{
    OverlayRig rig(std::vector<Rect>{});
    auto a = rig.standing(1, {300, 0});
    rig.standing(2, {340, 0});
    a->activity = Activity::airborne;
    SpectacleFX& fx = spectacle(rig);
    rig.overlay->render();
    rig.overlay->handle({WorldEvent::HighFive{1, 2}, WorldEvent::Caught{1}, WorldEvent::Tossed{1, 2}});
    rig.overlay->render();
    fx.floatText("x", 0, {0, 0}, {1, 0, 0, 1}, 15, 50, 3.2);
    fx.label("x", 0, {1, 0, 0, 1});
    fx.attach(named("l"), 0);
    EXPECT_FALSE(fx.local({1, 1}));
    EXPECT_TRUE(rig.overlay->screenRefs().empty());
    EXPECT_TRUE(fx.spinning(1));  // the mark is kept; there is nothing to draw it on
}

TEST(SpectacleFX, ATossMarksTheSpinUntilLandingOrThreeSeconds)
{
    OverlayRig rig;
    auto c = rig.standing(1, {300, 300});
    c->activity = Activity::airborne;
    c->groundOwner.reset();
    SpectacleFX& fx = spectacle(rig);
    rig.overlay->render();
    EXPECT_FALSE(fx.spinning(1));

    rig.overlay->handle({WorldEvent::Tossed{1, 2}});
    EXPECT_EQ(fx.spinning(1), 100);
    rig.now = 101;
    rig.overlay->handle({WorldEvent::Tossed{1, 2}});  // thrown again: one mark, the later start
    EXPECT_EQ(fx.spinning(1), 101);

    rig.now = 104;  // exactly 3 s: kept
    rig.overlay->render();
    EXPECT_EQ(fx.spinning(1), 101);
    rig.now = 104.01;
    rig.overlay->render();
    EXPECT_FALSE(fx.spinning(1));

    // Landing ends it on the next frame.
    rig.overlay->handle({WorldEvent::Tossed{1, 2}});
    rig.overlay->render();
    EXPECT_TRUE(fx.spinning(1));
    c->activity = Activity::land;
    rig.overlay->render();
    EXPECT_FALSE(fx.spinning(1));

    // In compact mode too, where only five passes run.
    c->activity = Activity::airborne;
    rig.world.setCompact(true);
    rig.overlay->handle({WorldEvent::Tossed{1, 2}});
    rig.overlay->render();
    EXPECT_TRUE(fx.spinning(1));
    c->activity = Activity::land;
    rig.overlay->render();
    EXPECT_FALSE(fx.spinning(1));
}

TEST(SpectacleFX, AThrownCreatureSpinsInsideItsMirrorAndSquashWhicheverWayItFaces)
{
    for (const double facing : {1.0, -1.0}) {
        SCOPED_TRACE(facing);
        OverlayRig rig;
        auto c = rig.standing(1, {300, 300});
        c->groundOwner.reset();
        c->activity = Activity::airborne;
        c->vel = {0, 560};  // g = 1.08
        c->facing = facing;
        rig.overlay->handle({WorldEvent::Tossed{1, 2}});
        rig.now += 0.1;
        rig.overlay->render();

        const stage::Transform m = rig.overlay->spriteLayer(1)->transform();
        // Undo the mirror and squash (x by s/√g, y by g): what is left must be
        // the sprite's own turn, 1.1 rad in the facing direction.
        const double g = 1.08;
        const double sx = facing / std::sqrt(g);
        const stage::Transform turn = stage::Transform::scale(1 / sx, 1 / g) * m;
        const double angle = 0.1 * 11 * facing;
        EXPECT_NEAR(turn.a, std::cos(angle), 1e-9);
        EXPECT_NEAR(turn.b, std::sin(angle), 1e-9);
        EXPECT_NEAR(turn.c, -std::sin(angle), 1e-9);
        EXPECT_NEAR(turn.d, std::cos(angle), 1e-9);
    }
}

TEST(SpectacleFX, TheStageHandsEveryWorldEventToTheRendererBeforeItsOwnReaction)
{
    struct Recorder : SpectacleRenderer {
        OverlayRig* rig = nullptr;
        std::vector<std::pair<WorldEvent, std::size_t>> seen;  // with the layers on the root then
        void handleWorld(const WorldEvent& e) override
        {
            seen.emplace_back(e, rig->overlay->screenRefs()[0].root->sublayers().size());
        }
    };
    OverlayRig rig;
    rig.standing(1, {300, 0});
    rig.standing(2, {340, 0});
    rig.overlay->render();
    auto recorder = std::make_unique<Recorder>();
    recorder->rig = &rig;
    Recorder& r = *recorder;
    rig.overlay->install(std::move(recorder));
    const std::size_t before = rig.overlay->screenRefs()[0].root->sublayers().size();

    const std::vector<WorldEvent> events{WorldEvent::Poked{1},       WorldEvent::FellAsleep{1},
                                         WorldEvent::Petted{1},      WorldEvent::Tossed{1, 2},
                                         WorldEvent::HighFive{1, 2}, WorldEvent::Caught{2}};
    rig.overlay->handle(events);
    ASSERT_EQ(r.seen.size(), events.size());
    // A poke adds one heart and a pet two; each was seen before its own layers came.
    const std::vector<std::size_t> layersThen{before, before + 1, before + 1, before + 3, before + 3, before + 3};
    for (std::size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(r.seen[i].first, events[i]) << i;
        EXPECT_EQ(r.seen[i].second, layersThen[i]) << i;
    }
}

TEST(SpectacleFX, APlantCaptionFloatsAboveThePlantAndNeedsAPlantAndAFloor)
{
    OverlayRig rig;
    SpectacleFX& fx = spectacle(rig);
    auto grove = std::make_shared<Grove>();
    GrovePlant pile;
    pile.kind = GroveKind::leafpile;
    grove->plants.push_back(pile);
    rig.world.grove = grove;
    const auto floor = rig.world.groveFloor();
    ASSERT_TRUE(floor);

    fx.label("no such plot", 1, {1, 0, 0, 1});
    fx.label("no such plot", -1, {1, 0, 0, 1});
    EXPECT_TRUE(floatTexts(rig).empty());

    fx.label("leaf pile", 0, {1, 0, 0, 1});
    const auto texts = floatTexts(rig);
    ASSERT_EQ(texts.size(), 1u);
    const Vec2 base = grove->base(0, *floor);
    EXPECT_EQ(texts[0]->position(), (stage::Point{base.x, base.y + grove->size(0).y + 24}));
    EXPECT_EQ(texts[0]->text().font.size, 15);
    EXPECT_EQ(texts[0]->animation("float")->duration, 3.2);
    EXPECT_EQ(std::get<double>(*groupMember(*texts[0]->animation("float"), "position.y").by), 50);
}

TEST(SpectacleFX, LayerNamesCarryTheirTableAndKeyAndTheDumpListsThem)
{
    EXPECT_EQ(SpectacleFX::layerName("planLayers", 7), "fx.planLayers[7]");
    EXPECT_EQ(SpectacleFX::layerName("podLayers", "alpha", "rope"), "fx.podLayers[alpha].rope");

    OverlayRig rig;
    SpectacleFX& fx = spectacle(rig);
    const auto plan = named(SpectacleFX::layerName("planLayers", 7));
    plan->setBounds({0, 0, 30, 12});
    plan->setPosition({10, 20});
    plan->setZPosition(1.45);
    fx.tables().planLayers[7] = {plan, {}};
    fx.popIn(plan);
    EXPECT_EQ(fx.dump(), "planLayers[7] name=fx.planLayers[7] bounds=0,0,30,12 position=10,20 anchor=0.5,0.5 "
                         "z=1.45 opacity=1 animations=pop\n");
}
