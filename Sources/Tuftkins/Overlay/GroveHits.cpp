#include "Overlay/GroveHits.h"

#include "Grove/Grove.h"

#include <cmath>

namespace {

bool groveShows(const Grove& grove, std::int64_t i)
{
    return !grove.featured || *grove.featured == i;
}

// Plant i's hit box: 0.42 of its width either side of its foot, 0.95 of its
// height up from it.
Rect grovePlantBox(const Grove& grove, std::int64_t i, const Rect& floor)
{
    const Vec2 base = grove.base(i, floor);
    const Vec2 size = grove.size(i);
    return {base.x - 0.42 * size.x, base.y, 0.84 * size.x, 0.95 * size.y};
}

// House h's hit box: 0.45 of its width either side of its middle, its height
// up from the floor.
Rect groveHouseBox(const House& h, const Rect& floor)
{
    const double middle = h.x * floor.w + floor.minX();
    return {middle - 0.45 * h.w, floor.minY(), 0.9 * h.w, h.h};
}

// Open on both sides across, closed at the foot and open at the top.
bool insideHitBox(const Rect& r, Vec2 p)
{
    const double half = r.w / 2;
    return std::abs(p.x - (r.x + half)) < half && r.minY() <= p.y && p.y < r.maxY();
}

}  // namespace

namespace GroveHits {

std::optional<std::int64_t> plantAt(const Grove& grove, const std::optional<Rect>& floor, Vec2 p)
{
    if (!floor)
        return std::nullopt;
    for (std::int64_t i = 0; i < static_cast<std::int64_t>(grove.plants.size()); ++i)
        if (groveShows(grove, i) && insideHitBox(grovePlantBox(grove, i, *floor), p))
            return i;
    return std::nullopt;
}

std::optional<std::int64_t> houseAt(const Grove& grove, const std::optional<Rect>& floor, bool villageOn, Vec2 p)
{
    if (!floor || !villageOn)
        return std::nullopt;
    for (std::int64_t i = static_cast<std::int64_t>(grove.village.size()) - 1; i >= 0; --i)
        if (insideHitBox(groveHouseBox(grove.village[static_cast<std::size_t>(i)], *floor), p))
            return i;
    return std::nullopt;
}

std::vector<Rect> areas(const Grove& grove, const std::optional<Rect>& floor, bool villageOn)
{
    std::vector<Rect> out;
    if (!floor)
        return out;
    for (std::int64_t i = 0; i < static_cast<std::int64_t>(grove.plants.size()); ++i)
        if (groveShows(grove, i))
            out.push_back(grovePlantBox(grove, i, *floor));
    if (villageOn)
        for (const House& h : grove.village)
            out.push_back(groveHouseBox(h, *floor));
    return out;
}

}  // namespace GroveHits
