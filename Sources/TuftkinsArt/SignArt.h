#pragma once
// The placard a creature holds up on a stick: a framed board with a pixel
// symbol and no text. Painted anew on each call; the same sign always gives
// the same picture.

#include "Image.h"

#include <cstdint>
#include <memory>

namespace SignArt {

// The signs in the model's declared order; the painter uses the ordinal.
enum class Sign : std::uint8_t { battery, noSignal, meeting, bedtime, hungry, waiting };

// The sign's board, 15 × 17 for every sign.
std::shared_ptr<const Image> image(Sign sign);

}  // namespace SignArt
