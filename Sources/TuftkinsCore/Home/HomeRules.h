#pragma once
// Small rules the home's features share: the local hour, the activities that
// keep a creature from joining in, and turning toward a point.

#include "Engine/Creature.h"

#include <cmath>
#include <cstdint>

namespace HomeRules {

// The whole local hour, 0 to 23, from the wall clock and the zone's offset.
inline std::int64_t localHour(double wallClock, double utcOffset)
{
    double t = std::fmod(wallClock + utcOffset, 86400.0);
    if (t < 0)
        t += 86400;
    return static_cast<std::int64_t>(t / 3600);
}

// In motion, asleep or dozing off: too busy for a home chore.
inline bool busy(Activity a)
{
    return inMotion(a) || a == Activity::sleep || a == Activity::yawn;
}

inline double toward(double x, const Creature& c)
{
    return x > c.pos.x ? 1 : -1;
}

inline void walkTo(Creature& c, double x, double seconds)
{
    c.targetX = x;
    c.enter(Activity::walk, seconds);
}

inline void walkFacing(Creature& c, double x, double seconds)
{
    c.facing = toward(x, c);
    walkTo(c, x, seconds);
}

}  // namespace HomeRules
