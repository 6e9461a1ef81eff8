// Block stairs, rails and carts.

#include "Engine/World.h"

#include <utility>

Stair::Step Stair::step(std::int64_t i) const
{
    const double index = static_cast<double>(i);
    const double a = base.x + dir * index * run;
    const double b = base.x + dir * (index + 1) * run;
    return Step{.y = base.y + (index + 1) * rise, .minX = std::min(a, b), .maxX = std::max(a, b)};
}

Span Rail::laidSpan() const
{
    const double done = span() * std::min(laid, 1.0);
    return fromLeft ? Span{minX, minX + done} : Span{maxX - done, maxX};
}

std::vector<TerrainEvent> World::drainTerrainEvents()
{
    return std::exchange(terrainEvents, {});
}

std::vector<Surface> World::stairSurfaces() const
{
    std::vector<Surface> result;
    for (const Stair& stair : stairs) {
        for (std::int64_t i = stair.first; i < stair.built; ++i) {
            const Stair::Step step = stair.step(i);
            result.push_back(Surface{.ownerID = OwnerRange::stairStep.owner(stair.id),
                                     .kind = Surface::Kind::plant,
                                     .y = step.y,
                                     .minX = step.minX,
                                     .maxX = step.maxX});
        }
    }
    return result;
}

std::vector<Surface> World::cartSurfaces() const
{
    // The deck is narrower than the cart: riders stand inside its walls.
    constexpr double deckHalfWidth = 14;
    std::vector<Surface> result;
    result.reserve(rails.size());
    for (const Rail& rail : rails) {
        result.push_back(Surface{.ownerID = OwnerRange::cartDeck.owner(rail.id),
                                 .kind = Surface::Kind::plant,
                                 .y = rail.y + Cart::floorHeight,
                                 .minX = rail.cart.x - deckHalfWidth,
                                 .maxX = rail.cart.x + deckHalfWidth});
    }
    return result;
}

// seam(building): nothing to do until carts run on rails.
void World::updateRails(double) {}

// seam(building): nothing to do until stairs are taken down.
void World::updateStairs(double) {}

// seam(building): nothing to do until creatures build stairs.
bool World::updateStairBuilding(Creature&, double, const Surface&)
{
    return false;
}

// seam(building): nothing to do until creatures lay rails.
bool World::updateRailLaying(Creature&, double, const Surface&)
{
    return false;
}

// seam(building): walkers stay on their own surface until stepping across is built.
std::optional<Surface> World::stepAcross(Creature&, const Surface&, double)
{
    return std::nullopt;
}

// seam(building): keeps every stair until stairs are checked against their windows.
void World::validateStairs() {}

// seam(building): keeps every rail until rails follow their windows.
void World::validateRails() {}

// seam(building): nothing is offered until carts can be ridden.
void World::cartChoices(Creature&, const Brain::Add&) {}

// seam(building): no stairs are offered until creatures build them.
std::optional<StairPlan> World::stairCandidate(Creature&)
{
    return std::nullopt;
}

// seam(building): nothing to start until creatures build stairs.
void World::startStairs(Creature&, const StairPlan&) {}

// Nobody builds stairs yet.
// seam(building): inert until this feature is built.
bool World::startStairsWithAnyone()
{
    return false;
}

// seam(building): nothing to abandon until creatures build stairs.
void World::abandonStairs(Creature&) {}

// seam(building): no place for a rail is offered until creatures lay them.
std::optional<Surface> World::railCandidate(Creature&)
{
    return std::nullopt;
}

// seam(building): nothing to start until creatures lay rails.
void World::startRail(Creature&, const Surface&) {}

// Nobody lays rails yet.
// seam(building): inert until this feature is built.
bool World::startRailWithAnyone()
{
    return false;
}
