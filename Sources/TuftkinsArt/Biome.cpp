#include "Biome.h"

namespace {

constexpr std::string_view biomeRawTexts[] = {"meadow",     "snow",    "desert", "jungle", "glowshroom",
                                              "crystal",    "cherry",  "autumn", "sky"};

}  // namespace

std::string_view Biome::rawValue() const { return biomeRawTexts[value_]; }

std::optional<Biome> Biome::fromRawValue(std::string_view raw)
{
    for (Biome biome : allCases())
        if (biome.rawValue() == raw)
            return biome;
    return std::nullopt;
}

const std::array<Biome, 9>& Biome::allCases()
{
    static constexpr std::array<Biome, 9> cases = {meadow, snow, desert, jungle, glowshroom, crystal, cherry, autumn, sky};
    return cases;
}

Biome Biome::pick(ShelfStyle style, std::uint64_t seed, int month)
{
    switch (style) {
    case ShelfStyle::stone: return crystal;
    case ShelfStyle::leaf: return jungle;
    case ShelfStyle::cloud: return sky;
    case ShelfStyle::mushroom: return glowshroom;
    default: break;
    }
    // Meadow twice so that plain shelves most often get the plainest island.
    std::array<Case, 9> list = {meadow, meadow, desert, jungle, autumn, cherry, snow};
    std::size_t length = 7;
    auto season = [&](Case c) {
        list[length++] = c;
        list[length++] = c;
    };
    if (month == 12 || month == 1 || month == 2)
        season(snow);
    else if (month >= 3 && month <= 5)
        season(cherry);
    else if (month >= 9 && month <= 11)
        season(autumn);
    return list[static_cast<std::size_t>(seed % length)];
}
