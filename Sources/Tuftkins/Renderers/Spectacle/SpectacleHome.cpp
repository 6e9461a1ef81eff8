// The hanging home in the notch with its hammock and swing. The corner
// branches and stumps are in SpectacleCorners.cpp, the nest hut and the leaf
// swing in SpectacleTopStructures.cpp.

#include "Renderers/Spectacle/SpectacleFX.h"

#include "Effects.h"
#include "NotchArt.h"
#include "Overlay/OverlayStage.h"

#include <cmath>
#include <string>

namespace {

constexpr stage::Color ropeBrown{0.54, 0.42, 0.29, 0.95};

// Whole points, halves away from zero.
double roundPoint(double v)
{
    return std::round(v);
}

// A sway only moves what it draws by whole device pixels, so a slow sway
// repaints a few times a second instead of on every tick.
double snapToPixel(double v, double scale)
{
    return scale > 0 ? std::round(v * scale) / scale : v;
}

stage::Layer::Ref ropeLayer(const std::string& name, stage::Color color)
{
    auto rope = stage::Layer::make(stage::LayerKind::shape);
    rope->setName(name);
    rope->setStrokeColor(color);
    rope->setLineWidth(1.5);
    rope->setFillColor(stage::Color{0, 0, 0, 0});
    rope->setZPosition(1.14);
    return rope;
}

void setPathIfChanged(const stage::Layer::Ref& layer, const stage::Path& path)
{
    const auto& shown = layer->model().path;
    if (!shown || *shown != path)
        layer->setPath(path);
}

}  // namespace

void SpectacleFX::renderNotch()
{
    const auto& home = world_.notchHome();
    const auto at = home ? local({home->minX + 2, home->menuBottom - 92}) : std::nullopt;
    if (!home || !world_.notchHomeShowing() || !at) {
        if (t_.notchLayers) {
            for (const LayerRef& l : {t_.notchLayers->house, t_.notchLayers->hammock, t_.notchLayers->ropes})
                if (l)
                    l->removeFromSuperlayer();
            t_.notchLayers.reset();
        }
        if (t_.swingLayer) {
            t_.swingLayer->removeFromSuperlayer();
            t_.swingLayer.reset();
        }
        notchShown_.reset();
        return;
    }
    const auto [si, p] = *at;
    const auto& screen = overlay_.screenRefs()[si];
    const Vec2 o{screen.frame.minX(), screen.frame.minY()};
    const double scale = screen.scale;
    const double a = world_.homeNudgeAge();
    const double w = snapToPixel(a < 3 ? 4 * std::exp(-1.4 * a) * std::sin(8 * a) : 0.0, scale);
    const double c = std::max((home->minX + home->maxX) / 2, home->minX + 104);
    const double T = home->menuBottom - o.y + 2;
    const bool lights = world_.houseLightsOn();
    const double t = now_();
    const double s = snapToPixel(3 * std::sin(1.6 * t) + 1.6 * w, scale);

    // Most ticks move nothing here: the swing steps a few times a second
    // and the rest changes seldom. A frame with the last one's inputs, and
    // no puff due from the chimney, would place every part where it is.
    const bool puffDue = t >= t_.nextChimneyPuff && !world_.insideHangingHome().empty();
    const NotchInputs inputs{screen.root.get(), screen.frame,  scale,          *home,
                             w,                 s,             lights,         world_.month,
                             world_.mailWaiting, world_.houseStage(), world_.houseDaisies, world_.isNight};
    if (!puffDue && t_.notchLayers && t_.swingLayer && notchShown_ == inputs)
        return;
    notchShown_ = inputs;
    ++notchPlacements_;

    if (t_.swingLayer)
        attach(t_.swingLayer, si);
    if (!t_.notchLayers) {
        SpectacleTables::Notch n;
        n.house = tableLayer("fx.notchLayers.house", {0, 0}, 1.15);
        n.hammock = tableLayer("fx.notchLayers.hammock", {0.5, 0}, 1.15);
        n.ropes = ropeLayer("fx.notchLayers.ropes", ropeBrown);
        popIn(n.house);
        popIn(n.hammock);
        t_.notchLayers = std::move(n);
    }
    auto& n = *t_.notchLayers;
    attach(n.house, si);
    attach(n.hammock, si);
    attach(n.ropes, si);

    // The hammock's lights follow the night; the house's windows follow its lights.
    if (const auto image = repaint(n.housePicture, &NotchArt::house, lights, world_.month, world_.mailWaiting,
                                   world_.houseStage(), world_.houseDaisies))
        show(n.house, *image, 3);
    if (const auto image = repaint(n.hammockPicture, &NotchArt::hammock, std::int64_t{20}, world_.isNight))
        show(n.hammock, *image, 3);
    const stage::Point housePos{roundPoint(p.x + w), roundPoint(p.y) - 3};
    if (n.house->position() != housePos)
        n.house->setPosition(housePos);
    const stage::Point hammockPos{roundPoint(c - o.x), roundPoint(home->menuBottom - 94 - o.y)};
    if (n.hammock->position() != hammockPos)
        n.hammock->setPosition(hammockPos);

    const double H = p.y - 6 + n.house->bounds().height;
    const double y0 = home->menuBottom - 88 - o.y;
    const double l = c - 30 - o.x + 1;
    const double r = c + 30 - o.x - 1;
    stage::Path ropes;
    ropes.moveTo({p.x + 6 + w, H}).lineTo({p.x + 6, T});
    ropes.moveTo({p.x + 40 + w, H}).lineTo({p.x + 40, T});
    ropes.moveTo({l, y0}).lineTo({l - 6, T});
    ropes.moveTo({r, y0}).lineTo({r + 6, T});
    setPathIfChanged(n.ropes, ropes);

    if (!t_.swingLayer) {
        auto swing = ropeLayer("fx.swingLayer", stage::Color{0.54, 0.42, 0.29, 1});
        swing->setFillColor(stage::Color{0.79, 0.55, 0.29, 1});
        t_.swingLayer = swing;
        attach(swing, si);
        popIn(swing);
    }
    const double L = p.x + 6, R = p.x + 34, y1 = p.y - 34;
    stage::Path swingPath;
    swingPath.moveTo({L + 2, p.y - 3}).lineTo({L + 2 + s, y1});
    swingPath.moveTo({R - 2, p.y - 3}).lineTo({R - 2 + s, y1});
    swingPath.addRect({L + s, y1 - 3, 28, 3});
    setPathIfChanged(t_.swingLayer, swingPath);

    if (!world_.insideHangingHome().empty() && t >= t_.nextChimneyPuff) {
        t_.nextChimneyPuff = t + 1.4;
        overlay_.burst({Effects::dust()}, si, {p.x + w + 36, p.y + 52}, 1, {-4, 8}, {26, 40}, 2.2, 0, 0);
    }
}
