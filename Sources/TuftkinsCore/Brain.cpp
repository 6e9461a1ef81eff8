#include "Brain.h"

#include "World.h"

void Brain::decide(Creature&, World&)
{
    // Nothing is chosen until the brain's repertoire exists: the creature
    // keeps what it does and is asked again on the next step.
}
