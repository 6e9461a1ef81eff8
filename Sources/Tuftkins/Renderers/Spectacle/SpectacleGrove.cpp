// The grove: its plants with their brackets and glows, their events and the
// captions they float, fireflies and play balls.

#include "Renderers/Spectacle/SpectacleFX.h"
#include "Renderers/Spectacle/GrovePicture.h"

#include "BonsaiArt.h"
#include "Effects.h"
#include "GroveArt.h"
#include "Overlay/OverlayStage.h"
#include "SkyArt.h"

#include <cmath>
#include <limits>
#include <set>
#include <sstream>

using stage::Animation;
using stage::Value;

namespace {

// The caption colour of a plant: the system's green.
constexpr stage::Color groveGreen{52 / 255.0, 199 / 255.0, 89 / 255.0, 1};

double groveRound(double v)
{
    return std::round(v);  // halves away from zero
}

bool groveIndexIn(std::int64_t i, std::size_t count)
{
    return i >= 0 && i < static_cast<std::int64_t>(count);
}

// The warm pool of light behind a lit lanternbloom: one picture for every glow.
const std::shared_ptr<const Image>& groveGlowPicture()
{
    static const auto glow = GroveArt::glow(1, 0.8, 0.35, 80);
    return glow;
}

}  // namespace

// ---- Plants ----

int SpectacleFX::plantVariant(std::int64_t i, GroveKind kind, double now) const
{
    const auto after = [&](const std::map<std::int64_t, double>& timers) {
        const auto it = timers.find(i);
        return it != timers.end() && it->second > now;
    };
    if (kind == GroveKind::bouncecap)
        return after(t_.squashUntil) ? 1 : 0;
    if (kind == GroveKind::snapjaw)
        return after(t_.snapUntil) ? 1 : 0;
    return 0;
}

void SpectacleFX::dropPlant(std::int64_t i, bool fadeOut)
{
    if (const auto it = t_.plants.find(i); it != t_.plants.end()) {
        if (fadeOut)
            fade(it->second.layer, 0, true);
        else
            it->second.layer->removeFromSuperlayer();
        if (it->second.glow)
            it->second.glow->removeFromSuperlayer();
        t_.plants.erase(it);
    }
    if (const auto it = t_.brackets.find(i); it != t_.brackets.end()) {
        it->second.layer->removeFromSuperlayer();
        t_.brackets.erase(it);
    }
}

void SpectacleFX::renderGrove()
{
    const auto floor = world_.groveFloor();
    if (!floor)
        return;
    const double now = now_();
    const Grove& grove = *world_.grove;
    const auto count = grove.plants.size();

    // A featured corner plant hides every other plant.
    if (grove.featured) {
        std::vector<std::int64_t> hidden;
        for (const auto& [i, entry] : t_.plants)
            if (i != *grove.featured)
                hidden.push_back(i);
        for (const auto& [i, entry] : t_.brackets)
            if (i != *grove.featured && !t_.plants.contains(i))
                hidden.push_back(i);
        for (const std::int64_t i : hidden)
            dropPlant(i, true);
    }

    const bool screens = !overlay_.screenRefs().empty();
    for (std::size_t n = 0; n < count && screens; ++n) {
        const auto i = static_cast<std::int64_t>(n);
        if (grove.featured && *grove.featured != i)
            continue;
        const GrovePlant& plant = grove.plants[n];
        const Vec2 base = grove.base(i, *floor);
        const Vec2 size = grove.size(i);
        const auto at = local(base);
        if (!at)
            continue;
        const auto [si, l] = *at;
        const int variant = plantVariant(i, plant.kind, now);

        auto [it, made] = t_.plants.try_emplace(i);
        SpectacleTables::PlantLayer& entry = it->second;
        if (made) {
            entry.layer = tableLayer(layerName("plants", i), {0.5, 0}, -5);
            if (plant.kind != GroveKind::skyvine && plant.kind != GroveKind::wishwillow) {
                Animation sway = Animation::basic("transform.rotation.z", Value{-0.018}, Value{0.018},
                                                  2.6 + 0.37 * static_cast<double>(i));
                sway.autoreverses = true;
                sway.repeatCount = std::numeric_limits<double>::infinity();
                sway.timingFunction = stage::TimingFunction::easeInEaseOut();
                sway.frameRate = stage::slowFrameRate;
                animate(entry.layer, "sway", std::move(sway));
            }
            popIn(entry.layer);
        }
        attach(entry.layer, si);
        if (entry.glow)
            attach(entry.glow, si);
        entry.si = si;
        // The size is the plant's level and whether it stands in the corner.
        if (const auto image =
                repaint(entry.picture, &GroveArt::image, grovePicture(plant), size.x, size.y, variant, world_.isNight))
            entry.layer->setContents(*image);
        const stage::Size s{size.x, size.y};
        if (entry.size.width != s.width || entry.size.height != s.height) {
            entry.layer->setBounds({0, 0, s.width, s.height});
            entry.size = s;
        }
        entry.layer->setPosition({groveRound(l.x), l.y});

        const bool lit = plant.kind == GroveKind::lanternbloom && (world_.isNight || world_.spectacle);
        if (lit) {
            if (!entry.glow) {
                // A plain layer drawn smoothly: the soft glow is scaled up, not pixel art.
                entry.glow = stage::Layer::make();
                entry.glow->setSmoothScaling(true);
                // Too faint for an outline of whole pixels: a stipple there.
                entry.glow->setStipplesTranslucency(true);
                entry.glow->setName(layerName("plants", i, "glow"));
                entry.glow->setZPosition(-6);
                entry.glow->setContents(groveGlowPicture());
                Animation pulse = Animation::basic("opacity", Value{0.7}, Value{1.0}, 1.8);
                pulse.autoreverses = true;
                pulse.repeatCount = std::numeric_limits<double>::infinity();
                pulse.frameRate = stage::slowFrameRate;
                animate(entry.glow, "pulse", std::move(pulse));
                attach(entry.glow, si);
            }
            const double side = 2.6 * size.y;
            if (entry.glow->bounds() != stage::Rect{0, 0, side, side})
                entry.glow->setBounds({0, 0, side, side});
            entry.glow->setPosition({l.x + 0.1 * size.x, l.y + 0.74 * size.y});
        } else if (entry.glow) {
            entry.glow->removeFromSuperlayer();
            entry.glow = nullptr;
        }

        // A plant on a wall bracket: the shelf reaches from the screen's
        // left edge, its top at the plant's foot.
        const auto reach = grove.bracketReach(i);
        const auto edge = reach ? local({floor->minX(), base.y}) : std::nullopt;
        if (edge) {
            const int width = std::max(12, static_cast<int>(*reach / 3));
            auto [b, fresh] = t_.brackets.try_emplace(i);
            if (fresh) {
                b->second.layer = tableLayer(layerName("brackets", i), {0, 0}, -5.5);
                popIn(b->second.layer);
            }
            attach(b->second.layer, edge->first);
            if (const auto image = repaint(b->second.picture, &BonsaiArt::bracket, width, i % 2 == 1))
                show(b->second.layer, *image, 3);
            b->second.layer->setPosition({groveRound(edge->second.x), groveRound(edge->second.y) - 42});
        } else if (const auto b = t_.brackets.find(i); b != t_.brackets.end()) {
            b->second.layer->removeFromSuperlayer();
            t_.brackets.erase(b);
        }
    }

    // Plants that left the list go at once.
    std::vector<std::int64_t> gone;
    for (const auto& [i, entry] : t_.plants)
        if (!groveIndexIn(i, count))
            gone.push_back(i);
    for (const auto& [i, entry] : t_.brackets)
        if (!groveIndexIn(i, count))
            gone.push_back(i);
    for (const std::int64_t i : gone)
        dropPlant(i, false);
}

void SpectacleFX::describePlant(std::int64_t i)
{
    const Grove& grove = *world_.grove;
    if (!groveIndexIn(i, grove.plants.size()))
        return;
    const GrovePlant& plant = grove.plants[static_cast<std::size_t>(i)];
    const std::int64_t level = plant.level();
    std::ostringstream caption;
    caption << name(plant.kind) << " \u00B7 Lv " << level << " \u00B7 " << power(plant.kind);
    if (plant.kind == GroveKind::sunberry)
        caption << " \u00B7 " << plant.berries << " berries";
    if (level <= 4) {
        const double needed =
            GrovePlant::thresholds[static_cast<std::size_t>(level - 1)] * cost(plant.kind) - plant.sparks;
        caption << " \u00B7 " << static_cast<std::int64_t>(std::ceil(needed)) << " more Claude tasks to Lv "
                << level + 1;
    }
    label(caption.str(), i, groveGreen);
    if (const auto it = t_.plants.find(i); it != t_.plants.end())
        boing(it->second.layer, 0.12);
}

// ---- Grove events ----

void SpectacleFX::handle(const std::vector<GroveEvent>& events)
{
    const auto floor = world_.groveFloor();
    if (!floor)
        return;
    const Grove& grove = *world_.grove;
    const double now = now_();
    const auto plantIn = [&](std::int64_t i) { return groveIndexIn(i, grove.plants.size()); };
    const auto houseIn = [&](std::int64_t k) { return groveIndexIn(k, grove.village.size()); };
    const auto burstAt = [&](Vec2 p, const std::vector<OverlayStage::ImageRef>& sprites, int count,
                             OverlayStage::Spread dx, OverlayStage::Spread dy, double duration, double stagger) {
        if (const auto at = local(p))
            overlay_.burst(sprites, at->first, {at->second.x, at->second.y}, count, dx, dy, duration, 0, stagger);
    };
    const auto boingPlant = [&](std::int64_t i, double amount) {
        if (const auto it = t_.plants.find(i); it != t_.plants.end())
            boing(it->second.layer, amount);
    };
    const auto boingHouse = [&](std::int64_t k, double amount) {
        if (const auto it = t_.houses.find(k); it != t_.houses.end() && it->second.layer)
            boing(it->second.layer, amount);
    };
    const auto houseX = [&](std::int64_t k) {
        return floor->minX() + grove.village[static_cast<std::size_t>(k)].x * floor->w;
    };

    for (const GroveEvent& event : events) {
        if (event.as<GroveEvent::Fed>()) {
            for (std::size_t n = 0; n < grove.plants.size(); ++n) {
                const auto i = static_cast<std::int64_t>(n);
                if (grove.featured && *grove.featured != i)
                    continue;
                const Vec2 b = grove.base(i, *floor);
                const Vec2 s = grove.size(i);
                burstAt({b.x, b.y + 0.6 * s.y}, {Effects::sparkle(), Effects::smallStar()}, 3, {-30, 30}, {10, 50},
                        1.2, 0.1);
            }
        } else if (const auto* e = event.as<GroveEvent::Planted>()) {
            if (plantIn(e->plot))
                boingPlant(e->plot, 0.2);
        } else if (const auto* e = event.as<GroveEvent::LevelUp>()) {
            if (!plantIn(e->plot))
                continue;
            const Vec2 b = grove.base(e->plot, *floor);
            const Vec2 s = grove.size(e->plot);
            burstAt({b.x, b.y + 0.5 * s.y}, {Effects::sparkle(), Effects::star(), Effects::leaf(), Effects::petal()},
                    16, {-s.x, s.x}, {20, s.y + 60}, 1.8, 0.04);
            boingPlant(e->plot, 0.25);
        } else if (const auto* e = event.as<GroveEvent::Wish>()) {
            if (!plantIn(e->plot))
                continue;
            const Vec2 b = grove.base(e->plot, *floor);
            burstAt({b.x, b.y + grove.size(e->plot).y}, {Effects::star(), Effects::sparkle()}, 10, {-60, 60},
                    {20, 120}, 2.0, 0.08);
        } else if (const auto* e = event.as<GroveEvent::Bounce>()) {
            t_.squashUntil[e->plot] = now + 0.18;
            if (plantIn(e->plot))
                boingPlant(e->plot, 0.18);
        } else if (const auto* e = event.as<GroveEvent::Chomp>()) {
            t_.snapUntil[e->plot] = now + 0.35;
        } else if (const auto* e = event.as<GroveEvent::HouseAdded>()) {
            if (!houseIn(e->house))
                continue;
            const House& h = grove.village[static_cast<std::size_t>(e->house)];
            burstAt({houseX(e->house), floor->minY() + 0.5 * h.h}, {Effects::sparkle(), Effects::star(), Effects::dust()},
                    12, {-0.6 * h.w, 0.6 * h.w}, {-10, 0.7 * h.h}, 1.2, 0.04);
        } else if (const auto* e = event.as<GroveEvent::Played>()) {
            if (!plantIn(e->plot))
                continue;
            const Vec2 b = grove.base(e->plot, *floor);
            if (grove.plants[static_cast<std::size_t>(e->plot)].kind == GroveKind::leafpile)
                burstAt({b.x, b.y + 12}, {Effects::leaf(), Effects::leaf2(), Effects::leaf()}, 14, {-60, 60},
                        {20, 90}, 1.3, 0.02);
            else
                burstAt({b.x, b.y + 36}, {Effects::sparkle(), Effects::petal()}, 12, {30, 160}, {30, 140}, 3.0, 0.08);
        } else if (const auto* e = event.as<GroveEvent::Claimed>()) {
            if (!houseIn(e->house))
                continue;
            const House& h = grove.village[static_cast<std::size_t>(e->house)];
            burstAt({houseX(e->house), floor->minY() + h.h}, {Effects::heart(), Effects::sparkle()}, 6, {-30, 30},
                    {10, 50}, 1.2, 0.05);
        } else if (event.as<GroveEvent::WentHome>() || event.as<GroveEvent::LeftHome>()) {
            const auto* went = event.as<GroveEvent::WentHome>();
            const std::int64_t k = went ? went->house : event.as<GroveEvent::LeftHome>()->house;
            if (!houseIn(k))
                continue;
            burstAt({houseX(k), floor->minY() + 8}, {Effects::dust(), Effects::smallStar()}, 3, {-16, 16}, {0, 18},
                    0.5, 0);
            boingHouse(k, 0.05);
        } else if (event.as<GroveEvent::CornerCleared>()) {
            burstAt({floor->minX() + 60, floor->minY() + 10}, {Effects::leaf(), Effects::leaf2()}, 6, {-40, 40},
                    {0, 40}, 1.0, 0.04);
        }
    }
}

// ---- Fireflies and play balls ----

void SpectacleFX::renderFireflies()
{
    const double t = 1.7 * now_();
    std::set<std::int64_t> seen;
    for (const Firefly& fly : world_.fireflies) {
        const auto p = world_.position(fly);
        const auto at = p ? local(*p) : std::nullopt;
        if (!at)
            continue;
        seen.insert(fly.id);
        auto& layer = t_.fireflyLayers[fly.id];
        if (!layer) {
            layer = stage::Layer::make();
            layer->setName(layerName("fireflyLayers", fly.id));
            layer->setBounds({0, 0, 5, 5});
            layer->setCornerRadius(2.5);
            layer->setBackgroundColor({0.93, 1, 0.55, 1});
            layer->setShadow({0.85, 1, 0.4, 1}, 1, 6, {0, 0});
            layer->setZPosition(1.35);
        }
        attach(layer, at->first);
        layer->setPosition({groveRound(at->second.x), groveRound(at->second.y)});
        const double s = std::max(0.0, std::sin(fly.phase + t));
        layer->setOpacity(0.15 + 0.85 * s * s);
    }
    dropUnseen(t_.fireflyLayers, seen, [this](const LayerRef& layer) { fade(layer, 0, true); });
}

void SpectacleFX::renderBalls()
{
    const auto& balls = world_.playBalls;
    while (t_.balls.size() < balls.size()) {
        auto layer = pixelLayer();
        layer->setName(layerName("balls", static_cast<std::int64_t>(t_.balls.size())));
        t_.balls.push_back(std::move(layer));
    }
    const bool screens = !overlay_.screenRefs().empty();
    for (std::size_t k = 0; k < t_.balls.size(); ++k) {
        const LayerRef& layer = t_.balls[k];
        if (k >= balls.size() || !screens) {
            layer->setHidden(true);
            continue;
        }
        const PlayBall& ball = balls[k];
        const auto at = local(ball.pos);
        attach(layer, at->first);
        layer->setContents(SkyArt::seedBall());
        layer->setBounds({0, 0, 15, 15});
        layer->setPosition(at->second);
        layer->setZPosition(30);
        layer->setTransform(stage::Transform::rotation(ball.age * 9));
        layer->setHidden(false);
    }
}
