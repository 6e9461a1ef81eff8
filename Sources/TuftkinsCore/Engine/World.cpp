#include "Engine/World.h"

#include <algorithm>

World::World(std::uint64_t seed) : rng(seed) {}

void World::setLaunchSwitches()
{
    gardenInMoss = true;
    setTopCornerPerches(true);
    dayFollowsClaude = true;
    crittersOn = true;
    villageOn = false;
    railsOn = false;
    edgeVines = false;
    rotateGrove = true;
}

void World::setTopCornerPerches(bool on)
{
    topCornerPerches_ = on;
    setSurfacesDirty();
}

void World::setCompact(bool on)
{
    if (on == compact_)
        return;
    compact_ = on;
    if (on)
        enterCompact();
    else
        leaveCompact();
}

void World::setNotchHome(std::optional<NotchHome> home)
{
    if (home == notchHome_)
        return;
    notchHome_ = std::move(home);
    setSurfacesDirty();
}

std::vector<WorldEvent> World::drainEvents()
{
    return std::exchange(events, {});
}

Creature* World::creature(std::optional<std::int64_t> id)
{
    if (!id)
        return nullptr;
    auto it = std::find_if(creatures.begin(), creatures.end(), [&](const auto& c) { return c->id == *id; });
    return it == creatures.end() ? nullptr : it->get();
}

void World::setDoor(std::optional<double> side)
{
    if (side == door_)
        return;
    door_ = side;
    // A new doorway means every creature decides afresh near the edge.
    for (auto& c : creatures)
        c->doorDecided = false;
}

