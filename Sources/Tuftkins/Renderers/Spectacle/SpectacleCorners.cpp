// The perches the model keeps at the screens' corners: branches reaching in
// from the side edges and, in compact mode, the two tree stumps at the
// corners of the first screen. Layer k shows surface k of the model's list;
// the sprites are fixed, so a frame only moves and stretches them.

#include "Renderers/Spectacle/SpectacleFX.h"

#include "Overlay/OverlayStage.h"
#include "PodArt.h"

#include <cmath>

using stage::Animation;

namespace {

void setIfChanged(const stage::Layer::Ref& layer, const stage::Rect& bounds, const stage::Transform& transform,
                  stage::Point position)
{
    if (layer->bounds() != bounds)
        layer->setBounds(bounds);
    if (layer->transform() != transform)
        layer->setTransform(transform);
    if (layer->position() != position)
        layer->setPosition(position);
}

}  // namespace

void SpectacleFX::renderCornerBranch()
{
    const std::vector<Surface> branches = world_.cornerBranches();
    // The perches move only with the screens and compact mode's tiers: most
    // frames would put every branch where it is.
    branchScreensNext_.clear();
    for (const auto& screen : overlay_.screenRefs())
        branchScreensNext_.emplace_back(screen.root.get(), screen.frame);
    if (branchesShown_ && branchesShown_->branches == branches && branchesShown_->screens == branchScreensNext_ &&
        branchesShown_->worldScreens == world_.screens)
        return;
    branchesShown_ = BranchInputs{branches, branchScreensNext_, world_.screens};
    ++branchPlacements_;
    while (t_.cornerBranchLayers.size() > branches.size()) {
        t_.cornerBranchLayers.back()->removeFromSuperlayer();
        t_.cornerBranchLayers.pop_back();
    }
    for (std::size_t k = 0; k < branches.size(); ++k) {
        const Surface& b = branches[k];
        // A branch reaching the right edge of its screen (and not starting at
        // its left edge) grows leftward from that edge.
        bool mirrored = false;
        for (const Rect& s : world_.screens) {
            if (s.x - 1 <= b.minX && b.minX < s.x + s.w) {
                mirrored = b.maxX >= s.x + s.w - 1 && b.minX > s.x + 1;
                break;
            }
        }
        // The branch belongs to the screen it starts on: a right-edge branch's
        // anchor lies on that screen's right edge, which would otherwise count
        // as the next screen's and draw the branch off that screen's left side.
        const auto start = local({b.minX, b.y});
        if (!start)
            continue;
        const std::size_t si = start->first;
        const stage::Point l{start->second.x + (mirrored ? b.maxX - b.minX : 0), start->second.y};
        if (k >= t_.cornerBranchLayers.size()) {
            auto layer = tableLayer(layerName("cornerBranchLayers", static_cast<std::int64_t>(k)), {0, 1.0 / 3}, 1.2);
            layer->setContents(PodArt::branch());
            popIn(layer);
            t_.cornerBranchLayers.push_back(std::move(layer));
        }
        const auto& layer = t_.cornerBranchLayers[k];
        attach(layer, si);
        setIfChanged(layer, {0, 0, b.maxX - b.minX, 30}, stage::Transform::scale(mirrored ? -1 : 1, 1),
                     {std::round(l.x), std::round(l.y) - 1});
    }
}

void SpectacleFX::renderCornerStumps()
{
    const std::vector<Surface> stumps = world_.cornerStumps();
    while (t_.cornerStumpLayers.size() > stumps.size()) {
        // A stump that goes shrinks down into the ground.
        auto layer = t_.cornerStumpLayers.back();
        t_.cornerStumpLayers.pop_back();
        Animation out = Animation::basic("transform.scale.y", std::nullopt, stage::Value{0.01}, 0.35);
        out.fillMode = stage::FillMode::forwards;
        oneShot(layer, "out", std::move(out));
    }
    const auto& screens = overlay_.screenRefs();
    const double middle = screens.empty() ? 0 : screens.front().frame.minX() + screens.front().frame.w / 2;
    for (std::size_t k = 0; k < stumps.size(); ++k) {
        const Surface& s = stumps[k];
        // The foot stands 36 pt below the perch; the top reaches 6 pt above it.
        const auto at = local({(s.minX + s.maxX) / 2, s.y - 36});
        if (!at)
            continue;
        if (k >= t_.cornerStumpLayers.size()) {
            auto layer = tableLayer(layerName("cornerStumpLayers", static_cast<std::int64_t>(k)), {0.5, 0}, 1.2);
            layer->setContents(PodArt::stump());
            popIn(layer);
            t_.cornerStumpLayers.push_back(std::move(layer));
        }
        const auto& layer = t_.cornerStumpLayers[k];
        attach(layer, at->first);
        setIfChanged(layer, {0, 0, 78, 42}, stage::Transform::scale(s.minX > middle ? -1 : 1, 1),
                     {std::round(at->second.x), std::round(at->second.y)});
    }
}
