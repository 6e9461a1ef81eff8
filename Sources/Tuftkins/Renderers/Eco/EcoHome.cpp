// The home and wildlife passes: the doorway log, the pantry, barrel, basket
// lift, patch, mailbox with its postcard panel, the moss lanterns, the
// season dressing, the firefly jar, the vane and the birthday cake. The
// critters, birds, hive and shooting stars are in EcoWildlife.cpp.

#include "Renderers/Eco/EcoFX.h"

#include "ClimateArt.h"
#include "Compact/TopStructures.h"
#include "EcoArt.h"
#include "Effects.h"
#include "Overlay/OverlayStage.h"
#include "PorchArt.h"
#include "Renderers/Eco/PorchPostcards.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>

using stage::Animation;
using stage::Layer;

namespace {

constexpr stage::Color ropeBrown{0.54, 0.42, 0.29, 0.95};

// A sway moves what it draws by whole device pixels only, so a slow sway
// repaints a few times a second instead of on every tick.
double snap(double v, double scale)
{
    return scale > 0 ? std::round(v * scale) / scale : v;
}

void place(const Layer::Ref& layer, stage::Point p)
{
    if (layer->position() != p)
        layer->setPosition(p);
}

void showImage(const Layer::Ref& layer, const std::shared_ptr<const Image>& image, double pointsPerPixel)
{
    if (layer->contents() != image)
        layer->setContents(image);
    const stage::Rect b{0, 0, image ? image->width() * pointsPerPixel : 0.0,
                        image ? image->height() * pointsPerPixel : 0.0};
    if (layer->bounds() != b)
        layer->setBounds(b);
}

void setPath(const Layer::Ref& layer, const stage::Path& path)
{
    const auto& shown = layer->model().path;
    if (!shown || *shown != path)
        layer->setPath(path);
}

void setHidden(const Layer::Ref& layer, bool hidden)
{
    if (layer->isHidden() != hidden)
        layer->setHidden(hidden);
}

void setOpacity(const Layer::Ref& layer, double opacity)
{
    if (layer->opacity() != opacity)
        layer->setOpacity(opacity);
}

Layer::Ref radialGlow(const std::string& name, stage::Color inner, stage::Color outer, double size)
{
    auto glow = Layer::make(stage::LayerKind::gradient);
    glow->setName(name);
    stage::GradientStyle g;
    g.type = stage::GradientStyle::Type::radial;
    g.colors = {inner, outer};
    g.startPoint = {0.5, 0.5};
    g.endPoint = {1, 1};
    glow->setGradient(std::move(g));
    glow->setBounds({0, 0, size, size});
    glow->setZPosition(1.11);
    return glow;
}

// The home's nudge: the hanging props swing, amplitude A, phase phi.
double porchWobble(double a, double amplitude, double phi)
{
    return a < 3 ? amplitude * std::exp(-1.4 * a) * std::sin(8 * a + phi) : 0.0;
}

}  // namespace

// ---- Helpers ----

bool EcoFX::unchanged(std::vector<double>& shown, std::initializer_list<double> inputs, bool repainted)
{
    if (std::equal(shown.begin(), shown.end(), inputs.begin(), inputs.end()) && !repainted)
        return true;
    shown.assign(inputs);
    ++homePlacements_;
    return false;
}

std::optional<std::pair<std::size_t, stage::Point>> EcoFX::local(Vec2 p) const
{
    return overlay_.localPoint(p);
}

void EcoFX::attach(const LayerRef& layer, std::size_t si) const
{
    overlay_.attach(layer, si);
}

void EcoFX::homePopIn(const LayerRef& layer)
{
    animate(layer, "pop", Animation::keyframe("transform.scale", {0.1, 1.12, 0.96, 1.0}, {}, 0.6));
}

EcoFX::LayerRef EcoFX::homeRope(const std::string& name) const
{
    auto rope = Layer::make(stage::LayerKind::shape);
    rope->setName(name);
    rope->setStrokeColor(ropeBrown);
    rope->setLineWidth(1.5);
    rope->setFillColor(stage::Color{0, 0, 0, 0});
    rope->setZPosition(1.14);
    return rope;
}

EcoFX::Hanging EcoFX::hangingPair(const std::string& name)
{
    Hanging h;
    h.layer = pixelLayer(0, {0.5, 1}, name);
    h.layer->setZPosition(1.15);
    homePopIn(h.layer);
    h.rope = homeRope(name + ".rope");
    return h;
}

void EcoFX::hang(Hanging& e, const std::pair<std::size_t, stage::Point>& at, double sway,
                 const std::optional<std::shared_ptr<const Image>>& image, double top, double ropeEnd)
{
    const double x0 = std::round(at.second.x);
    const double y = at.second.y;
    if (unchanged(e.placed, {static_cast<double>(at.first), x0, y, sway}, image.has_value()))
        return;
    attach(e.layer, at.first);
    attach(e.rope, at.first);
    if (image)
        showImage(e.layer, *image, 3);
    place(e.layer, {x0 + sway, y - top});
    stage::Path rope;
    rope.moveTo({x0, y - 3}).lineTo({x0 + sway, y - ropeEnd});
    setPath(e.rope, rope);
}

void EcoFX::dropHanging(std::optional<Hanging>& entry)
{
    if (!entry)
        return;
    homeFadeOut(entry->layer);
    entry->rope->removeFromSuperlayer();
    entry.reset();
}

double EcoFX::houseWobble() const
{
    const double a = world_.homeNudgeAge();
    return a < 3.5 && !world_.notchHomeShowing() ? 4 * std::exp(-1.2 * a) * std::sin(7 * a) : 0.0;
}

// ---- Porch props ----

void EcoFX::renderPantry()
{
    const auto P = world_.homePorch();
    const auto at = P ? local({P->maxX - 10, P->y}) : std::nullopt;
    if (!at) {
        dropHanging(pantryLayer);
        return;
    }
    if (!pantryLayer)
        pantryLayer = hangingPair("eco.pantry");
    auto& e = *pantryLayer;
    const double scale = overlay_.screenScale(at->first);
    const double t = now_();
    const double sway = snap(1.2 * std::sin(1.3 * t) + porchWobble(world_.homeNudgeAge(), 5, 0), scale);
    hang(e, *at, sway, repaint(e.picture, &EcoArt::pantry, world_.pantry), 13, 15);
}

void EcoFX::renderBarrel()
{
    const auto P = world_.homePorch();
    const std::optional<Vec2> barrel = P ? std::optional<Vec2>(Vec2{P->maxX - 30, P->y}) : std::nullopt;
    const auto at = barrel ? local(*barrel) : std::nullopt;
    if (!at) {
        dropKeyed(barrelLayer);
        return;
    }
    if (!barrelLayer) {
        barrelLayer = Pictured{pixelLayer(0, {0.5, 0}, "eco.barrel"), {}};
        barrelLayer->layer->setZPosition(1.16);
        homePopIn(barrelLayer->layer);
    }
    auto& e = *barrelLayer;
    attach(e.layer, at->first);
    const double water = world_.rainBarrel;
    const std::int64_t level = water >= 0.98 ? 3 : water >= 0.5 ? 2 : water >= 0.15 ? 1 : 0;
    if (const auto image = repaint(e.picture, &EcoArt::barrel, level, world_.isNight))
        showImage(e.layer, *image, 3);
    place(e.layer, {std::round(at->second.x), std::round(at->second.y) - 1});
    const double t = now_();
    const auto weather = world_.weather();
    if (weather && isWet(weather->sky) && t >= nextBarrelDrip) {
        nextBarrelDrip = t + uniform(0.8, 2.2);
        // The burst finds the barrel's screen itself: it takes the world point.
        homeBurst({{"splash", ClimateArt::splash()}}, *barrel, 22, 1, -4, 4, 0, 3, 0.35, 0, 0);
    }
}

void EcoFX::renderBasket()
{
    const auto B = world_.basketPos();
    const auto P = world_.homePorch();
    const auto at = B ? local(*B) : std::nullopt;
    const auto top = B && P ? local({B->x, P->y}) : std::nullopt;
    if (!at || !top) {
        dropHanging(basketLayer);
        return;
    }
    if (!basketLayer) {
        Hanging h;
        h.layer = pixelLayer(0, {0.5, 0}, "eco.basket");
        h.layer->setZPosition(1.2);
        showImage(h.layer, EcoArt::basket(), 3);
        homePopIn(h.layer);
        h.rope = homeRope("eco.basket.rope");
        basketLayer = std::move(h);
    }
    auto& e = *basketLayer;
    const double scale = overlay_.screenScale(at->first);
    const bool resting = !world_.basket || world_.basket->phase == HomeBasket::Phase::waiting;
    const double t = now_();
    const double sway = snap(std::sin(1.6 * t) * (resting ? 0.6 : 1.6) + porchWobble(world_.homeNudgeAge(), 4, 0), scale);
    const double bx = std::round(at->second.x) + sway;
    const double by = std::round(at->second.y) - 4;
    const double topX = std::round(top->second.x);
    const double topY = top->second.y;
    if (unchanged(e.placed, {static_cast<double>(at->first), static_cast<double>(top->first), bx, by, topX, topY}))
        return;
    attach(e.layer, at->first);
    attach(e.rope, at->first);
    place(e.layer, {bx, by});
    const double h = e.layer->bounds().height;
    const stage::Point knot{bx, by + h + 4};
    stage::Path rope;
    rope.moveTo({topX, topY - 2}).lineTo(knot);
    rope.lineTo({bx - 12, by + h - 2});
    rope.moveTo(knot).lineTo({bx + 12, by + h - 2});
    setPath(e.rope, rope);
}

void EcoFX::renderPatch()
{
    const auto S = world_.patchSpot(1);
    const auto at = S ? local(*S) : std::nullopt;
    if (!at) {
        dropKeyed(patchLayer);
        return;
    }
    if (!patchLayer) {
        patchLayer = Bed{pixelLayer(0, {0.5, 0}, "eco.patch"), {}};
        patchLayer->layer->setZPosition(1.17);
        homePopIn(patchLayer->layer);
    }
    auto& e = *patchLayer;
    attach(e.layer, at->first);
    // The painter is asked only for a new look of the bed: what it draws of
    // each plot.
    const auto lookOf = [](const PatchPlot& p) {
        return BedLook{p.crop, PorchArt::plotLook(p.crop.has_value(), p.growth, p.water)};
    };
    const auto& patch = world_.vegPatch;
    const bool same = e.layer->contents() && e.shown.size() == patch.size() &&
                      std::equal(patch.begin(), patch.end(), e.shown.begin(),
                                 [&](const PatchPlot& p, const BedLook& look) { return lookOf(p) == look; });
    if (!same) {
        std::vector<PorchArt::BedPlot> plots;
        plots.reserve(patch.size());
        e.shown.clear();
        for (const PatchPlot& p : patch) {
            plots.push_back({p.crop ? std::string(rawValue(*p.crop)) : std::string(), p.growth, p.water});
            e.shown.push_back(lookOf(p));
        }
        ++bedPaints_;
        showImage(e.layer, PorchArt::bed(plots), 3);
    }
    const double wobble = houseWobble();
    place(e.layer, {std::round(at->second.x + wobble), std::round(at->second.y) - 2});
}

void EcoFX::renderMailbox()
{
    const auto P = world_.homePorch();
    const auto at = P ? local({P->minX + 8, P->y}) : std::nullopt;
    if (!at) {
        dropHanging(mailLayer);
        return;
    }
    if (!mailLayer)
        mailLayer = hangingPair("eco.mail");
    auto& e = *mailLayer;
    const bool m = world_.unreadMail() > 0;
    const double scale = overlay_.screenScale(at->first);
    const double t = now_();
    const double sway = snap(std::sin(1.1 * t + 1) + porchWobble(world_.homeNudgeAge(), 4, 1), scale);
    hang(e, *at, sway, repaint(e.picture, &PorchArt::mailbox, m, m), 10, 11);
}

void EcoFX::renderMailPanel()
{
    const auto P = world_.homePorch();
    const auto at = world_.mailOpen && P ? local({P->minX + 8, P->y}) : std::nullopt;
    const auto& screens = overlay_.screenRefs();
    if (!at || at->first >= screens.size()) {
        dropKeyed(mailPanel);
        return;
    }
    const double scale = screens[at->first].scale;
    // The cards' ages are written in whole minutes: the panel is painted anew once a minute, at the screen's density.
    const double minute = std::floor(hooks_.unixTime() / 60) * 60;
    if (!mailPanel) {
        auto panel = Layer::make();
        panel->setName("eco.mailPanel");
        panel->setZPosition(1.6);
        panel->setShadow(stage::Color{0, 0, 0, 1}, 0.18, 5, {0, -2});
        panel->setAnchorPoint({0, 0});
        animate(panel, "in", Animation::basic("opacity", stage::Value{0.0}, stage::Value{1.0}, 0.2));
        mailPanel = Pictured{panel, {}};
    }
    auto& e = *mailPanel;
    attach(e.layer, at->first);
    if (const auto painted = repaint(e.picture, &PorchArt::postcards, world_.mailbox, minute, scale)) {
        // With every card gone the panel empties too: it never shows cards that are no longer there.
        if (const auto& image = *painted) {
            e.layer->setContents(image);
            e.layer->setBounds({0, 0, image->width() / scale, image->height() / scale});
        } else {
            e.layer->setContents(nullptr);
            e.layer->setBounds({0, 0, 0, 0});
        }
    }
    const stage::Rect b = e.layer->bounds();
    const double x = at->second.x, y = at->second.y;
    const double sw = screens[at->first].frame.w;
    double left = x < sw * 0.5 ? x + 18 : x - 18 - b.width;
    left = std::max(left, 8.0);
    left = std::min(sw - b.width - 8, left);
    const double bottom = std::max(y - 10 - b.height, 8.0);
    place(e.layer, {std::round(left), std::round(bottom)});
}

// ---- Lanterns, season, jar, vane, cake and the door log ----

void EcoFX::renderLanterns()
{
    std::set<std::int64_t> seen;
    const double t = now_();
    for (const MossLantern& L : world_.mossLanterns) {
        const auto spot = world_.lanternSpot(L);
        if (!spot)
            continue;
        const auto at = local(spot->pos);
        if (!at)
            continue;
        seen.insert(L.id);
        auto it = lanternLayers.find(L.id);
        if (it == lanternLayers.end()) {
            const std::string name = "eco.lanternLayers[" + std::to_string(L.id) + "]";
            Lantern entry;
            entry.layer = pixelLayer(0, {3.0 / 14.0, 0}, name);
            entry.layer->setZPosition(1.12);
            homePopIn(entry.layer);
            entry.glow = radialGlow(name + ".glow", {1.0, 0.82, 0.42, 0.42}, {1.0, 0.75, 0.3, 0.0}, 64);
            it = lanternLayers.emplace(L.id, std::move(entry)).first;
        }
        Lantern& e = it->second;
        const bool glowing = L.lit && spot->visible;
        // The flicker is the lanterns' one steady change: steps of a
        // twentieth keep it alive without a repaint on every tick.
        const double id = static_cast<double>(L.id);
        const double flicker =
            glowing ? std::round((0.8 + 0.12 * std::sin(1.7 * id + 6.3 * t) + 0.08 * std::sin(id + 17 * t)) * 20) / 20
                    : 0.0;
        if (unchanged(e.placed, {static_cast<double>(at->first), at->second.x, at->second.y,
                                  static_cast<double>(L.lit), static_cast<double>(spot->visible), flicker}))
            continue;
        attach(e.layer, at->first);
        attach(e.glow, at->first);
        if (const auto image = repaint(e.picture, &PorchArt::lantern, L.lit))
            showImage(e.layer, *image, 2);
        setHidden(e.layer, !spot->visible);
        place(e.layer, {std::round(at->second.x), std::round(at->second.y)});
        setHidden(e.glow, !glowing);
        place(e.glow, {at->second.x + 8, at->second.y + 13});
        if (glowing)
            setOpacity(e.glow, flicker);
    }
    for (auto it = lanternLayers.begin(); it != lanternLayers.end();) {
        if (seen.contains(it->first)) {
            ++it;
            continue;
        }
        homeFadeOut(it->second.layer);
        homeFadeOut(it->second.glow);
        it = lanternLayers.erase(it);
    }
}

namespace {

int seasonLevel(double v)
{
    return v < 0.15 ? 0 : v < 0.45 ? 1 : v < 0.8 ? 2 : 3;
}

}  // namespace

void EcoFX::renderSeason()
{
    const auto hut = TopStructures::first(world_, TopStructure::nestHut);
    const auto at = hut ? local({hut->surface.minX, hut->surface.y}) : std::nullopt;
    if (!at) {
        dropKeyed(seasonLayer);
        return;
    }
    const double wobble = houseWobble();
    const double x0 = std::round(at->second.x - 6 + wobble);
    const double y0 = std::round(at->second.y - 6);
    const double t = now_();
    if (world_.month >= 3 && world_.month <= 5 && !world_.isNight && t >= nextPetal) {
        nextPetal = t + uniform(2.5, 5.0);
        const double x = x0 + uniform(6, 60);
        if (at->first < overlay_.screenRefs().size())
            overlay_.burst({Effects::petal()}, at->first, {x, y0 + 70}, 1, {-30, 20}, {-60, -30}, 3.2, 0, 0,
                           stage::slowFrameRate);
    }
    const int leaves = seasonLevel(world_.porchLeaves);
    const int snow = seasonLevel(world_.roofSnow);
    // Neither leaves nor snow to show: the painter has no picture for that,
    // and is not asked each tick to say so.
    if (leaves < 1 && snow < 1) {
        dropKeyed(seasonLayer);
        return;
    }
    if (!seasonLayer) {
        seasonLayer = Pictured{pixelLayer(0, {0, 0}, "eco.season"), {}};
        seasonLayer->layer->setZPosition(1.165);
    }
    auto& e = *seasonLayer;
    attach(e.layer, at->first);
    if (const auto image = repaint(e.picture, &PorchArt::season, leaves, snow))
        showImage(e.layer, *image, 3);
    place(e.layer, {x0, y0});
}

void EcoFX::renderJar()
{
    const auto P = world_.homePorch();
    const auto at = world_.fireflyJar > 0 && P ? local({P->maxX - 30 + 1, P->y + 22}) : std::nullopt;
    if (!at) {
        dropGlowing(jarLayer);
        return;
    }
    if (!jarLayer) {
        Glowing g;
        g.layer = pixelLayer(0, {0.5, 0}, "eco.jar");
        g.layer->setZPosition(1.17);
        homePopIn(g.layer);
        g.glow = radialGlow("eco.jar.glow", {0.85, 1.0, 0.45, 0.4}, {0.8, 1.0, 0.4, 0.0}, 70);
        jarLayer = std::move(g);
    }
    auto& e = *jarLayer;
    const double t = now_();
    const auto f = static_cast<std::int64_t>(2.5 * t) % 3;
    const double glow =
        world_.isNight
            ? std::round((static_cast<double>(world_.fireflyJar) * 0.1 / 5 + 0.55 + 0.15 * std::sin(2.2 * t)) * 20) / 20
            : 0.0;
    const auto image = repaint(e.picture, &PorchArt::jar, world_.fireflyJar, f, world_.isNight);
    if (unchanged(e.placed, {static_cast<double>(at->first), at->second.x, at->second.y, glow,
                              static_cast<double>(world_.isNight)}, image.has_value()))
        return;
    attach(e.layer, at->first);
    attach(e.glow, at->first);
    if (image)
        showImage(e.layer, *image, 3);
    place(e.layer, {std::round(at->second.x), std::round(at->second.y)});
    setHidden(e.glow, !world_.isNight);
    place(e.glow, {at->second.x, at->second.y + 8});
    if (world_.isNight)
        setOpacity(e.glow, glow);
}

void EcoFX::renderVane()
{
    const auto hut = TopStructures::first(world_, TopStructure::nestHut);
    const auto at = hut ? local({hut->surface.minX, hut->surface.y}) : std::nullopt;
    if (!at) {
        if (vaneLayer) {
            vaneLayer->removeFromSuperlayer();
            vaneLayer.reset();
        }
        return;
    }
    if (!vaneLayer) {
        vaneLayer = pixelLayer(0, {0.5, 0}, "eco.vane");
        vaneLayer->setZPosition(1.161);
        vanePlaced.clear();
    }
    const auto weather = world_.weather();
    const double t = now_();
    const std::int64_t frame =
        !weather || weather->windKmh < 3 ? 0 : static_cast<std::int64_t>((0.25 * weather->windKmh + 1.5) * t) % 2;
    const double wobble = houseWobble();
    const stage::Point p{std::round(at->second.x - 6 + 60 + wobble), std::round(at->second.y - 6 + 63)};
    if (unchanged(vanePlaced, {static_cast<double>(at->first), static_cast<double>(frame), p.x, p.y}))
        return;
    attach(vaneLayer, at->first);
    showImage(vaneLayer, PorchArt::pinwheel(frame), 3);
    place(vaneLayer, p);
}

void EcoFX::renderBirthday()
{
    const auto P = world_.homePorch();
    const auto at = !world_.birthdayIDs.empty() && P ? local({P->minX + 58, P->y}) : std::nullopt;
    if (!at) {
        if (cakeLayer) {
            cakeLayer->removeFromSuperlayer();
            cakeLayer.reset();
        }
        return;
    }
    if (!cakeLayer) {
        cakeLayer = pixelLayer(0, {0.5, 0}, "eco.cake");
        cakeLayer->setZPosition(1.171);
        showImage(cakeLayer, PorchArt::cake(), 3);
        homePopIn(cakeLayer);
    }
    attach(cakeLayer, at->first);
    const double wobble = houseWobble();
    place(cakeLayer, {std::round(at->second.x + wobble), std::round(at->second.y) - 1});
    const double t = now_();
    if (static_cast<std::int64_t>(4 * t) % 7 == 0)
        overlay_.burst({Effects::sparkle()}, at->first, {at->second.x, at->second.y + 24}, 1, {-2, 2}, {2, 6}, 0.4, 0,
                       0);
}

void EcoFX::renderLog(bool peerOnline)
{
    const auto& door = world_.door();
    std::optional<std::pair<std::size_t, stage::Point>> at;
    if (door && !world_.screens.empty() && !world_.compact()) {
        const Rect& s = world_.screens.front();
        at = local(*door > 0 ? Vec2{s.x + s.w, s.y} : Vec2{s.x, s.y});
    }
    if (!at) {
        dropGlowing(logLayer);
        return;
    }
    const double d = *door;
    if (!logLayer) {
        DoorLog e;
        e.layer = pixelLayer(0, {0, 0}, "eco.log");
        e.layer->setZPosition(0.9);
        homePopIn(e.layer);
        e.glow = Layer::make();
        e.glow->setName("eco.log.glow");
        e.glow->setBounds({0, 0, 12, 18});
        e.glow->setCornerRadius(6);
        e.glow->setBackgroundColor({1.0, 0.82, 0.45, 0.55});
        e.glow->setShadow({1.0, 0.8, 0.4, 1.0}, 1, 12, {0, 0});
        e.glow->setZPosition(0.91);
        e.side = d;
        logLayer = std::move(e);
    }
    auto& e = *logLayer;
    attach(e.glow, at->first);
    attach(e.layer, at->first);
    if (const auto image = repaint(e.picture, &EcoArt::log, world_.month))
        showImage(e.layer, *image, 3);
    if (const double glow = peerOnline ? 1.0 : 0.15; e.glow->opacity() != glow)
        e.glow->setOpacity(glow);
    e.side = d;
    const stage::Transform mirror = stage::Transform::scale(d > 0 ? 1 : -1, 1);
    if (e.layer->transform() != mirror)
        e.layer->setTransform(mirror);
    const double W = 0.62 * e.layer->bounds().width;
    const stage::Point q = at->second;
    place(e.layer, {std::round(d > 0 ? q.x - W : q.x + W), std::round(q.y)});
    place(e.glow, {std::round(d > 0 ? q.x - W + 15 : q.x + W - 15), std::round(q.y + 22.5)});
    // The glow breathes from 6 to 16 points and back every 3.2 s. A running
    // animation would keep the panel at the display's rate for as long as
    // the door is open; whole-point steps set with the frame cost a few
    // repaints a second instead.
    const double phase = std::fmod(now_(), 3.2) / 1.6;
    const double radius = std::round(6 + 10 * (phase <= 1 ? phase : 2 - phase));
    if (e.glow->model().shadowRadius != radius)
        e.glow->setShadowRadius(radius);
}
