#pragma once
// Particle emitters: cells that are born at a rate from a point, line,
// rectangle or circle, fly with a velocity in a cone of directions under a
// constant acceleration, spin, grow and fade, and die after their lifetime.
// Every random spread comes from a seeded generator, and a particle's state
// is a function of its birth values and its age, so the same seed and the
// same media times give the same particles however the time was stepped.

#include "Geometry.h"

#include <cstdint>
#include <memory>
#include <vector>

class Image;

namespace stage {

// SplitMix64: small, fast and the same on every machine.
class RandomSource {
public:
    explicit RandomSource(std::uint64_t seed = 0) : state_(seed) {}
    std::uint64_t next();
    // Uniform in [0, 1).
    double unit() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }
    // Uniform in [lo, hi).
    double range(double lo, double hi) { return lo + (hi - lo) * unit(); }
    // Uniform in [centre − spread, centre + spread).
    double around(double centre, double spread) { return spread == 0 ? centre : range(centre - spread, centre + spread); }

private:
    std::uint64_t state_;
};

struct EmitterCell {
    std::shared_ptr<const Image> contents;
    double birthRate = 0;  // particles per second
    double lifetime = 0, lifetimeRange = 0;
    double velocity = 0, velocityRange = 0;
    double emissionLongitude = 0;  // direction in radians, 0 along +x, π/2 up
    double emissionRange = 0;      // the full angle of the cone around it
    double xAcceleration = 0, yAcceleration = 0;
    double spin = 0, spinRange = 0;  // radians per second
    double scale = 1, scaleRange = 0, scaleSpeed = 0;
    double alpha = 1, alphaSpeed = 0;
    bool smooth = false;  // nearest-neighbour unless set
    bool operator==(const EmitterCell&) const = default;
};

enum class EmitterShape { point, line, rectangle, circle };

struct EmitterConfig {
    std::vector<EmitterCell> cells;
    Point position;  // in the emitter layer's bounds space
    Size size;
    EmitterShape shape = EmitterShape::point;
    double birthRate = 1;  // multiplies every cell's rate; 0 stops births, the living fly on
    bool operator==(const EmitterConfig&) const = default;
};

struct Particle {
    int cell = 0;
    double born = 0;  // media time
    double lifetime = 0;
    Point origin;
    Point velocity;
    double spin = 0;
    double scale = 1;

    Point positionAt(double age, const EmitterCell& c) const
    {
        return {origin.x + velocity.x * age + 0.5 * c.xAcceleration * age * age,
                origin.y + velocity.y * age + 0.5 * c.yAcceleration * age * age};
    }
    bool operator==(const Particle&) const = default;
};

// The living particles of one emitter layer, advanced on the media clock.
class EmitterSimulation {
public:
    explicit EmitterSimulation(std::uint64_t seed) : random_(seed) {}

    // Births every particle due up to `time` and drops those whose lifetime
    // has passed. The first call starts the clock and births nothing; a time
    // earlier than the last one changes nothing.
    void advance(const EmitterConfig& config, double time);

    const std::vector<Particle>& particles() const { return particles_; }
    bool started() const { return started_; }
    double time() const { return time_; }

private:
    RandomSource random_;
    std::vector<Particle> particles_;
    std::vector<double> budget_;  // fractional births owed per cell
    double time_ = 0;
    bool started_ = false;
};

}  // namespace stage
