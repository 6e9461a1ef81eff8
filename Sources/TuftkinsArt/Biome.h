#pragma once
// The style of a floating island and of the house built on it. A village house
// stores its biome as the raw text, and every painter cache key for a biome
// starts with it, so the texts never change.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

class Biome {
public:
    // In declaration order, which is also the order of allCases.
    enum Case : std::uint8_t { meadow, snow, desert, jungle, glowshroom, crystal, cherry, autumn, sky };

    // The look of a worker's shelf, in the model's declared order; callers pass
    // the model's style by its ordinal, since the painters do not see the model.
    enum class ShelfStyle : std::uint8_t { plank, stone, leaf, cloud, mushroom, branch, swing, basket, carpet, treehouse, snail };

    constexpr Biome(Case value) : value_(value) {}  // NOLINT: a case is a biome
    constexpr operator Case() const { return value_; }

    std::string_view rawValue() const;
    // The case whose raw text is exactly `raw` (case-sensitive, untrimmed); none otherwise.
    static std::optional<Biome> fromRawValue(std::string_view raw);
    static const std::array<Biome, 9>& allCases();

    // The biome of a work site. Stone, leaf, cloud and mushroom shelves force
    // theirs; the others draw from a list that the season lengthens, by the seed
    // taken as an unsigned remainder. Months outside 1 to 12 add no season.
    static Biome pick(ShelfStyle style, std::uint64_t seed, int month);

private:
    Case value_;
};

template <>
struct std::hash<Biome> {
    std::size_t operator()(Biome biome) const noexcept { return static_cast<std::size_t>(static_cast<Biome::Case>(biome)); }
};
