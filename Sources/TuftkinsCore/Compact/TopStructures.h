#pragma once
// One top structure found without building the whole list: the nest hut is
// looked for many times a step, by the seasons, the patch and the home.

#include "Engine/World.h"

#include <optional>

namespace TopStructures {

// The first of World::topStructures() of that kind.
std::optional<TopStructureSpot> first(const World& world, TopStructure kind);

}  // namespace TopStructures
