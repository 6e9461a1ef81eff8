// Expeditions, treasure chests, summit flags and zip lines.

#include "Engine/World.h"

#include <array>
#include <utility>

namespace {
constexpr std::array<std::string_view, 8> legMethodNames{"walk", "jump", "drop", "glide",
                                                         "climb", "grapple", "bridge", "zip"};
constexpr std::array<std::string_view, 4> phaseNames{"outbound", "fetching", "homebound", "opening"};
}  // namespace

std::string_view name(LegMethod method)
{
    return legMethodNames[static_cast<std::size_t>(method)];
}

std::optional<LegMethod> parseLegMethod(std::string_view text)
{
    for (std::size_t i = 0; i < legMethodNames.size(); ++i) {
        if (legMethodNames[i] == text)
            return static_cast<LegMethod>(i);
    }
    return std::nullopt;
}

std::string_view name(Expedition::Phase phase)
{
    return phaseNames[static_cast<std::size_t>(phase)];
}

std::optional<Leg> Expedition::leg() const
{
    if (index < 0 || index >= static_cast<std::int64_t>(legs.size()))
        return std::nullopt;
    return legs[static_cast<std::size_t>(index)];
}

std::vector<LegMethod> Expedition::methods() const
{
    std::vector<LegMethod> result;
    result.reserve(legs.size());
    for (const Leg& l : legs)
        result.push_back(l.method);
    return result;
}

std::vector<ExpeditionEvent> World::drainExpeditionEvents()
{
    return std::exchange(expeditionEvents, {});
}

// seam(expedition): nothing to do until chests appear.
void World::updateChests(double) {}

// seam(expedition): nothing to do until summit flags are planted.
void World::updateFlags() {}

// seam(expedition): nothing to do until creatures go on expeditions.
void World::updateExpeditions(double) {}

// seam(expedition): nothing to do until creatures ride zip lines.
void World::updateZip(Creature&, double) {}

// seam(expedition): nothing to do until creatures go on expeditions.
void World::expeditionDecide(Creature&) {}

// seam(expedition): keeps every zip line until lines are checked against their surfaces.
void World::validateZips() {}

// seam(expedition): keeps every chest where it is until chests follow their windows.
void World::validateChests() {}

// seam(expedition): keeps every flag where it is until flags follow their windows.
void World::validateFlags() {}

// seam(expedition): nothing is offered until creatures go on expeditions.
void World::expeditionChoices(Creature&, const Brain::Add&) {}

// seam(expedition): nobody sets out until routes are planned.
bool World::startExpedition(Creature&, const ExpeditionGoal&)
{
    return false;
}

// seam(expedition): nobody sets out until routes are planned.
bool World::startExpeditionWithAnyone(const ExpeditionGoal&)
{
    return false;
}

// seam(expedition): nothing to abandon until creatures go on expeditions.
void World::giveUp(Creature&) {}

// seam(expedition): nobody rides until zip lines are ridden.
bool World::rideZip(Creature&, std::int64_t)
{
    return false;
}

// seam(expedition): no chest is placed until chests appear.
std::optional<std::int64_t> World::spawnChest(std::optional<Vec2>, std::optional<bool>)
{
    return std::nullopt;
}
