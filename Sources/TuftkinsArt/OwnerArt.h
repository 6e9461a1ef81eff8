#pragma once
// Painters of the things that carry an owner's colour.

#include "Image.h"

#include <cstdint>
#include <memory>
#include <string_view>

namespace OwnerArt {

// A small pennant in the colour 0xRRGGBB on a dark pole, 5 × 5.
std::shared_ptr<const Image> pennant(std::uint32_t colour);
// The colour 0xRRGGBB of an owner's name, one of eight, the same for equal
// names on every run: a hash of the name's Unicode scalars (UTF-8 read as
// such) picks it.
std::uint32_t color(std::string_view owner);

// The owner's own colour (0xRRGGBB), one of eight, picked by a hash of the
// name's Unicode scalars (UTF-8); equal names always get the same colour.
std::uint32_t color(std::string_view owner);

}  // namespace OwnerArt
