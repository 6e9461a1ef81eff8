#include "Path.h"

#include <algorithm>
#include <cmath>

namespace stage {

namespace {

// The magic number that makes four cubics a close circle.
constexpr double kappa = 0.5522847498307936;

Point lerp(Point a, Point b, double t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }

int pieces(double polygonLength, double tolerance)
{
    const double n = std::ceil(std::sqrt(std::max(polygonLength, 0.0) / std::max(tolerance, 0.01)));
    return std::clamp(static_cast<int>(n), 2, 64);
}

}  // namespace

Path& Path::moveTo(Point p)
{
    elements_.push_back({Verb::move, {p}});
    start_ = current_ = p;
    return *this;
}

Path& Path::lineTo(Point p)
{
    if (elements_.empty())
        return moveTo(p);
    elements_.push_back({Verb::line, {p}});
    current_ = p;
    return *this;
}

Path& Path::quadTo(Point control, Point end)
{
    if (elements_.empty())
        moveTo(control);
    elements_.push_back({Verb::quad, {control, end}});
    current_ = end;
    return *this;
}

Path& Path::cubicTo(Point c1, Point c2, Point end)
{
    if (elements_.empty())
        moveTo(c1);
    elements_.push_back({Verb::cubic, {c1, c2, end}});
    current_ = end;
    return *this;
}

Path& Path::close()
{
    if (!elements_.empty() && elements_.back().verb != Verb::close) {
        elements_.push_back({Verb::close, {}});
        current_ = start_;
    }
    return *this;
}

Path& Path::addRect(const Rect& r)
{
    moveTo({r.minX(), r.minY()});
    lineTo({r.maxX(), r.minY()});
    lineTo({r.maxX(), r.maxY()});
    lineTo({r.minX(), r.maxY()});
    return close();
}

Path& Path::addRoundedRect(const Rect& r, double cw, double ch)
{
    cw = std::clamp(cw, 0.0, r.width / 2);
    ch = std::clamp(ch, 0.0, r.height / 2);
    if (cw <= 0 || ch <= 0)
        return addRect(r);
    const double kx = cw * kappa, ky = ch * kappa;
    const double x0 = r.minX(), x1 = r.maxX(), y0 = r.minY(), y1 = r.maxY();
    moveTo({x0 + cw, y0});
    lineTo({x1 - cw, y0});
    cubicTo({x1 - cw + kx, y0}, {x1, y0 + ch - ky}, {x1, y0 + ch});
    lineTo({x1, y1 - ch});
    cubicTo({x1, y1 - ch + ky}, {x1 - cw + kx, y1}, {x1 - cw, y1});
    lineTo({x0 + cw, y1});
    cubicTo({x0 + cw - kx, y1}, {x0, y1 - ch + ky}, {x0, y1 - ch});
    lineTo({x0, y0 + ch});
    cubicTo({x0, y0 + ch - ky}, {x0 + cw - kx, y0}, {x0 + cw, y0});
    return close();
}

Path& Path::addEllipse(const Rect& r)
{
    const double cx = r.midX(), cy = r.midY(), rx = r.width / 2, ry = r.height / 2;
    const double kx = rx * kappa, ky = ry * kappa;
    moveTo({cx + rx, cy});
    cubicTo({cx + rx, cy + ky}, {cx + kx, cy + ry}, {cx, cy + ry});
    cubicTo({cx - kx, cy + ry}, {cx - rx, cy + ky}, {cx - rx, cy});
    cubicTo({cx - rx, cy - ky}, {cx - kx, cy - ry}, {cx, cy - ry});
    cubicTo({cx + kx, cy - ry}, {cx + rx, cy - ky}, {cx + rx, cy});
    return close();
}

Rect Path::bounds() const
{
    bool any = false;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    for (const Element& e : elements_) {
        const int n = e.verb == Verb::close ? 0 : e.verb == Verb::quad ? 2 : e.verb == Verb::cubic ? 3 : 1;
        for (int i = 0; i < n; ++i) {
            const Point p = e.p[i];
            if (!any) {
                x0 = x1 = p.x;
                y0 = y1 = p.y;
                any = true;
            }
            x0 = std::min(x0, p.x);
            x1 = std::max(x1, p.x);
            y0 = std::min(y0, p.y);
            y1 = std::max(y1, p.y);
        }
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

std::vector<Path::Polyline> Path::flatten(double tolerance) const
{
    std::vector<Polyline> out;
    Point current{}, start{};
    for (std::size_t i = 0; i < elements_.size(); ++i) {
        const Element& e = elements_[i];
        const int index = static_cast<int>(i);
        if (e.verb == Verb::move) {
            out.push_back({{e.p[0]}, {index}, false});
            current = start = e.p[0];
            continue;
        }
        if (out.empty() || out.back().closed) {
            out.push_back({{current}, {index}, false});
            start = current;
        }
        Polyline& line = out.back();
        switch (e.verb) {
        case Verb::line:
            line.points.push_back(e.p[0]);
            line.element.push_back(index);
            current = e.p[0];
            break;
        case Verb::quad: {
            const int n = pieces(distance(current, e.p[0]) + distance(e.p[0], e.p[1]), tolerance);
            for (int k = 1; k <= n; ++k) {
                const double t = static_cast<double>(k) / n;
                line.points.push_back(lerp(lerp(current, e.p[0], t), lerp(e.p[0], e.p[1], t), t));
                line.element.push_back(index);
            }
            current = e.p[1];
            break;
        }
        case Verb::cubic: {
            const int n = pieces(distance(current, e.p[0]) + distance(e.p[0], e.p[1]) + distance(e.p[1], e.p[2]),
                                 tolerance);
            for (int k = 1; k <= n; ++k) {
                const double t = static_cast<double>(k) / n;
                const Point a = lerp(current, e.p[0], t), b = lerp(e.p[0], e.p[1], t), c = lerp(e.p[1], e.p[2], t);
                line.points.push_back(lerp(lerp(a, b, t), lerp(b, c, t), t));
                line.element.push_back(index);
            }
            current = e.p[2];
            break;
        }
        case Verb::close:
            line.points.push_back(start);
            line.element.push_back(index);
            line.closed = true;
            current = start;
            break;
        case Verb::move:
            break;
        }
    }
    return out;
}

double Path::length() const
{
    double total = 0;
    for (const Polyline& line : flatten())
        for (std::size_t i = 1; i < line.points.size(); ++i)
            total += distance(line.points[i - 1], line.points[i]);
    return total;
}

Path Path::trimmed(double start, double end) const
{
    start = std::clamp(start, 0.0, 1.0);
    end = std::clamp(end, 0.0, 1.0);
    Path out;
    if (start <= 0 && end >= 1)
        return *this;
    const double total = length();
    if (end <= start || total <= 0)
        return out;
    const double from = start * total, to = end * total;
    double walked = 0;
    for (const Polyline& line : flatten()) {
        bool drawing = false;
        for (std::size_t i = 1; i < line.points.size(); ++i) {
            const Point a = line.points[i - 1], b = line.points[i];
            const double len = distance(a, b);
            const double s0 = walked, s1 = walked + len;
            walked = s1;
            if (s1 < from || s0 > to || len <= 0)
                continue;
            const Point p0 = s0 >= from ? a : lerp(a, b, (from - s0) / len);
            const Point p1 = s1 <= to ? b : lerp(a, b, (to - s0) / len);
            if (!drawing) {
                out.moveTo(p0);
                drawing = true;
            }
            out.lineTo(p1);
        }
    }
    return out;
}

Path Path::interpolate(const Path& from, const Path& to, double t)
{
    if (from.elements_.size() != to.elements_.size())
        return t < 0.5 ? from : to;
    Path out;
    for (std::size_t i = 0; i < from.elements_.size(); ++i) {
        const Element& a = from.elements_[i];
        const Element& b = to.elements_[i];
        if (a.verb != b.verb)
            return t < 0.5 ? from : to;
        Element e{a.verb, {}};
        for (int k = 0; k < 3; ++k)
            e.p[k] = lerp(a.p[k], b.p[k], t);
        out.elements_.push_back(e);
    }
    return out;
}

PathSampler::PathSampler(const Path& path)
{
    // Elements that draw share the time equally; a close that is already at
    // its start (as an ellipse's is) draws nothing and takes no share.
    const auto& elements = path.elements();
    std::vector<int> order(elements.size(), 0);
    int drawing = 0;
    Point current{}, start{};
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const Path::Element& e = elements[i];
        order[i] = drawing;
        switch (e.verb) {
        case Path::Verb::move:
            current = start = e.p[0];
            break;
        case Path::Verb::close:
            if (current != start)
                ++drawing;
            current = start;
            break;
        default:
            ++drawing;
            current = e.verb == Path::Verb::line ? e.p[0] : e.verb == Path::Verb::quad ? e.p[1] : e.p[2];
            break;
        }
    }
    double total = 0;
    for (const Path::Polyline& line : path.flatten()) {
        // Length of each element within this polyline, for the position inside it.
        std::vector<double> along(line.points.size(), 0);
        for (std::size_t i = 0; i < line.points.size(); ++i) {
            // A move between subpaths jumps without taking time or length.
            const double step = i == 0 ? 0 : distance(line.points[i - 1], line.points[i]);
            total += step;
            points_.push_back(line.points[i]);
            cumulative_.push_back(total);
            elementTime_.push_back(0);
        }
        // Element share: within element e (its k-th drawing element), position by length.
        const std::size_t base = points_.size() - line.points.size();
        if (drawing == 0 || line.points.size() < 2)
            continue;
        // The subpath's first point starts the share of its first element.
        elementTime_[base] = static_cast<double>(order[static_cast<std::size_t>(line.element[1])]) / drawing;
        std::size_t i = 1;
        while (i < line.points.size()) {
            const int e = line.element[i];
            std::size_t j = i;
            while (j < line.points.size() && line.element[j] == e)
                ++j;
            const double startLen = cumulative_[base + i - 1];
            const double span = cumulative_[base + j - 1] - startLen;
            const double k0 = order[static_cast<std::size_t>(e)];
            for (std::size_t m = i; m < j; ++m) {
                const double local = span > 0 ? (cumulative_[base + m] - startLen) / span : 1;
                elementTime_[base + m] = std::min(1.0, (k0 + local) / drawing);
            }
            i = j;
        }
    }
}

Point PathSampler::at(double fraction, bool paced) const
{
    if (points_.empty())
        return {};
    fraction = std::clamp(fraction, 0.0, 1.0);
    const std::vector<double>& axis = paced ? cumulative_ : elementTime_;
    const double target = paced ? fraction * cumulative_.back() : fraction;
    const auto it = std::lower_bound(axis.begin(), axis.end(), target);
    if (it == axis.begin())
        return points_.front();
    if (it == axis.end())
        return points_.back();
    const std::size_t i = static_cast<std::size_t>(it - axis.begin());
    const double span = axis[i] - axis[i - 1];
    const double t = span > 0 ? (target - axis[i - 1]) / span : 1;
    return lerp(points_[i - 1], points_[i], t);
}

}  // namespace stage
