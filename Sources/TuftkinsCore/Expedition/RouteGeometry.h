#pragma once
// How the route planner and follower compare surfaces.

#include "Engine/Surfaces.h"

#include <cmath>

namespace RouteGeometry {

// The same node of the route graph: one owner, nearly the same height, and
// x ranges that meet with a point of slack on either side. A window top
// split or trimmed by a moving window stays the node it was.
inline bool sameNode(const Surface& a, const Surface& b)
{
    return a.ownerID == b.ownerID && std::abs(a.y - b.y) < 3 && a.minX - 1 <= b.maxX && b.minX <= a.maxX + 1;
}

// Whether a thing at (x, y) stands on the surface.
inline bool standsOn(const Surface& s, double x, double y)
{
    return std::abs(y - s.y) <= 3 && s.supports(x);
}

}  // namespace RouteGeometry
