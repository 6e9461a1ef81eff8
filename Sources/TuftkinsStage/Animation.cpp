#include "Animation.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace stage {

namespace {

struct KeyPathEntry {
    std::string_view name;
    Property property;
};

constexpr KeyPathEntry keyPaths[] = {
    {"opacity", Property::opacity},
    {"position", Property::position},
    {"position.x", Property::positionX},
    {"position.y", Property::positionY},
    {"bounds", Property::bounds},
    {"anchorPoint", Property::anchorPoint},
    {"zPosition", Property::zPosition},
    {"transform", Property::transform},
    {"transform.scale", Property::transformScale},
    {"transform.scale.x", Property::transformScaleX},
    {"transform.scale.y", Property::transformScaleY},
    {"transform.rotation", Property::transformRotation},
    {"transform.rotation.z", Property::transformRotation},
    {"transform.translation.x", Property::transformTranslationX},
    {"transform.translation.y", Property::transformTranslationY},
    {"contents", Property::contents},
    {"contentsRect", Property::contentsRect},
    {"hidden", Property::hidden},
    {"backgroundColor", Property::backgroundColor},
    {"cornerRadius", Property::cornerRadius},
    {"borderWidth", Property::borderWidth},
    {"borderColor", Property::borderColor},
    {"shadowColor", Property::shadowColor},
    {"shadowOpacity", Property::shadowOpacity},
    {"shadowRadius", Property::shadowRadius},
    {"shadowOffset", Property::shadowOffset},
    {"path", Property::path},
    {"fillColor", Property::fillColor},
    {"strokeColor", Property::strokeColor},
    {"lineWidth", Property::lineWidth},
    {"strokeStart", Property::strokeStart},
    {"strokeEnd", Property::strokeEnd},
    {"lineDashPhase", Property::lineDashPhase},
};

double sign(double v) { return std::signbit(v) ? -1.0 : 1.0; }

template <class T>
const T* as(const Value& v)
{
    return std::get_if<T>(&v);
}

// The value that adds nothing, for additive animations.
std::optional<Value> zeroLike(const Value& v)
{
    if (as<double>(v))
        return Value{0.0};
    if (as<Point>(v))
        return Value{Point{}};
    if (as<Rect>(v))
        return Value{Rect{}};
    if (as<Transform>(v))
        return Value{Transform{}};
    if (as<Color>(v))
        return Value{Color{}};
    return std::nullopt;
}

std::optional<Value> negate(const Value& v)
{
    if (const double* d = as<double>(v))
        return Value{-*d};
    if (const Point* p = as<Point>(v))
        return Value{Point{-p->x, -p->y}};
    if (const Rect* r = as<Rect>(v))
        return Value{Rect{-r->x, -r->y, -r->width, -r->height}};
    if (const Color* c = as<Color>(v))
        return Value{Color{-c->red, -c->green, -c->blue, -c->alpha}};
    return std::nullopt;
}

double valueDistance(const Value& a, const Value& b)
{
    if (as<double>(a) && as<double>(b))
        return std::abs(*as<double>(a) - *as<double>(b));
    if (as<Point>(a) && as<Point>(b))
        return distance(*as<Point>(a), *as<Point>(b));
    if (as<Rect>(a) && as<Rect>(b)) {
        const Rect& p = *as<Rect>(a);
        const Rect& q = *as<Rect>(b);
        return std::hypot(std::hypot(p.x - q.x, p.y - q.y), std::hypot(p.width - q.width, p.height - q.height));
    }
    if (as<Color>(a) && as<Color>(b)) {
        const Color& p = *as<Color>(a);
        const Color& q = *as<Color>(b);
        return std::hypot(std::hypot(p.red - q.red, p.green - q.green), std::hypot(p.blue - q.blue, p.alpha - q.alpha));
    }
    if (as<Transform>(a) && as<Transform>(b)) {
        const TransformParts p = TransformParts::of(*as<Transform>(a));
        const TransformParts q = TransformParts::of(*as<Transform>(b));
        return std::hypot(std::hypot(p.scaleX - q.scaleX, p.scaleY - q.scaleY),
                          std::hypot(p.rotation - q.rotation, std::hypot(p.translateX - q.translateX,
                                                                         p.translateY - q.translateY)));
    }
    return 1;
}

double lerp(double a, double b, double t) { return a + (b - a) * t; }

// The index i of the segment [times[i], times[i+1]] holding u.
std::size_t segmentOf(const std::vector<double>& times, double u)
{
    const auto it = std::upper_bound(times.begin(), times.end(), u);
    std::size_t i = it == times.begin() ? 0 : static_cast<std::size_t>(it - times.begin()) - 1;
    return std::min(i, times.size() - 2);
}

Value keyframeValue(const Animation& a, double u)
{
    const std::size_t n = a.values.size();
    if (n == 1)
        return a.values[0];
    if (a.calculationMode == CalculationMode::discrete) {
        if (u >= 1)
            return a.values.back();
        if (a.keyTimes.size() >= n) {
            std::size_t i = 0;
            while (i + 1 < n && a.keyTimes[i + 1] <= u + 1e-12)
                ++i;
            return a.values[i];
        }
        // A hair of slack, so that the end of a step is not lost to rounding.
        return a.values[std::min(static_cast<std::size_t>(std::max(u, 0.0) * static_cast<double>(n) + 1e-9), n - 1)];
    }
    std::vector<double> times(n);
    if (a.calculationMode == CalculationMode::paced) {
        double total = 0;
        times[0] = 0;
        for (std::size_t i = 1; i < n; ++i)
            times[i] = total += valueDistance(a.values[i - 1], a.values[i]);
        for (std::size_t i = 0; i < n; ++i)
            times[i] = total > 0 ? times[i] / total : static_cast<double>(i) / static_cast<double>(n - 1);
    } else if (a.keyTimes.size() == n) {
        times = a.keyTimes;
    } else {
        for (std::size_t i = 0; i < n; ++i)
            times[i] = static_cast<double>(i) / static_cast<double>(n - 1);
    }
    if (u <= times.front())
        return a.values.front();
    if (u >= times.back())
        return a.values.back();
    const std::size_t i = segmentOf(times, u);
    const double span = times[i + 1] - times[i];
    double local = span > 0 ? (u - times[i]) / span : 1;
    if (a.calculationMode == CalculationMode::linear && i < a.timingFunctions.size())
        local = a.timingFunctions[i](local);
    return interpolate(a.values[i], a.values[i + 1], local);
}

}  // namespace

std::optional<Property> propertyForKeyPath(std::string_view keyPath)
{
    for (const KeyPathEntry& e : keyPaths)
        if (e.name == keyPath)
            return e.property;
    return std::nullopt;
}

Value valueOf(const LayerState& s, Property property)
{
    switch (property) {
    case Property::opacity: return s.opacity;
    case Property::position: return s.position;
    case Property::positionX: return s.position.x;
    case Property::positionY: return s.position.y;
    case Property::bounds: return s.bounds;
    case Property::anchorPoint: return s.anchorPoint;
    case Property::zPosition: return s.zPosition;
    case Property::transform: return s.transform;
    case Property::transformScale: {
        const TransformParts p = TransformParts::of(s.transform);
        return (std::abs(p.scaleX) + std::abs(p.scaleY)) / 2;
    }
    case Property::transformScaleX: return std::abs(TransformParts::of(s.transform).scaleX);
    case Property::transformScaleY: return std::abs(TransformParts::of(s.transform).scaleY);
    case Property::transformRotation: return TransformParts::of(s.transform).rotation;
    case Property::transformTranslationX: return s.transform.tx;
    case Property::transformTranslationY: return s.transform.ty;
    case Property::contents: return s.contents;
    case Property::contentsRect: return s.contentsRect;
    case Property::hidden: return s.hidden;
    case Property::backgroundColor: return s.backgroundColor;
    case Property::cornerRadius: return s.cornerRadius;
    case Property::borderWidth: return s.borderWidth;
    case Property::borderColor: return s.borderColor;
    case Property::shadowColor: return s.shadowColor;
    case Property::shadowOpacity: return s.shadowOpacity;
    case Property::shadowRadius: return s.shadowRadius;
    case Property::shadowOffset: return s.shadowOffset;
    case Property::path: return s.path;
    case Property::fillColor: return s.fillColor;
    case Property::strokeColor: return s.strokeColor;
    case Property::lineWidth: return s.lineWidth;
    case Property::strokeStart: return s.strokeStart;
    case Property::strokeEnd: return s.strokeEnd;
    case Property::lineDashPhase: return s.lineDashPhase;
    }
    return 0.0;
}

void assign(LayerState& s, Property property, const Value& v)
{
    const double* d = as<double>(v);
    const Point* p = as<Point>(v);
    const Rect* r = as<Rect>(v);
    const Color* c = as<Color>(v);
    auto setTransformPart = [&](auto change) {
        if (!d)
            return;
        TransformParts parts = TransformParts::of(s.transform);
        change(parts, *d);
        s.transform = parts.compose();
    };
    switch (property) {
    case Property::opacity: if (d) s.opacity = *d; break;
    case Property::position: if (p) s.position = *p; break;
    case Property::positionX: if (d) s.position.x = *d; break;
    case Property::positionY: if (d) s.position.y = *d; break;
    case Property::bounds: if (r) s.bounds = *r; break;
    case Property::anchorPoint: if (p) s.anchorPoint = *p; break;
    case Property::zPosition: if (d) s.zPosition = *d; break;
    case Property::transform: if (const Transform* t = as<Transform>(v)) s.transform = *t; break;
    case Property::transformScale:
        setTransformPart([](TransformParts& q, double x) {
            q.scaleX = sign(q.scaleX) * x;
            q.scaleY = sign(q.scaleY) * x;
        });
        break;
    case Property::transformScaleX: setTransformPart([](TransformParts& q, double x) { q.scaleX = sign(q.scaleX) * x; }); break;
    case Property::transformScaleY: setTransformPart([](TransformParts& q, double x) { q.scaleY = sign(q.scaleY) * x; }); break;
    case Property::transformRotation: setTransformPart([](TransformParts& q, double x) { q.rotation = x; }); break;
    case Property::transformTranslationX: if (d) s.transform.tx = *d; break;
    case Property::transformTranslationY: if (d) s.transform.ty = *d; break;
    case Property::contents: if (const ImageRef* i = as<ImageRef>(v)) s.contents = *i; break;
    case Property::contentsRect: if (r) s.contentsRect = *r; break;
    case Property::hidden: if (const bool* b = as<bool>(v)) s.hidden = *b; break;
    case Property::backgroundColor: if (c) s.backgroundColor = *c; break;
    case Property::cornerRadius: if (d) s.cornerRadius = *d; break;
    case Property::borderWidth: if (d) s.borderWidth = *d; break;
    case Property::borderColor: if (c) s.borderColor = *c; break;
    case Property::shadowColor: if (c) s.shadowColor = *c; break;
    case Property::shadowOpacity: if (d) s.shadowOpacity = *d; break;
    case Property::shadowRadius: if (d) s.shadowRadius = *d; break;
    case Property::shadowOffset: if (p) s.shadowOffset = *p; break;
    case Property::path: if (const PathRef* q = as<PathRef>(v)) s.path = *q; break;
    case Property::fillColor: if (c) s.fillColor = *c; break;
    case Property::strokeColor: if (c) s.strokeColor = *c; break;
    case Property::lineWidth: if (d) s.lineWidth = *d; break;
    case Property::strokeStart: if (d) s.strokeStart = *d; break;
    case Property::strokeEnd: if (d) s.strokeEnd = *d; break;
    case Property::lineDashPhase: if (d) s.lineDashPhase = *d; break;
    }
}

double TimingFunction::operator()(double t) const
{
    if (t <= 0)
        return 0;
    if (t >= 1)
        return 1;
    if (x1 == y1 && x2 == y2)
        return t;
    auto bez = [](double p1, double p2, double s) {
        const double u = 1 - s;
        return 3 * u * u * s * p1 + 3 * u * s * s * p2 + s * s * s;
    };
    // Find s with x(s) = t by bisection: x is monotonic for control x in 0…1.
    double lo = 0, hi = 1, s = t;
    for (int i = 0; i < 40; ++i) {
        s = (lo + hi) / 2;
        if (bez(x1, x2, s) < t)
            lo = s;
        else
            hi = s;
    }
    return bez(y1, y2, s);
}

Animation Animation::basic(std::string keyPath, std::optional<Value> from, std::optional<Value> to, double duration)
{
    Animation a;
    a.kind = Kind::basic;
    a.keyPath = std::move(keyPath);
    a.from = std::move(from);
    a.to = std::move(to);
    a.duration = duration;
    return a;
}

Animation Animation::keyframe(std::string keyPath, std::vector<Value> values, std::vector<double> keyTimes,
                              double duration)
{
    Animation a;
    a.kind = Kind::keyframe;
    a.keyPath = std::move(keyPath);
    a.values = std::move(values);
    a.keyTimes = std::move(keyTimes);
    a.duration = duration;
    return a;
}

Animation Animation::keyframePath(std::string keyPath, Path path, double duration, CalculationMode mode)
{
    Animation a;
    a.kind = Kind::keyframe;
    a.keyPath = std::move(keyPath);
    a.pathSampler = std::make_shared<const PathSampler>(path);
    a.path = makePath(std::move(path));
    a.duration = duration;
    a.calculationMode = mode;
    return a;
}

Animation Animation::group(std::vector<Animation> animations, double duration)
{
    Animation a;
    a.kind = Kind::group;
    a.animations = std::move(animations);
    a.duration = duration;
    return a;
}

double Animation::activeDuration(double inherited) const
{
    const double d = effectiveDuration(inherited);
    if (repeatDuration > 0)
        return repeatDuration;
    const double cycles = repeatCount > 0 ? repeatCount : 1;
    if (std::isinf(cycles))
        return std::numeric_limits<double>::infinity();
    return d * cycles * (autoreverses ? 2 : 1);
}

std::optional<double> simpleTime(const Animation& a, double parentTime, double d)
{
    if (!(d > 0))
        return 0.0;
    const double active = a.activeDuration(d);
    const double elapsed = (parentTime - a.beginTime) * a.speed;
    const bool before = elapsed < 0;
    const bool after = elapsed > active;
    if (before && a.fillMode != FillMode::backwards && a.fillMode != FillMode::both)
        return std::nullopt;
    if (after && a.fillMode != FillMode::forwards && a.fillMode != FillMode::both)
        return std::nullopt;
    double phase = std::clamp(elapsed, 0.0, active);
    const bool atEnd = phase >= active;
    if (a.timeOffset != 0 && std::isfinite(active) && active > 0) {
        phase = std::fmod(phase + a.timeOffset, active);
        if (phase < 0)
            phase += active;
        if (phase == 0 && atEnd)
            phase = active;
    } else {
        phase += a.timeOffset;
    }
    const double cycle = a.autoreverses ? 2 * d : d;
    double k = std::floor(phase / cycle);
    double r = phase - k * cycle;
    if (r <= 0 && phase > 0) {
        // An exact cycle boundary counts as the end of the cycle before it.
        r = cycle;
    }
    if (a.autoreverses && r > d)
        r = 2 * d - r;
    return std::clamp(r, 0.0, d);
}

void applyAnimation(const Animation& a, double parentTime, double inherited, LayerState& state)
{
    const double d = a.effectiveDuration(inherited > 0 ? inherited : defaultAnimationDuration);
    const std::optional<double> simple = simpleTime(a, parentTime, d);
    if (!simple)
        return;
    const double u = a.timingFunction(d > 0 ? *simple / d : 1);
    if (a.kind == Animation::Kind::group) {
        for (const Animation& child : a.animations)
            applyAnimation(child, u * d, d, state);
        return;
    }
    const std::optional<Property> property = propertyForKeyPath(a.keyPath);
    if (!property)
        return;
    const Value current = valueOf(state, *property);
    const std::optional<Value> zero = zeroLike(current);
    const bool additive = a.additive && zero;
    const Value& base = additive ? *zero : current;

    std::optional<Value> result;
    if (a.kind == Animation::Kind::basic) {
        std::optional<Value> from, to;
        if (a.from && a.to) {
            from = a.from;
            to = a.to;
        } else if (a.from && a.by) {
            from = a.from;
            to = addValues(*a.from, *a.by);
        } else if (a.by && a.to) {
            if (const std::optional<Value> minus = negate(*a.by))
                from = addValues(*a.to, *minus);
            to = a.to;
        } else if (a.from) {
            from = a.from;
            to = base;
        } else if (a.to) {
            from = base;
            to = a.to;
        } else if (a.by) {
            from = base;
            to = addValues(base, *a.by);
        }
        if (from && to)
            result = interpolate(*from, *to, u);
    } else if (a.path) {
        if (!a.pathSampler) {
            const PathSampler sampler(*a.path);
            result = sampler.at(u, a.calculationMode == CalculationMode::paced);
        } else {
            result = a.pathSampler->at(u, a.calculationMode == CalculationMode::paced);
        }
    } else if (!a.values.empty()) {
        result = keyframeValue(a, u);
    }
    if (!result)
        return;
    assign(state, *property, additive ? addValues(current, *result) : *result);
}

Value interpolate(const Value& from, const Value& to, double t)
{
    if (from.index() != to.index())
        return from;
    if (const double* a = as<double>(from))
        return lerp(*a, *as<double>(to), t);
    if (const Point* a = as<Point>(from)) {
        const Point& b = *as<Point>(to);
        return Point{lerp(a->x, b.x, t), lerp(a->y, b.y, t)};
    }
    if (const Rect* a = as<Rect>(from)) {
        const Rect& b = *as<Rect>(to);
        return Rect{lerp(a->x, b.x, t), lerp(a->y, b.y, t), lerp(a->width, b.width, t), lerp(a->height, b.height, t)};
    }
    if (const Color* a = as<Color>(from)) {
        const Color& b = *as<Color>(to);
        return Color{lerp(a->red, b.red, t), lerp(a->green, b.green, t), lerp(a->blue, b.blue, t),
                     lerp(a->alpha, b.alpha, t)};
    }
    if (const Transform* a = as<Transform>(from)) {
        const TransformParts p = TransformParts::of(*a);
        const TransformParts q = TransformParts::of(*as<Transform>(to));
        return TransformParts{lerp(p.scaleX, q.scaleX, t), lerp(p.scaleY, q.scaleY, t), lerp(p.rotation, q.rotation, t),
                              lerp(p.translateX, q.translateX, t), lerp(p.translateY, q.translateY, t)}
            .compose();
    }
    if (const PathRef* a = as<PathRef>(from)) {
        const PathRef& b = *as<PathRef>(to);
        if (!*a || !b || *a == b)
            return t < 0.5 ? *a : b;
        return makePath(Path::interpolate(**a, *b, t));
    }
    return t < 0.5 ? from : to;
}

Value addValues(const Value& a, const Value& b)
{
    if (a.index() != b.index())
        return a;
    if (const double* x = as<double>(a))
        return *x + *as<double>(b);
    if (const Point* p = as<Point>(a))
        return *p + *as<Point>(b);
    if (const Rect* r = as<Rect>(a)) {
        const Rect& q = *as<Rect>(b);
        return Rect{r->x + q.x, r->y + q.y, r->width + q.width, r->height + q.height};
    }
    if (const Color* c = as<Color>(a)) {
        const Color& q = *as<Color>(b);
        return Color{c->red + q.red, c->green + q.green, c->blue + q.blue, c->alpha + q.alpha};
    }
    if (const Transform* t = as<Transform>(a))
        return *as<Transform>(b) * *t;
    return b;
}

}  // namespace stage
