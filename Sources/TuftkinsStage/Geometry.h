#pragma once
// The Stage's plane: points, sizes, rectangles and affine transforms in
// points with y up, and colours as straight (unpremultiplied) RGBA in 0…1.
// Everything here is a plain value.

#include <algorithm>
#include <cmath>

namespace stage {

struct Point {
    double x = 0;
    double y = 0;
    bool operator==(const Point&) const = default;
    Point operator+(Point o) const { return {x + o.x, y + o.y}; }
    Point operator-(Point o) const { return {x - o.x, y - o.y}; }
    Point operator*(double k) const { return {x * k, y * k}; }
};

inline double distance(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

struct Size {
    double width = 0;
    double height = 0;
    bool operator==(const Size&) const = default;
};

struct Rect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    bool operator==(const Rect&) const = default;

    double minX() const { return x; }
    double minY() const { return y; }
    double maxX() const { return x + width; }
    double maxY() const { return y + height; }
    double midX() const { return x + width / 2; }
    double midY() const { return y + height / 2; }
    Point origin() const { return {x, y}; }
    Size size() const { return {width, height}; }
    bool isEmpty() const { return !(width > 0) || !(height > 0); }
    Rect insetBy(double dx, double dy) const { return {x + dx, y + dy, width - 2 * dx, height - 2 * dy}; }
    // The smallest rectangle holding both; an empty rectangle adds nothing.
    Rect united(const Rect& o) const
    {
        if (o.isEmpty())
            return *this;
        if (isEmpty())
            return o;
        const double x0 = std::min(x, o.x), y0 = std::min(y, o.y);
        return {x0, y0, std::max(maxX(), o.maxX()) - x0, std::max(maxY(), o.maxY()) - y0};
    }
};

// Maps (x, y) to (a·x + c·y + tx, b·x + d·y + ty).
struct Transform {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    bool operator==(const Transform&) const = default;

    static Transform translation(double x, double y) { return {1, 0, 0, 1, x, y}; }
    static Transform scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
    static Transform rotation(double radians)
    {
        const double s = std::sin(radians), k = std::cos(radians);
        return {k, s, -s, k, 0, 0};
    }
    bool isIdentity() const { return *this == Transform{}; }
    // This transform applied after `inner`: (this ∘ inner)(p) = this(inner(p)).
    Transform operator*(const Transform& inner) const
    {
        return {a * inner.a + c * inner.b,         b * inner.a + d * inner.b,
                a * inner.c + c * inner.d,         b * inner.c + d * inner.d,
                a * inner.tx + c * inner.ty + tx,  b * inner.tx + d * inner.ty + ty};
    }
    Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    double determinant() const { return a * d - b * c; }
    // The bounding box of a rectangle's four transformed corners.
    Rect apply(const Rect& r) const
    {
        const Point p[4] = {apply(Point{r.minX(), r.minY()}), apply(Point{r.maxX(), r.minY()}),
                            apply(Point{r.minX(), r.maxY()}), apply(Point{r.maxX(), r.maxY()})};
        double x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
        for (const Point& q : p) {
            x0 = std::min(x0, q.x);
            x1 = std::max(x1, q.x);
            y0 = std::min(y0, q.y);
            y1 = std::max(y1, q.y);
        }
        return {x0, y0, x1 - x0, y1 - y0};
    }
};

// A transform taken apart as translate · rotate · scale (no shear). A mirrored
// transform keeps its mirror in a negative x scale, so animating one part
// (the rotation, the uniform scale) leaves the facing alone.
struct TransformParts {
    double scaleX = 1, scaleY = 1, rotation = 0, translateX = 0, translateY = 0;
    bool operator==(const TransformParts&) const = default;

    static TransformParts of(const Transform& t)
    {
        TransformParts p;
        p.translateX = t.tx;
        p.translateY = t.ty;
        double sx = std::hypot(t.a, t.b);
        if (sx == 0)
            return {0, std::hypot(t.c, t.d), 0, t.tx, t.ty};
        double angle = std::atan2(t.b, t.a);
        if (t.determinant() < 0) {
            sx = -sx;
            angle = std::atan2(-t.b, -t.a);
        }
        p.scaleX = sx;
        p.rotation = angle;
        p.scaleY = t.determinant() / sx;
        return p;
    }
    Transform compose() const
    {
        const double s = std::sin(rotation), k = std::cos(rotation);
        return {k * scaleX, s * scaleX, -s * scaleY, k * scaleY, translateX, translateY};
    }
};

struct Color {
    double red = 0, green = 0, blue = 0, alpha = 0;
    bool operator==(const Color&) const = default;
    static Color clear() { return {}; }
    static Color white(double level, double alpha = 1) { return {level, level, level, alpha}; }
    bool isVisible() const { return alpha > 0; }
};

}  // namespace stage
