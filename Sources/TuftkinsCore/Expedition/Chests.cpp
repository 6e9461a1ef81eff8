// Treasure chests: placed high on a window, kept on it as it moves, carried
// home on a creature's head and opened for a gem.

#include "Engine/World.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {
constexpr double minHeight = 220;
constexpr double minWidth = 60;

GemKind drawGem(bool golden, double u)
{
    if (golden)
        return u < 0.2 ? GemKind::starstone : u < 0.55 ? GemKind::amethyst : GemKind::sapphire;
    if (u < 0.04)
        return GemKind::starstone;
    if (u < 0.18)
        return GemKind::amethyst;
    if (u < 0.40)
        return GemKind::sapphire;
    if (u < 0.68)
        return GemKind::emerald;
    return GemKind::amber;
}
}  // namespace

void World::updateChests(double)
{
    if (chests.empty() && clock >= nextChestAt && userActive && eventsAllowed && !calm && !compact() && !spectacle)
        spawnChest(std::nullopt, std::nullopt);

    std::vector<Chest> kept;
    kept.reserve(chests.size());
    for (Chest& chest : chests) {
        if (chest.carriedBy) {
            if (const Creature* carrier = creature(chest.carriedBy)) {
                chest.pos = {carrier->pos.x, carrier->pos.y + carrier->species.headTop - 2};
                kept.push_back(chest);
                continue;
            }
        }
        if (clock - chest.spawnedAt > Chest::lifetime)
            continue;
        kept.push_back(chest);
    }
    chests = std::move(kept);
}

std::optional<std::int64_t> World::spawnChest(std::optional<Vec2> at, std::optional<bool> golden)
{
    if (screens.empty())
        return std::nullopt;
    Vec2 pos;
    std::optional<std::int64_t> windowID;
    if (at) {
        pos = *at;
        for (const Surface& s : surfaces)
            if (s.ownerID >= 0 && std::abs(s.y - pos.y) <= 3 && s.supports(pos.x)) {
                windowID = s.ownerID;
                break;
            }
    } else {
        const double floorY = screens.front().y;
        std::vector<Surface> candidates;
        for (const Surface& s : routeNodes())
            if ((s.kind == Surface::Kind::windowTop || s.kind == Surface::Kind::windowLedge ||
                 s.kind == Surface::Kind::plant) &&
                s.y >= floorY + minHeight && s.width() >= minWidth)
                candidates.push_back(s);
        if (candidates.empty())
            return std::nullopt;
        std::stable_sort(candidates.begin(), candidates.end(),
                         [](const Surface& a, const Surface& b) { return a.y > b.y; });
        const std::size_t considered = std::min<std::size_t>(candidates.size(), 3);
        const Surface& s = candidates[static_cast<std::size_t>(rng.next() % considered)];
        pos = {rng.range(s.minX + 30, s.maxX - 30), s.y};
        if (s.ownerID >= 0)
            windowID = s.ownerID;
    }
    nextChestID += 1;
    const std::int64_t id = nextChestID;
    const bool isGolden = golden ? *golden : rng.halfOpen(0, 1) < 0.15;
    double offsetX = 0;
    if (windowID)
        if (const auto w = windows.find(*windowID); w != windows.end())
            offsetX = pos.x - w->second.x;
    chests.push_back(Chest{.id = id,
                           .pos = pos,
                           .windowID = windowID,
                           .offsetX = offsetX,
                           .carriedBy = std::nullopt,
                           .golden = isGolden,
                           .spawnedAt = clock});
    expeditionEvents.push_back(ExpeditionEvent::ChestAppeared{id});
    nextChestAt = clock + rng.range(1200, 2400);
    return id;
}

void World::validateChests()
{
    if (chests.empty() || screens.empty())
        return;
    const Rect& s = screens.front();
    for (Chest& chest : chests) {
        if (chest.carriedBy || !chest.windowID)
            continue;
        std::optional<Vec2> onTop;
        if (const auto w = windows.find(*chest.windowID); w != windows.end()) {
            const double x = w->second.x + chest.offsetX;
            for (const Surface& t : builtSurfaces)
                if (t.ownerID == *chest.windowID && t.kind == Surface::Kind::windowTop && t.supports(x)) {
                    onTop = Vec2{x, t.y};
                    break;
                }
        }
        if (onTop) {
            chest.pos = *onTop;
        } else {
            chest.windowID.reset();
            chest.pos = {std::min(s.x + s.w - 20, std::max(chest.pos.x, s.x + 20)), s.y};
        }
    }
}

void World::dropChest(Creature& c)
{
    const auto chest =
        std::find_if(chests.begin(), chests.end(), [&](const Chest& ch) { return ch.carriedBy == c.id; });
    if (chest == chests.end())
        return;
    chest->carriedBy.reset();
    chest->pos = c.pos;
    chest->windowID.reset();
    chest->offsetX = 0;
    if (c.groundOwner && *c.groundOwner >= 0) {
        chest->windowID = *c.groundOwner;
        if (const auto w = windows.find(*c.groundOwner); w != windows.end())
            chest->offsetX = chest->pos.x - w->second.x;
    }
    expeditionEvents.push_back(ExpeditionEvent::ChestDropped{chest->id});
}

std::optional<double> World::openingSpot(const Creature& c) const
{
    if (screens.empty())
        return std::nullopt;
    const Rect& s = screens.front();
    const std::vector<House>& village = grove->village;
    for (const House& h : village)
        if (h.owner == c.species.id)
            return s.x + h.x * s.w;
    double sum = 0;
    std::int64_t count = 0;
    for (const House& h : village) {
        if (h.biome.starts_with("item:") || h.biome == "mine")
            continue;
        sum += s.x + h.x * s.w;
        ++count;
    }
    if (count > 0)
        return sum / static_cast<double>(count);
    return s.x + s.w - 300;
}

void World::openChest(Creature& c)
{
    const auto chest =
        std::find_if(chests.begin(), chests.end(), [&](const Chest& ch) { return ch.carriedBy == c.id; });
    const bool opened = chest != chests.end();
    if (opened) {
        const Chest taken = *chest;
        chests.erase(chest);
        const GemKind gem = drawGem(taken.golden, rng.range(0, 1));
        grove->gems[std::string(rawValue(gem))] += 1;
        expeditionEvents.push_back(ExpeditionEvent::ChestOpened{taken.id, c.id, gem});
    }
    c.expedition.reset();
    if (opened) {
        c.targetX.reset();
        c.enter(Activity::react, c.animationLength(Activity::react) + 0.6);
        events.push_back(WorldEvent::Special{c.id, "sparkle"});
    }
}
