#pragma once
// Randomness from the operating system, for the world's seed and the
// application's own chances.

#include <cstdint>

// Eight bytes from getrandom(2) read as one unsigned 64-bit number.
std::uint64_t systemRandom64();
