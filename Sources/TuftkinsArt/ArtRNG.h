#pragma once
// The painters' generator: a 64-bit linear congruential generator whose exact
// sequence is part of every painted picture, so the same seed paints the same
// sprite on every run and every machine.

#include <cstdint>

struct ArtRNG {
    std::uint64_t s = 0;  // the state; a new generator starts at its seed

    explicit ArtRNG(std::uint64_t seed) : s(seed) {}

    // Advances the state and returns a real in [0, 1) built from its top 53 bits.
    double next()
    {
        s = s * 6364136223846793005ULL + 1442695040888963407ULL;  // wraps modulo 2^64
        return static_cast<double>(s >> 11) * 0x1.0p-53;
    }
};
