#pragma once
// Pictures as text rows, top row first, so expected sprites read like the art:
// "." is a transparent pixel, a legend letter an opaque pixel of that colour,
// "?" any other opaque colour and "!" a pixel that is neither opaque nor clear.

#include "Image.h"
#include "PixelCanvas.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

using Legend = std::map<std::uint32_t, char>;  // 0xRRGGBB to letter

inline std::vector<std::string> picture(const Image& image, const Legend& legend)
{
    std::vector<std::string> rows;
    for (int y = 0; y < image.height(); ++y) {
        std::string row;
        for (int x = 0; x < image.width(); ++x) {
            std::uint32_t p = image.pixel(x, y);
            if (p == 0) {
                row += '.';
            } else if (Image::alphaOf(p) != 255) {
                row += '!';
            } else {
                auto it = legend.find(p & 0xFFFFFF);
                row += it == legend.end() ? '?' : it->second;
            }
        }
        rows.push_back(row);
    }
    return rows;
}

inline std::vector<std::string> picture(const PixelCanvas& canvas, const Legend& legend)
{
    return picture(*canvas.image(), legend);
}
