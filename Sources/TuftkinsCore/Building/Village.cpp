#include "Engine/World.h"

#include <algorithm>
#include <cmath>

std::optional<double> World::villageSpot(double width) const
{
    const std::optional<Rect> floor = groveFloor();
    if (!floor)
        return std::nullopt;
    const Grove& g = *grove;
    for (int i = 0; i < 26; ++i) {
        const double f = 0.965 - 0.024 * i;
        const double cx = floor->x + f * floor->w;
        bool free = true;
        for (std::int64_t j = 0; free && j < static_cast<std::int64_t>(g.plants.size()); ++j)
            free = !(std::abs(cx - g.base(j, *floor).x) < g.size(j).x / 2 + width / 2 + 16);
        for (const House& k : g.village) {
            if (!free)
                break;
            free = !(std::abs(cx - (floor->x + k.x * floor->w)) < (k.w + width) / 2 + 20);
        }
        if (free)
            return f;
    }
    return std::nullopt;
}

std::optional<std::int64_t> World::addHouse(const std::string& biome, std::int64_t blocks, Vec2 size,
                                            std::optional<std::string> project, std::optional<std::string> day,
                                            std::optional<double> builtAt, std::optional<HouseRoof> roof)
{
    if (blocks <= 0 || !groveFloor())
        return std::nullopt;
    auto& village = grove->village;
    const bool plain = isPlainHouse(biome);

    // Find the spot against the village as it will stand, before anything is
    // removed: when the new house cannot be placed the village stays as it was.
    std::vector<House> kept = village;
    if (plain)
        std::erase_if(kept, [](const House& h) { return isPlainHouse(h.biome); });
    if (kept.size() >= static_cast<std::size_t>(Grove::maxHouses))
        kept.erase(kept.begin());
    std::swap(village, kept);
    const std::optional<double> spot = villageSpot(size.x);
    std::swap(village, kept);
    if (!spot)
        return std::nullopt;

    village = std::move(kept);
    House h;
    h.biome = biome;
    h.blocks = blocks;
    h.x = *spot;
    h.w = size.x;
    h.h = size.y;
    h.project = std::move(project);
    h.day = std::move(day);
    h.builtAt = builtAt;
    if (roof) {
        h.roofY = roof->y;
        h.roofHalfW = roof->halfW;
    }
    village.push_back(std::move(h));
    // House indices moved: everyone inside comes out now.
    for (const auto& c : creatures)
        if (c->homeHouse)
            c->homeUntil = clock;
    rebuildGroveSurfaces();
    setSurfacesDirty();
    const auto index = static_cast<std::int64_t>(village.size()) - 1;
    groveEvents.push_back(GroveEvent::HouseAdded{index});
    return index;
}

void World::refitHouses(const HouseFitter& fit)
{
    bool changed = false;
    for (House& h : grove->village) {
        const std::optional<HouseFit> f = fit(h);
        if (!f)
            continue;
        const std::optional<double> roofY = f->roof ? std::optional<double>(f->roof->y) : std::nullopt;
        const std::optional<double> halfW = f->roof ? std::optional<double>(f->roof->halfW) : std::nullopt;
        if (h.w == f->size.x && h.h == f->size.y && h.roofY == roofY && h.roofHalfW == halfW)
            continue;
        h.w = f->size.x;
        h.h = f->size.y;
        h.roofY = roofY;
        h.roofHalfW = halfW;
        changed = true;
    }
    if (changed) {
        rebuildGroveSurfaces();
        setSurfacesDirty();
    }
}
