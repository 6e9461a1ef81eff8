// What the troupe builds: block bridges between window tops, grapple ropes,
// block stairs, rails with their carts, and the bursts and the flying block
// their build events show.

#include "Renderers/Spectacle/SpectacleFX.h"

#include "BridgeArt.h"
#include "Effects.h"
#include "Overlay/OverlayStage.h"
#include "TerrainArt.h"
#include "WeatherArt.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>

namespace {

double buildingRound(double v) { return std::round(v); }

stage::Point buildingRounded(stage::Point p) { return {std::round(p.x), std::round(p.y)}; }

Vec2 buildingVec(stage::Point p) { return {p.x, p.y}; }

double creatureTall(const Creature& c) { return static_cast<double>(c.species.frameHeight) * c.species.scale; }

}  // namespace

// ---- Build events ----

void SpectacleFX::handle(const std::vector<BuildEvent>& events)
{
    for (const BuildEvent& event : events) {
        if (const auto* e = event.as<BuildEvent::BridgeBlock>()) {
            if (const auto at = local(e->at))
                overlay_.burst({Effects::dust(), Effects::smallStar()}, at->first, buildingVec(at->second), 2,
                               {-10, 10}, {-6, 10}, 0.4);
        } else if (const auto* e = event.as<BuildEvent::BridgeDone>()) {
            const auto bridge = std::find_if(world_.bridges.begin(), world_.bridges.end(),
                                             [&](const Bridge& b) { return b.id == e->bridge; });
            if (bridge == world_.bridges.end())
                continue;
            if (const auto at = local({(bridge->minX + bridge->maxX) * 0.5, bridge->y + 10}))
                overlay_.burst({Effects::sparkle(), Effects::star()}, at->first, buildingVec(at->second), 8, {-60, 60},
                               {0, 40}, 0.9, 0, 0.03);
        } else if (const auto* e = event.as<BuildEvent::BridgeCrumbled>()) {
            // The planks fall where each block lay.
            for (std::int64_t k = 0; e->minX + 15.0 * static_cast<double>(k) < e->maxX; ++k) {
                const double x = e->minX + 15.0 * static_cast<double>(k);
                if (const auto at = local({x, e->y}))
                    overlay_.burst({BridgeArt::plank(), Effects::dust()}, at->first, buildingVec(at->second), 1,
                                   {-10, 10}, {-160, -60}, 0.9);
            }
        }
        // A thrown grapple shows as its rope in the rope pass.
    }
}

// ---- Bridges and ropes ----

void SpectacleFX::renderBridges()
{
    std::set<std::int64_t> seen;
    for (const Bridge& bridge : world_.bridges) {
        if (bridge.blocks <= 0)
            continue;
        seen.insert(bridge.id);
        const double built = std::min(static_cast<double>(bridge.blocks) * Bridge::blockWidth, bridge.maxX - bridge.minX);
        const double left = bridge.fromLeft ? bridge.minX : bridge.maxX - built;
        const auto at = local({left, bridge.y});
        if (!at)
            continue;
        auto [entry, made] = t_.bridgeLayers.try_emplace(bridge.id);
        if (made)
            entry->second.layer = tableLayer(layerName("bridgeLayers", bridge.id), {0, 1}, -0.3);
        auto& drawn = entry->second;
        attach(drawn.layer, at->first);
        // The planks still to come are drawn too: the picture follows the gap's width.
        if (const auto image =
                repaint(drawn.picture, &BridgeArt::image, bridge.blocks, bridge.fromLeft, bridge.totalBlocks()))
            show(drawn.layer, *image, 3);
        // The sprite's top edge lies 9 pt above the walking line.
        drawn.layer->setPosition({buildingRound(at->second.x), at->second.y + 9});
    }
    dropUnseen(t_.bridgeLayers, seen, [](SpectacleTables::Pictured& b) { b.layer->removeFromSuperlayer(); });
}

void SpectacleFX::renderRopes()
{
    std::set<std::int64_t> seen;
    const auto& screens = overlay_.screenRefs();
    for (const auto& c : world_.creatures) {
        if (!c->grapple || screens.empty())
            continue;
        const SpeciesInfo& s = c->species;
        const Vec2 hand{c->pos.x + static_cast<double>(s.frameWidth) * s.scale * c->facing * 0.15,
                        c->pos.y + creatureTall(*c) * 0.6};
        const std::size_t si = overlay_.screenIndex(hand);
        const Rect& f = screens[si].frame;
        // Both ends in the hand's screen: the rope runs off it toward a hook on another.
        const stage::Point h{hand.x - f.minX(), hand.y - f.minY()};
        const stage::Point g{c->grapple->x - f.minX(), c->grapple->y - f.minY()};
        seen.insert(c->id);
        auto [entry, made] = t_.ropes.try_emplace(c->id);
        auto& rope = entry->second;
        if (made) {
            rope.line = stage::Layer::make(stage::LayerKind::shape);
            rope.line->setName(layerName("ropes", c->id, "line"));
            rope.line->setStrokeColor({0.35, 0.62, 0.28, 1});
            rope.line->setFillColor(stage::Color::clear());
            rope.line->setLineWidth(2);
            rope.line->setZPosition(20);
            rope.hook = tableLayer(layerName("ropes", c->id, "hook"), {0.5, 0}, 21);
            rope.hook->setContents(BridgeArt::hook());
            rope.hook->setBounds({0, 0, 15, 12});
        }
        attach(rope.line, si);
        attach(rope.hook, si);
        stage::Path path;
        path.moveTo(h).quadTo({(h.x + g.x) / 2, (h.y + g.y) / 2 - 10}, g);
        rope.line->setPath(std::move(path));
        rope.hook->setPosition(g);
    }
    dropUnseen(t_.ropes, seen, [](SpectacleTables::Rope& r) {
        r.line->removeFromSuperlayer();
        r.hook->removeFromSuperlayer();
    });
}

// ---- Stair and rail events ----

void SpectacleFX::handle(const std::vector<TerrainEvent>& events)
{
    const auto topOf = [](const Creature& c) { return Vec2{c.pos.x, c.pos.y + creatureTall(c)}; };
    for (const TerrainEvent& event : events) {
        if (const auto* e = event.as<TerrainEvent::StairBlock>()) {
            if (const auto at = local(e->at))
                overlay_.burst({Effects::dust(), Effects::smallStar()}, at->first, buildingVec(at->second), 2,
                               {-10, 10}, {-4, 12}, 0.4);
        } else if (const auto* e = event.as<TerrainEvent::StairBlockTaken>()) {
            const auto taker = e->by ? creature(*e->by) : nullptr;
            if (taker) {
                flyBlock(e->at, *taker);
            } else if (const auto at = local(e->at)) {
                overlay_.burst({Effects::dust(), Effects::smallStar()}, at->first, buildingVec(at->second), 3,
                               {-10, 10}, {6, 18}, 0.4);
            }
        } else if (const auto* e = event.as<TerrainEvent::BlocksStowed>()) {
            const auto c = creature(e->by);
            if (!c)
                continue;
            if (const auto at = local(topOf(*c)))
                overlay_.burst({Effects::sparkle()}, at->first, buildingVec(at->second), 3, {-10, 10}, {4, 16}, 0.5);
        } else if (const auto* e = event.as<TerrainEvent::StairsDone>()) {
            const auto stair = std::find_if(world_.stairs.begin(), world_.stairs.end(),
                                            [&](const Stair& s) { return s.id == e->stair; });
            if (stair == world_.stairs.end())
                continue;
            if (const auto at = local({(stair->minX() + stair->maxX()) / 2, stair->topY()}))
                overlay_.burst({Effects::sparkle(), Effects::star()}, at->first, buildingVec(at->second), 8, {-60, 60},
                               {0, 40}, 0.9, 0, 0.03);
        } else if (const auto* e = event.as<TerrainEvent::StairsCrumbled>()) {
            for (const Vec2& block : e->blocks)
                if (const auto at = local(block))
                    overlay_.burst({WeatherArt::block(), Effects::dust()}, at->first, buildingVec(at->second), 1,
                                   {-12, 12}, {-170, -60}, 0.9);
        } else if (const auto* e = event.as<TerrainEvent::RailDone>()) {
            const auto rail = std::find_if(world_.rails.begin(), world_.rails.end(),
                                           [&](const Rail& r) { return r.id == e->rail; });
            if (rail == world_.rails.end())
                continue;
            // A wave of sparkles runs along the rail at 600 pt a second; each
            // point is a whole step from minX, so maxX on a step gets one too.
            for (std::int64_t k = 0;; ++k) {
                const double x = rail->minX + 60.0 * static_cast<double>(k);
                if (x > rail->maxX)
                    break;
                if (const auto at = local({x, rail->y}))
                    overlay_.burst({Effects::sparkle()}, at->first, buildingVec(at->second), 1, {-10, 10}, {6, 24}, 0.7,
                                   (x - rail->minX) / 600);
            }
        } else if (const auto* e = event.as<TerrainEvent::RailCrumbled>()) {
            for (std::int64_t k = 0;; ++k) {
                const double x = e->minX + 45.0 * static_cast<double>(k);
                if (x > e->maxX)
                    break;
                if (const auto at = local({x, e->y}))
                    overlay_.burst({Effects::dust(), BridgeArt::plank()}, at->first, buildingVec(at->second), 1,
                                   {-8, 8}, {-120, -40}, 0.8);
            }
        } else if (const auto* e = event.as<TerrainEvent::CartBounce>()) {
            if (const auto at = local(e->at))
                overlay_.burst({Effects::sparkle(), Effects::smallStar(), Effects::dust()}, at->first,
                               buildingVec(at->second), 6, {-24, 24}, {6, 40}, 0.5, 0, 0.02);
        } else if (const auto* e = event.as<TerrainEvent::Boarded>()) {
            const auto c = creature(e->by);
            if (!c)
                continue;
            if (const auto at = local(topOf(*c)))
                overlay_.burst({Effects::smallStar()}, at->first, buildingVec(at->second), 2, {-10, 10}, {10, 24}, 0.6);
        }
    }
}

void SpectacleFX::flyBlock(Vec2 from, const Creature& taker)
{
    const auto start = local(from);
    if (!start)
        return;
    const Vec2 stackTop{taker.pos.x + 2 * taker.facing,
                        taker.pos.y + taker.species.headTop - 2 +
                            15 * static_cast<double>(std::max<std::int64_t>(taker.blocksInHand - 1, 0))};
    const auto target = local(stackTop);
    const stage::Point s = start->second;
    const stage::Point t = target ? target->second : s;
    auto block = pixelLayer();
    block->setName("fx.flyingBlock");
    const auto image = TerrainArt::blockStack(1);
    block->setContents(image);
    block->setBounds({0, 0, image->width() * 3.0, image->height() * 3.0});
    block->setZPosition(1.2);
    attach(block, start->first);
    block->setPosition(s);

    stage::Path arc;
    arc.moveTo(s).quadTo({(s.x + t.x) * 0.5, std::max(s.y, t.y) + 34}, t);
    auto fly = stage::Animation::keyframePath("position", std::move(arc));
    auto turn = stage::Animation::basic("transform.rotation.z", stage::Value{0.0},
                                        stage::Value{t.x > s.x ? -std::numbers::pi : std::numbers::pi});
    auto group = stage::Animation::group({fly, turn}, 0.34);
    group.timingFunction = stage::TimingFunction::easeOut();
    block->setPosition(t);
    animate(block, "fly", std::move(group));
    // The block is gone once it reaches the hands that take it.
    std::weak_ptr<stage::Layer> weak = block;
    later(0.34, [weak] {
        if (const auto l = weak.lock())
            l->removeFromSuperlayer();
    });
    overlay_.burst({Effects::dust()}, start->first, buildingVec(s), 2, {-8, 8}, {-4, 8}, 0.3);
}

// ---- Stairs, rails and carts ----

void SpectacleFX::renderStairs()
{
    std::set<std::int64_t> seen;
    for (const Stair& stair : world_.stairs) {
        if (stair.standing() <= 0)
            continue;
        seen.insert(stair.id);
        const auto at = local({stair.minX(), stair.base.y});
        if (!at)
            continue;
        auto [entry, made] = t_.stairLayers.try_emplace(stair.id);
        if (made)
            entry->second.layer = tableLayer(layerName("stairLayers", stair.id), {0, 0}, -0.3);
        auto& drawn = entry->second;
        attach(drawn.layer, at->first);
        if (const auto image =
                repaint(drawn.picture, &TerrainArt::stairs, stair.steps, stair.built, stair.first, stair.dir))
            show(drawn.layer, *image, 3);
        drawn.layer->setPosition(buildingRounded(at->second));
    }
    dropUnseen(t_.stairLayers, seen, [](SpectacleTables::Pictured& s) { s.layer->removeFromSuperlayer(); });
}

void SpectacleFX::renderRails()
{
    const double now = now_();
    const std::int64_t wheel = static_cast<std::int64_t>(std::trunc(10 * now)) % 2;
    const bool screens = !overlay_.screenRefs().empty();
    std::set<std::int64_t> seen;
    for (const Rail& rail : world_.rails) {
        if (rail.laid <= 0)
            continue;
        seen.insert(rail.id);
        const Span laid = rail.laidSpan();
        const auto at = local({laid.lo, rail.y});
        if (!at)
            continue;
        auto [entry, made] = t_.railLayers.try_emplace(rail.id);
        auto& drawn = entry->second;
        if (made) {
            drawn.rail = tableLayer(layerName("railLayers", rail.id, "rail"), {0, 0}, -0.25);
            drawn.cart = tableLayer(layerName("railLayers", rail.id, "cart"), {0.5, 0}, 0.6);
        }
        attach(drawn.rail, at->first);
        const auto w = std::max<std::int64_t>(2, static_cast<std::int64_t>(std::round((laid.hi - laid.lo) / 3)));
        if (const auto image = repaint(drawn.railPicture, &TerrainArt::rail, w)) {
            drawn.rail->setContents(*image);
            drawn.rail->setBounds({0, 0, 3.0 * static_cast<double>(w), 9});
        }
        drawn.rail->setPosition({buildingRound(at->second.x), buildingRound(at->second.y) - 3});
        if (!rail.isComplete() || !screens) {
            drawn.cart->removeFromSuperlayer();
            continue;
        }
        const auto cartAt = local({rail.cart.x, rail.y});
        if (!cartAt)
            continue;
        attach(drawn.cart, cartAt->first);
        const std::int64_t f = std::abs(rail.cart.vel) > 5 ? wheel : 0;
        const bool first = drawn.cartPicture.isEmpty();
        if (const auto image = repaint(drawn.cartPicture, &TerrainArt::cart, f))
            show(drawn.cart, *image, 3);
        const stage::Point p = cartAt->second;
        drawn.cart->setPosition({buildingRound(p.x), buildingRound(p.y + 2)});
        if (first)
            popIn(drawn.cart);
        auto& nextSpark = t_.nextCartSpark[rail.id];
        if (std::abs(rail.cart.vel) > 150 && now >= nextSpark) {
            nextSpark = now + 0.25;
            // Sparks fly from behind the moving cart.
            const double o = rail.cart.vel > 0 ? -14 : 14;
            overlay_.burst({Effects::sparkle(), Effects::smallStar()}, cartAt->first, {p.x + o, p.y + 4}, 1,
                           {o - 6, o + 6}, {4, 18}, 0.3);
        }
    }
    dropUnseen(t_.railLayers, seen, [](SpectacleTables::Rail& r) {
        r.rail->removeFromSuperlayer();
        r.cart->removeFromSuperlayer();
    });
}
