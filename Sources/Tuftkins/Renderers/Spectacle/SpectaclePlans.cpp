// The coding agent's plan boards and backpacks with the feedback of its plan
// events, and the project pods hanging beside its windows.

#include "Renderers/Spectacle/SpectacleFX.h"

#include "Effects.h"
#include "Overlay/OverlayGeometry.h"
#include "Overlay/OverlayStage.h"
#include "PlanArt.h"
#include "PodArt.h"
#include "ToolPropArt.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <set>

using stage::Layer;

namespace {

stage::Point spectaclePlanRounded(stage::Point p) { return {std::round(p.x), std::round(p.y)}; }

}  // namespace

// ---- Helpers of the keyed tables ----


SpectacleFX::LayerRef SpectacleFX::tableLayer(std::string name, stage::Point anchor, double z)
{
    auto layer = pixelLayer();
    layer->setName(std::move(name));
    layer->setAnchorPoint(anchor);
    layer->setZPosition(z);
    return layer;
}

void SpectacleFX::show(const LayerRef& layer, const std::shared_ptr<const Image>& image, double pointsPerPixel)
{
    if (layer->contents() != image)
        layer->setContents(image);
    const stage::Rect bounds{0, 0, image ? image->width() * pointsPerPixel : 0.0,
                             image ? image->height() * pointsPerPixel : 0.0};
    if (layer->bounds() != bounds)
        layer->setBounds(bounds);
}

// ---- Plan events ----

void SpectacleFX::handle(const std::vector<ClaudePlanEvent>& events)
{
    const auto pick = [this](const std::array<const char*, 3>& lines) {
        const auto i = std::min<std::size_t>(static_cast<std::size_t>(uniform(0, 3)), lines.size() - 1);
        return std::string(lines[i]);
    };
    for (const ClaudePlanEvent& event : events) {
        if (const auto* e = event.as<ClaudePlanEvent::PlanSet>()) {
            if (e->total >= 1)
                overlay_.showBubble("The plan: " + std::to_string(e->total) + " step" + (e->total == 1 ? "" : "s"),
                                    e->worker, 2.5);
        } else if (const auto* e = event.as<ClaudePlanEvent::StepDone>()) {
            const auto c = creature(e->worker);
            if (!c)
                continue;
            const auto plank = plankPoint(*c, e->step);
            const auto at = plank ? local(*plank) : std::nullopt;
            if (at)
                overlay_.burst({Effects::dust(), Effects::sparkle()}, at->first, {at->second.x, at->second.y}, 4,
                               {-10, 10}, {0, 18}, 0.6);
        } else if (const auto* e = event.as<ClaudePlanEvent::PlanComplete>()) {
            const auto c = creature(e->worker);
            if (!c || !c->job)
                continue;
            // Stars ripple along the bridge from its first block.
            for (std::int64_t i = 0; i < c->job->planTotal; ++i) {
                const auto plank = plankPoint(*c, i);
                const auto at = plank ? local(*plank) : std::nullopt;
                if (at)
                    overlay_.burst({Effects::star()}, at->first, {at->second.x, at->second.y}, 1, {-4, 4}, {6, 30},
                                   0.9, 0.05 * static_cast<double>(i));
            }
            overlay_.showBubble("Every step done! \u2713", e->worker, 3);
        } else if (const auto* e = event.as<ClaudePlanEvent::ContextFilling>()) {
            overlay_.showBubble("My pack's " + std::to_string(e->pct) + "% full\u2026 Claude may compact soon",
                                e->worker, 5);
        } else if (const auto* e = event.as<ClaudePlanEvent::Unpacked>()) {
            if (const auto c = creature(e->worker)) {
                const auto& sp = c->species;
                const auto at = local({c->pos.x + static_cast<double>(sp.frameWidth) * sp.scale * c->facing * -0.28,
                                       c->pos.y + sp.headTop * 0.5});
                if (at)
                    overlay_.burst({Effects::leaf(), Effects::leaf2(), ToolPropArt::image("list"), Effects::sparkle()},
                                   at->first, {at->second.x, at->second.y}, 8, {-40, 40}, {6, 40}, 1, 0, 0.06);
            }
            overlay_.showBubble(pick({"Ahh, lighter!", "Unpacked. Much better.", "*stretch*"}), e->worker, 2.4);
        } else if (const auto* e = event.as<ClaudePlanEvent::Knocked>()) {
            if (const auto c = creature(e->worker)) {
                const auto at = local(
                    {c->pos.x + static_cast<double>(c->species.frameWidth) * c->species.scale * c->facing * 0.4,
                     c->pos.y + 6});
                if (at) {
                    const Vec2 p{at->second.x, at->second.y};
                    overlay_.burst({Effects::sparkle()}, at->first, p, 1, {-2, 2}, {0, 4}, 0.5);
                    overlay_.burst({Effects::sparkle()}, at->first, p, 1, {-2, 2}, {0, 4}, 0.5, 0.35);
                }
            }
            overlay_.showBubble("tap tap\u2026 Claude's still waiting for you", e->worker, 3.5);
        } else if (const auto* e = event.as<ClaudePlanEvent::Goodbye>()) {
            overlay_.showBubble(pick({"Bye for now!", "Good session. Off home!", "See you next time."}), e->worker, 2.5);
        }
    }
}

// ---- Plan boards and backpacks ----

void SpectacleFX::renderPlans()
{
    std::set<std::int64_t> boards;
    std::set<std::int64_t> packs;
    for (const auto& c : world_.creatures) {
        if (!c->job || c->job->kind != Job::Kind::claude)
            continue;
        const Job& job = *c->job;
        const auto window = job.windowID ? world_.windows.find(*job.windowID) : world_.windows.end();
        const auto plank = plankPoint(*c, 0);
        // The board lies along its window's top only where that shows: over
        // a window in front it would lie in the air.
        const auto boardInSight = [&] {
            const double left = plank->x - 9;
            const double width = 18.0 * std::clamp<std::int64_t>(job.planTotal, 1, PlanArt::maxBridgeBlocks);
            const auto shown =
                OverlayGeometry::shownTopAround(world_.windows, world_.windowOrder, *job.windowID, left);
            return shown && shown->hi >= left + width;
        };
        if (job.planTotal > 0 && window != world_.windows.end() && plank && boardInSight()) {
            const Rect& f = window->second;
            if (const auto at = local({plank->x - 9, f.y + f.h})) {
                boards.insert(c->id);
                auto& entry = t_.planLayers[c->id];
                if (!entry.layer) {
                    entry.layer = tableLayer(layerName("planLayers", c->id), {0, 0}, 1.45);
                    popIn(entry.layer);
                }
                attach(entry.layer, at->first);
                if (const auto image =
                        repaint(entry.picture, &PlanArt::bridge,
                                static_cast<int>(std::min<std::int64_t>(job.planTotal, PlanArt::maxBridgeBlocks)),
                                static_cast<int>(std::clamp<std::int64_t>(job.planDone, 0, PlanArt::maxBridgeBlocks))))
                    show(entry.layer, *image, 3);
                entry.layer->setPosition({std::round(at->second.x), std::round(at->second.y) - 2});
            }
        }
        if (job.contextPct) {
            const auto& sp = c->species;
            const auto at = local({c->pos.x + static_cast<double>(sp.frameWidth) * sp.scale * c->facing * -0.28,
                                   c->pos.y + sp.headTop * 0.42});
            if (!at)
                continue;
            packs.insert(c->id);
            const int level = static_cast<int>(std::clamp<std::int64_t>(*job.contextPct / 22, 0, 4));
            auto& entry = t_.packLayers[c->id];
            if (!entry.layer)
                entry.layer = tableLayer(layerName("packLayers", c->id), {0.5, 0.5}, 1.05);
            attach(entry.layer, at->first);
            const bool first = entry.picture.isEmpty();
            if (const auto image = repaint(entry.picture, &PackLevelCache::image, level)) {
                show(entry.layer, *image, 3);
                if (!first)
                    boing(entry.layer, 0.15);
            }
            // Not mirrored: only its place follows the worker's back.
            entry.layer->setPosition(spectaclePlanRounded(at->second));
        }
    }
    dropUnseen(t_.planLayers, boards, [this](const SpectacleTables::Pictured& k) { fade(k.layer, 0, true); });
    dropUnseen(t_.packLayers, packs, [](const SpectacleTables::Pictured& p) { p.layer->removeFromSuperlayer(); });
}

// ---- Project pods ----

void SpectacleFX::renderPods()
{
    const double phase = 1.3 * now_();
    std::set<std::string> seen;
    const auto& placements = world_.podPlacements;
    for (std::size_t i = 0; i < placements.size(); ++i) {
        const PodPlacement& placement = placements[i];
        const auto tie = local(placement.tie);
        const auto anchor =
            local({placement.side > 0 ? placement.branch.minX : placement.branch.maxX, placement.branch.y});
        if (!tie || !anchor)
            continue;
        seen.insert(placement.project);
        auto& entry = t_.podLayers[placement.project];
        if (!entry.branch) {
            entry.branch = tableLayer(layerName("podLayers", placement.project, "branch"), {0, 1.0 / 3}, 1.2);
            entry.branch->setContents(PodArt::branch());
            entry.branch->setBounds({0, 0, 72, 18});
            entry.pod = tableLayer(layerName("podLayers", placement.project, "pod"), {0.5, 1}, 1.19);
            entry.pod->setBounds({0, 0, PodPlacement::podSize.x, PodPlacement::podSize.y});
            entry.rope = Layer::make(stage::LayerKind::shape);
            entry.rope->setName(layerName("podLayers", placement.project, "rope"));
            entry.rope->setStrokeColor({0.33, 0.58, 0.27, 1});
            entry.rope->setFillColor({0, 0, 0, 0});
            entry.rope->setLineWidth(2);
            entry.rope->setZPosition(1.18);
            popIn(entry.branch);
            popIn(entry.pod);
        }
        for (const auto& layer : {entry.branch, entry.pod, entry.rope})
            attach(layer, tie->first);

        if (const auto image = repaint(entry.picture, &PodArt::pod, world_.claudeWorking() || world_.isNight))
            entry.pod->setContents(*image);
        entry.branch->setTransform(placement.side < 0 ? stage::Transform::scale(-1, 1) : stage::Transform{});
        entry.branch->setPosition({std::round(anchor->second.x), std::round(anchor->second.y - 1)});

        const auto sway = t_.windowSway.find(placement.windowID);
        const double a = (sway == t_.windowSway.end() ? 0 : sway->second) * 0.9 +
                         0.05 * std::sin(static_cast<double>(i) + phase);
        const stage::Point t = tie->second;
        const stage::Point end{t.x + 14 * std::sin(a), t.y - 14 * std::cos(a)};
        entry.pod->setPosition(spectaclePlanRounded(end));
        entry.pod->setTransform(stage::Transform::rotation(a));
        stage::Path rope;
        rope.moveTo(t).lineTo(end);
        entry.rope->setPath(std::move(rope));
    }
    dropUnseen(t_.podLayers, seen, [this](const SpectacleTables::Pod& p) {
        fade(p.branch, 0, true);
        fade(p.pod, 0, true);
        p.rope->removeFromSuperlayer();
    });
}
