#pragma once
// Outlines for shape layers and keyframe paths: moves, lines, quadratic and
// cubic curves and closes, with the usual rectangle, rounded-rectangle and
// ellipse builders. Coordinates are the owning layer's, y up.

#include "Geometry.h"

#include <memory>
#include <vector>

namespace stage {

class Path {
public:
    enum class Verb { move, line, quad, cubic, close };
    struct Element {
        Verb verb = Verb::move;
        Point p[3] = {};  // move/line: p[0]; quad: control p[0], end p[1]; cubic: p[0], p[1], end p[2]
        bool operator==(const Element&) const = default;
    };

    Path& moveTo(Point p);
    Path& lineTo(Point p);
    Path& quadTo(Point control, Point end);
    Path& cubicTo(Point c1, Point c2, Point end);
    Path& close();
    Path& addRect(const Rect& r);
    // Corners are quarter ellipses of the given radii, clamped to half the sides.
    Path& addRoundedRect(const Rect& r, double cornerWidth, double cornerHeight);
    // The ellipse inscribed in `r`, counter-clockwise from its right end.
    Path& addEllipse(const Rect& r);

    const std::vector<Element>& elements() const { return elements_; }
    bool isEmpty() const { return elements_.empty(); }
    bool operator==(const Path&) const = default;

    // The box of every point the outline passes through (control points of
    // curves included, which only ever makes it larger).
    Rect bounds() const;

    // The outline as polylines, one per subpath, curves cut into straight
    // pieces no longer than about `tolerance` from the curve. A closed
    // subpath ends at its first point again.
    struct Polyline {
        std::vector<Point> points;
        // For each point, the index of the element that ends at or after it;
        // used to give every element an equal share of a keyframe path.
        std::vector<int> element;
        bool closed = false;
    };
    std::vector<Polyline> flatten(double tolerance = 0.25) const;
    double length() const;

    // The part of the outline between the fractions `start` and `end` of its
    // length (0 ≤ start ≤ end ≤ 1), as open polylines.
    Path trimmed(double start, double end) const;

    // Paths with the same verbs blend point by point; otherwise the first
    // holds until halfway and the second after.
    static Path interpolate(const Path& from, const Path& to, double t);

private:
    std::vector<Element> elements_;
    Point start_{};
    Point current_{};
};

using PathRef = std::shared_ptr<const Path>;

inline PathRef makePath(Path p) { return std::make_shared<const Path>(std::move(p)); }

// Samples a path as a keyframe animation does: `paced` spreads time by
// length, otherwise every element gets an equal share of the time.
class PathSampler {
public:
    explicit PathSampler(const Path& path);
    Point at(double fraction, bool paced) const;
    bool isEmpty() const { return points_.empty(); }

private:
    std::vector<Point> points_;
    std::vector<double> cumulative_;  // length up to each point
    std::vector<double> elementTime_; // 0…1 position by element share at each point
};

}  // namespace stage
