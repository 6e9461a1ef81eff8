#include "Engine/Brain.h"
#include "Engine/World.h"

// seam(wildlife): nothing is offered until the kite is built.
void World::kiteChoices(Creature&, const Brain::Add&) {}

// seam(wildlife): no kite flies until the kite is built.
bool World::startKite(std::int64_t)
{
    return false;
}

// seam(wildlife): no kite flies until the kite is built.
bool World::startKiteWithAnyone()
{
    return false;
}

// seam(wildlife): nothing to do until the kite is built.
void World::updateKite(double) {}

// seam(wildlife): nothing to do until the kite is built.
void World::endKite() {}

Vec2 World::kiteHand(const Creature& c) const
{
    const Vec2 size = c.size();
    return c.pos + Vec2{c.facing * 0.45 * size.x, 0.62 * size.y};
}
