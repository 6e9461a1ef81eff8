#pragma once
// The moss painters. Only the carpet is here so far: the strip of moss that
// grows along a surface (under a worker's shelf, along a window top).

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

// ---- Seasonal sprites that drift down from vines, branches and the hanging home ----
// A blossom petal, 3 × 2, made once and shared.
const std::shared_ptr<const Image>& petal();
// Three small autumn leaves (orange, red, yellow), 4 × 4 each, made once and shared.
const std::vector<std::shared_ptr<const Image>>& autumnLeaves();
// A snowflake, 3 × 3, made once and shared.
const std::shared_ptr<const Image>& snowflake();

}  // namespace MossArt
