#pragma once
// The home's sprites for the home and wildlife layer: the feather a leaving
// bird drops, the delivery basket, the hanging pantry by how full it is, the
// rain barrel by its water and the hour, and the mossy log at the doorway.
// Each picture is painted once per key and shared; main thread only.

#include "Image.h"

#include <cstdint>
#include <memory>

namespace EcoArt {

// 2 × 4 and 12 × 6, painted once.
const std::shared_ptr<const Image>& feather();
const std::shared_ptr<const Image>& basket();
// 9 × 11 with 0 to 13 food items for 0 to 6 portions (clamped).
std::shared_ptr<const Image> pantry(std::int64_t fill);
// 8 × 8, or 8 × 9 brimming over at level 3; level 0 is empty.
std::shared_ptr<const Image> barrel(std::int64_t level, bool night);
// 32 × 19 with its cut end on the left; autumn mushrooms in September to November.
std::shared_ptr<const Image> log(std::int64_t month);

}  // namespace EcoArt
