#include "Engine/Brain.h"
#include "Engine/World.h"

#include <algorithm>
#include <cmath>

// seam(wildlife): nothing is offered until ball games are built.
void World::playChoices(Creature&, const Brain::Add&) {}

// seam(wildlife): nothing to do until ball games are built.
void World::startPlay(PlayState::Kind, Creature&, Creature&) {}

// seam(wildlife): nothing to do until ball games are built.
void World::endPlay(Creature&) {}

// seam(wildlife): nothing to do until ball games are built.
void World::updatePlay(double) {}

// seam(wildlife): nothing to do until ball games are built.
void World::throwBall(Creature&, Creature&) {}

// seam(wildlife): nothing to do until ball games are built.
void World::updateBalls(double) {}

// seam(wildlife): the chord is ignored until the cursor lift is built.
void World::setLift(std::optional<Vec2>) {}

// seam(wildlife): nothing to do until the cursor lift is built.
void World::endLift() {}

// seam(wildlife): nothing to do until the cursor lift is built.
void World::callLiftRider() {}

// seam(wildlife): nothing to do until the cursor lift is built.
void World::updateLift(double) {}

namespace {

bool socialBusy(const Creature& c)
{
    return c.activity == Activity::airborne || c.activity == Activity::dragged || c.activity == Activity::fly ||
           c.activity == Activity::float_;
}

}  // namespace

void World::startDance(Creature& c, std::optional<double> duration, bool invite)
{
    const double d = duration ? *duration : rng.range(3, 5);
    c.beatTimer = 0;
    c.enter(Activity::dance, d);
    if (!invite)
        return;
    for (const auto& other : nearbyFriends(c, 420)) {
        const Activity a = other->activity;
        if (a != Activity::idle && a != Activity::walk && a != Activity::follow)
            continue;
        if (!(rng.halfOpen(0, 1) < 0.6))
            continue;
        other->dropTies();
        other->facing = c.pos.x > other->pos.x ? 1 : -1;
        other->beatTimer = 0;
        other->enter(Activity::dance, d);
    }
}

void World::startSpecial(Creature& c)
{
    c.enter(Activity::special, c.animationLength(Activity::special));
    events.push_back(WorldEvent::Special{c.id, c.species.special});
}

bool World::startPeek(Creature& c)
{
    if (!c.groundOwner || !OwnerRange::screenFloor.contains(*c.groundOwner))
        return false;
    const auto [lo, hi] = horizontalLimits(c, c.pos.y + 1, false);
    const double right = hi - c.pos.x;
    const double left = c.pos.x - lo;
    if (std::min(right, left) >= 500)
        return false;
    const double w = c.size().x;
    if (right > left) {
        c.facing = -1;
        c.peekX = lo + 0.05 * w;
    } else {
        c.facing = 1;
        c.peekX = hi - 0.05 * w;
    }
    c.enter(Activity::peek, 12);
    return true;
}

void World::updatePeek(Creature& c, double dt)
{
    if (!c.peekX) {
        c.dropTies();
        return;
    }
    const double dx = *c.peekX - c.pos.x;
    if (std::abs(dx) > 3) {
        c.facing = dx > 0 ? 1 : -1;
        c.pos.x += c.facing * std::min(c.species.walkSpeed * 0.7 * dt, std::abs(dx));
        return;
    }
    c.facing = -c.facing;
    c.dropTies();
    c.idleVariant = "look";
    c.enter(Activity::idle, 2.6);
}

void World::startGreet(Creature& a, Creature& b)
{
    a.social = SocialMode::greet;
    a.friendID = b.id;
    a.lastGreet[b.id] = clock;
    b.lastGreet[a.id] = clock;
    a.enter(Activity::follow, 6);
}

void World::startFollow(Creature& a, Creature& b)
{
    a.social = SocialMode::follow;
    a.friendID = b.id;
    a.enter(Activity::follow, rng.range(5, 9));
}

void World::startNap(Creature& a, Creature& b)
{
    a.social = SocialMode::nap;
    a.friendID = b.id;
    a.enter(Activity::follow, 8);
}

void World::updateFollow(Creature& c, double dt, const Surface& s)
{
    Creature* p = creature(c.friendID);
    if (!p || std::abs(p->pos.y - c.pos.y) >= 50) {
        c.dropTies();
        Brain::decide(c, *this);
        return;
    }
    const double reach = c.social == SocialMode::follow ? 84 : (p->size().x + c.size().x) * 0.3 + 4;
    const double dx = p->pos.x - c.pos.x;
    c.facing = dx > 0 ? 1 : -1;
    if (std::abs(dx) > reach) {
        const double walk = c.species.walkSpeed;
        move(c, dt, std::abs(dx) > 200 ? walk * 1.3 : walk, s, 1);
        return;
    }
    switch (c.social) {
    case SocialMode::nap:
        c.dropTies();
        c.enter(Activity::yawn, c.animationLength(Activity::yawn));
        break;
    case SocialMode::greet: {
        c.enter(Activity::wave, 1.4);
        const Activity pa = p->activity;
        if (pa == Activity::idle || pa == Activity::walk || pa == Activity::follow || pa == Activity::wave) {
            p->dropTies();
            p->facing = -c.facing;
            p->enter(Activity::wave, 1.4);
        }
        events.push_back(WorldEvent::Greet{c.id, p->id});
        c.dropTies();
        break;
    }
    default: break;  // a follower stands facing its leader until its time is up
    }
}

void World::startTag(Creature& a, Creature& b)
{
    const double d = rng.range(7, 11);
    a.social = SocialMode::chaser;
    a.friendID = b.id;
    b.social = SocialMode::runner;
    b.friendID = a.id;
    a.enter(Activity::run, d);
    b.enter(Activity::run, d);
    b.tagImmunity = 0.8;
    events.push_back(WorldEvent::Alert{b.id});
}

void World::updateTag(Creature& c, double dt, const Surface& s)
{
    Creature* p = creature(c.friendID);
    if (!p || std::abs(p->pos.y - c.pos.y) >= 160 ||
        (p->activity != Activity::run && p->activity != Activity::airborne && p->activity != Activity::land)) {
        endTag(c);
        return;
    }
    const double dx = p->pos.x - c.pos.x;
    const double walk = c.species.walkSpeed;
    if (c.social == SocialMode::chaser) {
        c.facing = dx > 0 ? 1 : -1;
        move(c, dt, walk * 1.9 + 20, s, 0.3);
        if (std::abs(dx) < (p->size().x + c.size().x) * 0.22 && p->tagImmunity <= 0 && p->groundOwner &&
            !socialBusy(*p)) {
            events.push_back(WorldEvent::Tagged{p->id});
            c.social = SocialMode::runner;
            p->social = SocialMode::chaser;
            c.tagImmunity = 0.9;
            c.facing = -c.facing;
        }
        return;
    }
    if (std::abs(dx) < 220)
        c.facing = dx > 0 ? -1 : 1;
    const double before = c.facing;
    const bool kept = move(c, dt, walk * 1.7 + 15, s, 0.4);
    if (!kept && std::abs(dx) < 120) {
        // Cornered: leap on over the chaser's way rather than run into it.
        c.facing = before;
        c.groundOwner.reset();
        c.vel = {380 * c.facing, 680};
        c.enter(Activity::airborne, 5);
    }
}

void World::endTag(Creature& c)
{
    if (Creature* p = creature(c.friendID); p && p->friendID == c.id && p->activity == Activity::run) {
        p->dropTies();
        p->enter(Activity::react, p->animationLength(Activity::react));
    }
    c.dropTies();
    if (c.groundOwner && !socialBusy(c))
        c.enter(Activity::react, c.animationLength(Activity::react));
}

void World::startStack(Creature& a, Creature& b)
{
    a.friendID = b.id;
    const double g = gravity;
    const double dy = b.pos.y + b.species.headTop - a.pos.y;
    const double apex = std::max(dy, 0.0) + 30;
    const double vy = std::sqrt(2 * g * apex);
    const double t = (vy + std::sqrt(std::max(vy * vy - 2 * g * dy, 0.0))) / g;
    a.pendingLaunch = {(b.pos.x - a.pos.x) / t, vy};
    a.enter(Activity::crouch, 0.16);
}

// Other creatures near enough to play with: grounded, free and on about the same level.
std::vector<std::shared_ptr<Creature>> World::nearbyFriends(const Creature& c, double range) const
{
    std::vector<std::shared_ptr<Creature>> friends;
    for (const auto& other : creatures) {
        if (other->id == c.id || other->job || other->homeUntil || !other->groundOwner)
            continue;
        const Activity a = other->activity;
        if (a == Activity::airborne || a == Activity::dragged || a == Activity::fly || a == Activity::float_)
            continue;
        if (std::abs(other->pos.y - c.pos.y) < 40 && std::abs(other->pos.x - c.pos.x) < range)
            friends.push_back(other);
    }
    return friends;
}
