#pragma once
// The status item's logo: a creature face on a tuft of moss, 11 × 9 pixels,
// in three variants. The idle face; a working one whose stem grows one pixel
// taller between two more leaves; a waiting one with a small lantern beside it.

#include "Image.h"
#include "PixelCanvas.h"

#include <array>
#include <cstdint>
#include <memory>

namespace MenuLogo {

enum class State : std::uint8_t { idle, working, waiting };

inline constexpr int columns = 11;
inline constexpr int rows = 9;
// Screen pixels per logo pixel.
inline constexpr int scale = 2;

// The logo's pixels, y counted from the bottom row.
PixelCanvas pixels(State state);
// The logo at `scale` screen pixels per logo pixel (22 × 18).
std::shared_ptr<const Image> image(State state);

// Hands out one image per state, made on first use, so that callers can tell
// a change of state by comparing the pointers.
class Cache {
public:
    const std::shared_ptr<const Image>& image(State state);

private:
    std::array<std::shared_ptr<const Image>, 3> images_;
};

}  // namespace MenuLogo
