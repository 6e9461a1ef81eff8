#pragma once
// The shared back end of the prop painters: a grid of optional 0xRRGGBB values,
// or text rows with a palette, turned into an image with one pixel per cell.
// Unlike the effect builder, the longest row sets the width; shorter rows are
// transparent on the right.

#include "Image.h"
#include "TextRows.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace PropArt {

using PixelRow = std::vector<std::optional<std::uint32_t>>;

// Row 0 is the top; only the low 24 bits of a value show. A grid without rows or
// with only empty rows has no picture and gives an empty image.
std::shared_ptr<const Image> image(std::span<const PixelRow> grid);
std::shared_ptr<const Image> image(std::span<const std::string_view> rows, std::span<const PaletteEntry> palette);
inline std::shared_ptr<const Image> image(std::initializer_list<std::string_view> rows,
                                          std::initializer_list<PaletteEntry> palette)
{
    return image(std::span(rows.begin(), rows.size()), std::span(palette.begin(), palette.size()));
}

// A 5 × 3 shooting star, bright head at the upper right and tail to the lower left; made once and shared.
const std::shared_ptr<const Image>& shootingStar();

// Four 3 × 3 butterflies (pink, sky blue, orange, violet), made once and shared.
const std::array<std::shared_ptr<const Image>, 4>& butterflies();

}  // namespace PropArt
