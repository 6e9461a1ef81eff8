#pragma once
// A small grid of optional 0xRRGGBB colours that every procedural sprite is
// painted on. Drawing takes x from the left and y counted up from the bottom
// row; cells are stored top row first. A cell is either empty (transparent) or
// an opaque colour. Writes outside the grid are skipped cell by cell, and the
// rounding and end rules of each shape are fixed, because other painters rely
// on the result cell for cell.

#include "Image.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

class PixelCanvas {
public:
    using Cell = std::optional<std::uint32_t>;
    struct Point {
        double x = 0;
        double y = 0;
    };

    // Every cell empty; a size below 1 becomes 1, so there is always a picture.
    PixelCanvas(int width, int height);

    int w() const { return w_; }
    int h() const { return h_; }
    // The cells, top row first; cell (x, y) is at (h - 1 - y) * w + x. Painters
    // may walk them to recolour or test every cell.
    std::span<Cell> px() { return px_; }
    std::span<const Cell> px() const { return px_; }

    void set(int x, int y, std::uint32_t colour)
    {
        if (x >= 0 && x < w_ && y >= 0 && y < h_)
            px_[index(x, y)] = colour;
    }
    // None for an empty cell or one outside the canvas.
    Cell get(int x, int y) const
    {
        if (x >= 0 && x < w_ && y >= 0 && y < h_)
            return px_[index(x, y)];
        return std::nullopt;
    }

    // Columns x … x + width − 1 of rows y … y + height − 1.
    void rect(int x, int y, int width, int height, std::uint32_t colour);
    // Row y from min(x0, x1) to max(x0, x1), both ends included.
    void hspan(int x0, int x1, int y, std::uint32_t colour);
    // Column x from min(y0, y1) to max(y0, y1), both ends included.
    void vspan(int x, int y0, int y1, std::uint32_t colour);
    // A run of `width` cells stamped at evenly spaced points from one end to the other.
    void line(double x0, double y0, double x1, double y1, std::uint32_t colour, int width = 1);
    // Filled by scanlines through the row centres.
    void triangle(Point a, Point b, Point c, std::uint32_t colour);
    // The upper half of an ellipse standing on row baseY.
    void dome(double cx, int baseY, double rx, double ry, std::uint32_t colour);
    // A filled ellipse, lit on the upper left and shaded on the lower right and bottom.
    void blob(double cx, double cy, double rx, double ry, std::uint32_t base, std::optional<std::uint32_t> light,
              std::optional<std::uint32_t> shade);
    // Darkens every painted cell with an empty or missing left, right, lower or upper neighbour.
    void outline(double factor);
    // Red and green times the factor; blue keeps a quarter of what the factor removes,
    // so outlines lean toward blue.
    static std::uint32_t darken(std::uint32_t colour, double factor);
    // Each of red, green and blue times the factor, clamped to 0 … 255 and
    // truncated; bits above the three bytes are dropped.
    static std::uint32_t scale(std::uint32_t colour, double factor);

    // One image pixel per cell: opaque colours, transparent empty cells.
    std::shared_ptr<const Image> image() const;

    bool operator==(const PixelCanvas&) const = default;

private:
    std::size_t index(int x, int y) const
    {
        return static_cast<std::size_t>(h_ - 1 - y) * static_cast<std::size_t>(w_) + static_cast<std::size_t>(x);
    }
    // Fills row y from column x0 to x1 (x0 <= x1), clipped.
    void fillRow(long long x0, long long x1, long long y, std::uint32_t colour);

    int w_ = 1;
    int h_ = 1;
    std::vector<Cell> px_;
};

// The two conversions the painters use: toward zero, and to nearest with halves away
// from zero. Values beyond any canvas are clamped so that a wild argument still draws
// nothing instead of overflowing; NaN gives 0.
namespace ArtMath {
int truncate(double v);
int roundHalfAway(double v);
}
