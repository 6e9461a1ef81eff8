#include "Moss/Overgrowth.h"

#include "Engine/World.h"

#include <algorithm>
#include <utility>

std::vector<MossEvent> World::drainMossEvents()
{
    return std::exchange(mossEvents, {});
}

// seam(moss): nothing grows until the moss growth is built.
void World::updateOvergrowth(double) {}

// seam(moss): nothing to rebuild until vines, pads and moss bridges are built.
void World::rebuildVines() {}

bool World::isMossPadOwner(std::optional<std::int64_t> owner)
{
    return owner && OwnerRange::mossPad.contains(*owner);
}

std::vector<Span> World::floorMoss(std::int64_t screen) const
{
    if (screen < 0 || screen >= static_cast<std::int64_t>(screens.size()) || mossMinutes < 15)
        return {};
    const Rect& s = screens[static_cast<std::size_t>(screen)];
    const double w = clamped((mossMinutes - 15) / 260, 0.06, 0.32) * s.w;
    return {{s.x, s.x + w}, {s.x + s.w - w, s.x + s.w}};
}

std::optional<BedLine> World::bed(std::int64_t owner) const
{
    if (OwnerRange::screenFloor.contains(owner)) {
        const std::int64_t i = OwnerRange::screenFloor.index(owner);
        if (i < static_cast<std::int64_t>(screens.size())) {
            const Rect& s = screens[static_cast<std::size_t>(i)];
            return BedLine{s.x, s.y};
        }
        return std::nullopt;
    }
    if (owner >= 0) {
        if (auto it = windows.find(owner); it != windows.end())
            return BedLine{it->second.x, it->second.maxY()};
    }
    return std::nullopt;
}

std::optional<Surface> World::bedSurface(std::int64_t owner, double x) const
{
    auto it = std::find_if(surfaces.begin(), surfaces.end(), [&](const Surface& s) {
        return s.ownerID == owner && (s.kind == Surface::Kind::floor || s.kind == Surface::Kind::windowTop) &&
               s.supports(x);
    });
    if (it == surfaces.end())
        return std::nullopt;
    return *it;
}

// seam(moss): nothing to start until errands are built.
void World::startMossTask(Creature&, MossTask::Kind, double) {}

void World::mossDecide(Creature& c)
{
    // Until the errand kinds are built, every errand ends at its first
    // decision the way a missing precondition ends one: the creature drops
    // it, idles briefly and carries nothing.
    c.mossTask.reset();
    c.enter(Activity::idle, 0.3);
    c.carrying.reset();
}

// seam(moss): nothing to start until vine climbing is built.
void World::startClimb(Creature&, const MossVine&, double, std::optional<double>) {}

// seam(moss): nothing moves until vine climbing is built.
void World::updateClimb(Creature&, double) {}

// seam(moss): nothing to offer until the moss choices are built.
void World::mossChoices(Creature&, const Brain::Add&) {}

// seam(moss): nothing to start until the moss choices are built.
bool World::startMossActivity(std::string_view)
{
    return false;
}
