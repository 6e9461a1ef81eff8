// How a creature moves while it stands on a surface, and the geometry
// questions the rest of the motion asks: footing, walking limits, ceilings
// and jumps.

#include "Engine/World.h"

#include <cmath>
#include <limits>

namespace {
constexpr double hushedFactor = 0.55;
constexpr double insetOfWidth = 0.3;
constexpr double compactCorner = 180;
}  // namespace

std::optional<Surface> World::supportingSurface(Creature& c)
{
    std::optional<Surface> standingOn;
    std::optional<Surface> highest;
    forEachSurface(c, [&](const Surface& s) {
        if (std::abs(s.y - c.pos.y) > 2 || !(s.minX <= c.pos.x && c.pos.x <= s.maxX))
            return;
        if (!standingOn && c.groundOwner && s.ownerID == *c.groundOwner)
            standingOn = s;
        if (!highest || s.y > highest->y)
            highest = s;
    });
    return standingOn ? standingOn : highest;
}

std::pair<double, double> World::horizontalLimits(const Creature& c, double y, bool inset) const
{
    const double m = inset ? insetOfWidth * c.size().x : 0;
    if (screens.empty())
        return {-std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()};
    const Rect s = screen(c.pos.x, y).value_or(screens.front());
    double lo = s.x;
    double hi = s.x + s.w;
    // Side-by-side screens at this height form one range.
    for (bool moved = true; moved;) {
        moved = false;
        for (const Rect& t : screens) {
            if (!(t.y - 2 <= y && y < t.y + t.h))
                continue;
            if (std::abs(t.x + t.w - lo) <= 1 && t.x < lo) {
                lo = t.x;
                moved = true;
            }
            if (std::abs(t.x - hi) <= 1 && t.x + t.w > hi) {
                hi = t.x + t.w;
                moved = true;
            }
        }
    }
    if (compact()) {
        const Rect& f = screens.front();
        if (c.pos.x >= f.x + f.w) {
            lo = std::max(lo, f.x + f.w);
        } else if (c.pos.x < f.x) {
            hi = std::min(hi, f.x);
        } else {
            lo = std::max(lo, f.x);
            hi = std::min(hi, f.x + f.w);
            // On the full-screen floor a creature keeps to the corner it is in.
            if (const auto t = screen(c.pos.x, y); t && std::abs(y - t->y) < 4) {
                if (c.pos.x <= t->x + compactCorner + 1)
                    hi = std::min(hi, t->x + compactCorner);
                else if (c.pos.x >= t->x + t->w - compactCorner - 1)
                    lo = std::max(lo, t->x + t->w - compactCorner);
            }
        }
    }
    if (door() && c.doorChoice) {
        const Rect& f = screens.front();
        if (y < f.y + f.h) {
            if (*door() > 0 && std::abs(hi - (f.x + f.w)) <= 1)
                hi += doorDepth;
            else if (*door() < 0 && std::abs(lo - f.x) <= 1)
                lo -= doorDepth;
        }
    }
    return {lo + m, hi - m};
}

bool World::move(Creature& c, double dt, double speed, const Surface& s, double ledgeTurnChance)
{
    const double k = (hushed && !c.job) ? hushedFactor : 1;
    const double nx = c.pos.x + c.facing * speed * k * dt;
    doorDecision(c);
    const auto [lo, hi] = horizontalLimits(c, c.pos.y + 1, true);
    if ((nx < lo && nx < c.pos.x) || (nx > hi && nx > c.pos.x)) {
        c.facing = -c.facing;
        return false;
    }
    if (const auto next = stepAcross(c, s, nx)) {
        c.pos = {nx, next->y};
        c.groundOwner = next->ownerID;
        c.edgeDecisionMade = false;
        return true;
    }
    if (s.minX <= nx && nx <= s.maxX) {
        c.edgeDecisionMade = false;
        c.pos.x = nx;
        return true;
    }
    if (s.kind == Surface::Kind::windowTop) {
        // The top edge goes on under a covering window: turn, no choice.
        for (const Surface& edge : topEdges)
            if (edge.ownerID == s.ownerID && edge.minX <= nx && nx <= edge.maxX) {
                c.facing = -c.facing;
                return false;
            }
    }
    if (!c.edgeDecisionMade) {
        c.edgeDecisionMade = true;
        if (rng.halfOpen(0, 1) < ledgeTurnChance) {
            c.facing = -c.facing;
            return false;
        }
    }
    c.pos.x = nx;
    return true;
}

void World::walk(Creature& c, double dt, const Surface& s)
{
    const double speed = c.species.walkSpeed;
    if (c.activity == Activity::chase) {
        if (cursor && std::abs(cursor->y - c.pos.y) < 260)
            c.targetX = cursor->x;
        if (c.targetX) {
            if (std::abs(*c.targetX - c.pos.x) < 14) {
                c.enter(Activity::react, c.animationLength(Activity::react) + 0.15);
                events.push_back(WorldEvent::Poked{c.id});
                return;
            }
            c.facing = *c.targetX > c.pos.x ? 1 : -1;
        }
        if (!move(c, dt, 1.6 * speed, s, 1) && c.activity == Activity::chase) {
            c.activity = Activity::idle;
            c.animTime = 0;
            c.timer = 1;
        }
        return;
    }

    const bool errandOwner = c.onMail || c.expedition || c.boost || c.helping || c.mossTask || c.snowmanTask ||
                             (onFullScreen(c) && !c.groveTask);
    if (c.targetX && errandOwner) {
        if (std::abs(*c.targetX - c.pos.x) < 5) {
            c.targetX.reset();
            c.animTime = 0;
            c.activity = Activity::idle;
            c.timer = 0.05;
            return;
        }
        c.facing = *c.targetX > c.pos.x ? 1 : -1;
        if (!move(c, dt, 1.15 * speed, s, 0)) {
            c.targetX.reset();
            c.enter(Activity::idle, 0.3);
        }
        return;
    }
    if (c.targetX && (c.groveTask || c.play)) {
        if (std::abs(*c.targetX - c.pos.x) < 8) {
            c.targetX.reset();
            if (c.groveTask) {
                arriveAtGrove(c);
            } else {
                c.animTime = 0;
                c.activity = Activity::idle;
                c.timer = 4;
            }
            return;
        }
        c.facing = *c.targetX > c.pos.x ? 1 : -1;
        if (!move(c, dt, 1.2 * speed, s, 1)) {
            c.groveTask.reset();
            c.targetX.reset();
            c.enter(Activity::idle, 1);
        }
        return;
    }
    move(c, dt, speed, s, 0.65);
}

void World::faceCursorIfNear(Creature& c) const
{
    if (!cursor)
        return;
    const double dx = cursor->x - c.pos.x;
    if (std::abs(dx) > 14 && std::abs(dx) < 260 && std::abs(cursor->y - (c.pos.y + 0.5 * c.size().y)) < 180)
        c.facing = dx > 0 ? 1 : -1;
}

std::optional<Vec2> World::jumpTarget(Creature& c)
{
    const double reach = maxJumpHeight * c.species.jumpPower;
    std::vector<const Surface*> candidates;
    for (const Surface& s : surfaces) {
        const double rise = s.y - c.pos.y;
        if (!(rise > 25 && rise < reach) || s.maxX - s.minX < 40)
            continue;
        const double nearest = std::min(s.maxX - 16, std::max(c.pos.x, s.minX + 16));
        if (std::abs(nearest - c.pos.x) < maxJumpDistance)
            candidates.push_back(&s);
    }
    if (candidates.empty())
        return std::nullopt;
    const Surface& s = *candidates[rng.pick(candidates.size())];
    const double margin = std::min((s.maxX - s.minX) / 2 - 1, 60.0);
    const double x0 = std::min(s.maxX - margin, std::max(c.pos.x, s.minX + margin));
    const double landingX = std::min(s.maxX - 12, std::max(s.minX + 12, x0 + rng.range(-20, 20)));
    const double rise = s.y - c.pos.y;
    const double apex = std::max(rise, 0.0) + 40;
    const double vy = std::sqrt(2 * gravity * apex);
    const double flightTime = (vy + std::sqrt(std::max(vy * vy - 2 * gravity * rise, 0.0))) / gravity;
    return Vec2{(landingX - c.pos.x) / flightTime, vy};
}

double World::ceiling(const Rect& s) const
{
    for (std::size_t i = 0; i < screens.size(); ++i) {
        if (screens[i] == s) {
            if (i < menuBars.size() && menuBars[i])
                return s.y + s.h + menuBars[i]->height;
            break;
        }
    }
    return s.y + s.h;
}

double World::highest(const Creature& c, const Rect& s) const
{
    const double h = c.size().y;
    const double top = s.y + s.h;
    const double c0 = ceiling(s);
    if (c0 > top)
        return std::max(top - h, c0 - menuBarHeadRoom * h);
    return top - h;
}
