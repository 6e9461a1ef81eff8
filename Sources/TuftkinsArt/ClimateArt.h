#pragma once
// Weather painters. Only the leaf umbrella lives here so far: the leaf a
// creature holds over its head in the rain and rides down on.

#include "Image.h"

#include <memory>

namespace ClimateArt {

// A curled leaf with its stalk, 25 × 15, painted once and shared.
const std::shared_ptr<const Image>& leafUmbrella();

}  // namespace ClimateArt
