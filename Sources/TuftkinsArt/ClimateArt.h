#pragma once
// Weather painters: the leaf a creature holds over its head in the rain and
// rides down on, and the splash where a drop lands.

#include "Image.h"

#include <memory>

namespace ClimateArt {

// A curled leaf with its stalk, 25 × 15, painted once and shared.
const std::shared_ptr<const Image>& leafUmbrella();

// A puddle with droplets flying up and out, 7 × 4, painted once and shared.
const std::shared_ptr<const Image>& splash();

}  // namespace ClimateArt
