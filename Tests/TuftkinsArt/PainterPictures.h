#pragma once
// Expected painter output written as the art reads: rows of letters, top row
// first, with a legend from letter to colour. A painter that ends with an
// outline is compared with the rows after the same outline rule.

#include "CanvasRows.h"
#include "Image.h"
#include "PixelCanvas.h"

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

enum class Rim { none, plain, keepWhite };

// The picture of rows (every legend letter opaque, anything else clear), with the
// outline pass at `factor` when a rim is asked for.
inline std::shared_ptr<const Image> drawn(std::initializer_list<std::string_view> rows,
                                          std::initializer_list<PaletteEntry> legend, Rim rim = Rim::none,
                                          double factor = 0.7)
{
    PixelCanvas canvas = CanvasRows::canvas(std::span(rows.begin(), rows.size()), std::span(legend.begin(), legend.size()));
    if (rim == Rim::plain)
        canvas.outline(factor);
    else if (rim == Rim::keepWhite)
        CanvasRows::outlineKeepingWhite(canvas, factor);
    return canvas.image();
}

// Every pixel as hex, one string per row, so a failed comparison points at the row.
inline std::vector<std::string> hexRows(const Image& image)
{
    std::vector<std::string> rows;
    rows.push_back(std::to_string(image.width()) + "x" + std::to_string(image.height()));
    for (int y = 0; y < image.height(); ++y) {
        std::string row;
        for (int x = 0; x < image.width(); ++x) {
            char cell[10];
            std::snprintf(cell, sizeof cell, "%08X ", image.pixel(x, y));
            row += cell;
        }
        rows.push_back(row);
    }
    return rows;
}
