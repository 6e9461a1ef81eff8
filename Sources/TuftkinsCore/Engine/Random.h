#pragma once
// The world's one random generator. Every behavioural choice of the model
// draws from it, so the order of draws is behaviour and a fixed seed replays
// a run exactly.

#include <cstdint>
#include <utility>
#include <vector>

struct SplitMix64 {
    std::uint64_t state = 0;

    SplitMix64() = default;
    explicit SplitMix64(std::uint64_t seed) : state(seed) {}

    std::uint64_t next();
    // Uniform integer in [0, n), n > 0: multiply-and-reject without division
    // in the common case.
    std::uint64_t bounded(std::uint64_t n);
    // Uniform integer in the closed range [lo, hi], lo <= hi.
    std::int64_t integer(std::int64_t lo, std::int64_t hi);
    // Uniform double in the closed interval [lo, hi]; lo <= hi and a finite
    // width are the caller's obligation.
    double range(double lo, double hi);
    // Uniform double in the half-open interval [lo, hi); lo < hi.
    double halfOpen(double lo, double hi);
    // Index of a random element of a list of `count` > 0 elements.
    std::size_t pick(std::size_t count) { return static_cast<std::size_t>(bounded(count)); }

    // Front-to-back shuffle: for i in 0..n-2 swap i with i + bounded(n - i).
    template <class T>
    void shuffle(std::vector<T>& items)
    {
        const std::size_t n = items.size();
        if (n < 2)
            return;
        for (std::size_t i = 0; i + 1 < n; ++i) {
            const std::size_t j = i + static_cast<std::size_t>(bounded(n - i));
            if (j != i)
                std::swap(items[i], items[j]);
        }
    }

    bool operator==(const SplitMix64&) const = default;
};
