// The sky ferry: it calls at the main screen every nine to thirteen minutes,
// docks beside high window tops and leaves with its riders, off the side of
// the screen or through the link doorway to the linked screen.

#include "Home/HomeRules.h"

#include "Engine/World.h"

#include <algorithm>
#include <cmath>

using namespace HomeRules;

namespace {

constexpr double deckReach = 52;  // the walkable deck, from the ferry's middle to either side

bool onDeck(const Creature& c)
{
    return c.groundOwner == OwnerRange::ferryDeck;
}

void jumpOff(Creature& c, Vec2 velocity)
{
    c.groundOwner.reset();
    c.pos.y += 1;
    c.vel = velocity;
    c.enter(Activity::airborne, 5);
}

// A crouch that launches the creature onto (tx, ty) when it ends.
void jumpTo(Creature& c, double tx, double ty, double gravity)
{
    const double dy = ty - c.pos.y;
    const double apex = std::max(dy, 0.0) + 40;
    const double vy = std::sqrt(2 * gravity * apex);
    const double t = (vy + std::sqrt(std::max(vy * vy - 2 * gravity * dy, 0.0))) / gravity;
    c.pendingLaunch = {(tx - c.pos.x) / t, vy};
    c.enter(Activity::crouch, 0.16);
}

bool cameLately(const Creature& c, double clock)
{
    return c.cameByFerry && clock - *c.cameByFerry < 90;
}

}  // namespace

std::optional<Vec2> World::ferryDock(std::optional<double> excludingX)
{
    if (screens.empty())
        return std::nullopt;
    const Rect& sc = screens.front();
    std::vector<Vec2> docks;
    for (const Surface& s : surfaces) {
        if (s.kind != Surface::Kind::windowTop || !(sc.y + 200 < s.y && s.y < sc.y + sc.h - 80))
            continue;
        if (s.maxX + 120 < sc.x + sc.w - 10)
            docks.push_back({s.maxX + 64, s.y - 26});
        if (sc.x + 10 < s.minX - 120)
            docks.push_back({s.minX - 64, s.y - 26});
    }
    if (excludingX)
        std::erase_if(docks, [&](Vec2 d) { return std::abs(d.x - *excludingX) < 300; });
    if (docks.empty())
        return std::nullopt;
    return docks[static_cast<std::size_t>(rng.next() % docks.size())];
}

bool World::callFerry()
{
    if (ferry || compact() || screens.empty())
        return false;
    const auto dock = ferryDock(std::nullopt);
    if (!dock)
        return false;
    const Rect& sc = screens.front();
    const bool fromLeft = rng.halfOpen(0, 1) < 0.5;
    Ferry f;
    f.pos = {fromLeft ? sc.x - 160 : sc.x + sc.w + 160, dock->y + 120};
    f.facing = fromLeft ? 1 : -1;
    f.target = *dock;
    f.prev = f.pos;
    ferry = f;
    adventureEvents.push_back(AdventureEvent::FerryArrived{});
    return true;
}

void World::updateFerry(double dt)
{
    if (!ferry) {
        if (!nextFerryAt)
            nextFerryAt = clock + 600;
        if (clock > *nextFerryAt && eventsAllowed && !calm && userActive && !compact()) {
            nextFerryAt = clock + 540 + (std::sin(clock) + 1) * 120;
            callFerry();
        }
    }
    if (!ferry || screens.empty())
        return;
    const Rect& sc = screens.front();
    Ferry& f = *ferry;
    const Vec2 old = f.pos;

    auto depart = [&] {
        if (const auto side = door()) {
            f.target = {*side > 0 ? sc.x + sc.w + 120 : sc.x - 120,
                        std::min(std::max(f.pos.y + 60, sc.y + 120), sc.y + sc.h - 120)};
            f.facing = *side;
            f.viaDoor = true;
            for (const auto& c : creatures) {
                if (!onDeck(*c))
                    continue;
                if (cameLately(*c, clock)) {
                    jumpOff(*c, {-120 * *side, 300});
                } else {
                    c->facing = *side;
                    c->idleVariant = "look";
                    c->enter(Activity::idle, 30);
                }
            }
        } else {
            f.target = {f.facing > 0 ? sc.x + sc.w + 220 : sc.x - 220, f.pos.y + 160};
            for (const auto& c : creatures)
                if (onDeck(*c))
                    jumpOff(*c, {-120 * f.facing, 300});
        }
        f.phase = Ferry::Phase::leaving;
    };

    switch (f.phase) {
    case Ferry::Phase::arriving:
    case Ferry::Phase::crossing: {
        const Vec2 to = f.target - f.pos;
        const double d = to.length();
        if (d < 3) {
            if (f.express) {
                f.stops += 2;
                f.dockedUntil = clock + 7;
            } else {
                f.stops += 1;
                f.dockedUntil = clock + rng.range(9, 14);
            }
            f.pos = f.target;
            f.phase = Ferry::Phase::docked;
        } else {
            if (std::abs(to.x) > 4)
                f.facing = to.x > 0 ? 1 : -1;
            f.pos += to * (std::min(140 * dt, d) / d);
        }
        break;
    }
    case Ferry::Phase::docked:
        f.pos.y += std::sin(1.6 * clock) * 0.6 * dt * 4;
        if (clock <= f.dockedUntil)
            break;
        if (f.stops > 1) {
            depart();
        } else if (const auto next = ferryDock(f.pos.x)) {
            f.phase = Ferry::Phase::crossing;
            f.target = *next;
        } else {
            depart();
        }
        break;
    case Ferry::Phase::leaving: {
        const Vec2 to = f.target - f.pos;
        const double d = to.length();
        if (d >= 4) {
            f.pos += to * (std::min(170 * dt, d) / d);
            break;
        }
        if (f.viaDoor && !door()) {
            // The link closed on the way: nobody is carried off into nothing.
            for (const auto& c : creatures)
                if (onDeck(*c))
                    jumpOff(*c, {-140 * f.facing, 300});
        } else if (f.viaDoor) {
            std::vector<std::string> riders;
            std::vector<std::int64_t> ids;
            for (const auto& c : creatures)
                if (onDeck(*c)) {
                    riders.push_back(c->species.id);
                    ids.push_back(c->id);
                }
            for (std::int64_t id : ids)
                remove(id);
            double yFrac = 0;
            if (sc.h - 80 >= 1)
                yFrac = std::clamp((f.pos.y - sc.y) / (sc.h - 80), 0.0, 1.0);
            adventureEvents.push_back(AdventureEvent::FerryCrossed{std::move(riders), yFrac, std::move(ids)});
        }
        ferry.reset();
        adventureEvents.push_back(AdventureEvent::FerryLeft{});
        return;
    }
    }

    f.prev = old;
    const Vec2 moved = f.pos - old;
    for (const auto& c : creatures)
        if (onDeck(*c))
            c->pos += moved;
}

bool World::sendFerryThroughDoor()
{
    if (!door())
        return false;
    if (!ferry && !callFerry())
        return false;
    if (ferry->phase == Ferry::Phase::leaving)
        return false;
    if (ferry->phase == Ferry::Phase::docked) {
        ferry->dockedUntil = std::min(ferry->dockedUntil, clock + 5);
        ferry->stops = 2;
    }
    ferry->express = true;
    return true;
}

std::vector<std::shared_ptr<Creature>> World::ferryArrivesThroughDoor(const std::vector<SpeciesInfo>& riders,
                                                                      double yFrac)
{
    if (ferry || compact() || !door() || screens.empty())
        return {};
    const double side = *door();
    const Rect& sc = screens.front();
    const Vec2 target =
        ferryDock(std::nullopt).value_or(Vec2{side > 0 ? sc.x + sc.w - 260 : sc.x + 260, sc.y + 0.45 * sc.h});
    // A height that is no number at all comes in at the bottom of the range.
    const double frac = std::isfinite(yFrac) ? std::clamp(yFrac, 0.0, 1.0) : 0.0;
    const Vec2 start{side > 0 ? sc.x + sc.w + 120 : sc.x - 120,
                     std::min(std::max(sc.y + frac * std::max(sc.h - 80, 1.0), sc.y + 120), sc.y + sc.h - 120)};
    Ferry f;
    f.pos = start;
    f.facing = -side;
    f.target = target;
    f.prev = start;
    ferry = f;
    adventureEvents.push_back(AdventureEvent::FerryArrived{});

    std::vector<std::shared_ptr<Creature>> arrived;
    for (std::size_t i = 0; i < std::min<std::size_t>(riders.size(), 3); ++i) {
        const Vec2 at{start.x + 30 * (static_cast<double>(i) - 1), start.y + Ferry::deckHeight};
        Creature& c = spawn(riders[i], at);
        c.pos = at;
        c.groundOwner = OwnerRange::ferryDeck;
        c.vel = {0, 0};
        c.facing = -side;
        c.arrivedAt = clock;
        c.cameByFerry = clock;
        c.doorDecided = true;
        c.doorChoice = false;
        c.enter(Activity::idle, 3);
        for (const auto& p : creatures)
            if (p->id == c.id)
                arrived.push_back(p);
    }
    setSurfacesDirty();
    return arrived;
}

bool World::ridingThroughDoor(Creature& c)
{
    if (!onDeck(c) || !ferry || !door() || cameLately(c, clock))
        return false;
    return (ferry->phase == Ferry::Phase::docked && ferry->stops > 1) ||
           (ferry->phase == Ferry::Phase::leaving && ferry->viaDoor);
}

void World::ferryChoices(Creature& c, const Brain::Add& add)
{
    if (!ferry || ferry->phase != Ferry::Phase::docked || !c.groundOwner)
        return;
    const double deckY = ferry->pos.y + Ferry::deckHeight;
    const double deckMin = ferry->pos.x - deckReach;
    const double deckMax = ferry->pos.x + deckReach;
    if (!onDeck(c)) {
        if (inMotion(c.activity) || std::abs(c.pos.y - deckY) >= 60 || std::abs(c.pos.x - ferry->pos.x) >= 480)
            return;
        add("board", 4.5,
            [this, &c, deckY] { jumpTo(c, ferry ? ferry->pos.x + rng.range(-30, 30) : c.pos.x, deckY, gravity); });
        return;
    }
    const auto beside = std::find_if(surfaces.begin(), surfaces.end(), [&](const Surface& s) {
        return std::abs(s.y - deckY) < 30 && (s.maxX < deckMin + 10 || s.minX > deckMax - 10) &&
               std::min(std::abs(s.maxX - deckMin), std::abs(s.minX - deckMax)) < 120;
    });
    if (beside != surfaces.end()) {
        const Surface s = *beside;
        add("disembark", cameLately(c, clock) ? 8.0 : 1.5,
            [this, &c, s] { jumpTo(c, (s.minX + s.maxX) / 2, s.y, gravity); });
    }
    add("ride", 1.2, [this, &c] {
        c.idleVariant = "look";
        c.enter(Activity::idle, rng.range(2, 4));
    });
}
