#include "World.h"

void World::doorDecision(Creature&)
{
    // Creatures decide about the doorway once the doorway is built.
}
