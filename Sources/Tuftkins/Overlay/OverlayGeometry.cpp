#include "Overlay/OverlayGeometry.h"

#include "Engine/Creature.h"
#include "Engine/Surfaces.h"

#include <algorithm>
#include <cmath>

namespace OverlayGeometry {

double roundPoint(double v)
{
    return std::round(v);
}

double squaredDistance(Vec2 p, const Rect& r)
{
    const double dx = p.x < r.minX() ? r.minX() - p.x : p.x > r.maxX() ? p.x - r.maxX() : 0;
    const double dy = p.y < r.minY() ? r.minY() - p.y : p.y > r.maxY() ? p.y - r.maxY() : 0;
    return dx * dx + dy * dy;
}

std::optional<Span> shownTopAround(const std::map<std::int64_t, Rect>& windows,
                                   const std::vector<std::int64_t>& frontToBack, std::int64_t id, double x)
{
    const auto window = windows.find(id);
    if (window == windows.end())
        return std::nullopt;
    constexpr double band = 2;  // a front window this close to the edge covers it
    const Rect& w = window->second;
    const double top = w.maxY();
    std::vector<Span> shown{{w.minX(), w.maxX()}};
    for (const std::int64_t front : frontToBack) {
        if (front == id)
            break;
        const auto f = windows.find(front);
        if (f != windows.end() && f->second.minY() < top + band && f->second.maxY() > top - band)
            Span::subtractInPlace(shown, {f->second.minX(), f->second.maxX()});
    }
    for (const Span& s : shown)
        if (s.lo <= x && x <= s.hi)
            return s;
    return std::nullopt;
}

bool coveredInFront(const std::map<std::int64_t, Rect>& windows, const std::vector<std::int64_t>& frontToBack,
                    std::int64_t id, Vec2 p)
{
    constexpr double band = 2;  // a front window this close to the point covers it
    for (const std::int64_t front : frontToBack) {
        if (front == id)
            break;
        const auto f = windows.find(front);
        if (f != windows.end() && f->second.minX() <= p.x && p.x <= f->second.maxX() &&
            f->second.minY() < p.y + band && f->second.maxY() > p.y - band)
            return true;
    }
    return false;
}

std::size_t screenIndex(const std::vector<Rect>& frames, Vec2 p)
{
    for (std::size_t i = 0; i < frames.size(); ++i)
        if (frames[i].contains(p))
            return i;
    std::size_t best = 0;
    double bestDistance = 0;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const double d = squaredDistance(p, frames[i]);
        if (i == 0 || d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

Vec2 spriteMiddle(const Creature& c)
{
    return {c.pos.x, c.pos.y + static_cast<double>(c.species.frameHeight) * c.species.scale * 0.5};
}

double squash(const Creature& c)
{
    switch (c.activity) {
    case Activity::crouch:
        return 0.9;
    case Activity::land:
        return 0.84;
    case Activity::airborne:
        return 1 + std::min(std::abs(c.vel.y) / 7000, 0.16);
    default:
        return 1;
    }
}

SpriteTurn spriteTurn(const Creature& c, std::optional<double> spinSeconds)
{
    const double g = squash(c);
    const double s = c.facing < 0 ? -1 : 1;
    SpriteTurn t;
    t.scaleX = s / std::sqrt(g);
    t.scaleY = g;
    if (spinSeconds)
        t.rotation = *spinSeconds * 11 * s;
    return t;
}

std::optional<double> groundUnder(const Creature& c, const std::vector<Surface>& surfaces)
{
    if (c.isGrounded())
        return c.pos.y;
    std::optional<double> ground;
    for (const Surface& s : surfaces)
        if (s.minX <= c.pos.x && c.pos.x <= s.maxX && s.y <= c.pos.y + 1 && (!ground || s.y > *ground))
            ground = s.y;
    return ground;
}

std::optional<Shadow> shadow(const Creature& c, const std::vector<Surface>& surfaces, Vec2 origin)
{
    const auto ground = groundUnder(c, surfaces);
    if (!ground)
        return std::nullopt;
    if (c.activity == Activity::float_ || (c.activity == Activity::dragged && c.pos.y - *ground >= 400))
        return std::nullopt;
    const double k = std::max(1 - std::max(c.pos.y - *ground, 0.0) / 500, 0.35);
    Shadow s;
    s.width = static_cast<double>(c.species.frameWidth) * c.species.scale * 0.46 * k;
    s.height = 6 * k;
    s.cornerRadius = 3 * k;
    s.opacity = 0.2 * k;
    s.position = {roundPoint(c.pos.x - origin.x), roundPoint(*ground - origin.y + 1)};
    return s;
}

BubbleBox bubbleBox(double textWidth, double textHeight)
{
    return {std::ceil(textWidth) + 26, std::ceil(textHeight) + 14};
}

BubblePlace bubblePlace(const Rect& frame, Vec2 creaturePos, double spriteHeight, const BubbleBox& box,
                        const std::optional<Rect>& usable)
{
    const Rect inside = usable.value_or(Rect{0, 0, frame.w, frame.h});
    const double half = box.width / 2;
    double x = std::max(creaturePos.x - frame.minX(), inside.minX() + 4 + half);
    x = std::min(x, inside.maxX() - half - 4);
    const double feet = creaturePos.y - frame.minY();
    const double head = feet + 0.95 * spriteHeight;
    const double highest = inside.maxY() - box.height() - 4;
    // Pushed down by the top, a bubble still clear of the head stays above;
    // one that would cover the creature goes under it.
    if (highest >= head)
        return {{roundPoint(x), roundPoint(std::min(highest, head + 26))}, false};
    const double under = std::max(inside.minY() + 4, feet - 4 - box.height());
    return {{roundPoint(x), roundPoint(under)}, true};
}

}  // namespace OverlayGeometry
