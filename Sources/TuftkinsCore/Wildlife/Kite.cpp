// The kite: one at a time, flown by a creature standing on a screen floor on
// a dry day, pushed by a wind that swells and turns, on a string that pays
// out at the start and reels in at the end.

#include "Engine/Brain.h"
#include "Engine/World.h"

#include <cmath>

namespace {

bool kiteBusy(const Creature& c)
{
    return c.activity == Activity::airborne || c.activity == Activity::dragged || c.activity == Activity::fly ||
           c.activity == Activity::float_;
}

bool kiteOnScreenFloor(const Creature& c)
{
    return c.groundOwner && *c.groundOwner <= -1 && *c.groundOwner >= -100;
}

// What a flyer may be doing while it holds the string.
bool kiteHoldingPose(Activity a)
{
    return a == Activity::idle || a == Activity::walk || a == Activity::chase || a == Activity::react ||
           a == Activity::yawn || a == Activity::alert || a == Activity::work;
}

}  // namespace

void World::kiteChoices(Creature& c, const Brain::Add& add)
{
    const auto w = weather();
    if (kite || isNight || (w && isWet(w->sky)))
        return;
    if (maxHobbies < 1 || clock < nextKiteAt)
        return;
    if (c.job || c.play || c.groveTask || !kiteOnScreenFloor(c) || kiteBusy(c) || c.energy <= 0.3)
        return;
    const auto s = screen(c.pos.x, c.pos.y);
    if (!s || s->y + s->h - c.pos.y <= 320)
        return;
    add("kite", w && w->windy() ? 1.6 : 0.5, [this, id = c.id] { startKite(id); });
}

bool World::startKite(std::int64_t creatureID)
{
    Creature* f = creature(creatureID);
    if (kite || !f || !f->groundOwner || kiteBusy(*f))
        return false;
    f->dropTies();
    const double dir = f->facing >= 0 ? 1 : -1;
    Kite k;
    k.flyer = f->id;
    k.pos = kiteHand(*f) + Vec2{10 * dir, 20};
    k.vel = {30 * dir, 60};
    k.length = 24;
    k.maxLength = rng.range(150, 230);
    k.duration = rng.range(28, 45);
    k.seed = rng.next();
    k.age = 0;
    k.dir = dir;
    kite = k;
    f->idleVariant = "look";
    f->enter(Activity::idle, 9999);
    nextKiteAt = clock + rng.range(300, 800);
    return true;
}

bool World::startKiteWithAnyone()
{
    std::vector<std::int64_t> free;
    for (const auto& c : creatures)
        if (kiteOnScreenFloor(*c) && !kiteBusy(*c) && !c->job && !c->play && !c->groveTask)
            free.push_back(c->id);
    if (free.empty())
        return false;
    return startKite(free[rng.pick(free.size())]);
}

void World::updateKite(double dt)
{
    if (!kite)
        return;
    const Creature* f = creature(kite->flyer);
    if (!f || !f->groundOwner || kiteBusy(*f) || f->job || f->play || isNight || !kiteHoldingPose(f->activity)) {
        endKite();
        return;
    }
    const double age = kite->age + dt;
    if (kite->duration < age) {
        endKite();
        return;
    }
    const double reel = clamped((kite->duration - age) * 0.25, 0, 1);
    const double length = 24 + (kite->maxLength - 24) * std::min(age * 0.25, 1.0) * reel;

    const double tau = clock + static_cast<double>(kite->seed % 97);
    const Vec2 wind{kite->dir * (70 + 30 * std::sin(0.6 * tau) + 15 * std::sin(1.7 * tau)),
                    55 + 25 * std::sin(1.1 * tau + 1)};
    Vec2 v = kite->vel + (wind - kite->vel * 0.6 + Vec2{0, -40}) * (2.2 * dt);
    Vec2 p = kite->pos + v * dt;

    const Vec2 hand = kiteHand(*f);
    const Vec2 out = p - hand;
    const double reach = out.length();
    if (reach > length && reach > 0.001) {
        const Vec2 u = out * (1 / reach);
        p = hand + u * length;
        const double outward = v.x * u.x + v.y * u.y;
        if (outward > 0)
            v = v - u * outward;
    }
    Creature* flyer = creature(kite->flyer);
    if (flyer->activity == Activity::idle)
        flyer->facing = kite->dir;

    // Twice a second the idle creatures nearby turn to watch.
    if (std::floor(2 * clock) > std::floor(2 * (clock - dt))) {
        for (const auto& c : creatures) {
            if (c->id == flyer->id || !c->groundOwner || c->activity != Activity::idle || c->job)
                continue;
            if (std::abs(c->pos.x - p.x) >= 360 || std::abs(c->pos.y - flyer->pos.y) >= 200)
                continue;
            c->facing = p.x > c->pos.x ? 1 : -1;
            if (rng.halfOpen(0, 1) < 0.08)
                c->idleVariant = "look";
        }
    }

    const double lowest = hand.y + 12;
    if (p.y < lowest) {
        p.y = lowest;
        v.y = std::abs(v.y) * 0.3;
    }
    kite->pos = p;
    kite->vel = v;
    kite->length = length;
    kite->age = age;
}

void World::endKite()
{
    if (!kite)
        return;
    if (Creature* f = creature(kite->flyer); f && f->activity == Activity::idle)
        f->timer = 1;
    kite.reset();
}

Vec2 World::kiteHand(const Creature& c) const
{
    const Vec2 size = c.size();
    return c.pos + Vec2{c.facing * 0.45 * size.x, 0.62 * size.y};
}
