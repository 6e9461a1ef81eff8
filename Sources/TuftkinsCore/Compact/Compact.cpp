#include "Engine/World.h"

// seam(compact): nothing to do until compact mode is built.
void World::enterCompact() {}

// seam(compact): nothing to do until compact mode is built.
void World::leaveCompact() {}

// seam(compact): nothing to do until the compact room is built.
void World::updateCompactRoom() {}

// seam(compact): no perches until the compact room is built.
std::vector<Surface> World::compactPerches() const
{
    return {};
}

// seam(compact): nothing to do until compact mode is built.
void World::leap(Creature&, double, double, std::int64_t) {}

// seam(compact): no corner band until compact mode is built.
std::optional<CornerBand> World::corner(const Creature&) const
{
    return std::nullopt;
}

// seam(compact): nobody is in a corner until compact mode is built.
bool World::inCorner(const Creature&) const
{
    return false;
}

// seam(compact): nothing to do until the perches' shyness is built.
void World::shyFromCursor() {}

bool World::isNotchOwner(std::optional<std::int64_t> owner)
{
    // The home, the compact room and the first screen's corners, then the other screens' corners.
    return owner && ((*owner <= OwnerRange::notchPorch && *owner >= OwnerRange::cornerStumpRight) ||
                     OwnerRange::cornerSpot.contains(*owner));
}

bool World::isHouseOwner(std::optional<std::int64_t> owner)
{
    return owner && *owner <= OwnerRange::notchPorch && *owner >= OwnerRange::notchHouse;
}

bool World::isCornerSpot(std::int64_t owner)
{
    // Everything at the top but the home itself.
    return OwnerRange::cornerSpot.contains(owner) ||
           (owner <= OwnerRange::compactTier.first && owner >= OwnerRange::cornerStumpRight);
}

// seam(compact): the home does not show until it is built.
bool World::notchHomeShowing() const
{
    return false;
}

std::optional<double> World::notchDoorX() const
{
    if (!notchHome())
        return std::nullopt;
    return notchHome()->houseMinX() + 33;
}

// seam(compact): no surfaces until the home is built.
std::vector<Surface> World::notchSurfaces() const
{
    return {};
}

// seam(compact): no tiers until the compact room is built.
std::vector<Surface> World::compactBranchTiers() const
{
    return {};
}

// seam(compact): no stumps until the compact room is built.
std::vector<Surface> World::cornerStumps() const
{
    return {};
}

// seam(compact): no corner perch is offered until the corners are built.
CornersFree World::cornersFree(std::int64_t) const
{
    return {};
}

// seam(compact): no branches until the corners are built.
std::vector<Surface> World::cornerBranches() const
{
    return {};
}

std::optional<Surface> World::cornerBranch() const
{
    const auto branches = cornerBranches();
    if (branches.empty())
        return std::nullopt;
    return branches.front();
}

// seam(compact): no structures until the corners are built.
std::vector<TopStructureSpot> World::topStructures() const
{
    return {};
}

// seam(compact): no spots until the corners are built.
std::vector<Surface> World::topCornerSpots() const
{
    return {};
}

// seam(compact): nothing to do until home life is built.
void World::settleInHammock(Creature&) {}

// seam(compact): nothing to do until home life is built.
void World::checkHammock() {}

// seam(compact): nothing to do until the home line is built.
void World::updateHomeLine() {}

// seam(compact): nothing to do until home life is built.
void World::goInsideHangingHome(Creature&) {}

// seam(compact): nobody sets off until home life is built.
bool World::startNotchTrip()
{
    return false;
}

std::vector<std::shared_ptr<Creature>> World::insideHangingHome() const
{
    std::vector<std::shared_ptr<Creature>> inside;
    for (const auto& c : creatures)
        if (c->homeHouse == -1 && c->homeUntil)
            inside.push_back(c);
    return inside;
}

Creature* World::hammockSleeper() const
{
    for (const auto& c : creatures)
        if (c->groundOwner == OwnerRange::notchHammock && c->isAsleep())
            return c.get();
    return nullptr;
}

// seam(compact): the lights stay off until home life is built.
bool World::houseLightsOn() const
{
    return false;
}

// seam(compact): nothing is offered until the corner perches are built.
void World::cornerChoices(Creature&, const Brain::Add&) {}

// seam(compact): nothing is offered until home life is built.
void World::notchChoices(Creature&, const Brain::Add&) {}

// seam(compact): nothing is offered until screen visits are built.
void World::screenVisitChoices(Creature&, const Brain::Add&) {}

// seam(compact): compact mode's own choices come with compact life.
void Brain::decideCompact(Creature&, World&) {}
