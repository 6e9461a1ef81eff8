#pragma once
// The moss painters: the carpet strip that grows along a surface (under a
// worker's shelf, along a window top or a screen edge), a hanging strand, a
// moss bridge between two windows, a pad woven on a vine, and three tiny
// seasonal sprites (a blossom petal, autumn leaves, a snowflake). Each moss
// object's seed keeps its look; the painted sprites are made anew on every
// call, and the callers keep them.

#include "Image.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace MossArt {

// A moss strip max(lengthPx, 4) × 14 whose base line is row 3 (from the
// bottom); the rows below hang under it. `density` (about 0 to 1) thickens
// and decorates it; `night` lights the mushroom caps; `dry` browns it and
// thins it to at most 0.3; `snow` frosts its top. The same arguments always
// give the same picture.
std::shared_ptr<const Image> carpet(int lengthPx, double density, std::uint64_t seed, bool night, bool dry, bool snow);
// A strand 7 × max(lengthPx, 4) hanging from its top row, the clump it hangs
// from at the top; `bloom` opens a flower at its lower end.
std::shared_ptr<const Image> strand(int lengthPx, std::uint64_t seed, bool bloom);
// A mossy plank bridge max(lengthPx, 8) × 12 with a sagging vine rail; a
// flower in its middle by day, a glowing mushroom at night.
std::shared_ptr<const Image> bridge(int lengthPx, std::uint64_t seed, bool night);
// A small mossy plank platform, 19 × 9.
std::shared_ptr<const Image> pad(std::uint64_t seed, bool night);

// Made once, on first use, and shared for the life of the process.
const std::shared_ptr<const Image>& petal();                      // 3 × 2
const std::vector<std::shared_ptr<const Image>>& autumnLeaves();  // three of 4 × 4
const std::shared_ptr<const Image>& snowflake();                  // 3 × 3

}  // namespace MossArt
