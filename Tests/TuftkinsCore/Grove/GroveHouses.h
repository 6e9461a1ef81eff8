#pragma once
// A one-block village house of the biome, for the grove tests.

#include "Grove/Grove.h"

#include <string>
#include <utility>

inline House testHouse(std::string biome, double x, double w, double h = 60)
{
    House house;
    house.biome = std::move(biome);
    house.blocks = 1;
    house.x = x;
    house.w = w;
    house.h = h;
    return house;
}
