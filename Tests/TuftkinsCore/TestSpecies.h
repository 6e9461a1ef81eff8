#pragma once
// Small species fixtures for tests of the model.

#include "Engine/Species.h"

#include <string>
#include <vector>

namespace TestSpecies {

// A mask of `w` x `h` with the given rows filled (top row is 0).
inline SpeciesInfo::Mask rowsFilled(std::int64_t w, std::int64_t h, std::int64_t firstRow, std::int64_t opaquePerRow)
{
    SpeciesInfo::Mask mask(static_cast<std::size_t>(w * h), false);
    for (std::int64_t r = firstRow; r < h; ++r)
        for (std::int64_t c = 0; c < opaquePerRow && c < w; ++c)
            mask[static_cast<std::size_t>(r * w + c)] = true;
    return mask;
}

inline SpeciesInfo make(SpeciesInfo::Animations animations, std::vector<SpeciesInfo::Mask> masks = {},
                        std::int64_t w = 32, std::int64_t h = 32, double scale = 2.7, std::string id = "testkin")
{
    return SpeciesInfo(id, "Testkin", "moss", w, h, scale, std::move(animations), std::move(masks), 70, 1, 1, "",
                       "", false, "sparkle");
}

// A 32x32 species with one-frame idle and a few timed animations.
inline SpeciesInfo basic()
{
    SpeciesInfo::Animations a;
    a["idle"] = {{0, 1}, {0.5, 0.5}};
    a["walk"] = {{2, 3, 4, 5}, {0.1, 0.1, 0.1, 0.1}};
    a["react"] = {{6, 7}, {0.2, 0.2}};
    a["jump"] = {{8}, {0.3}};
    a["fall"] = {{9}, {0.3}};
    a["crouch"] = {{10, 11}, {0.05, 0.05}};
    std::vector<SpeciesInfo::Mask> masks(12, rowsFilled(32, 32, 8, 32));
    return make(std::move(a), std::move(masks));
}

}  // namespace TestSpecies
