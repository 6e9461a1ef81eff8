#pragma once
// The focus garden's wooden planter with its row of plants, as pixels.
// Coordinates count x from the left and y up from the bottom row.

#include "PixelCanvas.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace FocusGardenArt {

inline constexpr int width = 80;
inline constexpr int height = 19;

// A harvested plant as drawn: its kind (0 daisy ... 5 little pine) and stage.
struct PlantLook {
    std::int64_t kind = 0;
    std::int64_t stage = 1;
    bool operator==(const PlantLook&) const = default;
};

// The seedling of the focus phase going on.
struct Growing {
    std::int64_t kind = 0;
    std::int64_t stage = 0;
    bool droop = false;
    bool operator==(const Growing&) const = default;
};

// The planter: the newest eight plants (seven and the seedling while one
// grows), every harvested plant drooping when the garden is thirsty.
PixelCanvas planter(const std::vector<PlantLook>& plants, const std::optional<Growing>& growing, bool thirsty);

// One plant standing on (x, y).
void plant(PixelCanvas& canvas, int x, int y, std::int64_t kind, std::int64_t stage, bool droop);

}  // namespace FocusGardenArt
