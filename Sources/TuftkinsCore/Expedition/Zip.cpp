// Zip lines: strung on an expedition's zip leg from where a creature stands
// down to a lower surface, ridden hanging below the line, and kept a while
// for others to ride.

#include "Engine/World.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
constexpr std::size_t maxLines = 4;
constexpr double minRun = 80;

void endRide(Creature& c)
{
    c.zip.reset();
    c.enter(Activity::airborne, 0);
}
}  // namespace

bool World::startZip(Creature& c, const Surface& to)
{
    if (!c.isGrounded())
        return false;
    const auto here = supportingSurface(c);
    if (!here || !(to.y < c.pos.y - 60))
        return false;
    const double x = c.pos.x;
    bool left;
    if (to.supports(x))
        left = to.maxX - x <= x - to.minX;
    else
        left = x >= (to.minX + to.maxX) / 2;
    const double d = std::max(to.minX - x, x - to.maxX);
    const double run = to.supports(x) ? 140 : std::max(140.0, 70 + d);
    const double landing = std::min(to.maxX - 20, std::max(to.minX + 20, left ? x - run : x + run));
    if (std::abs(landing - x) < minRun)
        return false;

    nextZipID += 1;
    const std::int64_t id = nextZipID;
    ziplines.push_back(Zipline{.id = id,
                               .top = {x, c.pos.y + Zipline::hang},
                               .bottom = {landing, to.y + Zipline::hang},
                               .topOwner = here->ownerID,
                               .bottomOwner = to.ownerID,
                               .madeAt = clock});
    if (ziplines.size() > maxLines) {
        const std::int64_t oldest = ziplines.front().id;
        ziplines.erase(ziplines.begin());
        expeditionEvents.push_back(ExpeditionEvent::ZipLost{oldest});
    }
    expeditionEvents.push_back(ExpeditionEvent::ZipMade{id});
    return rideZip(c, id);
}

bool World::rideZip(Creature& c, std::int64_t zipline)
{
    const std::vector<Zipline> lines = allZiplines();
    const auto line = std::find_if(lines.begin(), lines.end(), [&](const Zipline& z) { return z.id == zipline; });
    if (line == lines.end())
        return false;
    c.friendID.reset();
    c.peekX.reset();
    c.animSpeed = 1;
    c.zip = ZipRide{.zipline = zipline, .t = 0};
    c.groundOwner.reset();
    c.facing = line->bottom.x > line->top.x ? 1 : -1;
    c.pos = {line->top.x, line->top.y - Zipline::hang};
    c.enter(Activity::float_, 30);
    expeditionEvents.push_back(ExpeditionEvent::Zipped{c.id, zipline});
    events.push_back(WorldEvent::TookOff{c.id});
    return true;
}

void World::updateZip(Creature& c, double dt)
{
    if (!c.zip)
        return endRide(c);
    const std::vector<Zipline> lines = allZiplines();
    const auto line = std::find_if(lines.begin(), lines.end(), [&](const Zipline& z) { return z.id == c.zip->zipline; });
    if (line == lines.end())
        return endRide(c);
    const Vec2 span = line->bottom - line->top;
    const double length = span.length();
    const double speed = std::min(560 * c.zip->t + 150, 440.0);
    const double rate = speed / std::max(length, 1.0);
    const double t = std::min(c.zip->t + dt * rate, 1.0);
    const Vec2 onLine = line->top + span * t;
    c.pos = {onLine.x, onLine.y - Zipline::hang - 7 * std::sin(std::numbers::pi * t)};
    c.vel = span * rate;
    c.zip->t = t;
    if (t >= 1) {
        c.zip.reset();
        c.vel = {50 * c.facing, 90};
        c.enter(Activity::airborne, 0);
    }
}

void World::validateZips()
{
    const auto rests = [this](std::int64_t owner, Vec2 end) {
        return std::any_of(surfaces.begin(), surfaces.end(), [&](const Surface& s) {
            return s.ownerID == owner && std::abs(s.y - (end.y - Zipline::hang)) <= 4 && s.supports(end.x);
        });
    };
    std::vector<Zipline> kept;
    kept.reserve(ziplines.size());
    for (const Zipline& z : ziplines) {
        if (rests(z.topOwner, z.top) && rests(z.bottomOwner, z.bottom) && clock - z.madeAt < Zipline::lifetime) {
            kept.push_back(z);
            continue;
        }
        expeditionEvents.push_back(ExpeditionEvent::ZipLost{z.id});
        for (const auto& c : creatures)
            if (c->zip && c->zip->zipline == z.id)
                endRide(*c);
    }
    ziplines = std::move(kept);
}
