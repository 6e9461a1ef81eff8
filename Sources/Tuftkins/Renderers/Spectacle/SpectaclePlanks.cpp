// Where the planks of a worker's plan board lie: the plan pass lays the board
// from plank 0 and the step events burst over the plank just finished.

#include "Renderers/Spectacle/SpectacleFX.h"

#include <algorithm>

std::optional<Vec2> SpectacleFX::plankPoint(const Creature& worker, std::int64_t i) const
{
    const auto& job = worker.job;
    if (!job || job->planTotal <= 0 || !job->windowID)
        return std::nullopt;
    const auto frame = world_.windows.find(*job->windowID);
    if (frame == world_.windows.end())
        return std::nullopt;
    const Rect& f = frame->second;
    const auto n = static_cast<double>(job->planTotal);
    const auto k = static_cast<double>(i);
    // The board keeps clear of the project's tree: from the left edge when the
    // first tree on the window stands in its right half, else to the right edge.
    const auto tree = std::find_if(world_.bonsaiPlacements.begin(), world_.bonsaiPlacements.end(),
                                   [&](const BonsaiPlacement& p) { return p.windowID && *p.windowID == frame->first; });
    const bool fromLeft = tree != world_.bonsaiPlacements.end() && f.x + f.w / 2 <= tree->base.x;
    const double x = fromLeft ? f.x + 14 + 18 * k + 9 : f.x + f.w - 14 - 18 * (n - k) + 9;
    return Vec2{x, f.y + f.h};
}
