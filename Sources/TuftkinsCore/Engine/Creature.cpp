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

bool Creature::hitTest(Vec2 p) const
{
    const std::int64_t w = species.frameWidth;
    const std::int64_t h = species.frameHeight;
    const double s = species.scale;
    const double left = pos.x - 0.5 * static_cast<double>(w) * s;
    if (p.x < left || p.x >= left + static_cast<double>(w) * s || p.y < pos.y ||
        p.y >= pos.y + static_cast<double>(h) * s)
        return false;

    auto column = static_cast<std::int64_t>((p.x - left) / s);
    const auto row = static_cast<std::int64_t>((pos.y + static_cast<double>(h) * s - p.y) / s);
    if (facing < 0)
        column = w - column - 1;

    const std::int64_t f = currentFrame();
    if (f < 0 || static_cast<std::size_t>(f) >= species.masks.size())
        return true;  // no mask for this frame: the whole box counts
    const SpeciesInfo::Mask& mask = species.masks[static_cast<std::size_t>(f)];
    for (std::int64_t r = row - 1; r <= row + 1; ++r) {
        if (r < 0 || r >= h)
            continue;
        for (std::int64_t c = column - 1; c <= column + 1; ++c) {
            if (c < 0 || c >= w)
                continue;
            const auto index = static_cast<std::size_t>(r * w + c);
            if (index < mask.size() && mask[index])
                return true;
        }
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
