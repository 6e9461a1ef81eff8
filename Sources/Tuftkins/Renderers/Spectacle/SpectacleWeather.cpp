// The weather on windows and floors: raindrops that splash where they land,
// drips from window corners, snowflakes, the snow lying on window tops and
// floors, snowmen and the leaf umbrellas creatures hold in the rain. Drops,
// drips and flakes are one-shot layers; caps, snowmen and umbrellas are kept
// in tables and follow the model.

#include "Renderers/Spectacle/SpectacleFX.h"

#include "ClimateArt.h"
#include "Overlay/OverlayStage.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>

using stage::Animation;
using stage::Layer;
using stage::Value;

namespace {

stage::Point weatherRounded(stage::Point p) { return {std::round(p.x), std::round(p.y)}; }

Animation weatherHold(Animation animation)
{
    animation.fillMode = stage::FillMode::both;
    animation.removedOnCompletion = false;
    return animation;
}

// The key of a surface's snow: its kind, owner and whole left edge (w4211-130).
std::string weatherSnowKey(const Surface& s)
{
    return std::string(s.kind == Surface::Kind::floor ? "f" : "w") + std::to_string(s.ownerID) + "-" +
           std::to_string(static_cast<std::int64_t>(std::trunc(s.minX)));
}

}  // namespace

// ---- Shared helpers of the sky passes ----

void SpectacleFX::oneShot(const LayerRef& layer, const std::string& key, Animation animation)
{
    animation.removedOnCompletion = false;
    if (animation.beginTime == 0)
        animation.beginTime = now_();
    stage::paceAsEffect(animation);
    stage::Stage& s = overlay_.stage();
    std::weak_ptr<Layer> weak = layer;
    s.transaction([&] { s.add(layer, key, std::move(animation)); },
                  [weak] {
                      if (const auto l = weak.lock())
                          l->removeFromSuperlayer();
                  });
}

void SpectacleFX::later(double seconds, std::function<void()> work)
{
    // The stage's clock moves at each frame; the media clock may be ahead of it.
    stage::Stage& s = overlay_.stage();
    const double lag = std::max(0.0, now_() - s.time());
    s.after(lag + seconds, alive_, std::move(work));
}

// ---- Rain, drips and snowfall ----

std::vector<Surface> SpectacleFX::weatherSurfaces() const
{
    std::vector<Surface> out;
    for (const Surface& s : world_.topEdges)
        if (s.maxX - s.minX >= 40)
            out.push_back(s);
    for (const Surface& s : world_.surfaces)
        if (s.kind == Surface::Kind::floor && s.maxX - s.minX >= 40)
            out.push_back(s);
    return out;
}

std::optional<Vec2> SpectacleFX::weatherSpot(const std::vector<Surface>& surfaces)
{
    double total = 0;
    for (const Surface& s : surfaces)
        total += s.maxX - s.minX;
    if (surfaces.empty() || !(total > 0))
        return std::nullopt;
    // A draw of exactly 1 would fall off the end: the range is half-open.
    double r = std::min(uniform(0, total), std::nextafter(total, 0.0));
    for (const Surface& s : surfaces) {
        const double w = s.maxX - s.minX;
        if (w > r)
            return Vec2{s.minX + r, s.y};
        r -= w;
    }
    return std::nullopt;
}

void SpectacleFX::renderWeather()
{
    const double now = now_();
    const double dt = now - t_.lastWeatherTick;
    const bool first = t_.lastWeatherTick == 0;
    t_.lastWeatherTick = now;
    const auto w = world_.weather();
    // Only rain, snow and lying snow's caps land on the surfaces: a dry
    // frame without snow on the ground never gathers them.
    const bool capsDue = now - t_.lastSnowCaps > 0.15 && world_.snowDepth > 0.03;
    const bool landing = capsDue || (w && (isWet(w->sky) || w->sky == Sky::snow));
    const std::vector<Surface> surfaces = landing ? weatherSurfaces() : std::vector<Surface>{};

    if (!w) {
        t_.splashBudget = 0;
        t_.flakeBudget = 0;
    } else {
        // A stalled or hidden overlay releases no burst when it resumes.
        const double d = first ? 0.25 : std::clamp(dt, 0.0, 0.25);
        if (isWet(w->sky)) {
            t_.splashBudget += splashRate(w->sky) * d;
            const double slant = std::min(w->windKmh * 0.5, 18.0);
            while (t_.splashBudget >= 1) {
                t_.splashBudget -= 1;
                const auto spot = weatherSpot(surfaces);
                if (!spot)
                    break;
                raindrop(*spot, random_() < 0.5 ? slant : -slant);
            }
            if (now >= t_.nextDrip) {
                const double f = w->sky == Sky::drizzle ? 2 : w->sky == Sky::storm ? 0.6 : 1;
                t_.nextDrip = now + uniform(0.5, 1.6) * f;
                std::vector<Vec2> points;
                for (const Surface& s : surfaces) {
                    if (s.kind != Surface::Kind::windowTop)
                        continue;
                    const auto frame = world_.windows.find(s.ownerID);
                    if (frame == world_.windows.end())
                        continue;
                    // Only real window corners drip, not the ends of a top cut short by a window in front.
                    const Rect& r = frame->second;
                    if (std::abs(s.minX - r.x) < 2)
                        points.push_back({s.minX + 2, s.y});
                    if (std::abs(s.maxX - (r.x + r.w)) < 2)
                        points.push_back({s.maxX - 2, s.y});
                }
                if (!points.empty()) {
                    const auto i = std::min(points.size() - 1, static_cast<std::size_t>(uniform(0, 1) * points.size()));
                    drip(points[i]);
                }
            }
        } else {
            t_.splashBudget = 0;
        }
        if (w->sky == Sky::snow) {
            t_.flakeBudget += 5 * d;
            while (t_.flakeBudget >= 1) {
                t_.flakeBudget -= 1;
                const auto spot = weatherSpot(surfaces);
                if (!spot)
                    break;
                flake(*spot, w->windKmh * 0.8);
            }
        } else {
            t_.flakeBudget = 0;
        }
    }

    renderSnowCaps(surfaces, now);
    renderSnowmen();
    renderLeaves(now);
}

void SpectacleFX::raindrop(Vec2 at, double slant)
{
    const auto where = local(at);
    if (!where)
        return;
    const auto [si, p] = *where;
    auto drop = Layer::make();
    drop->setName("fx.raindrop");
    drop->setBackgroundColor({0.74, 0.85, 0.96, 0.75});
    drop->setBounds({0, 0, 1.5, 9});
    drop->setZPosition(1.4);
    drop->setTransform(stage::Transform::rotation(std::atan2(slant, 42)));
    attach(drop, si);

    Animation fall = Animation::basic("position", Value{stage::Point{p.x - slant, p.y + 46}},
                                      Value{stage::Point{p.x, p.y + 4}}, 0.2);
    fall.timingFunction = stage::TimingFunction::easeIn();
    oneShot(drop, "fall", weatherHold(std::move(fall)));
    // The splash comes when the drop lands, on the screen the drop fell on.
    later(0.2, [this, si = si, p = p] { splash(si, p); });
}

void SpectacleFX::splash(std::size_t si, stage::Point at)
{
    if (si >= overlay_.screenRefs().size())
        return;
    auto layer = pixelLayer();
    layer->setName("fx.splash");
    layer->setContents(ClimateArt::splash());
    layer->setBounds({0, 0, 21, 12});
    layer->setAnchorPoint({0.5, 0});
    layer->setPosition({std::round(at.x), std::round(at.y) - 1});
    layer->setZPosition(1.4);
    attach(layer, si);
    Animation group = Animation::group({Animation::basic("transform.scale", Value{0.4}, Value{1.1}),
                                        Animation::basic("opacity", Value{0.85}, Value{0.0})},
                                       0.32);
    oneShot(layer, "splash", weatherHold(std::move(group)));
}

void SpectacleFX::drip(Vec2 from)
{
    const auto where = local(from);
    if (!where)
        return;
    const auto [si, p] = *where;
    auto layer = Layer::make();
    layer->setName("fx.drip");
    layer->setBackgroundColor({0.7, 0.84, 0.97, 0.9});
    layer->setBounds({0, 0, 3, 4});
    layer->setCornerRadius(1.5);
    layer->setZPosition(1.4);
    attach(layer, si);
    layer->setPosition({p.x, p.y - 2});

    Animation swell = Animation::basic("transform.scale.y", Value{0.3}, Value{1.3});
    swell.duration = 0.5;
    Animation fall = Animation::basic("position", Value{stage::Point{p.x, p.y - 2}}, Value{stage::Point{p.x, p.y - 80}});
    fall.beginTime = 0.5;
    fall.duration = 0.45;
    fall.timingFunction = stage::TimingFunction::easeIn();
    Animation fadeOut = Animation::basic("opacity", Value{1.0}, Value{0.0});
    fadeOut.beginTime = 0.75;
    fadeOut.duration = 0.2;
    oneShot(layer, "drip", weatherHold(Animation::group({swell, fall, fadeOut}, 0.95)));
}

void SpectacleFX::flake(Vec2 onto, double drift)
{
    const auto where = local(onto);
    if (!where)
        return;
    const auto [si, p] = *where;
    auto layer = Layer::make();
    layer->setName("fx.flake");
    layer->setBackgroundColor({1, 1, 1, 1});
    const double side = random_() < 0.5 ? 2 : 3;
    layer->setBounds({0, 0, side, side});
    layer->setZPosition(1.4);
    layer->setOpacity(0);
    attach(layer, si);

    std::vector<Value> path;
    for (int k = 0; k <= 6; ++k) {
        const double t = k / 6.0;
        const double start = p.x - drift;
        path.emplace_back(stage::Point{start + t * drift + 5 * std::sin(7 * t + start), p.y + 3 + 70 * (1 - t)});
    }
    Animation sway = Animation::keyframe("position", std::move(path));
    Animation show = Animation::keyframe("opacity", {0.0, 0.95, 0.95, 0.0}, {0, 0.2, 0.85, 1});
    oneShot(layer, "flake", weatherHold(Animation::group({sway, show}, uniform(2.8, 4.2))));
}

// ---- Snow caps, snowmen and leaf umbrellas ----

void SpectacleFX::renderSnowCaps(const std::vector<Surface>& surfaces, double now)
{
    if (now - t_.lastSnowCaps <= 0.15)
        return;
    t_.lastSnowCaps = now;
    const double depth = world_.snowDepth;
    std::set<std::string> seen;
    if (depth > 0.03 && !surfaces.empty()) {
        for (const Surface& s : surfaces) {
            const bool floor = s.kind == Surface::Kind::floor;
            const double d = floor ? depth * 0.5 : depth;
            const auto level = static_cast<std::int64_t>(std::round(d * 6));
            const auto at = local({s.minX, s.y});
            if (!at)
                continue;
            const std::string key = weatherSnowKey(s);
            seen.insert(key);
            auto lengthPx = 4 * static_cast<std::int64_t>(std::floor((s.maxX - s.minX) / 12));
            if (lengthPx < 7)
                lengthPx = 6;
            auto& entry = t_.snowLayers[key];
            if (!entry.layer) {
                entry.layer = tableLayer(layerName("snowLayers", key), {0, 0}, 1.35);
                animate(entry.layer, "grow", Animation::basic("opacity", Value{0.0}, Value{1.0}, 1.5));
            }
            attach(entry.layer, at->first);
            const auto seed = static_cast<std::uint64_t>(std::llabs(s.ownerID)) * 131 +
                              static_cast<std::uint64_t>(std::floor(std::abs(s.minX)));
            // The cap shows the depth in sixths, so snow falling within a
            // sixth paints nothing anew.
            if (const auto image = repaint(entry.picture, &ClimateArt::cap,
                                           static_cast<int>(std::min<std::int64_t>(lengthPx, 1 << 14)),
                                           static_cast<double>(level) / 6, seed)) {
                entry.layer->setContents(*image);
                entry.layer->setBounds({0, 0, (*image)->width() * 3.0, (*image)->height() * 3.0});
            }
            // The cap's base overlaps the edge it lies on.
            entry.layer->setPosition(weatherRounded({at->second.x, at->second.y - 9}));
        }
    }
    dropUnseen(t_.snowLayers, seen, [this](const SpectacleTables::Pictured& k) { fade(k.layer, 0, true); });
}

void SpectacleFX::renderSnowmen()
{
    std::set<std::int64_t> seen;
    for (const Snowman& m : world_.snowmen) {
        const auto at = local({m.x, m.floorY});
        if (!at)
            continue;
        seen.insert(m.id);
        auto& entry = t_.snowmanLayers[m.id];
        if (!entry.layer) {
            entry.layer = tableLayer(layerName("snowmanLayers", m.id), {0.5, 0}, 1.36);
            popIn(entry.layer);
        }
        attach(entry.layer, at->first);
        const bool first = entry.picture.isEmpty();
        // The model counts snowman ids up from 0: the id is the seed.
        if (const auto image = repaint(entry.picture, &ClimateArt::snowman, static_cast<int>(m.stage()),
                                       static_cast<std::uint64_t>(m.id))) {
            show(entry.layer, *image, 3);
            if (!first)
                popIn(entry.layer);
        }
        entry.layer->setPosition({std::round(at->second.x), std::round(at->second.y) - 2});
        // Melting spreads and sinks the snowman about its feet.
        entry.layer->setTransform(stage::Transform::scale(1 + m.melt * 0.25, std::max(1 - m.melt * 0.8, 0.15)));
        entry.layer->setOpacity(1 - m.melt * 0.6);
    }
    dropUnseen(t_.snowmanLayers, seen, [this](const SpectacleTables::Pictured& k) { fade(k.layer, 0, true); });
}

void SpectacleFX::renderLeaves(double now)
{
    std::set<std::int64_t> seen;
    for (const auto& c : world_.creatures) {
        if (!world_.holdsLeaf(*c))
            continue;
        const auto at = local({c->pos.x + c->facing * 3, c->pos.y + c->species.headTop - 3});
        if (!at)
            continue;
        seen.insert(c->id);
        auto& layer = t_.leafLayers[c->id];
        if (!layer) {
            layer = tableLayer(layerName("leafLayers", c->id), {0.42, 0}, 1.1);
            layer->setContents(ClimateArt::leafUmbrella());
            layer->setBounds({0, 0, 75, 45});
            popIn(layer);
        }
        attach(layer, at->first);
        const bool moving = c->activity == Activity::walk || c->activity == Activity::run;
        const double bob = moving ? std::abs(std::sin(static_cast<double>(c->id) + now * 9)) * 2 : 0;
        layer->setTransform(c->facing < 0 ? stage::Transform::scale(-1, 1) : stage::Transform::scale(1, 1));
        layer->setPosition(weatherRounded({at->second.x, at->second.y + bob}));
    }
    dropUnseen(t_.leafLayers, seen, [this](const LayerRef& l) { fade(l, 0, true); });
}
