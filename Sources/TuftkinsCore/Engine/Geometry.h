#pragma once
// Points, rectangles and horizontal ranges in global desktop points:
// origin at the bottom-left of the primary screen, y growing upwards.

#include <algorithm>
#include <cmath>
#include <vector>

struct Vec2 {
    double x = 0;
    double y = 0;

    static constexpr Vec2 zero() { return {0, 0}; }
    double length() const { return std::sqrt(x * x + y * y); }

    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(double k) const { return {x * k, y * k}; }
    constexpr Vec2& operator+=(Vec2 o) { x += o.x; y += o.y; return *this; }
    constexpr bool operator==(const Vec2&) const = default;
};

// x, y is the bottom-left corner; negative sizes are kept as given.
struct Rect {
    double x = 0;
    double y = 0;
    double w = 0;
    double h = 0;

    constexpr double minX() const { return x; }
    constexpr double maxX() const { return x + w; }
    constexpr double minY() const { return y; }
    constexpr double maxY() const { return y + h; }
    // Closed on the left and bottom, open on the right and top.
    constexpr bool contains(Vec2 p) const { return x <= p.x && p.x < x + w && y <= p.y && p.y < y + h; }
    constexpr bool operator==(const Rect&) const = default;
};

struct Span {
    double lo = 0;
    double hi = 0;

    constexpr double width() const { return hi - lo; }
    constexpr bool operator==(const Span&) const = default;

    // Cuts `cut` out of every span, keeping order; a span that only touches the
    // cut is left whole. No minimum width: callers filter.
    static std::vector<Span> subtract(const std::vector<Span>& spans, Span cut);
    // The same cut in place, without building a new list.
    static void subtractInPlace(std::vector<Span>& spans, Span cut);
};

// min(hi, max(v, lo)): the maximum is taken first, so lo > hi yields hi.
constexpr double clamped(double v, double lo, double hi) { return std::min(hi, std::max(v, lo)); }
