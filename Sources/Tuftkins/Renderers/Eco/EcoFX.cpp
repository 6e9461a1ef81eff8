#include "Renderers/Eco/EcoFX.h"

#include "Overlay/OverlayStage.h"

#include <algorithm>

using stage::Animation;
using stage::Layer;

EcoFX::EcoFX(OverlayStage& overlay, World& world, std::function<double()> mediaTime, std::function<double()> random)
    : overlay_(overlay), world_(world), now_(std::move(mediaTime)), random_(std::move(random))
{
}

void EcoFX::setSiteHooks(WorkSiteHooks hooks)
{
    hooks_ = std::move(hooks);
}

// ---- Frame ----

void EcoFX::render(bool peerOnline)
{
    renderLog(peerOnline);
    renderCritters();
    renderBirds();
    renderPantry();
    renderBarrel();
    renderBasket();
    renderPatch();
    renderMailbox();
    renderMailPanel();
    renderLanterns();
    renderHive();
    renderSeason();
    renderJar();
    renderVane();
    renderBirthday();
    renderShootingStars();
}

void EcoFX::rebuild()
{
    // The sites and rides are placed again by the next frame on the new
    // roots: the layers that belong to a screen are dropped, the counters
    // and caches of each site stay.
    for (auto& [id, s] : props_) {
        for (LayerRef* layer : {&s.moss, &s.shelf, &s.decor, &s.build, &s.flag, &s.weatherLayer, &s.lantern,
                                &s.extra, &s.extra2}) {
            if (*layer)
                (*layer)->removeFromSuperlayer();
            layer->reset();
        }
        for (const auto& h : s.helpers)
            h->removeFromSuperlayer();
        s.helpers.clear();
        s.mossPicture.clear();
        s.decorPicture.clear();
        s.buildPicture.clear();
        s.extraPicture.clear();
        s.weatherPicture.clear();
        s.item->removeFromSuperlayer();
        s.boxPicture.clear();
    }
    for (auto& [id, ride] : balloons_)
        ride.layer->removeFromSuperlayer();
    balloons_.clear();

    // The home's props are made again by the next frame on the new screens;
    // their timers keep running.
    const auto drop = [](const LayerRef& layer) {
        if (layer)
            layer->removeFromSuperlayer();
    };
    for (auto& [id, c] : critterLayers)
        drop(c.layer);
    critterLayers.clear();
    for (auto& [id, b] : birdLayers)
        drop(b.layer);
    birdLayers.clear();
    if (logLayer) {
        drop(logLayer->layer);
        drop(logLayer->glow);
    }
    logLayer.reset();
    for (auto* h : {&pantryLayer, &basketLayer, &mailLayer}) {
        if (*h) {
            drop((*h)->layer);
            drop((*h)->rope);
        }
        h->reset();
    }
    for (auto* k : {&barrelLayer, &seasonLayer}) {
        if (*k)
            drop((*k)->layer);
        k->reset();
    }
    if (patchLayer)
        drop(patchLayer->layer);
    patchLayer.reset();
    if (mailPanel)
        drop(mailPanel->layer);
    mailPanel.reset();
    for (auto& [id, l] : lanternLayers) {
        drop(l.layer);
        drop(l.glow);
    }
    lanternLayers.clear();
    drop(hiveLayer);
    hiveLayer.reset();
    drop(vaneLayer);
    vaneLayer.reset();
    drop(cakeLayer);
    cakeLayer.reset();
    for (const Bee& bee : beeLayers)
        drop(bee.layer);
    beeLayers.clear();
    if (jarLayer) {
        drop(jarLayer->layer);
        drop(jarLayer->glow);
    }
    jarLayer.reset();
}

// ---- Helpers ----

int EcoFX::localHour() const
{
    return std::clamp(hooks_.localHour(), 0, 23);
}

bool EcoFX::hasScreen(std::size_t si) const
{
    return si < overlay_.screenRefs().size();
}

EcoFX::LayerRef EcoFX::pixelLayer(std::size_t /*si*/, stage::Point anchor, const std::string& name) const
{
    // The compositor paints every root at its panel's own scale: the layer
    // needs no scale of its own, only square pixels.
    auto layer = Layer::make();
    layer->setSmoothScaling(false);
    layer->setAnchorPoint(anchor);
    layer->setName(name);
    return layer;
}

void EcoFX::animate(const LayerRef& layer, const std::string& key, Animation animation)
{
    if (animation.beginTime == 0)
        animation.beginTime = now_();
    stage::paceAsEffect(animation);
    overlay_.stage().add(layer, key, std::move(animation));
}

void EcoFX::popIn(const LayerRef& layer)
{
    animate(layer, "pop", Animation::keyframe("transform.scale", {0.2, 1.12, 1.0}, {0, 0.6, 1}, 0.35));
}

void EcoFX::fadeOut(const LayerRef& layer, double seconds)
{
    if (!layer)
        return;
    Animation fade = Animation::basic("opacity", stage::Value{1.0}, stage::Value{0.0}, seconds);
    fade.removedOnCompletion = false;
    fade.fillMode = stage::FillMode::forwards;
    fade.removesLayerOnCompletion = true;
    animate(layer, "fade", std::move(fade));
}

void EcoFX::homeFadeOut(const LayerRef& layer)
{
    if (!layer)
        return;
    Animation fade = Animation::basic("opacity", stage::Value{layer->opacity()}, stage::Value{0.0}, 0.5);
    fade.removedOnCompletion = false;
    fade.fillMode = stage::FillMode::forwards;
    fade.removesLayerOnCompletion = true;
    animate(layer, "fade", std::move(fade));
}

void EcoFX::wobble(const LayerRef& layer, double a)
{
    Animation w = Animation::keyframe("transform.rotation", {0.0, a, -0.7 * a, 0.4 * a, 0.0}, {}, 0.6);
    w.additive = true;
    animate(layer, "wobble", std::move(w));
}

void EcoFX::setPositionIfChanged(const LayerRef& layer, stage::Point p)
{
    if (layer->position() != p)
        layer->setPosition(p);
}

void EcoFX::setImage(const LayerRef& layer, const std::shared_ptr<const Image>& image)
{
    layer->setContents(image);
    layer->setBounds({0, 0, image->width() * 3.0, image->height() * 3.0});
}

std::shared_ptr<Creature> EcoFX::creature(std::int64_t id) const
{
    for (const auto& c : world_.creatures)
        if (c->id == id)
            return c;
    return nullptr;
}

double EcoFX::uniform(double lo, double hi)
{
    return lo + (hi - lo) * std::clamp(random_(), 0.0, 1.0);
}

void EcoFX::keepBelowMenuBar(const LayerRef& layer, std::size_t si) const
{
    const auto& screens = overlay_.screenRefs();
    if (!layer || si >= screens.size())
        return;
    const Rect& frame = screens[si].frame;
    const double top = hooks_.visibleTop(frame).value_or(frame.maxY() - 30);
    const double bottom = frame.minY();
    const double width = frame.w;
    const stage::Rect b = layer->bounds();
    const stage::Point a = layer->anchorPoint();
    const stage::Point p = layer->position();
    double x = p.x;
    const double left = p.x - b.width * a.x;
    if (left < 4) {
        x = p.x + (4 - left);
    } else {
        const double right = p.x + (1 - a.x) * b.width;
        if (right > width - 4)
            x = p.x - (right - (width - 4));
    }
    const double over = p.y + (1 - a.y) * b.height - (top - bottom - 4);
    const double y = over > 0 ? p.y - over : p.y;
    layer->setPosition({x, y});
}
