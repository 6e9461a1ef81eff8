#pragma once
// The garden's sound cues. Until they are built the base class is the null
// object and nothing plays.

#include <cstdint>

class GardenSounds {
public:
    enum class Cue : std::uint8_t { sprout, bloom, fruit, milestone, house, gem };
    virtual ~GardenSounds() = default;
    virtual void play(Cue) {}
};
