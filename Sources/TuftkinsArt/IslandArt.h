#pragma once
// The small floating islands: the body (grass, soil and a rocky underside with
// hanging roots, icicles or shards), the decor standing on its top and the
// little animal living there, all by biome. Nothing is cached; the same
// arguments always give the same picture.

#include "Biome.h"
#include "Image.h"

#include <cstdint>
#include <memory>

namespace IslandArt {

// max(widthPx, 1) wide and D + 8 tall, D = min(max(0.3 × widthPx, 9), 22);
// its top row is the surface.
std::shared_ptr<const Image> body(Biome biome, int widthPx, std::uint64_t seed);
// max(widthPx, 1) × 24; its bottom row is the ground line on the island's top.
std::shared_ptr<const Image> decor(Biome biome, int widthPx, std::uint64_t seed, bool night);
// The island animal, frame 1 on positive odd frames, else frame 0.
std::shared_ptr<const Image> critter(Biome biome, int frame);

}  // namespace IslandArt
