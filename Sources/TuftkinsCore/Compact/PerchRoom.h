#pragma once
// Counting who uses a perch, shared by compact mode, the compact brain, the
// pointer shyness and the corner choices. Private to this folder.

#include "Engine/World.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace PerchRoom {

// Moving through the air or held by the user: such a creature takes no part.
inline bool busy(const Creature& c)
{
    return c.inMotion();
}

// Standing on the surface, or floating toward a point on it.
inline bool uses(const Creature& c, const Surface& s)
{
    if (c.groundOwner == s.ownerID)
        return true;
    return c.floatTarget && std::abs(c.floatTarget->y - s.y) <= 4 && s.minX <= c.floatTarget->x &&
           c.floatTarget->x <= s.maxX;
}

// Users of the surface other than the creature with id `except`.
inline std::int64_t users(const World& world, const Surface& s, std::int64_t except)
{
    std::int64_t n = 0;
    for (const auto& c : world.creatures)
        if (c->id != except && uses(*c, s))
            ++n;
    return n;
}

// Creatures a perch holds, as a real number.
inline double capacity(const Surface& s) { return (s.maxX - s.minX) / 34; }

// Creatures a perch holds, whole and at least one.
inline std::int64_t seats(const Surface& s)
{
    return std::max<std::int64_t>(1, static_cast<std::int64_t>(std::floor(capacity(s))));
}

inline double midpoint(const Surface& s) { return (s.minX + s.maxX) / 2; }

// The speed that throws a creature from `from` to `to`, topping out `lift`
// above the higher of the two ends (above the start when going down).
inline Vec2 arc(Vec2 from, Vec2 to, double lift, double gravity)
{
    const double dy = to.y - from.y;
    const double h = std::max(dy, 0.0) + lift;
    const double vy = std::sqrt(2 * gravity * h);
    const double t = (vy + std::sqrt(std::max(vy * vy - 2 * gravity * dy, 0.0))) / gravity;
    return {(to.x - from.x) / t, vy};
}

inline double distance(Vec2 a, Vec2 b) { return (a - b).length(); }

// A window reaching over the hanging home hides it (outside compact mode).
inline bool homeCovered(const World& world)
{
    const auto& home = world.notchHome();
    if (!home)
        return false;
    const NotchHome::Perch hammock = home->hammock();
    const double m = (hammock.minX + hammock.maxX) / 2;
    for (const auto& [id, f] : world.windows)
        if (f.x < m + 40 && f.x + f.w > home->minX - 6 && f.y + f.h > home->menuBottom - 104)
            return true;
    return false;
}

}  // namespace PerchRoom
