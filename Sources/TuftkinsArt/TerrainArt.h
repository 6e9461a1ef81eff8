#pragma once
// Sprites of the expedition terrain, each made once on first use and shared.

#include "Image.h"

#include <memory>

namespace TerrainArt {

// The wheel that runs along a zip line, hanger on top, 7 × 9.
const std::shared_ptr<const Image>& pulley();
// The post a zip line is tied to, with a leafy cap, 5 × 10.
const std::shared_ptr<const Image>& zipPost();

}  // namespace TerrainArt
