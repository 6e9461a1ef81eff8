// Float rides: the leaf or dandelion a floating creature holds over itself,
// which drifts up and away when the ride ends.

#include "Renderers/Eco/EcoFX.h"

#include "Overlay/OverlayStage.h"

#include <cmath>

namespace {

// Only two looks are shown: a sway-able leaf for leaf and umbrella rides,
// the dandelion for every other ride.
PropArt::Ride rideLook(Ride ride)
{
    return ride == Ride::leaf || ride == Ride::umbrella ? PropArt::Ride::leaf : PropArt::Ride::dandelion;
}

const char* rideLookName(PropArt::Ride look)
{
    return look == PropArt::Ride::leaf ? "leaf" : "dandelion";
}

}  // namespace

void EcoFX::updateBalloon(const Creature& c)
{
    const bool riding = c.activity == Activity::float_ && !c.zip && !c.isClimbing() && !c.inBasket();
    const auto it = balloons_.find(c.id);
    if (!riding) {
        if (it == balloons_.end())
            return;
        const LayerRef layer = it->second.layer;
        balloons_.erase(it);
        driftAway(layer);
        return;
    }
    const auto si = overlay_.layerScreen(c.id);
    const auto& screens = overlay_.screenRefs();
    // Not shown yet, or on a screen that has gone: nothing to hold the ride.
    if (!si || *si >= screens.size())
        return;
    const auto& root = screens[*si].root;
    const PropArt::Ride look = rideLook(c.ride);
    RideState& ride = balloons_[c.id];
    if (const auto image = repaint(ride.picture, &PropArt::ride, look, 0)) {
        // A new look is a new ride: the old one goes at once, the new one
        // pops in, and a leaf's sway does not carry over to a dandelion.
        if (ride.layer)
            ride.layer->removeFromSuperlayer();
        ride.layer = pixelLayer(*si, {0.5, 0}, rideLookName(look));
        setImage(ride.layer, *image);
        root->addSublayer(ride.layer);
        popIn(ride.layer);
    }
    const LayerRef& layer = ride.layer;
    const Rect& frame = screens[*si].frame;
    const double w = static_cast<double>(c.species.frameWidth) * c.species.scale;
    const double h = static_cast<double>(c.species.frameHeight) * c.species.scale;
    if (look == PropArt::Ride::leaf)
        layer->setTransform(stage::Transform::rotation(std::sin(now_() * 2.4) * 0.12));
    if (layer->superlayer() != root) {
        layer->removeFromSuperlayer();
        root->addSublayer(layer);
    }
    setPositionIfChanged(layer, {std::round(c.pos.x - frame.x + c.facing * w * 0.06),
                                 std::round(c.pos.y - frame.y + h * 0.72)});
}

void EcoFX::dropRidesOfGoneCreatures()
{
    // A creature sent home or across a link mid-ride is never seen again by
    // updateBalloon: without this its ride would hang on screen and keep
    // the frame rate up for good.
    for (auto it = balloons_.begin(); it != balloons_.end();) {
        if (creature(it->first)) {
            ++it;
            continue;
        }
        const LayerRef layer = it->second.layer;
        it = balloons_.erase(it);
        driftAway(layer);
    }
}

void EcoFX::driftAway(const LayerRef& ride)
{
    const stage::Point p = ride->position();
    stage::Animation move = stage::Animation::basic("position", stage::Value{p}, stage::Value{stage::Point{p.x + 30, p.y + 60}});
    stage::Animation fade = stage::Animation::basic("opacity", stage::Value{1.0}, stage::Value{0.0});
    stage::Animation group = stage::Animation::group({move, fade}, 1.2);
    group.timingFunction = stage::TimingFunction::easeIn();
    overlay_.run(ride, std::move(group));
}
