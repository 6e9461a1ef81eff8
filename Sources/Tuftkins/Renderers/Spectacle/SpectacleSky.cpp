// The sky: gusts of wind with their stream of leaves, the seasonal drift from
// vines, branches and the hanging home, and the shows: meteor streaks, star
// shards, the bloom festival's petals and the lantern festival's release.
// Grove spirits are not drawn yet: their pass keeps its table empty.

#include "Renderers/Spectacle/SpectacleFX.h"

#include "AdventureArt.h"
#include "Effects.h"
#include "Grove/Grove.h"
#include "MossArt.h"
#include "Overlay/OverlayStage.h"
#include "SkyArt.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <set>

using stage::Animation;
using stage::Layer;
using stage::Value;

namespace {

constexpr stage::Color skyYellow{1, 1, 0, 1};

Animation skyHold(Animation animation, stage::FillMode fill = stage::FillMode::both)
{
    animation.fillMode = fill;
    animation.removedOnCompletion = false;
    return animation;
}

}  // namespace

// ---- Wind gusts ----

void SpectacleFX::renderWind()
{
    const double now = now_();
    if (now < t_.nextGust)
        return;
    const auto floor = world_.groveFloor();
    if (!floor)
        return;
    const auto at = local({floor->x + 10, floor->y + 10});
    if (!at)
        return;
    const std::size_t si = at->first;
    const Rect screen = overlay_.screenRefs()[si].frame;

    const auto w = world_.weather();
    const bool windy = w && w->windy();
    t_.nextGust = now + (windy ? uniform(50, 110) : uniform(180, 420));

    const double dir = random_() < 0.5 ? 1 : -1;
    const double start = dir > 0 ? -30 : screen.w + 30;
    const double end = dir > 0 ? screen.w + 30 : -30;
    world_.gust(dir);

    const bool autumn = world_.month >= 9 && world_.month <= 11;
    const std::vector<std::shared_ptr<const Image>> sprites =
        autumn ? std::vector{Effects::leaf(), Effects::leaf2()}
               : std::vector{Effects::leaf(), Effects::petal(), Effects::leaf2()};
    for (int i = 0; i < 22; ++i) {
        auto layer = pixelLayer();
        layer->setName("fx.gust");
        layer->setContents(sprites[static_cast<std::size_t>(i) % sprites.size()]);
        layer->setBounds({0, 0, 15, 15});
        layer->setZPosition(24);
        attach(layer, si);
        // 20 to 260 pt above the grove floor, in the screen's own coordinates.
        const double h = uniform(20, 260) + (floor->y - screen.minY());
        std::vector<Value> path;
        for (int k = 0; k <= 6; ++k) {
            const double t = k / 6.0;
            path.emplace_back(stage::Point{start + t * (end - start), h + 26 * std::sin(9 * t + i)});
        }
        Animation fly = Animation::keyframe("position", std::move(path));
        Animation spin = Animation::basic("transform.rotation.z", std::nullopt, Value{dir * uniform(4, 9)});
        Animation group = skyHold(Animation::group({fly, spin}, uniform(3.2, 4.6)));
        group.beginTime = now + 0.09 * i;
        oneShot(layer, "gust", std::move(group));
    }
    // Every grove plant leans with the wind and rights itself.
    for (auto& [plot, plant] : t_.plants)
        if (plant.layer)
            animate(plant.layer, "lean",
                    Animation::keyframe("transform.rotation.z", {0.0, -0.12 * dir, -0.05 * dir, -0.1 * dir, 0.0}, {}, 3));
}

// ---- Seasonal drift ----

void SpectacleFX::renderSeason()
{
    const double now = now_();
    if (now < t_.nextSeasonDrift || world_.compact())
        return;
    const std::int64_t m = world_.month;
    const bool spring = m >= 3 && m <= 5;
    const bool autumn = m >= 9 && m <= 11;
    const bool winter = m == 12 || m == 1 || m == 2;
    if (!spring && !autumn && !winter) {
        t_.nextSeasonDrift = now + 10;
        return;
    }
    t_.nextSeasonDrift = now + (autumn ? uniform(1.6, 3.5) : uniform(2.2, 4.5));

    std::vector<Vec2> sources;
    for (const MossVine& vine : world_.mossVines)
        if (vine.onWindowSide())
            sources.push_back({vine.x, vine.top - 4});
    for (const Surface& b : world_.cornerBranches()) {
        const bool left = world_.screens.empty() ? b.minX < 0
                                                 : b.minX < world_.screens[0].x + world_.screens[0].w * 0.5;
        sources.push_back({b.minX + (b.maxX - b.minX) * (left ? 0.7 : 0.3), b.y + 6});
    }
    if (const auto& home = world_.notchHome(); home && world_.notchHomeShowing())
        sources.push_back({home->minX + 22, home->menuBottom - 52});
    if (sources.empty())
        return;
    const auto pick = std::min(sources.size() - 1, static_cast<std::size_t>(uniform(0, 1) * sources.size()));
    const auto at = local(sources[pick]);
    if (!at)
        return;

    std::shared_ptr<const Image> sprite;
    if (spring) {
        sprite = MossArt::petal();
    } else if (autumn) {
        const auto& leaves = MossArt::autumnLeaves();
        sprite = leaves[std::min(leaves.size() - 1, static_cast<std::size_t>(uniform(0, 1) * leaves.size()))];
    } else {
        sprite = MossArt::snowflake();
    }
    const int count = random_() < 0.5 ? 1 : 2;
    overlay_.burst({sprite}, at->first, {at->second.x, at->second.y}, count, {-60, 60}, {-190, -110}, 4.2, 0, 0.5,
                   stage::slowFrameRate);
}

// ---- Spectacle events, shards and meteors ----

void SpectacleFX::handle(const std::vector<SpectacleEvent>& events)
{
    for (const SpectacleEvent& event : events) {
        if (const auto* e = event.as<SpectacleEvent::Started>()) {
            if (e->kind == SpectacleKind::festival)
                startEmitter(true);
            else if (e->kind == SpectacleKind::lanterns)
                releaseLanterns();
        } else if (const auto* e = event.as<SpectacleEvent::ShardCollected>()) {
            const auto at = local({e->at.x, e->at.y + 14});
            if (!at)
                continue;
            const stage::Point p = at->second;
            overlay_.burst({Effects::sparkle(), Effects::star()}, at->first, {p.x, p.y}, 6, {-26, 26}, {10, 50}, 0.9);
            floatText("+\u2726", at->first, {p.x, p.y + 26}, {1.0, 0.8, 0.0, 1}, 16, 30, 1);
        } else if (const auto* e = event.as<SpectacleEvent::Meteor>()) {
            meteor(e->from, e->to);
        } else if (event.as<SpectacleEvent::Ended>()) {
            stopEmitter();
        }
    }
}

void SpectacleFX::meteor(Vec2 from, Vec2 to)
{
    const auto at = local(from);
    if (!at)
        return;
    const auto& screens = overlay_.screenRefs();
    const Rect& frame = screens[at->first].frame;
    const stage::Point a = at->second;
    const stage::Point b{to.x - frame.minX(), to.y - frame.minY()};

    auto streak = Layer::make(stage::LayerKind::gradient);
    streak->setName("fx.meteor");
    stage::GradientStyle gradient;
    gradient.colors = {{1, 1, 1, 1}, {1, 0.9, 0.5, 0.6}, stage::Color::clear()};
    gradient.startPoint = {0, 0.5};
    gradient.endPoint = {1, 0.5};
    streak->setGradient(std::move(gradient));
    streak->setBounds({0, 0, 140, 4});
    streak->setCornerRadius(2);
    streak->setAnchorPoint({0, 0.5});
    streak->setZPosition(-10);
    // The white head leads; the tail points back along the path.
    streak->setTransform(stage::Transform::rotation(std::atan2(from.y - to.y, from.x - to.x)));
    streak->setShadow(skyYellow, 1, 5, {0, 0});
    streak->setPosition(a);
    screens[at->first].root->addSublayer(streak);

    Animation fly = Animation::basic("position", Value{a}, Value{b});
    Animation show = Animation::keyframe("opacity", {0.0, 1.0, 1.0, 0.0}, {0, 0.1, 0.7, 1});
    oneShot(streak, "meteor", skyHold(Animation::group({fly, show}, uniform(0.6, 1.0)), stage::FillMode::forwards));
}

void SpectacleFX::renderSpectacle()
{
    if (world_.spectacle) {
        renderShards(*world_.spectacle);
        return;
    }
    for (auto& [id, layer] : t_.shards)
        layer->removeFromSuperlayer();
    t_.shards.clear();
}

void SpectacleFX::renderShards(const Spectacle& spectacle)
{
    std::set<std::int64_t> seen;
    for (const Shard& shard : spectacle.shards) {
        seen.insert(shard.id);
        const auto at = local({shard.pos.x, shard.pos.y + 10});
        if (!at)
            continue;
        auto& layer = t_.shards[shard.id];
        if (!layer) {
            layer = pixelLayer();
            layer->setName(layerName("shards", shard.id));
            layer->setContents(SkyArt::shard());
            layer->setBounds({0, 0, 15, 15});
            layer->setZPosition(40);
            layer->setShadow(skyYellow, 0.9, 6, {0, 0});
            Animation twinkle = Animation::basic("transform.scale", Value{0.8}, Value{1.25}, 0.5);
            twinkle.autoreverses = true;
            twinkle.repeatCount = std::numeric_limits<double>::infinity();
            animate(layer, "twinkle", std::move(twinkle));
        }
        attach(layer, at->first);
        layer->setPosition(at->second);
    }
    dropUnseen(t_.shards, seen, [](const LayerRef& l) { l->removeFromSuperlayer(); });
}

// ---- Festival petals and lanterns ----

void SpectacleFX::startEmitter(bool petals)
{
    stopEmitter();
    if (!petals)
        return;
    const auto floor = world_.groveFloor();
    if (!floor)
        return;
    const auto at = local({floor->x + floor->w * 0.5, floor->y + floor->h * 0.5});
    if (!at)
        return;
    const double w = overlay_.screenRefs()[at->first].frame.w;

    stage::EmitterConfig config;
    config.position = {w * 0.5, 260};
    config.size = {w * 0.75, 1};
    config.shape = stage::EmitterShape::line;
    for (const auto& sprite : {Effects::petal(), Effects::leaf(), Effects::sparkle()}) {
        stage::EmitterCell cell;
        cell.contents = sprite;
        cell.birthRate = 1.2;
        cell.lifetime = 7;
        cell.velocity = 25;
        cell.velocityRange = 15;
        cell.emissionLongitude = -std::numbers::pi / 2;
        cell.emissionRange = 0.5;
        cell.yAcceleration = -30;
        cell.spin = 1.2;
        cell.spinRange = 2.5;
        cell.scale = 3;
        cell.scaleRange = 1;
        config.cells.push_back(std::move(cell));
    }
    auto layer = Layer::make(stage::LayerKind::emitter);
    layer->setName("fx.emitter");
    layer->setAnchorPoint({0, 0});
    layer->setZPosition(85);
    layer->setEmitter(std::move(config));
    attach(layer, at->first);
    t_.emitter = layer;
}

void SpectacleFX::stopEmitter()
{
    if (!t_.emitter)
        return;
    // No new petals; those in the air fall on, and the layer goes once the last has landed.
    LayerRef layer = std::move(t_.emitter);
    t_.emitter = nullptr;
    layer->setEmitterBirthRate(0);
    later(9, [layer] { layer->removeFromSuperlayer(); });
}

void SpectacleFX::releaseLanterns()
{
    const auto floor = world_.groveFloor();
    if (!floor)
        return;
    const Rect f = *floor;
    const auto at = local({f.x + 10, f.y + 10});
    if (!at)
        return;
    const std::size_t si = at->first;
    const Rect screen = overlay_.screenRefs()[si].frame;
    const std::int64_t count = std::clamp<std::int64_t>(world_.tasksToday(), 8, 40);

    std::vector<double> xs;
    const Grove& grove = *world_.grove;
    for (const House& house : grove.village)
        xs.push_back(f.x + house.x * f.w);
    for (std::size_t i = 0; i < grove.plants.size(); ++i)
        xs.push_back(grove.base(static_cast<std::int64_t>(i), f).x);
    if (xs.empty())
        xs.push_back(f.x + f.w * 0.5);

    const double now = now_();
    for (std::int64_t i = 0; i < count; ++i) {
        const double base = xs[static_cast<std::size_t>(i) % xs.size()];
        const double jitter = uniform(-40, 40);
        auto lantern = pixelLayer();
        lantern->setName("fx.lantern");
        lantern->setContents(AdventureArt::lantern());
        lantern->setBounds({0, 0, 21, 27});
        lantern->setZPosition(20);
        lantern->setShadow({1, 0.7, 0.3, 1}, 0.9, 10, {0, 0});
        attach(lantern, si);

        const double rise = screen.h * uniform(0.55, 0.9);
        const double n = static_cast<double>(i);
        std::vector<Value> path;
        for (int k = 0; k <= 8; ++k) {
            const double t = k / 8.0;
            path.emplace_back(stage::Point{(base + jitter - screen.minX()) + 22 * std::sin(7 * t + n) + 40 * t,
                                           (f.y - screen.minY() + 30) + rise * t});
        }
        Animation climb = Animation::keyframe("position", std::move(path));
        Animation show = Animation::keyframe("opacity", {0.0, 1.0, 1.0, 0.0}, {0, 0.1, 0.7, 1});
        Animation group = skyHold(Animation::group({climb, show}, uniform(14, 22)));
        group.beginTime = now + 0.6 * n;
        oneShot(lantern, "rise", std::move(group));
    }
}
