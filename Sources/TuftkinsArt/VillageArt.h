#pragma once
// Painters of the grove village's pieces.

#include "Image.h"

#include <memory>

namespace VillageArt {

// The village footpath, max(widthPx, 4) × 3 (a width below 5 gives 4): a dark
// edge, a packed middle row with a paler stone every seventh pixel, and a few
// pebbles and grass tufts on top. The same width gives the same path.
std::shared_ptr<const Image> path(int widthPx);

}  // namespace VillageArt
