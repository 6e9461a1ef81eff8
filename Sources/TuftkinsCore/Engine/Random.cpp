#include "Engine/Random.h"

#include <cmath>
#include <cstdlib>

namespace {
// 64 x 64 -> 128-bit products for the bounded draw.
__extension__ typedef unsigned __int128 Wide;

// Draws with broken preconditions are programming errors: stop at once rather
// than hand back a value that is silently wrong.
[[noreturn]] void preconditionFailed() { std::abort(); }
}

std::uint64_t SplitMix64::next()
{
    state += 0x9E3779B97F4A7C15ull;
    std::uint64_t z = state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

std::uint64_t SplitMix64::bounded(std::uint64_t n)
{
    if (n == 0)
        preconditionFailed();
    Wide m = static_cast<Wide>(next()) * n;
    auto low = static_cast<std::uint64_t>(m);
    if (low < n) {
        const std::uint64_t t = (0 - n) % n;  // (2^64 - n) mod n
        while (low < t) {
            m = static_cast<Wide>(next()) * n;
            low = static_cast<std::uint64_t>(m);
        }
    }
    return static_cast<std::uint64_t>(m >> 64);
}

std::int64_t SplitMix64::integer(std::int64_t lo, std::int64_t hi)
{
    if (lo > hi)
        preconditionFailed();
    const std::uint64_t count = static_cast<std::uint64_t>(hi) - static_cast<std::uint64_t>(lo) + 1;
    if (count == 0)  // the whole 64-bit range
        return static_cast<std::int64_t>(next());
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(lo) + bounded(count));
}

double SplitMix64::range(double lo, double hi)
{
    const double width = hi - lo;
    if (!(lo <= hi) || !std::isfinite(width))
        preconditionFailed();
    constexpr std::uint64_t two53 = 1ull << 53;
    const std::uint64_t k = bounded(two53 + 1);
    if (k == two53)
        return hi;
    return lo + width * (static_cast<double>(k) * 0x1p-53);
}

double SplitMix64::halfOpen(double lo, double hi)
{
    if (!(lo < hi))
        preconditionFailed();
    for (;;) {
        const std::uint64_t k = next() & ((1ull << 53) - 1);
        const double v = (hi - lo) * (static_cast<double>(k) * 0x1p-53) + lo;
        if (v != hi)
            return v;
    }
}
