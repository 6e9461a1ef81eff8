#include "Stipple.h"

#include <array>
#include <cstdint>

namespace stage {

namespace {

// The classic recursive Bayer matrix: every run of thresholds 0…k lies
// evenly spread over the block.
constexpr std::array<std::uint8_t, 64> bayer8{
    0,  32, 8,  40, 2,  34, 10, 42,
    48, 16, 56, 24, 50, 18, 58, 26,
    12, 44, 4,  36, 14, 46, 6,  38,
    60, 28, 52, 20, 62, 30, 54, 22,
    3,  35, 11, 43, 1,  33, 9,  41,
    51, 19, 59, 27, 49, 17, 57, 25,
    15, 47, 7,  39, 13, 45, 5,  37,
    63, 31, 55, 23, 61, 29, 53, 21,
};

// The same spread in one dimension: rows 0…k of every eight lie evenly.
constexpr std::array<std::uint8_t, 8> bayerRows{0, 4, 2, 6, 1, 5, 3, 7};

}  // namespace

bool stippleKeeps(int alpha, int x, int y)
{
    // Negative device coordinates (a picture partly off the canvas) keep
    // the same period: & 7 is x mod 8 in two's complement.
    const int threshold = bayer8[static_cast<std::size_t>((y & 7) * 8 + (x & 7))];
    // Kept when alpha / 255 > (threshold + ½) / 64.
    return alpha * 128 > (2 * threshold + 1) * 255;
}

bool fadeKeeps(int alpha, int y)
{
    const int threshold = bayerRows[static_cast<std::size_t>(y & 7)];
    // Kept when alpha / 255 > (threshold + ½) / 8.
    return alpha * 16 > (2 * threshold + 1) * 255;
}

}  // namespace stage
