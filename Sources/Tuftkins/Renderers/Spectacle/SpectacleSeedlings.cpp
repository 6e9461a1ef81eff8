// The seedlings: each helper agent a coding session has finished walks as a
// little seedling on the top of the session's terminal window, out to the
// window's edge and back beside its worker.

#include "Renderers/Spectacle/SpectacleFX.h"

#include "ToolPropArt.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>

void SpectacleFX::renderSeedlings()
{
    const double now = now_();
    std::set<std::string> placed;
    for (const auto& c : world_.creatures) {
        const auto& job = c->job;
        if (!job || job->kind != Job::Kind::claude || job->phase != Job::Phase::working || job->helpers <= 0 ||
            !job->windowID)
            continue;
        const std::int64_t window = *job->windowID;
        const auto top = std::find_if(world_.surfaces.begin(), world_.surfaces.end(), [&](const Surface& s) {
            return s.ownerID == window && s.kind == Surface::Kind::windowTop && s.supports(c->pos.x);
        });
        if (top == world_.surfaces.end())
            continue;
        for (std::int64_t u = 0; u < job->helpers; ++u) {
            const auto ud = static_cast<double>(u);
            const bool even = u % 2 == 0;
            const double edge = even ? top->maxX - 14 : top->minX + 14;
            const double start = even ? 20 : -20;
            const double reach = (u & 2) != 0 ? 0.95 : 0.55;
            const double phi = 2 * std::numbers::pi * (1.7 * ud + (0.18 + 0.03 * ud) * now);
            const double s = std::sin(phi);
            const double x = c->pos.x + start + (0.5 - 0.5 * std::cos(phi)) * reach * (edge - c->pos.x);
            const auto at = local({x, top->y});
            if (!at)
                continue;
            const std::string key = std::to_string(c->id) + "-" + std::to_string(u);
            placed.insert(key);
            auto& [layer, picture] = t_.seedlingLayers[key];
            if (!layer) {
                layer = tableLayer(layerName("seedlingLayers", key), {0.5, 0}, 1.11);
                popIn(layer);
            }
            attach(layer, at->first);
            // Two walking frames, six steps a second; the leaf rides on the way back.
            const int frame = static_cast<int>(std::fmod(std::floor(ud + 6 * now), 2.0));
            if (const auto image = repaint(picture, &ToolPropArt::seedling, frame, s < 0))
                show(layer, *image, 2);
            const double w = (s < 0 ? -1.0 : 1.0) * (even ? 1.0 : -1.0);
            layer->setTransform(stage::Transform::scale(w, 1));
            layer->setPosition({std::round(at->second.x), std::round(at->second.y) - 1});
        }
    }
    dropUnseen(t_.seedlingLayers, placed, [this](const SpectacleTables::Pictured& s) { fade(s.layer, 0, true); });
}
