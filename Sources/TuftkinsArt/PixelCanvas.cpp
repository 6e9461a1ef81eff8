#include "PixelCanvas.h"

#include <algorithm>
#include <cmath>

namespace ArtMath {

namespace {
// Far beyond any canvas, yet sums of a few such values still fit a long long.
constexpr double limit = 1 << 30;
}

int truncate(double v)
{
    if (!(v == v))
        return 0;
    return static_cast<int>(std::clamp(v, -limit, limit));
}

int roundHalfAway(double v)
{
    if (!(v == v))
        return 0;
    return static_cast<int>(std::round(std::clamp(v, -limit, limit)));
}

}  // namespace ArtMath


PixelCanvas::PixelCanvas(int width, int height)
    : w_(std::max(1, width)), h_(std::max(1, height)),
      px_(static_cast<std::size_t>(w_) * static_cast<std::size_t>(h_))
{
}

void PixelCanvas::fillRow(long long x0, long long x1, long long y, std::uint32_t colour)
{
    if (y < 0 || y >= h_)
        return;
    x0 = std::max(x0, 0LL);
    x1 = std::min(x1, static_cast<long long>(w_) - 1);
    if (x0 > x1)
        return;
    Cell* row = px_.data() + static_cast<std::size_t>(h_ - 1 - y) * static_cast<std::size_t>(w_);
    std::fill(row + x0, row + x1 + 1, Cell(colour));
}

void PixelCanvas::rect(int x, int y, int width, int height, std::uint32_t colour)
{
    if (width <= 0 || height <= 0)
        return;
    long long top = std::min(static_cast<long long>(y) + height - 1, static_cast<long long>(h_) - 1);
    for (long long row = std::max<long long>(y, 0); row <= top; ++row)
        fillRow(x, static_cast<long long>(x) + width - 1, row, colour);
}

void PixelCanvas::hspan(int x0, int x1, int y, std::uint32_t colour)
{
    fillRow(std::min(x0, x1), std::max(x0, x1), y, colour);
}

void PixelCanvas::vspan(int x, int y0, int y1, std::uint32_t colour)
{
    if (x < 0 || x >= w_)
        return;
    int top = std::min(std::max(y0, y1), h_ - 1);
    for (int y = std::max(std::min(y0, y1), 0); y <= top; ++y)
        px_[index(x, y)] = colour;
}

void PixelCanvas::line(double x0, double y0, double x1, double y1, std::uint32_t colour, int width)
{
    if (width <= 0)
        return;
    double dx = x1 - x0;
    double dy = y1 - y0;
    int n = ArtMath::truncate(std::max(std::abs(dx), std::abs(dy)));
    if (n < 1)
        n = 1;
    int q = width / 2;
    for (int i = 0; i <= n; ++i) {
        double t = static_cast<double>(i) / n;
        double x = dx * t + x0;
        double y = t * dy + y0;
        long long start = static_cast<long long>(ArtMath::truncate(x)) - q;
        fillRow(start, start + width - 1, ArtMath::truncate(y), colour);
    }
}

void PixelCanvas::triangle(Point a, Point b, Point c, std::uint32_t colour)
{
    // A stable sort of three by y: equal heights keep the order they were passed in.
    Point p[3] = {a, b, c};
    std::stable_sort(p, p + 3, [](const Point& l, const Point& r) { return l.y < r.y; });
    const Point& A = p[0];
    const Point& B = p[1];
    const Point& C = p[2];
    if (!(C.y > A.y))
        return;
    int first = std::max(ArtMath::roundHalfAway(A.y), -1);
    int last = std::min(ArtMath::roundHalfAway(C.y), h_);
    for (int r = first; r <= last; ++r) {
        double yc = r + 0.5;
        if (!(A.y <= yc && yc <= C.y))
            continue;
        double xl = (yc - A.y) * (C.x - A.x) / (C.y - A.y) + A.x;
        double xs;
        if (yc < B.y)
            xs = B.y > A.y ? (B.x - A.x) * (yc - A.y) / (B.y - A.y) + A.x : B.x;
        else
            xs = C.y > B.y ? (yc - B.y) * (C.x - B.x) / (C.y - B.y) + B.x : B.x;
        int lo = ArtMath::roundHalfAway(std::min(xl, xs));
        int hi = ArtMath::roundHalfAway(std::max(xl, xs));
        // Where the edges meet the row still gets two cells.
        if (lo == hi)
            fillRow(static_cast<long long>(lo) - 1, lo, r, colour);
        else
            fillRow(lo, static_cast<long long>(hi) - 1, r, colour);
    }
}

void PixelCanvas::dome(double cx, int baseY, double rx, double ry, std::uint32_t colour)
{
    int top = std::min(ArtMath::truncate(baseY + ry), h_ - 1);
    for (int r = std::max(baseY, 0); r <= top; ++r) {
        double t = (r - baseY + 0.5) / ry;
        if (!(t <= 1))
            continue;
        double half = std::sqrt(1 - t * t) * rx;
        int lo = ArtMath::roundHalfAway(cx - half);
        int hi = ArtMath::roundHalfAway(cx + half);
        if (lo == hi)
            fillRow(static_cast<long long>(lo) - 1, lo, r, colour);
        else
            fillRow(lo, static_cast<long long>(hi) - 1, r, colour);
    }
}

void PixelCanvas::blob(double cx, double cy, double rx, double ry, std::uint32_t base,
                       std::optional<std::uint32_t> light, std::optional<std::uint32_t> shade)
{
    int y0 = std::max(ArtMath::truncate(cy - ry - 1), 0);
    int y1 = std::min(ArtMath::truncate(cy + ry + 1), h_ - 1);
    int x0 = std::max(ArtMath::truncate(cx - rx - 1), 0);
    int x1 = std::min(ArtMath::truncate(cx + rx + 1), w_ - 1);
    for (int y = y0; y <= y1; ++y) {
        double v = (y + 0.5 - cy) / ry;
        for (int x = x0; x <= x1; ++x) {
            double u = (x + 0.5 - cx) / rx;
            if (!(u * u + v * v <= 1))
                continue;
            std::uint32_t colour = base;
            if (light && -0.6 * u + 0.8 * v > 0.45)
                colour = *light;
            if (shade && (0.5 * u - 0.85 * v > 0.62 || v < -0.45))
                colour = *shade;
            px_[index(x, y)] = colour;
        }
    }
}

void PixelCanvas::outline(double factor)
{
    // Darkening never empties a cell, so testing neighbours on the canvas as it is
    // being changed gives the same rim as testing a copy.
    auto empty = [this](int x, int y) { return !px_[index(x, y)].has_value(); };
    for (int y = 0; y < h_; ++y) {
        for (int x = 0; x < w_; ++x) {
            Cell& cell = px_[index(x, y)];
            if (!cell)
                continue;
            bool rim = x == 0 || x == w_ - 1 || y == 0 || y == h_ - 1 || empty(x - 1, y) || empty(x + 1, y) ||
                       empty(x, y - 1) || empty(x, y + 1);
            if (rim)
                cell = darken(*cell, factor);
        }
    }
}

std::uint32_t PixelCanvas::darken(std::uint32_t colour, double factor)
{
    double r = (colour >> 16) & 0xFF;
    double g = (colour >> 8) & 0xFF;
    double b = colour & 0xFF;
    auto channel = [](double v) { return static_cast<std::uint32_t>(std::clamp(ArtMath::truncate(v), 0, 255)); };
    std::uint32_t r2 = channel(r * factor);
    std::uint32_t g2 = channel(g * factor);
    std::uint32_t b2 = channel(std::min(b * ((1 - factor) * 0.25 + factor), 255.0));
    return r2 * 65536 + g2 * 256 + b2;
}

std::shared_ptr<const Image> PixelCanvas::image() const
{
    std::vector<std::uint32_t> pixels(px_.size(), 0);
    for (std::size_t i = 0; i < px_.size(); ++i)
        if (px_[i])
            pixels[i] = 0xFF000000u | (*px_[i] & 0xFFFFFFu);
    return Image::make(w_, h_, std::move(pixels));
}
