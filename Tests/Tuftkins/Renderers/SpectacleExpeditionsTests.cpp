// Expedition events and route lines, the props pass (zip lines, pulleys,
// stacks, signs, chests, flags), team reactions, gem finds and the ferry, on
// the headless panels with a hand-moved media clock.

#include "Overlay/OverlayRig.h"
#include "Renderers/Spectacle/SpectacleFX.h"

#include "AdventureArt.h"
#include "Effects.h"
#include "SignArt.h"
#include "TerrainArt.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

SpectacleFX& tripFX(OverlayRig& rig)
{
    auto* fx = dynamic_cast<SpectacleFX*>(&rig.overlay->fx());
    if (!fx)
        throw std::runtime_error("the stage made no spectacle renderer");
    return *fx;
}

std::vector<std::shared_ptr<stage::Layer>> tripParticles(OverlayRig& rig, std::size_t si = 0)
{
    auto out = rootLayersNamed(rig, "fx", si);
    for (const auto& l : out)
        l->removeFromSuperlayer();
    return out;
}

Surface surface(double y, double minX, double maxX)
{
    Surface s;
    s.y = y;
    s.minX = minX;
    s.maxX = maxX;
    return s;
}

Leg leg(Surface from, Surface to, LegMethod method, double actX)
{
    Leg l;
    l.from = from;
    l.to = to;
    l.method = method;
    l.actX = actX;
    return l;
}

double tall(const Creature& c) { return static_cast<double>(c.species.frameHeight) * c.species.scale; }

// Creature 1, standing at (100, 100), sets off for the summit with one jump
// up to the right, once the stage has drawn it: its route line shows.
std::shared_ptr<Creature> startSummitRoute(OverlayRig& rig)
{
    auto c = rig.standing(1, {100, 100});
    c->expedition = Expedition{};
    c->expedition->legs = {leg(surface(100, 0, 300), surface(400, 500, 700), LegMethod::jump, 250)};
    rig.overlay->render();
    tripFX(rig).handle(std::vector<ExpeditionEvent>{ExpeditionEvent::Started{1, ExpeditionGoal::Summit{}, 1}});
    return c;
}

}  // namespace

// ---- Routes ----

TEST(SpectacleExpeditions, RoutePathsTakeOffAndLandByTheirMethod)
{
    const Surface low = surface(100, 0, 300);
    const Surface high = surface(400, 500, 700);
    struct Case {
        Leg leg;
        stage::Point takeOff;
        std::optional<stage::Point> control;  // none: a straight line
        stage::Point landing;
    };
    const Case cases[] = {
        // A walk lands at actX, held 10 pt inside the target; the take-off is held onto the source.
        {leg(low, high, LegMethod::walk, 720), {300, 124}, std::nullopt, {690, 424}},
        {leg(low, high, LegMethod::climb, 200), {200, 124}, std::nullopt, {530, 424}},
        {leg(low, high, LegMethod::bridge, -50), {0, 124}, std::nullopt, {530, 424}},
        {leg(high, low, LegMethod::drop, 250), {500, 424}, stage::Point{(500 + 250) / 2.0, 444}, {250, 124}},
        {leg(high, low, LegMethod::glide, 600), {600, 424}, stage::Point{(600 + 270) / 2.0, 444}, {270, 124}},
        {leg(low, high, LegMethod::zip, 250), {250, 124}, stage::Point{(250 + 530) / 2.0, 444}, {530, 124 + 300}},
        // Upward: half the rise plus 40; downward: at least 60 above the higher end.
        {leg(low, high, LegMethod::jump, 250), {250, 124}, stage::Point{(250 + 530) / 2.0, 424 + 190}, {530, 424}},
        {leg(high, low, LegMethod::grapple, 600), {600, 424}, stage::Point{(600 + 270) / 2.0, 484}, {270, 124}},
        // A target narrower than 20 pt: L is its right end less 10.
        {leg(low, surface(400, 500, 512), LegMethod::jump, 250), {250, 124},
         stage::Point{(250 + 502) / 2.0, 424 + 190}, {502, 424}},
    };
    for (const Case& c : cases) {
        Expedition e;
        e.legs = {c.leg};
        const stage::Path path = SpectacleFX::routePath(e, {100, 150}, {0, 0});
        const auto& el = path.elements();
        ASSERT_EQ(el.size(), 3u) << name(c.leg.method);
        EXPECT_EQ(el[0].p[0], (stage::Point{100, 150}));
        EXPECT_EQ(el[1].verb, stage::Path::Verb::line);
        EXPECT_EQ(el[1].p[0], c.takeOff) << name(c.leg.method);
        if (c.control) {
            EXPECT_EQ(el[2].verb, stage::Path::Verb::quad) << name(c.leg.method);
            EXPECT_EQ(el[2].p[0], *c.control) << name(c.leg.method);
            EXPECT_EQ(el[2].p[1], c.landing) << name(c.leg.method);
        } else {
            EXPECT_EQ(el[2].verb, stage::Path::Verb::line) << name(c.leg.method);
            EXPECT_EQ(el[2].p[0], c.landing) << name(c.leg.method);
        }
    }
    // Every point is relative to the line's screen.
    Expedition e;
    e.legs = {leg(low, high, LegMethod::walk, 600)};
    EXPECT_EQ(SpectacleFX::routePath(e, {1100, 150}, {1000, 0}).elements()[2].p[0], (stage::Point{-400, 424}));
}

TEST(SpectacleExpeditions, ARouteLineFlowsThenFadesAndASecondStartReusesIt)
{
    OverlayRig rig({screen0}, [] { return 0.0; });
    auto c = startSummitRoute(rig);
    EXPECT_EQ(rig.overlay->bubbleText(1), "To the top!");
    const auto line = tripFX(rig).tables().routeLayers.at(1).line;
    EXPECT_EQ(line->zPosition(), 25);
    EXPECT_EQ(line->model().lineWidth, 2.5);
    const stage::Animation& flow = *line->animation("flow");
    EXPECT_EQ(std::get<double>(*flow.to), -10);
    EXPECT_EQ(flow.duration, 0.6);
    EXPECT_TRUE(std::isinf(flow.repeatCount));
    EXPECT_EQ(line->model().path->elements()[0].p[0], (stage::Point{100, 100 + 0.5 * tall(*c)}));

    // Full for 3.3 s, then fading over 1.2 s.
    rig.now += 3.0;
    rig.overlay->render();
    EXPECT_EQ(line->opacity(), 1);
    rig.now += 0.9;  // 0.6 s left
    rig.overlay->render();
    EXPECT_NEAR(line->opacity(), 0.5, 1e-9);

    // A new start: the same layer, a new path, full again for 4.5 s.
    c->pos = {200, 100};
    tripFX(rig).handle(std::vector<ExpeditionEvent>{ExpeditionEvent::Started{1, ExpeditionGoal::Treasure{3}, 1}});
    EXPECT_EQ(rig.overlay->bubbleText(1), "Treasure! Back soon.");
    EXPECT_EQ(tripFX(rig).tables().routeLayers.at(1).line, line);
    EXPECT_EQ(line->opacity(), 1);
    EXPECT_EQ(line->model().path->elements()[0].p[0].x, 200);
    rig.now += 4.4;
    rig.overlay->render();
    EXPECT_NE(line->superlayer(), nullptr);
    rig.now += 0.2;
    rig.overlay->render();
    EXPECT_EQ(line->superlayer(), nullptr);
    EXPECT_TRUE(tripFX(rig).tables().routeLayers.empty());

    // No legs: the bubble, and no line.
    c->expedition->legs.clear();
    tripFX(rig).handle(std::vector<ExpeditionEvent>{ExpeditionEvent::Started{1, ExpeditionGoal::Summit{}, 0}});
    EXPECT_TRUE(tripFX(rig).tables().routeLayers.empty());
}

// The crawling dots of a route line are pixel art at the slow pace: while
// the troupe is paused (no ticks present the stage), the line's own frames
// come at most 12 a second, and no frame blurs a shadow under it.
TEST(SpectacleExpeditions, ARouteLineCrawlsAtTheSlowPaceWithoutAShadow)
{
    OverlayRig rig({screen0}, [] { return 0.0; });
    startSummitRoute(rig);
    const auto line = tripFX(rig).tables().routeLayers.at(1).line;
    // The bubble's pop and anything else the start brought end first.
    rig.overlay->setPaused(true);
    // Each frame at the time it asks for, no sooner than the display's next refresh.
    const auto runFor = [&rig](double seconds) {
        int frames = 0;
        for (const double end = rig.now + seconds; rig.now < end && rig.windows->frameWanted; ++frames) {
            rig.now += std::max(*rig.windows->frameWanted, 1.0 / 60);
            rig.windows->fireFrame();
        }
        return frames;
    };
    runFor(1);
    const int frames = runFor(1);
    EXPECT_GE(frames, 10);
    EXPECT_LE(frames, 13);
    EXPECT_EQ(line->model().shadowOpacity, 0);
}

TEST(SpectacleExpeditions, ExpeditionEventsSpeakAndBurst)
{
    OverlayRig rig({screen0}, [] { return 0.0; });
    auto c = rig.standing(1, {300, 100});
    Chest chest;
    chest.id = 4;
    chest.pos = {500, 300};
    rig.world.chests.push_back(chest);
    const double top = 100 + tall(*c);
    struct Case {
        ExpeditionEvent event;
        std::optional<std::string> text;
        std::size_t particles;
        stage::Point at;
    };
    const Case cases[] = {
        {ExpeditionEvent::GaveUp{1}, "Hmph. Another day.", 0, {}},
        {ExpeditionEvent::ChestAppeared{4}, std::nullopt, 8, {500, 314}},
        {ExpeditionEvent::ChestAppeared{5}, std::nullopt, 0, {}},
        {ExpeditionEvent::ChestTaken{4, 1}, "Got it!", 5, {300, top}},
        {ExpeditionEvent::ChestOpened{4, 1, GemKind::amber}, "An amber!", 12, {300, top}},
        {ExpeditionEvent::ChestOpened{4, 1, GemKind::sapphire}, "A sapphire!", 12, {300, top}},
        {ExpeditionEvent::ChestOpened{4, 1, GemKind::amethyst}, "An amethyst!", 12, {300, top}},
        {ExpeditionEvent::ChestOpened{4, 1, GemKind::starstone}, "A starstone! \u2728", 12, {300, top}},
        {ExpeditionEvent::Summit{1, 2}, "Made it to the top!", 14, {300, top}},
        {ExpeditionEvent::Zipped{1, 3}, "Wheee!", 0, {}},
        {ExpeditionEvent::ZipMade{99}, std::nullopt, 0, {}},
    };
    for (const Case& k : cases) {
        OverlayRig fresh({screen0}, [] { return 0.0; });
        fresh.world.chests = rig.world.chests;
        fresh.standing(1, {300, 100});
        fresh.overlay->render();
        tripFX(fresh).handle(std::vector<ExpeditionEvent>{k.event});
        EXPECT_EQ(fresh.overlay->bubbleText(1), k.text) << k.event.value.index();
        const auto got = tripParticles(fresh);
        ASSERT_EQ(got.size(), k.particles) << k.event.value.index();
        if (!got.empty()) {
            EXPECT_EQ(std::get<stage::Point>(*groupMember(*got[0]->animation("fx"), "position").from), k.at);
        }
    }
    // The chest's gem chip leads the opening burst.
    tripFX(rig).handle(std::vector<ExpeditionEvent>{ExpeditionEvent::ChestOpened{4, 1, GemKind::emerald}});
    const auto opened = tripParticles(rig);
    ASSERT_EQ(opened.size(), 12u);
    EXPECT_EQ(opened[0]->contents()->pixel(1, 1), AdventureArt::gem(AdventureArt::Gem::emerald)->pixel(1, 1));
    EXPECT_EQ(opened[1]->contents(), Effects::sparkle());
    // A creature that has left: the bubble still asked for, no burst.
    tripFX(rig).handle(std::vector<ExpeditionEvent>{ExpeditionEvent::Summit{42, 2}});
    EXPECT_TRUE(tripParticles(rig).empty());
}

// ---- Props ----

TEST(SpectacleExpeditions, ChestsSwapDepthAndBobWhenCarriedAndGoldOnesGlow)
{
    OverlayRig rig({screen0}, [] { return 0.0; });
    Chest chest;
    chest.id = 4;
    chest.pos = {500, 300};
    chest.golden = true;
    rig.world.chests.push_back(chest);
    rig.now = 100.3;  // the carried bob is 2 sin(5 t)
    rig.overlay->render();
    const auto& drawn = tripFX(rig).tables().chestLayers.at(4);
    const auto layer = drawn.layer;
    EXPECT_EQ(*layer->contents(), *TerrainArt::chest(false, true));
    EXPECT_EQ(layer->zPosition(), -0.2);
    EXPECT_EQ(layer->position(), (stage::Point{500, 300}));
    EXPECT_EQ(layer->model().shadowRadius, 8);
    EXPECT_EQ(layer->model().shadowOpacity, 0.8);
    EXPECT_EQ(layer->bounds().width, 36);
    const auto lying = layer->contents();

    rig.world.chests[0].carriedBy = 1;
    rig.overlay->render();
    EXPECT_EQ(layer->zPosition(), 1.15);
    EXPECT_EQ(layer->contents(), lying) << "carried, it comes forward but is not painted again";
    EXPECT_EQ(layer->position().y, std::round(300 + 2 * std::sin(5 * 100.3)));

    rig.world.chests.clear();
    rig.overlay->render();
    EXPECT_EQ(layer->superlayer(), nullptr);  // at once
}

TEST(SpectacleExpeditions, StacksRepaintWithoutASecondPopAndSignsBob)
{
    OverlayRig rig({screen0}, [] { return 0.0; });
    auto c = rig.standing(3, {400, 100});
    c->blocksInHand = 2;
    c->sign = HeldSign::battery;
    rig.overlay->render();
    const auto stack = tripFX(rig).tables().stackLayers.at(3).layer;
    EXPECT_EQ(stack->position(), (stage::Point{402, std::round(100 + c->species.headTop - 2)}));
    EXPECT_EQ(stack->bounds().height, 30);
    EXPECT_TRUE(stack->animation("pop"));
    rig.now += 1;
    rig.overlay->stage().advance(rig.now);
    EXPECT_FALSE(stack->animation("pop"));
    c->blocksInHand = 3;
    rig.overlay->render();
    EXPECT_EQ(tripFX(rig).tables().stackLayers.at(3).layer, stack);
    EXPECT_EQ(stack->bounds().height, 45);
    EXPECT_FALSE(stack->animation("pop"));

    const auto sign = tripFX(rig).tables().signLayers.at(3).layer;
    EXPECT_EQ(sign->bounds().width, 45);
    EXPECT_EQ(sign->bounds().height, 51);
    EXPECT_EQ(sign->position().y, std::round(100 + c->species.headTop - 4 + 2 * std::sin(3 * rig.now + 3)));
    const auto battery = sign->contents();
    c->sign = HeldSign::meeting;
    rig.overlay->render();
    EXPECT_EQ(tripFX(rig).tables().signLayers.at(3).layer, sign);
    EXPECT_NE(sign->contents(), battery);

    // Lowered: both fade away.
    c->sign.reset();
    c->blocksInHand = 0;
    rig.overlay->render();
    EXPECT_EQ(sign->opacity(), 0);
    EXPECT_EQ(stack->opacity(), 0);
    EXPECT_TRUE(tripFX(rig).tables().signLayers.empty());
    rig.overlay->stage().advance(rig.now + 0.1);
    EXPECT_EQ(sign->superlayer(), nullptr);
}

TEST(SpectacleExpeditions, ZipLinesAcrossTwoScreensStandEachPostOnItsOwnScreen)
{
    const Rect left{0, 0, 1000, 800};
    const Rect right{1000, 0, 1000, 800};
    OverlayRig rig({left, right}, [] { return 0.0; });
    Zipline zip;
    zip.id = 6;
    zip.top = {900, 600};
    zip.bottom = {1200, 200};
    rig.world.ziplines.push_back(zip);
    rig.overlay->render();
    const auto& drawn = tripFX(rig).tables().zipLayers.at(6);
    const auto screens = rig.overlay->screenRefs();
    EXPECT_EQ(drawn.line->superlayer(), screens[0].root);
    EXPECT_EQ(drawn.top->superlayer(), screens[0].root);
    EXPECT_EQ(drawn.bottom->superlayer(), screens[1].root);
    EXPECT_EQ(drawn.top->position(), (stage::Point{900, 556}));
    EXPECT_EQ(drawn.bottom->position(), (stage::Point{200, 156}));
    // The line runs off the top's screen toward the real bottom end.
    const auto& path = drawn.line->model().path->elements();
    EXPECT_EQ(path[0].p[0], (stage::Point{900, 602}));
    EXPECT_EQ(path[1].p[1], (stage::Point{1200, 202}));
    EXPECT_EQ(path[1].p[0], (stage::Point{1050, 400 - 9}));
}

TEST(SpectacleExpeditions, FlagsWaveGentlyInTheirOwnersColourAndFadeWhenLost)
{
    OverlayRig rig({screen0}, [] { return 0.0; });
    Flag flag;
    flag.id = 2;
    flag.pos = {640, 410.4};
    flag.owner = "a";
    rig.world.flags.push_back(flag);
    rig.overlay->render();
    const auto layer = tripFX(rig).tables().flagLayers.at(2);
    EXPECT_EQ(layer->position(), (stage::Point{640, 410}));
    EXPECT_EQ(layer->anchorPoint(), (stage::Point{0.15, 0}));
    EXPECT_EQ(layer->contents()->pixel(3, 2) & 0xFFFFFF, 0x3F7FE0u);
    const stage::Animation& wave = *layer->animation("wave");
    EXPECT_TRUE(wave.autoreverses);
    EXPECT_EQ(wave.frameRate, stage::slowFrameRate);
    rig.world.flags.clear();
    rig.overlay->render();
    EXPECT_EQ(layer->opacity(), 0);
    EXPECT_TRUE(tripFX(rig).tables().flagLayers.empty());
}

// ---- Team efforts ----

TEST(SpectacleExpeditions, TeamEventsSpeakTheirLines)
{
    struct Case {
        TeamEvent event;
        std::int64_t speaker;
        std::optional<std::string> text;
        std::size_t particles;
    };
    const Case cases[] = {
        {TeamEvent::Heave{1, 2}, 2, "Hup!", 6},
        {TeamEvent::BoostDone{1, 2}, 1, "Thanks!", 5},
        {TeamEvent::BoostFailed{1}, 1, std::nullopt, 0},
        {TeamEvent::Posed{{1}}, 1, "Cheese!", 3},
        {TeamEvent::Posed{{}}, 1, std::nullopt, 0},
        {TeamEvent::SignUp{1, HeldSign::battery}, 1, "Battery's getting low! \U0001F50B", 0},
        {TeamEvent::SignUp{1, HeldSign::noSignal}, 1, "No internet\u2026 \U0001F4E1", 0},
        {TeamEvent::SignUp{1, HeldSign::meeting}, 1, "Meeting in 5 min! \u23F0", 0},
        {TeamEvent::SignUp{1, HeldSign::hungry}, 1, "Snack time? \U0001F353 (right-click me)", 0},
        {TeamEvent::SignDown{1, HeldSign::battery, false}, 1, std::nullopt, 0},
        {TeamEvent::SignDown{1, HeldSign::battery, true}, 1, "Ahh, power! \u26A1", 6},
        {TeamEvent::SignDown{1, HeldSign::noSignal, true}, 1, "We're back online!", 6},
        {TeamEvent::SignDown{1, HeldSign::bedtime, true}, 1, "Okay!", 6},
        {TeamEvent::Danced{1}, 1, "\u266A I love this one!", 5},
    };
    for (const Case& c : cases) {
        OverlayRig rig({screen0}, [] { return 0.0; });
        rig.standing(1, {300, 100});
        rig.standing(2, {340, 100});
        rig.overlay->render();
        tripFX(rig).handle(std::vector<TeamEvent>{c.event});
        EXPECT_EQ(rig.overlay->bubbleText(c.speaker), c.text) << c.event.value.index();
        EXPECT_EQ(tripParticles(rig).size(), c.particles) << c.event.value.index();
    }
    // The meeting's own title when the overlay knows it.
    OverlayRig rig({screen0}, [] { return 0.0; });
    rig.standing(1, {300, 100});
    rig.overlay->render();
    rig.overlay->setMeetingTitle("Standup");
    tripFX(rig).handle(std::vector<TeamEvent>{TeamEvent::SignUp{1, HeldSign::meeting}});
    EXPECT_EQ(rig.overlay->bubbleText(1), "Standup in 5 min! \u23F0");
}

TEST(SpectacleExpeditions, TheHelperAnswersABoostEvenWhenItFailed)
{
    OverlayRig rig({screen0}, [] { return 0.0; });
    rig.standing(1, {300, 100});
    rig.standing(2, {340, 100});
    rig.overlay->render();
    tripFX(rig).handle(std::vector<TeamEvent>{TeamEvent::BoostStarted{1, 2}, TeamEvent::BoostFailed{1}});
    EXPECT_EQ(rig.overlay->bubbleText(1), "Give me a boost?");
    EXPECT_EQ(rig.overlay->bubbleText(2), std::nullopt);
    rig.now += 1.1;
    rig.overlay->stage().advance(rig.now);
    EXPECT_EQ(rig.overlay->bubbleText(2), std::nullopt);
    rig.now += 0.2;
    rig.overlay->stage().advance(rig.now);
    EXPECT_EQ(rig.overlay->bubbleText(2), "On it!");
}

// ---- Gems and the ferry ----

TEST(SpectacleExpeditions, GemsFloatUpFromTheDiggerWithMoreSparkleForAStarstone)
{
    OverlayRig rig({screen0}, [] { return 0.5; });
    auto c = rig.standing(1, {300, 100});
    const stage::Point dig{300, 100 + tall(*c) + 6};
    struct Case {
        AdventureEvent event;
        std::size_t particles;
    };
    for (const Case& k : {Case{AdventureEvent::GemFound{GemKind::starstone, 1}, 11},
                          Case{AdventureEvent::GemFound{GemKind::amber, 1}, 5},
                          Case{AdventureEvent::GemFound{GemKind::amber, 9}, 0},
                          Case{AdventureEvent::Pebble{1}, 1}, Case{AdventureEvent::Digging{1}, 0},
                          Case{AdventureEvent::FerryArrived{}, 0}}) {
        tripFX(rig).handle(std::vector<AdventureEvent>{k.event});
        const auto got = tripParticles(rig);
        ASSERT_EQ(got.size(), k.particles) << k.event.value.index();
        if (got.empty())
            continue;
        const auto& fly = groupMember(*got[0]->animation("fx"), "position");
        EXPECT_EQ(std::get<stage::Point>(*fly.from), dig);
        // Straight up: no sideways spread.
        EXPECT_EQ(std::get<stage::Point>(*fly.to).x, dig.x);
    }
}

TEST(SpectacleExpeditions, TheFerryAlternatesItsTwoFramesAndFacesItsWay)
{
    OverlayRig rig({screen0}, [] { return 0.0; });
    Ferry ferry;
    ferry.pos = {500, 600.4};
    ferry.facing = 0;
    rig.world.ferry = ferry;
    rig.now = 100.01;
    rig.overlay->render();
    const auto layer = tripFX(rig).tables().ferryLayer;
    ASSERT_TRUE(layer);
    EXPECT_EQ(layer->position(), (stage::Point{500, 599}));
    EXPECT_EQ(layer->bounds().width, 132);
    EXPECT_EQ(layer->transform(), stage::Transform{});
    const auto even = layer->contents();
    rig.now = 100.05;
    rig.overlay->render();
    EXPECT_EQ(layer->contents(), even);  // the same frame keeps its picture
    rig.now = 100.15;
    rig.overlay->render();
    const auto odd = layer->contents();
    EXPECT_NE(odd, even);
    EXPECT_EQ(odd->width(), 44);
    rig.now = 100.25;
    rig.overlay->render();
    EXPECT_EQ(layer->contents(), even);  // painted once, shown again

    rig.world.ferry->facing = -1;
    rig.overlay->render();
    EXPECT_EQ(layer->transform(), stage::Transform::scale(-1, 1));

    // Gone: it fades; a new ferry gets a new layer.
    rig.world.ferry.reset();
    rig.overlay->render();
    EXPECT_EQ(layer->opacity(), 0);
    rig.world.ferry = ferry;
    rig.overlay->render();
    EXPECT_NE(tripFX(rig).tables().ferryLayer, layer);
}
