#include "Engine/Creature.h"

#include <cmath>

std::string_view name(Activity activity)
{
    switch (activity) {
    case Activity::idle: return "idle";
    case Activity::walk: return "walk";
    case Activity::chase: return "chase";
    case Activity::crouch: return "crouch";
    case Activity::airborne: return "airborne";
    case Activity::land: return "land";
    case Activity::sleep: return "sleep";
    case Activity::react: return "react";
    case Activity::pet: return "pet";
    case Activity::yawn: return "yawn";
    case Activity::wake: return "wake";
    case Activity::dizzy: return "dizzy";
    case Activity::alert: return "alert";
    case Activity::dragged: return "dragged";
    case Activity::fly: return "fly";
    case Activity::special: return "special";
    case Activity::dance: return "dance";
    case Activity::wave: return "wave";
    case Activity::run: return "run";
    case Activity::follow: return "follow";
    case Activity::peek: return "peek";
    case Activity::float_: return "float";
    case Activity::work: return "work";
    }
    return "idle";
}

Creature::Creature(std::int64_t id, SpeciesInfo species, Vec2 pos) : id(id), species(std::move(species)), pos(pos) {}

std::string_view Creature::animationName(Activity a) const
{
    switch (a) {
    case Activity::idle: return idleVariant;
    case Activity::work: return workPose;
    case Activity::airborne: return vel.y > -600 ? "jump" : "fall";
    case Activity::dragged:
    case Activity::float_: return "drag";
    case Activity::walk:
    case Activity::chase:
    case Activity::follow:
    case Activity::peek: return "walk";
    default: return name(a);
    }
}

bool Creature::playsOnce(Activity a) const
{
    switch (a) {
    case Activity::crouch:
    case Activity::land:
    case Activity::react:
    case Activity::yawn:
    case Activity::wake:
    case Activity::alert:
    case Activity::special: return true;
    case Activity::work: return workPose == "crouch";
    default: return false;
    }
}

std::int64_t Creature::currentFrame() const
{
    return species.frame(animationName(), animTime, !playsOnce(activity));
}

double Creature::animationLength(Activity a) const
{
    return species.animation(animationName(a)).totalDuration();
}

bool Creature::isGrounded() const
{
    return groundOwner.has_value() && activity != Activity::airborne && activity != Activity::dragged &&
           activity != Activity::fly && activity != Activity::float_;
}

Rect Creature::bounds() const
{
    const Vec2 s = size();
    return Rect{pos.x - s.x / 2, pos.y, s.x, s.y};
}

namespace {
// Which of `count` cells of `cell` points each holds a point `offset` points
// in, for 0 <= offset; a point at the far edge (or rounding past it) falls in
// the last cell, and the result is converted only once it is in range.
std::int64_t cellAt(double offset, double cell, std::int64_t count)
{
    const double q = offset / cell;
    if (!(q < static_cast<double>(count)))
        return count - 1;
    return q > 0 ? static_cast<std::int64_t>(q) : 0;
}
}  // namespace

bool Creature::hitTest(Vec2 p) const
{
    const std::int64_t w = species.frameWidth;
    const std::int64_t h = species.frameHeight;
    const double s = species.scale;
    const double boxWidth = static_cast<double>(w) * s;
    const double boxHeight = static_cast<double>(h) * s;
    const double left = pos.x - 0.5 * boxWidth;
    // Written as "inside" so that a NaN anywhere is a miss.
    if (!(p.x >= left && p.x < left + boxWidth && p.y >= pos.y && p.y < pos.y + boxHeight))
        return false;

    const std::int64_t f = currentFrame();
    if (f < 0 || static_cast<std::size_t>(f) >= species.masks.size())
        return true;  // no mask for this frame: the whole box counts
    const SpeciesInfo::Mask& mask = species.masks[static_cast<std::size_t>(f)];
    // The frame's image is drawn over the whole box, so a frame smaller than
    // the largest one has larger cells; a full-size frame has cells of `s`.
    const std::int64_t columns = mask.columns(w);
    const std::int64_t rows = mask.rows(h);
    if (columns <= 0 || rows <= 0)
        return false;
    const double cellWidth = columns == w ? s : boxWidth / static_cast<double>(columns);
    const double cellHeight = rows == h ? s : boxHeight / static_cast<double>(rows);
    std::int64_t column = cellAt(p.x - left, cellWidth, columns);
    const std::int64_t row = cellAt(pos.y + boxHeight - p.y, cellHeight, rows);
    if (facing < 0)
        column = columns - column - 1;

    // A one-pixel margin makes thin sprites easier to hit.
    for (int dr = -1; dr <= 1; ++dr) {
        const std::int64_t r = row + dr;
        if (r < 0 || r >= rows)
            continue;
        for (int dc = -1; dc <= 1; ++dc)
            if (mask.opaque(column + dc, r, columns))
                return true;
    }
    return false;
}

void Creature::enter(Activity a, double seconds)
{
    if (a != activity)
        animTime = 0;
    activity = a;
    timer = seconds;
}
