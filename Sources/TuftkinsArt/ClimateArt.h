#pragma once
// Weather painters: the leaf a creature holds over its head in the rain (and
// rides down on), the splash where a raindrop lands, the snow lying along a
// window top or a floor, and the snowman creatures build in stages.

#include "Image.h"

#include <cstdint>
#include <memory>

namespace ClimateArt {

// A curled leaf with its stalk, 25 × 15, painted once and shared.
const std::shared_ptr<const Image>& leafUmbrella();
// A small puddle with droplets flying up and out, 7 × 4, painted once and shared.
const std::shared_ptr<const Image>& splash();
// Snow along the bottom of a max(lengthPx, 4) × 16 picture: it thickens with
// `depth` (0 to 1; above 0.4 icicles may hang under it) and `seed` shapes its
// uneven top. The same arguments give the same picture; nothing is cached.
std::shared_ptr<const Image> cap(int lengthPx, double depth, std::uint64_t seed);
// The snowman at building stage 0 (the bottom ball) to 3 (finished, with its
// face, arms and sprig), 21 × 25; `seed` leans its middle ball and head a little.
std::shared_ptr<const Image> snowman(int stage, std::uint64_t seed);

}  // namespace ClimateArt
