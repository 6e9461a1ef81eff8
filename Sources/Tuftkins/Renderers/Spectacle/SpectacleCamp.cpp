// Quiet moments dressed up: the steaming pot by the lantern bloom while a
// creature sits at the campfire, the leaf a creature glides down on, and the
// kite one creature flies on a sagging string.

#include "Renderers/Spectacle/SpectacleFX.h"

#include "Effects.h"
#include "Grove/Grove.h"
#include "Overlay/OverlayStage.h"
#include "StoryArt.h"

#include <cmath>
#include <numbers>
#include <set>

namespace {

stage::Point campRounded(stage::Point p) { return {std::round(p.x), std::round(p.y)}; }

}  // namespace

void SpectacleFX::renderCampfire()
{
    const auto floor = world_.groveFloor();
    const Grove& grove = *world_.grove;
    const auto plot = grove.plant(GroveKind::lanternbloom);
    bool sitting = false;
    for (const auto& c : world_.creatures)
        if (c->campfire) {
            sitting = true;
            break;
        }
    if (!floor || !plot || (grove.featured && *grove.featured != *plot) || !sitting) {
        if (t_.pot)
            t_.pot->removeFromSuperlayer();
        t_.pot = nullptr;
        return;
    }
    const Vec2 base = grove.base(*plot, *floor);
    const Vec2 spot{base.x + 0.8 * grove.size(*plot).x, base.y};
    const auto at = local(spot);
    if (!at)
        return;
    if (!t_.pot) {
        t_.pot = tableLayer("fx.pot", {0.5, 0}, -1);
        t_.pot->setContents(StoryArt::pot());
        t_.pot->setBounds({0, 0, 21, 18});
        popIn(t_.pot);
    }
    attach(t_.pot, at->first);
    t_.pot->setPosition(at->second);
    // One tenth of a second in every 0.9 s puffs steam, once per frame that falls in it.
    if (static_cast<std::int64_t>(std::trunc(now_() * 10)) % 9 == 0)
        overlay_.burst({Effects::steam()}, at->first, {at->second.x, at->second.y + 18}, 1, {-6, 6}, {20, 40}, 1.6);
}

void SpectacleFX::renderGliders()
{
    const double t = now_();
    std::set<std::int64_t> seen;
    for (const auto& c : world_.creatures) {
        if (!c->gliding)
            continue;
        const double top = static_cast<double>(c->species.frameHeight) * c->species.scale;
        const auto at = local({c->pos.x, c->pos.y + top + 4});
        if (!at)
            continue;
        seen.insert(c->id);
        auto& leaf = t_.gliders[c->id];
        if (!leaf) {
            leaf = tableLayer(layerName("gliders", c->id), {0.5, 0.5}, 25);
            leaf->setContents(StoryArt::gliderLeaf());
            leaf->setBounds({0, 0, 48, 21});
            popIn(leaf);
        }
        attach(leaf, at->first);
        leaf->setPosition(campRounded(at->second));
        // Each leaf rocks with its own phase.
        leaf->setTransform(stage::Transform::rotation(0.12 * std::sin(3 * t + static_cast<double>(c->id))));
    }
    dropUnseen(t_.gliders, seen, [](const LayerRef& l) { l->removeFromSuperlayer(); });
}

void SpectacleFX::renderKite()
{
    std::optional<std::pair<std::size_t, stage::Point>> kite, hand;
    if (world_.kite) {
        if (const auto flyer = creature(world_.kite->flyer)) {
            kite = local(world_.kite->pos);
            hand = local(world_.kiteHand(*flyer));
        }
    }
    if (!kite || !hand || kite->first != hand->first) {
        if (t_.kiteLayer)
            fade(t_.kiteLayer, 0, true);
        t_.kiteLayer = nullptr;
        if (t_.kiteString)
            t_.kiteString->removeFromSuperlayer();
        t_.kiteString = nullptr;
        return;
    }
    const stage::Point k = kite->second;
    const stage::Point h = hand->second;
    if (!t_.kiteLayer) {
        // The picture is fixed for the layer's life.
        t_.kiteLayer = tableLayer("fx.kite", {0.5, 0.75}, 26);
        t_.kiteLayer->setContents(StoryArt::kite(world_.kite->seed));
        t_.kiteLayer->setBounds({0, 0, 33, 66});
        popIn(t_.kiteLayer);
    }
    attach(t_.kiteLayer, kite->first);
    t_.kiteLayer->setPosition(campRounded(k));
    t_.kiteLayer->setTransform(stage::Transform::rotation(std::atan2(k.y - h.y, k.x - h.x) - std::numbers::pi / 2));

    if (!t_.kiteString) {
        t_.kiteString = stage::Layer::make(stage::LayerKind::shape);
        t_.kiteString->setName("fx.kiteString");
        t_.kiteString->setStrokeColor(stage::Color::white(0.2, 0.7));
        t_.kiteString->setFillColor(stage::Color::clear());
        t_.kiteString->setLineWidth(1);
        t_.kiteString->setZPosition(25);
    }
    attach(t_.kiteString, kite->first);
    stage::Path string;
    string.moveTo(h).quadTo({(h.x + k.x) / 2, (h.y + k.y) / 2 - 16}, k);
    t_.kiteString->setPath(std::move(string));
}
