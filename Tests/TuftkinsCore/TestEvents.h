#pragma once
// Picking events of one kind out of a world's general queue.

#include "Engine/World.h"

#include <vector>

template <class Case>
std::vector<Case> eventsOf(const World& world)
{
    std::vector<Case> out;
    for (const WorldEvent& e : world.events)
        if (const Case* c = e.as<Case>())
            out.push_back(*c);
    return out;
}
