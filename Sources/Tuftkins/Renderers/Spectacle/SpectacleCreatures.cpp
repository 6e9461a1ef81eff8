// What is shown over creatures: moods and waiting lanterns, held tools and
// crowns, the cursor-lift cloud, carried items and mowing puffs.

#include "Renderers/Spectacle/SpectacleFX.h"

#include "BonsaiArt.h"
#include "Effects.h"
#include "MoodArt.h"
#include "Overlay/OverlayStage.h"
#include "PorchArt.h"
#include "PropArt.h"
#include "SkyArt.h"
#include "SproutArt.h"
#include "ToolPropArt.h"

#include <cmath>
#include <limits>
#include <set>

namespace {

// The carried item's picture and its points per pixel; the first match wins.
// A held prop's picture: the crown, or the tool's; none for a tool without one.
std::shared_ptr<const Image> spectaclePropImage(const std::string& prop)
{
    return prop == "crown" ? ToolPropArt::crown() : ToolPropArt::image(prop);
}

std::pair<std::shared_ptr<const Image>, double> spectacleCarriedImage(const std::string& what)
{
    if (what == "can")
        return {PropArt::wateringCan(), 3};
    if (what == "lantern")
        return {PropArt::lantern(), 3};
    if (what == "blanket")
        return {SproutArt::foldedBlanket(), 3};
    if (auto crop = PorchArt::crop(what))
        return {std::move(crop), 2};
    if (const auto kind = SproutArt::parseKind(what))
        return {SproutArt::image(*kind, 2, false, std::nullopt), 2};
    return {BonsaiArt::carriedPot(), 3};
}

stage::Point spectacleRounded(stage::Point p) { return {std::round(p.x), std::round(p.y)}; }

stage::Transform spectacleFacing(double facing)
{
    return facing < 0 ? stage::Transform::scale(-1, 1) : stage::Transform{};
}

}  // namespace

void SpectacleFX::renderMoods()
{
    const double t = now_();
    const double lanternBob = std::abs(std::sin(2.4 * t)) * 3;
    const int dots = static_cast<int>(std::fmod(std::trunc(2.2 * t), 4.0));
    const double thoughtBob = std::sin(1.6 * t) * 1.5;
    std::set<std::int64_t> seen;
    for (const auto& c : world_.creatures) {
        if (c->homeUntil)
            continue;
        const auto mood = world_.claudeMood(*c);
        if (!mood)
            continue;
        const auto at = local({c->pos.x, c->pos.y + c->species.headTop + 4});
        if (!at)
            continue;
        seen.insert(c->id);
        auto& entry = t_.moodLayers[c->id];
        if (!entry.layer) {
            entry.layer = tableLayer(layerName("moodLayers", c->id), {0.15, 0}, 2.7);
            popIn(entry.layer);
        }
        attach(entry.layer, at->first);
        const LayerRef& layer = entry.layer;
        // The same layer turns from bubble to lantern and back; the glow
        // belongs to the lantern only. A layer just made keeps its pop-in.
        const bool fresh = entry.picture.isEmpty();
        const bool wasLantern = entry.picture.matches(&PropArt::lantern);
        const stage::Point p = at->second;
        if (*mood == ClaudeMood::waiting) {
            if (const auto lantern = repaint(entry.picture, &PropArt::lantern)) {
                if (!fresh)
                    overlay_.stage().removeAll(layer);
                const auto& image = *lantern;
                layer->setContents(image);
                layer->setAnchorPoint({0.5, 0});
                layer->setBounds({0, 0, image->width() * 3.0, image->height() * 3.0});
                layer->setShadow({1.0, 0.8, 0.35, 1}, 0.95, 10, {0, 0});
                stage::Animation pulse = stage::Animation::basic("shadowRadius", stage::Value{6.0}, stage::Value{16.0}, 1);
                pulse.autoreverses = true;
                pulse.repeatCount = std::numeric_limits<double>::infinity();
                pulse.frameRate = stage::slowFrameRate;
                animate(layer, "pulse", std::move(pulse));
            }
            layer->setPosition(spectacleRounded({p.x, p.y - 2 + lanternBob}));
        } else {
            // The dots cycle by painting the bubble with the next count.
            if (const auto bubble = repaint(entry.picture, &MoodArt::thought, dots)) {
                if (wasLantern) {
                    overlay_.stage().removeAll(layer);
                    layer->setShadowOpacity(0);
                }
                if (wasLantern || fresh) {
                    layer->setAnchorPoint({0.15, 0});
                    layer->setBounds({0, 0, 34, 24});
                }
                layer->setContents(*bubble);
            }
            layer->setPosition(spectacleRounded({p.x + c->facing * 4, p.y + 4 + thoughtBob}));
        }
    }
    dropUnseen(t_.moodLayers, seen, [this](const SpectacleTables::Pictured& m) { fade(m.layer, 0, true); });
}

void SpectacleFX::renderHeldProps()
{
    std::set<std::int64_t> seen;
    for (const auto& c : world_.creatures) {
        if (c->homeUntil)
            continue;
        auto prop = world_.heldProp(*c);
        if (!prop) {
            if (!world_.crowned.contains(c->id))
                continue;
            prop = "crown";
        }
        const auto& sp = c->species;
        const Vec2 point = *prop == "crown"
                               ? Vec2{c->pos.x, c->pos.y + sp.headTop - 3}
                               : Vec2{c->pos.x + static_cast<double>(sp.frameWidth) * sp.scale * c->facing * 0.32,
                                      c->pos.y + sp.headTop * 0.62};
        const auto at = local(point);
        if (!at)
            continue;
        seen.insert(c->id);
        auto& entry = t_.propLayers[c->id];
        if (!entry.layer) {
            entry.layer = tableLayer(layerName("propLayers", c->id), {0.5, 0}, 1.12);
            popIn(entry.layer);
        }
        attach(entry.layer, at->first);
        // A prop without a picture shows nothing, not the last prop's.
        if (const auto image = repaint(entry.picture, &spectaclePropImage, *prop)) {
            const bool had = entry.layer->contents() != nullptr;
            show(entry.layer, *image, 2);
            if (had && *image)
                boing(entry.layer, 0.2);
        }
        entry.layer->setTransform(spectacleFacing(c->facing));
        entry.layer->setPosition(spectacleRounded(at->second));
    }
    dropUnseen(t_.propLayers, seen, [this](const SpectacleTables::Pictured& s) { fade(s.layer, 0, true); });
}

void SpectacleFX::renderCarried()
{
    const double t = now_();
    for (const auto& c : world_.creatures) {
        if (!c->mowing || c->activity != Activity::walk)
            continue;
        double& next = t_.nextMowPuff[c->id];
        if (t < next)
            continue;
        next = t + 0.22;
        const auto at = local({c->pos.x + static_cast<double>(c->species.frameWidth) * c->species.scale * c->facing * -0.3,
                               c->pos.y + 2});
        if (!at)
            continue;
        const OverlayStage::Spread dx = c->facing > 0 ? OverlayStage::Spread{-40, -10} : OverlayStage::Spread{10, 40};
        overlay_.burst({Effects::leaf(), Effects::leaf2()}, at->first, {at->second.x, at->second.y}, 1, dx, {10, 36},
                       0.6);
    }

    std::set<std::int64_t> seen;
    for (const auto& c : world_.creatures) {
        if (!c->carrying || c->homeUntil)
            continue;
        const auto at = local({c->pos.x + c->facing * 2, c->pos.y + c->species.headTop - 2});
        if (!at)
            continue;
        seen.insert(c->id);
        auto& entry = t_.carryLayers[c->id];
        if (!entry.layer) {
            entry.layer = tableLayer(layerName("carryLayers", c->id), {0.5, 0}, 1.1);
            popIn(entry.layer);
        }
        attach(entry.layer, at->first);
        if (const auto carried = repaint(entry.picture, &spectacleCarriedImage, *c->carrying))
            show(entry.layer, carried->first, carried->second);
        const double bob =
            c->activity == Activity::walk ? std::abs(std::sin(9 * t + static_cast<double>(c->id))) * 2 : 0;
        entry.layer->setTransform(spectacleFacing(c->facing));
        entry.layer->setPosition(spectacleRounded({at->second.x, at->second.y + bob}));
    }
    dropUnseen(t_.carryLayers, seen, [this](const SpectacleTables::Pictured& s) { fade(s.layer, 0, true); });
}

void SpectacleFX::renderLift()
{
    const auto at = world_.lift ? local({world_.lift->at.x - 14, world_.lift->at.y - 30}) : std::nullopt;
    if (!at) {
        if (t_.liftLayer)
            fade(t_.liftLayer, 0, true);
        t_.liftLayer = nullptr;
        return;
    }
    if (!t_.liftLayer) {
        t_.liftLayer = tableLayer("fx.liftLayer", {0, 1}, 1.05);
        t_.liftLayer->setContents(SkyArt::liftCloud());
        t_.liftLayer->setBounds({0, 0, 44, 15});
        popIn(t_.liftLayer);
    }
    attach(t_.liftLayer, at->first);
    t_.liftLayer->setPosition({std::round(at->second.x), std::round(at->second.y) + 3});
}
