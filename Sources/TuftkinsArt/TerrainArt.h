#pragma once
// Sprites of the expedition terrain: what creatures build (block stacks,
// stairs, rails and carts) and find (chests, summit flags). The fixed ones are
// made once on first use and shared; the others are painted anew on each call
// and the caller keeps what it needs.

#include "Image.h"

#include <cstdint>
#include <memory>

namespace TerrainArt {

// The wheel that runs along a zip line, hanger on top, 7 × 9.
const std::shared_ptr<const Image>& pulley();
// The post a zip line is tied to, with a leafy cap, 5 × 10.
const std::shared_ptr<const Image>& zipPost();

// The blocks a builder carries overhead, 1 to 4 of them: 7 wide, 5 per block high.
std::shared_ptr<const Image> blockStack(std::int64_t count);
// The standing steps first ..< built of a staircase of `steps` steps, rising
// to the right when dir > 0, else to the left: (5s + 2) × (5s + 7) with
// s = max(steps, 1); fully transparent when no step stands.
std::shared_ptr<const Image> stairs(std::int64_t steps, std::int64_t built, std::int64_t first, double dir);
// A strip of track, max(widthPx, 4) wide and 3 high (widths below 5 give 4).
std::shared_ptr<const Image> rail(std::int64_t widthPx);
// The rail cart, 12 × 9; frames 0 and anything else differ in the wheel hubs.
std::shared_ptr<const Image> cart(std::int64_t frame);
// A treasure chest, 12 × 10 closed and 12 × 14 open, wooden or golden.
std::shared_ptr<const Image> chest(bool open, bool golden);
// The flag planted on a summit, cloth in the colour 0xRRGGBB, 10 × 18.
std::shared_ptr<const Image> summitFlag(std::uint32_t colour);

}  // namespace TerrainArt
