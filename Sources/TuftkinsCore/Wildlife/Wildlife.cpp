#include "Engine/World.h"
#include "Engine/EnumTexts.h"

#include <utility>

namespace {
constexpr EnumTexts<Critter::Kind, 3> critterNames(
    {{Critter::Kind::ladybug, "ladybug"}, {Critter::Kind::bee, "bee"}, {Critter::Kind::snail, "snail"}});
}  // namespace

std::string_view name(Critter::Kind kind) { return critterNames.text(kind); }
std::optional<Critter::Kind> parseCritterKind(std::string_view text) { return critterNames.parse(text); }

std::vector<EcoEvent> World::drainEcoEvents()
{
    return std::exchange(ecoEvents, {});
}

// seam(wildlife): nothing to do until the ecosystem is built.
void World::updateEcosystem(double) {}

// seam(wildlife): nothing is offered until the ecosystem is built.
void World::ecoChoices(Creature&, const Brain::Add&) {}

// seam(wildlife): nothing to do until critters are built.
void World::updateCritters(double) {}

// seam(wildlife): no critter appears until critters are built.
bool World::spawnCritter(std::optional<Critter::Kind>)
{
    return false;
}

// seam(wildlife): no critter appears until critters are built.
std::int64_t World::crittersNow()
{
    return 0;
}

// seam(wildlife): not placed until critters are built.
std::optional<Vec2> World::position(const Critter&) const
{
    return std::nullopt;
}

// seam(wildlife): nothing to do until critters are built.
void World::critterDecide(Creature&, MossTask&, std::int64_t, const Surface&) {}

// seam(wildlife): nobody is on the Dock floor until Dock play is built.
bool World::onDockFloor(const Creature&) const
{
    return false;
}

// seam(wildlife): nothing to do until Dock play is built.
void World::dockDecide(Creature&, MossTask&, const std::string&, const DockWhy&, const Surface&) {}

// seam(wildlife): nothing to do until Dock play is built.
void World::dockAppOpened(const std::string&) {}

// seam(wildlife): nothing to do until Dock play is built.
void World::dockAppQuit(const std::string&) {}

// seam(wildlife): nothing to do until Dock play is built.
void World::dockBadgeAppeared(const std::string&) {}

// seam(wildlife): nobody hops until Dock play is built.
bool World::dockHopNow()
{
    return false;
}

// seam(wildlife): nothing to do until fireflies are built.
void World::updateFireflies(double) {}

// seam(wildlife): no firefly appears until fireflies are built.
bool World::spawnFirefly()
{
    return false;
}

// seam(wildlife): no firefly appears until fireflies are built.
bool World::firefliesNow()
{
    return false;
}

// seam(wildlife): not placed until fireflies are built.
std::optional<Vec2> World::position(const Firefly&) const
{
    return std::nullopt;
}

// seam(wildlife): nothing is offered until fireflies are built.
void World::fireflyChoices(Creature&, const Brain::Add&) {}

// seam(wildlife): nothing to do until fireflies are built.
void World::fireflyDecide(Creature&, MossTask&, std::int64_t, const Surface&) {}
