#pragma once
// Painters of the grove village's pieces.

#include "Image.h"

#include <cstdint>
#include <memory>

namespace VillageArt {

// The village footpath, max(widthPx, 4) × 3 (a width below 5 gives 4): a dark
// edge, a packed middle row with a paler stone every seventh pixel, and a few
// pebbles and grass tufts on top. The same width gives the same path.
std::shared_ptr<const Image> path(int widthPx);

// The travelling merchant, a hooded figure with a big pack, a pot, a lamp and
// a staff, 18 × 26; the frame's parity picks one of two walking steps.
std::shared_ptr<const Image> merchant(int frame);

// The amenities the merchant sells, in the model's purchase order.
enum class Item : std::uint8_t { lamps, well, spring, windmill, arch };

// An amenity: lamps 50 × 20, well 22 × 24, spring 40 × 12, windmill 26 × 50,
// arch 30 × 32. Night lights the lamps, the spring, the windmill's window and
// the arch; the frame's parity turns only the windmill's sails.
std::shared_ptr<const Image> item(Item item, bool night, int frame);

}  // namespace VillageArt
