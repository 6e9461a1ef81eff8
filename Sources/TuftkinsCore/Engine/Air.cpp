// Everything a creature does in the air, and the two reactions that throw
// creatures into the air: bumping into each other and being startled.

#include "Engine/World.h"

#include <cmath>

namespace {
constexpr double landingTolerance = 0.5;
constexpr double hardLanding = 900;
constexpr double fallOutDepth = 200;
constexpr double flightRange = 800;

// The screen whose top caps a creature at (x, y): the screen holding the
// point, else the one in its column. Above the top of a display stacked on
// another, the column's highest display below the point is taken, not the
// first listed, so the creature is held on the display it is over instead of
// dropping onto the one under it.
std::optional<Rect> capScreen(const World& world, double x, double y)
{
    std::optional<Rect> cap = world.screen(x, y);
    if (!cap || y < cap->y + cap->h)
        return cap;
    for (const Rect& s : world.screens)
        if (s.x <= x && x < s.x + s.w && s.y <= y && s.y + s.h > cap->y + cap->h)
            cap = s;
    return cap;
}
}  // namespace

void World::integrateAirborne(Creature& c, double dt)
{
    if (updateGrapple(c, dt))
        return;
    if (c.gliding) {
        c.vel.y = std::max(c.vel.y - glideGravityShare * gravity * dt,
                           glideSinkSwing * std::sin(static_cast<double>(c.id) + glideSwingRate * clock) - glideSink);
        c.vel.x = c.facing * glideSpeed;
    } else {
        c.vel.y = std::max(c.vel.y - gravity * dt, -maxFallSpeed);
    }
    double nx = c.pos.x + c.vel.x * dt;
    double ny = c.pos.y + c.vel.y * dt;

    const auto [lo, hi] = horizontalLimits(c, ny, true);
    if (nx < lo || nx > hi) {
        nx = std::min(std::max(nx, lo), hi);
        c.vel.x = -0.45 * c.vel.x;
        c.facing = c.vel.x >= 0 ? 1 : -1;
    }
    // Also a creature already above the top (the hand can carry it there)
    // is held at the cap rather than left to rise.
    if (const auto s = capScreen(*this, nx, c.pos.y)) {
        const double top = highest(c, *s);
        if (top < ny) {
            ny = top;
            c.vel.y = std::min(c.vel.y, 0.0) * 0.3;
        }
    }

    if (c.vel.y <= 0) {
        const auto target = dropTarget.find(c.id);
        std::optional<Surface> landing;
        forEachSurface(c, [&](const Surface& s) {
            // A leap's own perch is met with slack: stepping the arc brings the
            // creature down a little short of where the exact arc lands.
            const bool aimed = target != dropTarget.end() && s.ownerID == target->second;
            const double slack = aimed ? std::abs(c.vel.x) * dt * 2 + 8 : 0;
            if (!(c.pos.y >= s.y - landingTolerance && ny <= s.y && s.minX - slack <= nx && nx <= s.maxX + slack))
                return;
            if (target != dropTarget.end() && s.ownerID != target->second && s.kind != Surface::Kind::floor)
                return;
            if (!landing || s.y > landing->y)
                landing = s;
        });
        if (landing) {
            double impact = -c.vel.y;
            if (target != dropTarget.end()) {
                nx = clamped(nx, landing->minX, landing->maxX);
                dropTarget.erase(target);
                impact = std::min(impact, dizzyImpact);  // a leap to a chosen perch never makes dizzy
            }
            c.gliding = false;
            if (groveBounce(c, *landing, impact))
                return;
            c.pos = {nx, landing->y};
            c.vel = Vec2::zero();
            c.groundOwner = landing->ownerID;
            c.edgeDecisionMade = false;
            events.push_back(WorldEvent::Landed{c.id, impact});
            if (!OwnerRange::creatureHead.contains(landing->ownerID)) {
                if (impact > dizzyImpact) {
                    c.enter(Activity::dizzy, 1.9);
                    events.push_back(WorldEvent::Dizzy{c.id});
                } else {
                    c.enter(Activity::land,
                            impact > hardLanding ? std::max(c.animationLength(Activity::land), 0.3) : 0.14);
                }
            } else {
                events.push_back(WorldEvent::Stacked{c.id, -landing->ownerID - 1000});
                c.enter(Activity::react, c.animationLength(Activity::react) + 0.1);
            }
            return;
        }
    }
    c.pos = {nx, ny};

    if (!screens.empty()) {
        double lowest = screens.front().y;
        for (const Rect& s : screens)
            lowest = std::min(lowest, s.y);
        if (c.pos.y < lowest - fallOutDepth) {
            const Rect& f = screens.front();
            c.pos = {f.x + f.w / 2, f.y + f.h - c.size().y - 10};
            c.vel = Vec2::zero();
        }
    }
}

void World::startFlight(Creature& c, std::optional<Vec2> awayFrom)
{
    std::vector<const Surface*> candidates;
    for (const Surface& s : surfaces) {
        if (s.maxX - s.minX < 40)
            continue;
        const double x = std::min(s.maxX - 20, std::max(c.pos.x, s.minX + 20));
        if (awayFrom && (c.pos.x - awayFrom->x) * (x - awayFrom->x) < 0)
            continue;
        if (std::abs(x - c.pos.x) < flightRange && std::abs(s.y - c.pos.y) > 20)
            candidates.push_back(&s);
    }
    if (candidates.empty()) {
        c.pendingLaunch = {c.facing * 80, 500};
        c.enter(Activity::crouch, 0.16);
        return;
    }
    const Surface& s = *candidates[rng.pick(candidates.size())];
    const double margin = std::min((s.maxX - s.minX) / 2 - 1, 40.0);
    double tx = rng.range(s.minX + margin, s.maxX - margin);
    if (std::abs(tx - c.pos.x) > flightRange)
        tx = std::min(s.maxX - margin, std::max(c.pos.x, s.minX + margin));
    c.flyTarget = Vec2{tx, s.y};
    c.groundOwner.reset();
    c.vel = {c.facing * 40, 220};
    c.facing = tx > c.pos.x ? 1 : -1;
    c.dropTies();
    c.enter(Activity::fly, 7);
    events.push_back(WorldEvent::TookOff{c.id});
}

void World::updateFlight(Creature& c, double dt)
{
    if (!c.flyTarget) {
        c.activity = Activity::airborne;
        c.animTime = 0;
        c.timer = 0;
        return;
    }
    const Vec2 d = Vec2{c.flyTarget->x, c.flyTarget->y + 34} - c.pos;
    const double dist = d.length();
    const double speed = std::min(2.5 * dist + 30, flySpeed);
    Vec2 desired = dist > 0.1 ? d * (speed / dist) : Vec2::zero();
    desired.y += 45 * std::sin(static_cast<double>(c.id) + 7 * clock);
    const double k = std::min(3.2 * dt, 1.0);
    c.vel += (desired - c.vel) * k;

    double nx = c.pos.x + c.vel.x * dt;
    double ny = c.pos.y + c.vel.y * dt;
    const auto [lo, hi] = horizontalLimits(c, ny, true);
    nx = std::min(std::max(nx, lo), hi);
    if (const auto s = capScreen(*this, nx, ny))
        ny = std::min(ny, highest(c, *s));
    c.pos = {nx, ny};
    if (std::abs(c.vel.x) > 12)
        c.facing = c.vel.x > 0 ? 1 : -1;

    if (dist < 16 || c.timer <= 0) {
        c.flyTarget.reset();
        c.vel = {0.25 * c.vel.x, -60};
        c.enter(Activity::airborne, 0);
    }
}

void World::resolveBumps()
{
    // Reused between steps so the pair check allocates nothing.
    std::vector<Creature*>& movers = bumpMovers_;
    movers.clear();
    for (const auto& c : creatures) {
        if (c->groundOwner && c->bumpCooldown <= 0 && movesOnGround(c->activity))
            movers.push_back(c.get());
    }
    for (std::size_t i = 0; i < movers.size(); ++i) {
        for (std::size_t j = i + 1; j < movers.size(); ++j) {
            Creature& a = *movers[i];
            Creature& b = *movers[j];
            const double d = b.pos.x - a.pos.x;
            if (std::abs(a.pos.y - b.pos.y) >= 3 || std::abs(d) >= 0.2 * (a.size().x + b.size().x))
                continue;
            if (!(a.facing * d > 0 && b.facing * -d > 0))
                continue;
            if ((a.social == SocialMode::chaser && a.friendID == b.id) ||
                (b.social == SocialMode::chaser && b.friendID == a.id))
                continue;
            a.bumpCooldown = 2;
            b.bumpCooldown = 2;
            if (rng.halfOpen(0, 1) < bumpChance) {
                const double awayA = d > 0 ? -1 : 1;
                for (auto [who, away] : {std::pair<Creature*, double>{&a, awayA}, {&b, -awayA}}) {
                    who->dropTies();
                    who->bumpCooldown = 4;
                    who->groundOwner.reset();
                    who->vel = {away * 150, 340};
                    who->enter(Activity::airborne, 0);
                }
                events.push_back(WorldEvent::Bump{a.id, b.id});
            }
        }
    }
}

void World::checkStartle()
{
    if (!cursor || cursorSpeed <= 2800)
        return;
    const Vec2 pointer = *cursor;
    for (const auto& shared : creatures) {
        Creature& c = *shared;
        const Activity a = c.activity;
        if (!c.groundOwner || c.startleCooldown > 0 || a == Activity::dragged || a == Activity::airborne ||
            a == Activity::fly || a == Activity::float_ || a == Activity::sleep || a == Activity::yawn ||
            a == Activity::dizzy)
            continue;
        const Vec2 middle{c.pos.x, c.pos.y + 0.4 * c.size().y};
        if ((pointer - middle).length() > 90)
            continue;
        c.startleCooldown = 6;
        events.push_back(WorldEvent::Startled{c.id});
        c.dropTies();
        c.facing = c.pos.x > pointer.x ? 1 : -1;
        if (c.species.flies) {
            startFlight(c, pointer);
        } else {
            c.groundOwner.reset();
            c.vel = {c.facing * 200, 460};
            c.enter(Activity::airborne, 0);
        }
    }
}
