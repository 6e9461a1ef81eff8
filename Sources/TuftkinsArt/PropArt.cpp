#include "PropArt.h"

#include <algorithm>

namespace PropArt {

std::shared_ptr<const Image> image(std::span<const PixelRow> grid)
{
    std::size_t width = 0;
    for (const PixelRow& row : grid)
        width = std::max(width, row.size());
    if (width == 0)
        return Image::make(0, 0, {});
    std::vector<std::uint32_t> pixels(width * grid.size(), 0);
    for (std::size_t i = 0; i < grid.size(); ++i)
        for (std::size_t j = 0; j < grid[i].size(); ++j)
            if (const auto& v = grid[i][j])
                pixels[i * width + j] = 0xFF000000u | (*v & 0xFFFFFFu);
    return Image::make(static_cast<int>(width), static_cast<int>(grid.size()), std::move(pixels));
}

std::shared_ptr<const Image> image(std::span<const std::string_view> rows, std::span<const PaletteEntry> palette)
{
    std::size_t width = 0;
    for (std::string_view row : rows)
        width = std::max(width, TextRows::length(row));
    if (width == 0)
        return Image::make(0, 0, {});
    int w = static_cast<int>(width);
    return Image::make(w, static_cast<int>(rows.size()), TextRows::paint(rows, palette, w));
}

const std::array<std::shared_ptr<const Image>, 4>& butterflies()
{
    static const std::array<std::shared_ptr<const Image>, 4> sprites = [] {
        constexpr std::uint32_t wings[4][2] = {
            {0xFF8FBF, 0xFFD84A}, {0x6FB8F0, 0xFFFFFF}, {0xFFB35C, 0x7A4E2A}, {0xA98BEA, 0xFFE066}};
        std::array<std::shared_ptr<const Image>, 4> out;
        for (std::size_t i = 0; i < out.size(); ++i)
            out[i] = image({"a.a", "bkb", "a.a"}, {{"a", wings[i][0]}, {"b", wings[i][1]}, {"k", 0x2B2620}});
        return out;
    }();
    return sprites;
}

}  // namespace PropArt
