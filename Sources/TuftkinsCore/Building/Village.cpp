#include "Engine/World.h"

// seam(building): no house is added until the village grows.
std::optional<std::int64_t> World::addHouse(const std::string&, std::int64_t, Vec2, std::optional<std::string>,
                                            std::optional<std::string>, std::optional<double>,
                                            std::optional<HouseRoof>)
{
    return std::nullopt;
}

// seam(building): houses keep their sizes until the village is refitted at launch.
void World::refitHouses(const HouseFitter&) {}
