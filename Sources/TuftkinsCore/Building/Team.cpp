// Team boosts, held signs, machine signals and the test of a free creature.

#include "Engine/World.h"
#include "Engine/EnumTexts.h"

#include <array>
#include <utility>

namespace {
constexpr EnumTexts<HeldSign, 6> heldSignNames({{HeldSign::battery, "battery"}, {HeldSign::noSignal, "noSignal"},
                                                {HeldSign::meeting, "meeting"}, {HeldSign::bedtime, "bedtime"},
                                                {HeldSign::hungry, "hungry"}, {HeldSign::waiting, "waiting"}});
}  // namespace

std::string_view name(HeldSign sign) { return heldSignNames.text(sign); }
std::optional<HeldSign> parseHeldSign(std::string_view text) { return heldSignNames.parse(text); }

std::vector<TeamEvent> World::drainTeamEvents()
{
    return std::exchange(teamEvents, {});
}

// seam(building): nothing to do until creatures boost each other.
void World::updateBoosts() {}

// seam(building): nothing to do until creatures boost each other.
void World::boostDecide(Creature&) {}

// seam(building): no boost is offered until creatures boost each other.
std::optional<BoostPlan> World::boostCandidate(Creature&, bool)
{
    return std::nullopt;
}

// seam(building): nothing to start until creatures boost each other.
void World::startBoost(Creature&, const BoostPlan&) {}

// Nobody boosts yet.
// seam(building): inert until this feature is built.
bool World::startBoostWithAnyone()
{
    return false;
}

// seam(building): nothing to end until creatures boost each other.
void World::endBoost(Creature&, bool) {}

// The troupe does not answer the machine yet.
// seam(building): inert until this feature is built.
void World::machineSignal(const MachineSignal&) {}

void World::lastMusicDanceReset()
{
    lastMusicDance = -1000;
}

bool World::isFree(const Creature& c) const
{
    const bool onAHead = c.groundOwner && OwnerRange::creatureHead.contains(*c.groundOwner);
    return !c.job && !c.expedition && !c.play && !c.groveTask && !c.stair && !c.rail && !c.building && !c.boost &&
           !c.helping && !c.homeUntil && !c.isAsleep() && !onAHead && !c.mossTask && !c.climb && !c.snowmanTask &&
           !c.onMail;
}
