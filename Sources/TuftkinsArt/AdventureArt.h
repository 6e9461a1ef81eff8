#pragma once
// Sprites of the adventures, each made once on first use and shared.

#include "Image.h"

#include <memory>

namespace AdventureArt {

// A small grey stone, 4 × 3.
const std::shared_ptr<const Image>& pebble();
// A glowing paper lantern with a cap at each end, 7 × 9, without outline so it glows.
const std::shared_ptr<const Image>& lantern();

}  // namespace AdventureArt
