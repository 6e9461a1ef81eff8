// Bridges, ropes, stairs, rails and carts with their build events, on the
// headless panels with a hand-moved media clock and a fixed random source
// (0.5: every spread gives its middle and every duration its own length).

#include "Overlay/OverlayRig.h"
#include "Renderers/Spectacle/SpectacleFX.h"

#include "BridgeArt.h"
#include "Effects.h"
#include "TerrainArt.h"
#include "WeatherArt.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

namespace {

using ImageRef = std::shared_ptr<const Image>;

SpectacleFX& buildFX(OverlayRig& rig)
{
    auto* fx = dynamic_cast<SpectacleFX*>(&rig.overlay->fx());
    if (!fx)
        throw std::runtime_error("the stage made no spectacle renderer");
    return *fx;
}

// One burst particle as the overlay plays it.
struct Particle {
    ImageRef image;
    stage::Point from;
    stage::Point to;
    double duration = 0;
    double delay = 0;
};

// Every particle under the first root, taken away once read.
std::vector<Particle> takeParticles(OverlayRig& rig)
{
    std::vector<Particle> out;
    for (const auto& l : rootLayersNamed(rig, "fx")) {
        const stage::Animation& group = *l->animation("fx");
        const auto& fly = groupMember(group, "position");
        out.push_back({l->contents(), std::get<stage::Point>(*fly.from), std::get<stage::Point>(*fly.to),
                       group.duration, group.beginTime - rig.now});
        l->removeFromSuperlayer();
    }
    return out;
}

std::shared_ptr<stage::Layer> rootLayer(const OverlayRig& rig, const std::string& name, std::size_t si = 0)
{
    const auto found = rootLayersNamed(rig, name, si);
    return found.empty() ? nullptr : found.front();
}

// Stairs 3 rising to the left from (300, 100): two of four steps laid.
Stair halfBuiltStair()
{
    Stair stair;
    stair.id = 3;
    stair.base = {300, 100};
    stair.dir = -1;
    stair.steps = 4;
    stair.built = 2;
    return stair;
}

// Bridge 1 over the gap from 100 to 200 at 300, growing from the right: three blocks laid.
Bridge threeBlockBridge()
{
    Bridge bridge;
    bridge.id = 1;
    bridge.minX = 100;
    bridge.maxX = 200;
    bridge.y = 300;
    bridge.blocks = 3;
    return bridge;
}

}  // namespace

TEST(SpectacleBuilding, BuildEventsBurstWhereTheBlocksAre)
{
    OverlayRig rig({screen0}, [] { return 0.5; });
    Bridge bridge;
    bridge.id = 4;
    bridge.minX = 100;
    bridge.maxX = 300;
    bridge.y = 400;
    rig.world.bridges.push_back(bridge);
    struct Case {
        BuildEvent event;
        std::size_t count;
        ImageRef first;
        stage::Point from;
        double step;  // x between particles: the crumbled planks lie a block apart
        stage::Point offset;
        double duration;
        double stagger;
    };
    const Case cases[] = {
        {BuildEvent::BridgeBlock{{130, 400}, 4}, 2, Effects::dust(), {130, 400}, 0, {0, 2}, 0.4, 0},
        {BuildEvent::BridgeDone{4}, 8, Effects::sparkle(), {200, 410}, 0, {0, 20}, 0.9, 0.03},
        {BuildEvent::BridgeDone{99}, 0, nullptr, {}, 0, {}, 0, 0},
        {BuildEvent::BridgeCrumbled{100, 140, 400}, 3, BridgeArt::plank(), {100, 400}, 15, {0, -110}, 0.9, 0},
        {BuildEvent::BridgeCrumbled{140, 140, 400}, 0, nullptr, {}, 0, {}, 0, 0},
        {BuildEvent::Grapple{1}, 0, nullptr, {}, 0, {}, 0, 0},
    };
    for (const Case& c : cases) {
        buildFX(rig).handle(std::vector<BuildEvent>{c.event});
        const auto got = takeParticles(rig);
        ASSERT_EQ(got.size(), c.count) << c.event.value.index();
        for (std::size_t i = 0; i < got.size(); ++i) {
            const stage::Point from{c.from.x + c.step * static_cast<double>(i), c.from.y};
            EXPECT_EQ(got[i].from, from) << i;
            EXPECT_EQ(got[i].to, (stage::Point{from.x + c.offset.x, from.y + c.offset.y})) << i;
            EXPECT_NEAR(got[i].duration, c.duration, 1e-9);
            EXPECT_NEAR(got[i].delay, c.stagger * static_cast<double>(i), 1e-9);
        }
        if (!got.empty()) {
            EXPECT_EQ(got[0].image, c.first);
        }
    }
}

// A bridge is painted anew whenever anything its painter reads changes: the
// blocks laid, the side it grows from and the planks the gap will take.
TEST(SpectacleBuilding, ABridgeIsPaintedAnewWhenWhatItsPainterReadsChanges)
{
    struct Case {
        const char* name;
        std::function<void(Bridge&)> change;
        bool repaints;
    };
    const std::vector<Case> cases{
        {"a block laid", [](Bridge& b) { b.blocks = 4; }, true},
        {"a wider gap", [](Bridge& b) { b.maxX = 260; }, true},
        {"growing from the other side", [](Bridge& b) { b.fromLeft = true; }, true},
        {"the gap's owners", [](Bridge& b) { b.leftOwner = 9; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OverlayRig rig({screen0}, [] { return 0.5; });
        rig.world.bridges = {threeBlockBridge()};
        rig.overlay->render();
        const auto layer = rootLayer(rig, "fx.bridgeLayers[1]");
        ASSERT_TRUE(layer);
        const auto before = layer->contents();
        c.change(rig.world.bridges[0]);
        rig.overlay->render();
        EXPECT_EQ(layer->contents() != before, c.repaints);
        const Bridge& now = rig.world.bridges[0];
        EXPECT_EQ(*layer->contents(), *BridgeArt::image(now.blocks, now.fromLeft, now.totalBlocks()));
    }
}

TEST(SpectacleBuilding, BridgesStandFromEitherSideAndRepaintOnlyOnANewBlockCount)
{
    OverlayRig rig({screen0}, [] { return 0.5; });
    const Bridge fromRight = threeBlockBridge();
    Bridge fromLeft = fromRight;
    fromLeft.id = 2;
    fromLeft.fromLeft = true;
    fromLeft.minX = 400;
    fromLeft.maxX = 410;  // narrower than a block: one plank in all
    fromLeft.blocks = 1;
    rig.world.bridges = {fromRight, fromLeft};
    rig.overlay->render();

    const auto right = rootLayer(rig, "fx.bridgeLayers[1]");
    const auto left = rootLayer(rig, "fx.bridgeLayers[2]");
    ASSERT_TRUE(right && left);
    EXPECT_EQ(right->position(), (stage::Point{155, 309}));
    EXPECT_EQ(right->anchorPoint(), (stage::Point{0, 1}));
    EXPECT_EQ(right->zPosition(), -0.3);
    EXPECT_EQ(right->bounds().width, 45);
    EXPECT_EQ(right->bounds().height, 21);
    EXPECT_EQ(left->position(), (stage::Point{400, 309}));
    EXPECT_EQ(left->bounds().width, 15);

    // The same count keeps the picture; a new block paints it anew.
    const auto shown = right->contents();
    rig.now += 1;
    rig.overlay->render();
    EXPECT_EQ(right->contents(), shown);
    rig.world.bridges[0].blocks = 4;
    rig.overlay->render();
    EXPECT_NE(right->contents(), shown);
    EXPECT_EQ(right->position(), (stage::Point{140, 309}));

    // No blocks, or no bridge: gone.
    rig.world.bridges[0].blocks = 0;
    rig.world.bridges.pop_back();
    rig.overlay->render();
    EXPECT_EQ(rootLayer(rig, "fx.bridgeLayers[1]"), nullptr);
    EXPECT_EQ(rootLayer(rig, "fx.bridgeLayers[2]"), nullptr);
    EXPECT_TRUE(buildFX(rig).tables().bridgeLayers.empty());
}

TEST(SpectacleBuilding, EachGrapplingCreatureHasItsOwnSaggingRope)
{
    OverlayRig rig({screen0}, [] { return 0.5; });
    auto a = rig.standing(1, {200, 100});
    auto b = rig.standing(2, {600, 100});
    a->grapple = Vec2{260, 400};
    b->grapple = Vec2{500, 300};
    b->facing = -1;
    rig.overlay->render();
    const auto& ropes = buildFX(rig).tables().ropes;
    ASSERT_EQ(ropes.size(), 2u);
    const SpeciesInfo& s = a->species;
    const double w = static_cast<double>(s.frameWidth) * s.scale;
    const double h = static_cast<double>(s.frameHeight) * s.scale;
    const auto rope = ropes.at(1);  // a copy: the entry goes away below
    const stage::Path& path = *rope.line->model().path;
    ASSERT_EQ(path.elements().size(), 2u);
    const stage::Point hand{200 + w * 0.15, 100 + h * 0.6};
    EXPECT_EQ(path.elements()[0].p[0], hand);
    EXPECT_EQ(path.elements()[1].p[0], (stage::Point{(hand.x + 260) / 2, (hand.y + 400) / 2 - 10}));
    EXPECT_EQ(path.elements()[1].p[1], (stage::Point{260, 400}));
    EXPECT_EQ(rope.hook->position(), (stage::Point{260, 400}));
    EXPECT_EQ(rope.hook->contents(), BridgeArt::hook());
    EXPECT_EQ(ropes.at(2).line->model().path->elements()[0].p[0], (stage::Point{600 - w * 0.15, 100 + h * 0.6}));

    a->grapple.reset();
    rig.overlay->render();
    EXPECT_EQ(buildFX(rig).tables().ropes.size(), 1u);
    EXPECT_EQ(rope.line->superlayer(), nullptr);
    EXPECT_EQ(rope.hook->superlayer(), nullptr);
}

TEST(SpectacleBuilding, TerrainEventsBurstAlongStairsAndRails)
{
    OverlayRig rig({screen0}, [] { return 0.5; });
    Stair stair;
    stair.id = 3;
    stair.base = {300, 100};
    stair.dir = -1;
    stair.steps = 4;
    rig.world.stairs.push_back(stair);
    Rail rail;
    rail.id = 5;
    rail.minX = 100;
    rail.maxX = 220;
    rail.y = 500;
    Rail shorter = rail;
    shorter.id = 6;
    shorter.maxX = 219;
    rig.world.rails = {rail, shorter};
    struct Case {
        TerrainEvent event;
        std::vector<stage::Point> from;
        std::vector<double> delays;
        ImageRef first;
    };
    const Case cases[] = {
        {TerrainEvent::StairBlock{{250, 130}, 3}, {{250, 130}, {250, 130}}, {0, 0}, Effects::dust()},
        {TerrainEvent::StairBlockTaken{{250, 130}, std::nullopt}, {{250, 130}, {250, 130}, {250, 130}}, {0, 0, 0},
         Effects::dust()},
        {TerrainEvent::StairBlockTaken{{250, 130}, 77}, {{250, 130}, {250, 130}, {250, 130}}, {0, 0, 0},
         Effects::dust()},
        {TerrainEvent::BlocksStowed{77}, {}, {}, nullptr},
        {TerrainEvent::Boarded{5, 77}, {}, {}, nullptr},
        // The stair rising left from 300 spans 240 to 300 and tops out at 160.
        {TerrainEvent::StairsDone{3}, std::vector<stage::Point>(8, {270, 160}),
         {0, 0.03, 0.06, 0.09, 0.12, 0.15, 0.18, 0.21}, Effects::sparkle()},
        {TerrainEvent::StairsDone{9}, {}, {}, nullptr},
        {TerrainEvent::StairsCrumbled{{{10, 20}, {30, 40}}}, {{10, 20}, {30, 40}}, {0, 0}, WeatherArt::block()},
        {TerrainEvent::StairsCrumbled{{}}, {}, {}, nullptr},
        {TerrainEvent::RailDone{5}, {{100, 500}, {160, 500}, {220, 500}}, {0, 0.1, 0.2}, Effects::sparkle()},
        {TerrainEvent::RailDone{6}, {{100, 500}, {160, 500}}, {0, 0.1}, Effects::sparkle()},
        {TerrainEvent::RailCrumbled{100, 190, 500}, {{100, 500}, {145, 500}, {190, 500}}, {0, 0, 0}, Effects::dust()},
        {TerrainEvent::RailCrumbled{200, 100, 500}, {}, {}, nullptr},
        {TerrainEvent::RailCrumbled{100, 100, 500}, {{100, 500}}, {0}, Effects::dust()},
        {TerrainEvent::CartBounce{{400, 500}}, std::vector<stage::Point>(6, {400, 500}),
         {0, 0.02, 0.04, 0.06, 0.08, 0.1}, Effects::sparkle()},
    };
    for (const Case& c : cases) {
        buildFX(rig).handle(std::vector<TerrainEvent>{c.event});
        const auto got = takeParticles(rig);
        ASSERT_EQ(got.size(), c.from.size()) << c.event.value.index();
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].from, c.from[i]) << c.event.value.index() << ' ' << i;
            EXPECT_NEAR(got[i].delay, c.delays[i], 1e-9) << c.event.value.index() << ' ' << i;
        }
        if (!got.empty()) {
            EXPECT_EQ(got[0].image, c.first) << c.event.value.index();
        }
    }

    // Creatures that are here: sparkles over the top, stars as they board.
    auto c = rig.standing(7, {600, 100});
    const double top = 100 + static_cast<double>(c->species.frameHeight) * c->species.scale;
    buildFX(rig).handle(std::vector<TerrainEvent>{TerrainEvent::BlocksStowed{7}, TerrainEvent::Boarded{5, 7}});
    const auto got = takeParticles(rig);
    ASSERT_EQ(got.size(), 5u);
    EXPECT_EQ(got[0].from, (stage::Point{600, top}));
    EXPECT_EQ(got[0].image, Effects::sparkle());
    EXPECT_EQ(got[4].image, Effects::smallStar());
}

TEST(SpectacleBuilding, ATakenBlockFliesIntoTheStackWithAHalfTurn)
{
    OverlayRig rig({screen0}, [] { return 0.5; });
    auto c = rig.standing(7, {600, 100});
    c->blocksInHand = 3;
    const double stackY = 100 + c->species.headTop - 2 + 30;
    struct Case {
        Vec2 from;
        double turn;
    };
    for (const Case& k : {Case{{500, 130}, -std::numbers::pi}, Case{{700, 130}, std::numbers::pi},
                          Case{{602, 130}, std::numbers::pi}}) {
        buildFX(rig).handle(std::vector<TerrainEvent>{TerrainEvent::StairBlockTaken{k.from, 7}});
        const auto block = rootLayer(rig, "fx.flyingBlock");
        ASSERT_TRUE(block);
        EXPECT_EQ(block->position(), (stage::Point{602, stackY}));
        const stage::Animation& fly = *block->animation("fly");
        EXPECT_EQ(fly.duration, 0.34);
        EXPECT_EQ(std::get<double>(*groupMember(fly, "transform.rotation.z").to), k.turn);
        const auto& arc = groupMember(fly, "position").path->elements();
        ASSERT_EQ(arc.size(), 2u);
        EXPECT_EQ(arc[1].p[0], (stage::Point{(k.from.x + 602) * 0.5, std::max(130.0, stackY) + 34}));
        EXPECT_EQ(takeParticles(rig).size(), 2u);  // the dust where it left
        // The block is taken away when it lands.
        rig.now += 0.35;
        rig.overlay->stage().advance(rig.now);
        EXPECT_EQ(rootLayer(rig, "fx.flyingBlock"), nullptr);
    }
}

TEST(SpectacleBuilding, StairsAreDrawnFromTheirLeftEdgeAndRepaintedPerBlock)
{
    OverlayRig rig({screen0}, [] { return 0.5; });
    rig.world.stairs.push_back(halfBuiltStair());
    rig.overlay->render();
    const auto layer = rootLayer(rig, "fx.stairLayers[3]");
    ASSERT_TRUE(layer);
    EXPECT_EQ(layer->position(), (stage::Point{240, 100}));
    EXPECT_EQ(layer->anchorPoint(), (stage::Point{0, 0}));
    EXPECT_EQ(layer->bounds().width, 66);
    EXPECT_EQ(layer->bounds().height, 81);
    const auto shown = layer->contents();
    rig.overlay->render();
    EXPECT_EQ(layer->contents(), shown);
    rig.world.stairs[0].first = 1;  // the lowest block taken away
    rig.overlay->render();
    EXPECT_NE(layer->contents(), shown);

    // Nothing standing: gone; standing again: a new layer.
    rig.world.stairs[0].first = 2;
    rig.overlay->render();
    EXPECT_EQ(rootLayer(rig, "fx.stairLayers[3]"), nullptr);
    rig.world.stairs[0].built = 3;
    rig.overlay->render();
    const auto again = rootLayer(rig, "fx.stairLayers[3]");
    ASSERT_TRUE(again);
    EXPECT_NE(again, layer);
}

// Stairs are painted anew whenever anything their painter reads changes, and
// only then: the steps laid and standing, and the finished length and side
// the outline of the stairs still to come is drawn to.
TEST(SpectacleBuilding, StairsArePaintedAnewWhenWhatTheirPainterReadsChanges)
{
    struct Case {
        const char* name;
        std::function<void(Stair&)> change;
        bool repaints;
    };
    const std::vector<Case> cases{
        {"a block laid", [](Stair& s) { s.built = 3; }, true},
        {"the lowest block taken", [](Stair& s) { s.first = 1; }, true},
        {"a longer flight", [](Stair& s) { s.steps = 6; }, true},
        {"rising the other way", [](Stair& s) { s.dir = 1; }, true},
        {"the builder at work", [](Stair& s) { s.progressAt = 9; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OverlayRig rig({screen0}, [] { return 0.5; });
        rig.world.stairs.push_back(halfBuiltStair());
        rig.overlay->render();
        const auto layer = rootLayer(rig, "fx.stairLayers[3]");
        ASSERT_TRUE(layer);
        const auto before = layer->contents();
        c.change(rig.world.stairs[0]);
        rig.overlay->render();
        EXPECT_EQ(layer->contents() != before, c.repaints);
        const Stair& now = rig.world.stairs[0];
        EXPECT_EQ(*layer->contents(), *TerrainArt::stairs(now.steps, now.built, now.first, now.dir));
    }
}

TEST(SpectacleBuilding, RailsGrowTheirTrackAndShowTheCartOnceComplete)
{
    OverlayRig rig({screen0}, [] { return 0.5; });
    Rail rail;
    rail.id = 5;
    rail.minX = 100;
    rail.maxX = 500;
    rail.y = 600;
    rail.fromLeft = true;
    rail.laid = 0;
    rail.cart.x = 300;
    rig.world.rails.push_back(rail);
    rig.overlay->render();
    EXPECT_TRUE(buildFX(rig).tables().railLayers.empty());

    rig.world.rails[0].laid = 0.01;  // 4 pt laid: two sprite pixels
    rig.overlay->render();
    const auto& drawn = buildFX(rig).tables().railLayers.at(5);
    EXPECT_EQ(drawn.rail->bounds().width, 6);
    EXPECT_EQ(drawn.rail->bounds().height, 9);
    EXPECT_EQ(drawn.rail->position(), (stage::Point{100, 597}));
    EXPECT_EQ(drawn.cart->superlayer(), nullptr);

    rig.world.rails[0].laid = 1;
    rig.overlay->render();
    EXPECT_EQ(drawn.rail->bounds().width, 399);  // 400 pt: 133 sprite pixels
    ASSERT_NE(drawn.cart->superlayer(), nullptr);
    EXPECT_EQ(drawn.cart->position(), (stage::Point{300, 602}));
    EXPECT_TRUE(drawn.cart->animation("pop"));
    EXPECT_EQ(*drawn.cart->contents(), *TerrainArt::cart(0));

    // A slow cart keeps frame 0; a fast one follows the media clock.
    rig.world.rails[0].cart.vel = 5;
    rig.now = 200.15;
    rig.overlay->render();
    EXPECT_EQ(*drawn.cart->contents(), *TerrainArt::cart(0));
    rig.world.rails[0].cart.vel = 100;
    rig.overlay->render();
    EXPECT_EQ(*drawn.cart->contents(), *TerrainArt::cart(1));
    rig.now = 200.25;
    rig.overlay->render();
    EXPECT_EQ(*drawn.cart->contents(), *TerrainArt::cart(0));
    takeParticles(rig);

    // Sparks: none at 150 pt/s, at 151 one burst a quarter second, 14 pt behind.
    rig.world.rails[0].cart.vel = 150;
    rig.overlay->render();
    EXPECT_TRUE(takeParticles(rig).empty());
    rig.world.rails[0].cart.vel = 151;
    rig.overlay->render();
    const auto sparks = takeParticles(rig);
    ASSERT_EQ(sparks.size(), 1u);
    EXPECT_EQ(sparks[0].from, (stage::Point{286, 604}));
    rig.now += 0.2;
    rig.overlay->render();
    EXPECT_TRUE(takeParticles(rig).empty());
    rig.now += 0.06;
    rig.overlay->render();
    EXPECT_EQ(takeParticles(rig).size(), 1u);

    rig.world.rails.clear();
    rig.overlay->render();
    EXPECT_TRUE(buildFX(rig).tables().railLayers.empty());
}
