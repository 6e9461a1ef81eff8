#pragma once
// What the grove painter reads of a grove plant; the overlay and the village
// snapshot draw the same plant.

#include "Grove/Grove.h"
#include "GroveArt.h"

inline GroveArt::Plant grovePicture(const GrovePlant& plant)
{
    GroveArt::Plant p;
    p.kind = static_cast<GroveArt::Kind>(plant.kind);
    p.level = static_cast<int>(plant.level());
    p.berries = plant.berries;
    p.golden = plant.golden;
    return p;
}
