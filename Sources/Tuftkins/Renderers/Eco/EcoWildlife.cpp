// The small animals of the desktop and the night sky's event: critters on
// window tops or in a creature's hand, the birds visiting the home, the
// beehive with its three bees flying to the patch and back, and shooting
// stars while the creatures stargaze. The passes read the model and never
// change it; animals are drawn at 2 points per sprite pixel, facing right
// unless their facing is negative.

#include "Renderers/Eco/EcoFX.h"

#include "EcoArt.h"
#include "Overlay/OverlayStage.h"
#include "PorchArt.h"

#include <array>
#include <cmath>
#include <numbers>
#include <set>
#include <string>

using stage::Animation;
using stage::Layer;

namespace {

// Whole points, halves away from zero.
double rounded(double v)
{
    return std::round(v);
}

stage::Transform facingTransform(double facing)
{
    return stage::Transform::scale(facing < 0 ? -1 : 1, 1);
}

void setTransformIfChanged(const Layer::Ref& layer, const stage::Transform& t)
{
    if (layer->transform() != t)
        layer->setTransform(t);
}

void placeAt(const Layer::Ref& layer, stage::Point p)
{
    if (layer->position() != p)
        layer->setPosition(p);
}

void showAnimal(const Layer::Ref& layer, const std::shared_ptr<const Image>& image)
{
    layer->setContents(image);
    layer->setBounds({0, 0, image->width() * 2.0, image->height() * 2.0});
}

EcoArt::CritterKind artKind(Critter::Kind kind)
{
    switch (kind) {
    case Critter::Kind::ladybug: return EcoArt::CritterKind::ladybug;
    case Critter::Kind::bee: return EcoArt::CritterKind::bee;
    case Critter::Kind::snail: return EcoArt::CritterKind::snail;
    }
    return EcoArt::CritterKind::ladybug;
}

// Int() of the passes: toward zero.
std::int64_t whole(double v)
{
    return static_cast<std::int64_t>(v);
}

std::int64_t critterFrame(const Critter& c, double t)
{
    switch (c.kind) {
    case Critter::Kind::ladybug:
        if (c.leaving)
            return whole(16 * t) % 2 + 2;
        return c.isMoving() ? whole(c.phase + 8 * t) % 2 : 0;
    case Critter::Kind::bee: return whole(c.phase + 14 * t) % 2;
    case Critter::Kind::snail:
        return c.isMoving() ? whole(c.phase + 2.5 * t) % 4 : whole(c.phase + 0.8 * t) % 2 + 4;
    }
    return 0;
}

// A walking critter behind a window in front of its own is out of sight.
bool hiddenByWindowInFront(const World& world, const Critter& c, Vec2 p)
{
    if (c.onHand || c.leaving || !world.windows.contains(c.windowID))
        return false;
    for (const std::int64_t id : world.windowOrder) {
        if (id == c.windowID)
            return false;
        const auto it = world.windows.find(id);
        if (it == world.windows.end())
            continue;
        const Rect& r = it->second;
        if (r.x <= p.x && p.x <= r.x + r.w && r.y <= p.y + 2 && p.y + 2 <= r.y + r.h)
            return true;
    }
    return false;
}

}  // namespace

void EcoFX::renderCritters()
{
    const double t = now_();
    std::set<std::int64_t> seen;
    for (const Critter& c : world_.critters) {
        const auto p = world_.position(c);
        if (!p)
            continue;
        const auto at = local(*p);
        if (!at)
            continue;
        if (hiddenByWindowInFront(world_, c, *p))
            continue;
        seen.insert(c.id);
        const std::int64_t f = critterFrame(c, t);
        auto it = critterLayers.find(c.id);
        if (it == critterLayers.end()) {
            Pictured entry{pixelLayer(at->first, {0.5, 0}, "eco.critterLayers[" + std::to_string(c.id) + "]"), {}};
            entry.layer->setZPosition(1.36);
            homePopIn(entry.layer);
            it = critterLayers.emplace(c.id, std::move(entry)).first;
        }
        auto& e = it->second;
        attach(e.layer, at->first);
        if (const auto image = repaint(e.picture, &EcoArt::critter, artKind(c.kind), f))
            showAnimal(e.layer, *image);
        setTransformIfChanged(e.layer, facingTransform(c.facing));
        const double bob = c.kind == Critter::Kind::bee ? 1.5 * std::sin(c.phase + 5 * t) : 0.0;
        placeAt(e.layer, {rounded(at->second.x), rounded(at->second.y + bob)});
    }
    for (auto it = critterLayers.begin(); it != critterLayers.end();) {
        if (seen.contains(it->first)) {
            ++it;
            continue;
        }
        homeFadeOut(it->second.layer);
        it = critterLayers.erase(it);
    }
}

void EcoFX::renderBirds()
{
    const double t = now_();
    std::set<std::int64_t> seen;
    for (const Bird& b : world_.birds) {
        const auto at = local(b.pos);
        if (!at)
            continue;
        seen.insert(b.id);
        const bool perched = b.state == Bird::State::perched;
        const double id = static_cast<double>(b.id);
        // A perched bird lowers its head now and then; a flying one beats its wings.
        const std::int64_t f = perched ? (std::sin(2 * id + 0.9 * t) > 0.75 ? 3 : 2) : whole(id + 12 * t) % 2;
        auto it = birdLayers.find(b.id);
        if (it == birdLayers.end()) {
            Pictured entry{pixelLayer(at->first, {0.5, 0}, "eco.birdLayers[" + std::to_string(b.id) + "]"), {}};
            entry.layer->setZPosition(1.37);
            it = birdLayers.emplace(b.id, std::move(entry)).first;
        }
        auto& e = it->second;
        attach(e.layer, at->first);
        if (const auto image = repaint(e.picture, &EcoArt::bird, f))
            showAnimal(e.layer, *image);
        setTransformIfChanged(e.layer, facingTransform(b.facing));
        // Perched, it sits a point lower so that its feet meet the perch.
        placeAt(e.layer, {rounded(at->second.x), rounded(at->second.y) - (perched ? 1 : 0)});
    }
    for (auto it = birdLayers.begin(); it != birdLayers.end();) {
        if (seen.contains(it->first)) {
            ++it;
            continue;
        }
        it->second.layer->removeFromSuperlayer();
        it = birdLayers.erase(it);
    }
}

void EcoFX::renderHive()
{
    const auto h = world_.hiveSpot();
    const auto hive = h ? local(*h) : std::nullopt;
    if (!hive) {
        if (hiveLayer)
            homeFadeOut(hiveLayer);
        hiveLayer.reset();
        for (const Bee& bee : beeLayers)
            bee.layer->removeFromSuperlayer();
        beeLayers.clear();
        return;
    }
    const auto [si, hp] = *hive;
    if (!hiveLayer) {
        hiveLayer = pixelLayer(si, {0.5, 1}, "eco.hiveLayer");
        hiveLayer->setZPosition(1.17);
        const auto& image = PorchArt::hive();
        hiveLayer->setContents(image);
        hiveLayer->setBounds({0, 0, image->width() * 3.0, image->height() * 3.0});
        homePopIn(hiveLayer);
    }
    attach(hiveLayer, si);
    const double w = houseWobble();
    placeAt(hiveLayer, {rounded(hp.x + w), rounded(hp.y)});

    const std::size_t n = world_.beesOut() ? 3 : 0;
    while (beeLayers.size() > n) {
        beeLayers.back().layer->removeFromSuperlayer();
        beeLayers.pop_back();
    }
    while (beeLayers.size() < n) {
        auto layer = pixelLayer(si, {0.5, 0.5}, "eco.beeLayers[" + std::to_string(beeLayers.size()) + "]");
        layer->setZPosition(1.36);
        beeLayers.push_back({std::move(layer), {}});
    }
    if (beeLayers.empty())
        return;

    const auto patchSpot = world_.patchSpot(1);
    const auto patch = patchSpot ? local(*patchSpot) : std::nullopt;
    if (!patch)
        return;
    const double t = now_();
    const stage::Point A{hp.x + w, hp.y - 16};
    const stage::Point E{patch->second.x, patch->second.y + 14};
    const double px = patch->second.x;
    for (std::size_t k = 0; k < beeLayers.size(); ++k) {
        Bee& bee = beeLayers[k];
        const double i = static_cast<double>(k);
        attach(bee.layer, si);
        const std::int64_t frame = whole(14 * t + i) % 2;
        if (const auto image = repaint(bee.picture, &EcoArt::critter, EcoArt::CritterKind::bee, frame))
            showAnimal(bee.layer, *image);
        // One trip to the patch and back every 6.25 s, the bees a third of a trip apart.
        const double phi = 2 * std::numbers::pi * (i / 3 + 0.16 * t);
        const double u = 0.5 - 0.5 * std::cos(phi);
        const double x = A.x + u * (E.x - A.x) + 9 * std::sin(2 * i + 2.1 * t);
        const double y = A.y + u * (E.y - A.y) + 18 * std::sin(std::numbers::pi * u) + 6 * std::sin(i + 3.3 * t);
        const bool right = (A.x >= px) != (std::sin(phi) > 0);
        setTransformIfChanged(bee.layer, facingTransform(right ? 1 : -1));
        placeAt(bee.layer, {rounded(x), rounded(y)});
    }
}

void EcoFX::renderShootingStars()
{
    const double t = now_();
    // The time first: the next star is a minute or more away on nearly every tick.
    if (t < nextStar || world_.screens.empty() || !world_.stargazing())
        return;
    const auto& screens = overlay_.screenRefs();
    if (screens.empty())
        return;
    const Rect& s = world_.screens.front();
    const double top = s.y + s.h;
    nextStar = t + uniform(35, 110);
    const bool fromRight = chance(2);
    const double off = uniform(60, 260);
    const Vec2 start{fromRight ? s.x + s.w - off : s.x + off, top - uniform(20, 90)};
    const auto at = local(start);
    if (!at)
        return;
    const auto [si, q] = *at;

    // It always crosses toward the screen's middle and downward.
    auto streak = Layer::make(stage::LayerKind::shape);
    streak->setName("eco.shootingStar");
    stage::Path path;
    path.moveTo(q).lineTo({q.x + (fromRight ? -130 : 130), q.y - 55});
    streak->setPath(path);
    streak->setStrokeColor({1.0, 0.97, 0.85, 0.95});
    streak->setLineWidth(2);
    stage::ShapeStyle style;
    style.lineCap = stage::LineCap::round;
    streak->setShapeStyle(style);
    streak->setFillColor(stage::Color{0, 0, 0, 0});
    streak->setZPosition(1.05);
    streak->setStrokeRange(0, 0);
    attach(streak, si);
    // The line draws itself and its tail follows 0.25 s later; the tail's end takes it away.
    animate(streak, "draw", Animation::basic("strokeEnd", stage::Value{0.0}, stage::Value{1.0}, 0.7));
    Animation tail = Animation::basic("strokeStart", stage::Value{0.0}, stage::Value{1.0}, 0.7);
    tail.beginTime = t + 0.25;
    tail.fillMode = stage::FillMode::backwards;
    tail.removesLayerOnCompletion = true;
    animate(streak, "tail", std::move(tail));
    streak->setStrokeRange(1, 1);

    // The first idle creature standing near the top may say something; no other is asked.
    for (const auto& c : world_.creatures) {
        if (c->activity != Activity::idle || !c->isGrounded() || c->pos.y <= top - 260)
            continue;
        if (chance(2)) {
            static constexpr std::array<const char*, 3> lines{"A shooting star! ✨", "Make a wish!", "Ooh!"};
            homeBubble(lines[pick(lines.size())], c->id, 2);
        }
        break;
    }
}
