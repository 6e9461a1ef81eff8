#pragma once
// Painters of the things that carry an owner's colour.

#include "Image.h"

#include <cstdint>
#include <memory>

namespace OwnerArt {

// A small pennant in the colour 0xRRGGBB on a dark pole, 5 × 5.
std::shared_ptr<const Image> pennant(std::uint32_t colour);

}  // namespace OwnerArt
