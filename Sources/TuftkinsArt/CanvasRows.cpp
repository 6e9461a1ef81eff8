#include "CanvasRows.h"

#include <algorithm>
#include <vector>

namespace CanvasRows {

PixelCanvas canvas(std::span<const std::string_view> rows, std::span<const PaletteEntry> palette)
{
    std::size_t width = 0;
    for (std::string_view row : rows)
        width = std::max(width, TextRows::length(row));
    const int w = static_cast<int>(width);
    const int h = static_cast<int>(rows.size());
    PixelCanvas out(w, h);
    const std::vector<std::uint32_t> pixels = TextRows::paint(rows, palette, w);
    for (int row = 0; row < h; ++row)
        for (int x = 0; x < w; ++x)
            if (std::uint32_t p = pixels[static_cast<std::size_t>(row) * width + static_cast<std::size_t>(x)]; p != 0)
                out.set(x, h - 1 - row, p & 0xFFFFFFu);
    return out;
}

void outlineKeepingWhite(PixelCanvas& canvas, double factor)
{
    std::vector<bool> white(canvas.px().size());
    for (std::size_t i = 0; i < white.size(); ++i)
        white[i] = canvas.px()[i] == 0xFFFFFFu;
    canvas.outline(factor);
    for (std::size_t i = 0; i < white.size(); ++i)
        if (white[i])
            canvas.px()[i] = 0xFFFFFFu;
}

}  // namespace CanvasRows
