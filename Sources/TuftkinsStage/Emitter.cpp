#include "Emitter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace stage {

std::uint64_t RandomSource::next()
{
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

void EmitterSimulation::advance(const EmitterConfig& config, double time)
{
    // Cells taken away take their particles with them, even when no time passed.
    std::erase_if(particles_, [&](const Particle& p) { return p.cell >= static_cast<int>(config.cells.size()); });
    if (!started_) {
        started_ = true;
        time_ = time;
        return;
    }
    if (!(time > time_))
        return;
    const double dt = time - time_;
    budget_.resize(config.cells.size(), 0.0);
    // Births in order of their time across cells, so the draws of the
    // generator follow one fixed order.
    struct Birth {
        double at;
        int cell;
    };
    std::vector<Birth> births;
    for (std::size_t i = 0; i < config.cells.size(); ++i) {
        const double rate = std::max(0.0, config.cells[i].birthRate * config.birthRate);
        if (!(rate > 0) || !std::isfinite(rate))
            continue;
        double& owed = budget_[i];
        owed += rate * dt;
        const double whole = std::floor(owed);
        // Keep the count sane after a long pause: at most a lifetime's worth.
        const double cap = std::ceil(rate * std::max(config.cells[i].lifetime + config.cells[i].lifetimeRange, 0.0)) + 1;
        const int count = static_cast<int>(std::min(whole, cap));
        for (int k = 0; k < count; ++k) {
            // The moment the owed births crossed the whole number j; after a
            // capped pause only the latest births happen.
            const double j = whole - k;
            births.push_back({time - (owed - j) / rate, static_cast<int>(i)});
        }
        owed -= whole;
    }
    std::stable_sort(births.begin(), births.end(), [](const Birth& a, const Birth& b) { return a.at < b.at; });
    for (const Birth& b : births) {
        const EmitterCell& c = config.cells[static_cast<std::size_t>(b.cell)];
        Particle p;
        p.cell = b.cell;
        p.born = b.at;
        p.lifetime = std::max(0.0, random_.around(c.lifetime, c.lifetimeRange));
        switch (config.shape) {
        case EmitterShape::point:
            p.origin = config.position;
            break;
        case EmitterShape::line:
            p.origin = {random_.around(config.position.x, config.size.width / 2), config.position.y};
            break;
        case EmitterShape::rectangle:
            p.origin = {random_.around(config.position.x, config.size.width / 2),
                        random_.around(config.position.y, config.size.height / 2)};
            break;
        case EmitterShape::circle: {
            const double r = config.size.width / 2 * std::sqrt(random_.unit());
            const double a = random_.range(0, 2 * std::numbers::pi);
            p.origin = {config.position.x + r * std::cos(a), config.position.y + r * std::sin(a)};
            break;
        }
        }
        const double speed = random_.around(c.velocity, c.velocityRange);
        const double angle = random_.around(c.emissionLongitude, c.emissionRange / 2);
        p.velocity = {speed * std::cos(angle), speed * std::sin(angle)};
        p.spin = random_.around(c.spin, c.spinRange);
        p.scale = std::max(0.0, random_.around(c.scale, c.scaleRange));
        particles_.push_back(p);
    }
    time_ = time;
    std::erase_if(particles_, [&](const Particle& p) { return time - p.born >= p.lifetime; });
}

}  // namespace stage
