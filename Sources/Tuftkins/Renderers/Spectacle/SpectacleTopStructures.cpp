// The nest hut and the leaf swing that hang from the top edge of their
// screen on green vine ropes. A nudge swings each by its own nudge age, and
// the hut's chimney puffs while a creature is inside (on its own timer, apart
// from the hanging home's).

#include "Renderers/Spectacle/SpectacleFX.h"

#include "Effects.h"
#include "Overlay/OverlayStage.h"
#include "TopStructureArt.h"

#include <cmath>
#include <set>
#include <string>

using stage::Animation;

namespace {

constexpr stage::Color vineGreen{0.33, 0.58, 0.27, 1};

stage::Layer::Ref vineRopes(const std::string& name)
{
    auto ropes = stage::Layer::make(stage::LayerKind::shape);
    ropes->setName(name);
    ropes->setStrokeColor(vineGreen);
    ropes->setLineWidth(2);
    ropes->setFillColor(stage::Color{0, 0, 0, 0});
    ropes->setZPosition(1.15);
    return ropes;
}

// Swings of amplitude `amplitude` that die away within 3.5 s of a nudge.
double nudgeSwing(double age, double amplitude)
{
    return age < 3.5 ? std::sin(7 * age) * amplitude * std::exp(-1.2 * age) : 0.0;
}

}  // namespace

void SpectacleFX::renderTopStructures()
{
    const bool lights = world_.houseLightsOn();
    const auto& screens = overlay_.screenRefs();
    const std::vector<TopStructureSpot> spots = world_.topStructures();

    // Between nudges nothing here moves: a frame with the last one's inputs,
    // and no puff due from the hut, would place every part where it is.
    const double now = now_();
    const bool puffDue = now >= t_.nextNestPuff && !spots.empty() && !world_.insideNest().empty();
    // Gathered into the lists of the last frame's, so that a quiet frame allocates nothing for them.
    TopStructureInputs& inputs = topStructuresNext_;
    inputs.screens.clear();
    for (const auto& screen : screens)
        inputs.screens.emplace_back(screen.root.get(), screen.frame);
    inputs.worldScreens.assign(world_.screens.begin(), world_.screens.end());
    inputs.spots.assign(spots.begin(), spots.end());
    inputs.lights = lights;
    inputs.houseStage = world_.houseStage();
    inputs.hutSwing = nudgeSwing(world_.homeNudgeAge(), 4);
    inputs.leafSwing = nudgeSwing(world_.leafNudgeAge(), 7);
    if (!puffDue && t_.topStructureLayers.size() == spots.size() && topStructuresShown_ == inputs)
        return;
    topStructuresShown_ = inputs;
    ++topStructurePlacements_;

    std::set<std::int64_t> seen;
    for (const TopStructureSpot& spot : spots) {
        if (screens.empty())
            continue;
        const Surface& s = spot.surface;
        const auto at = local({s.minX, s.y});
        if (!at)
            continue;
        const auto [si, l] = *at;
        seen.insert(s.ownerID);
        auto it = t_.topStructureLayers.find(s.ownerID);
        if (it == t_.topStructureLayers.end()) {
            SpectacleTables::TopStructure entry;
            entry.art = tableLayer(layerName("topStructureLayers", s.ownerID), {0, 0}, 1.16);
            popIn(entry.art);
            entry.ropes = vineRopes(layerName("topStructureLayers", s.ownerID, "ropes"));
            it = t_.topStructureLayers.emplace(s.ownerID, std::move(entry)).first;
        }
        auto& e = it->second;
        attach(e.art, si);
        attach(e.ropes, si);

        const bool nest = spot.kind == TopStructure::nestHut;
        const std::int64_t houseStage = world_.houseStage();
        if (const auto image = nest ? repaint(e.picture, &TopStructureArt::nestHut, lights, houseStage)
                                    : repaint(e.picture, &TopStructureArt::leafSwing))
            show(e.art, *image, 3);

        // The ropes hang from 2 pt above the top edge of the screen the structure starts on.
        double top = s.y + 200;
        for (const Rect& r : world_.screens) {
            if (r.x - 1 <= s.minX && s.minX < r.x + r.w) {
                top = r.y + r.h;
                break;
            }
        }
        const double T = top - screens[si].frame.minY() + 2;
        const double w = nest ? nudgeSwing(world_.homeNudgeAge(), 4) : nudgeSwing(world_.leafNudgeAge(), 7);

        stage::Path ropes;
        stage::Point position;
        if (!nest) {
            const double bx = l.x - 4;
            position = {std::round(bx + w), std::round(l.y - 9)};
            ropes.moveTo({bx + w + 6, l.y + 9}).lineTo({bx + 14, T});
            ropes.moveTo({bx + w + 93, l.y + 9}).lineTo({bx + 85, T});
        } else {
            const double bx = l.x - 6;
            position = {std::round(bx + w), std::round(l.y - 6)};
            ropes.moveTo({bx + w + 15, l.y + 66}).lineTo({bx + 11, T});
            ropes.moveTo({bx + w + 51, l.y + 66}).lineTo({bx + 55, T});
            ropes.moveTo({bx + w + 105, l.y + 18}).lineTo({bx + 111, T});
            if (!world_.insideNest().empty() && now >= t_.nextNestPuff) {
                t_.nextNestPuff = now + 1.4;
                overlay_.burst({Effects::dust()}, si, {bx + w + 51, l.y + 75}, 1, {-4, 8}, {26, 40}, 2.2, 0, 0);
            }
        }
        if (e.art->position() != position)
            e.art->setPosition(position);
        const auto& shown = e.ropes->model().path;
        if (!shown || *shown != ropes)
            e.ropes->setPath(ropes);
    }
    dropUnseen(t_.topStructureLayers, seen, [this](SpectacleTables::TopStructure& e) {
        Animation out = Animation::basic("opacity", stage::Value{e.art->opacity()}, stage::Value{0.0}, 0.6);
        out.fillMode = stage::FillMode::forwards;
        oneShot(e.art, "fade", std::move(out));
        e.ropes->removeFromSuperlayer();
    });
}
