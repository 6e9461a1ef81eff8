#pragma once
// Sprites of the adventures, each made once on first use and shared.

#include "Image.h"

#include <memory>

namespace AdventureArt {

// A small grey stone, 4 × 3.
const std::shared_ptr<const Image>& pebble();
// A glowing paper lantern with a cap at each end, 7 × 9, without outline so it glows.
const std::shared_ptr<const Image>& lantern();
// The gem mine's entrance in a grassy hill with its rail, a loaded cart and a
// lamp that burns brighter at night, 40 × 22.
std::shared_ptr<const Image> mine(bool night);

}  // namespace AdventureArt
