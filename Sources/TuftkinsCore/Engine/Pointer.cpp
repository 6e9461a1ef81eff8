// The user's hand on the creatures: picking the one under the pointer, a
// click, stroking and carrying one off to throw it. The time stamps come from
// the pointer events, not from the world clock; they only need to agree with
// each other.

#include "Engine/World.h"

#include <algorithm>

namespace {
constexpr double pokeEnergy = 0.1;
constexpr double reactExtra = 0.15;
constexpr double petThreshold = 220;
constexpr double petEnergy = 0.05;
constexpr double petPose = 1.4;
constexpr double specialBond = 0.5;
constexpr double specialChance = 0.5;
constexpr double dragWindow = 0.1;
constexpr double minThrowSpan = 0.01;
constexpr double maxReleaseDelay = 0.08;
constexpr double maxThrowSpeed = 2400;

// Off the ground, or held by the hand or the air: clicks and strokes do nothing.
bool outOfReach(const Creature& c)
{
    return !c.groundOwner || c.activity == Activity::airborne || c.activity == Activity::dragged ||
           c.activity == Activity::fly || c.activity == Activity::float_;
}
}  // namespace

Creature* World::creatureAt(Vec2 p) const
{
    // The last creature is drawn on top, so it is asked first.
    for (auto it = creatures.rbegin(); it != creatures.rend(); ++it) {
        Creature& c = **it;
        if (!c.homeUntil && c.hitTest(p))
            return &c;
    }
    return nullptr;
}

void World::poke(Creature& c)
{
    if (outOfReach(c))
        return;
    if (c.isAsleep()) {
        if (calm) {
            events.push_back(WorldEvent::Poked{c.id});
            return;
        }
        c.enter(Activity::wake, c.animationLength(Activity::wake));
        events.push_back(WorldEvent::WokeUp{c.id});
        return;
    }
    c.energy = std::min(1.0, c.energy + pokeEnergy);
    c.dropTies();
    encourage(c);
    countPokeForMystery(c);
    c.enter(Activity::react, c.animationLength(Activity::react) + reactExtra);
    events.push_back(WorldEvent::Poked{c.id});
}

void World::pet(Creature& c, double distance)
{
    if (outOfReach(c) || c.activity == Activity::react || c.activity == Activity::wake ||
        c.activity == Activity::dizzy || c.activity == Activity::run)
        return;
    // Strokes add up across separate movements until one is long enough.
    c.petAmount += distance;
    if (c.petAmount <= petThreshold)
        return;
    c.petAmount = 0;
    if (c.activity == Activity::sleep)
        return;
    c.energy = std::min(1.0, c.energy + petEnergy);
    c.dropTies();
    if (c.bond >= specialBond && !calm && rng.halfOpen(0, 1) < specialChance)
        startSpecial(c);
    else
        c.enter(Activity::pet, petPose);
    events.push_back(WorldEvent::Petted{c.id});
}

void World::beginDrag(Creature& c, Vec2 at, double time)
{
    c.grabOffset = c.pos - at;
    c.groundOwner.reset();
    c.vel = Vec2::zero();
    c.dropTies();
    // Lifted off a vine or away from an errand, the creature lets go of both:
    // a climb left set after the drop would keep it busy for good.
    c.climb.reset();
    if (c.mossTask) {
        c.mossTask.reset();
        c.carrying.reset();
        c.mowing = false;
    }
    c.enter(Activity::dragged, 0);
    dragSamples = {DragSample{time, at}};
}

void World::drag(Creature& c, Vec2 to, double time)
{
    if (c.activity != Activity::dragged)
        return;
    const Vec2 next = to + c.grabOffset;
    if (next.x != c.pos.x)
        c.facing = next.x > c.pos.x ? 1 : -1;
    c.pos = next;
    dragSamples.push_back(DragSample{time, to});
    // Only the last moment of the path sets the throw.
    std::erase_if(dragSamples, [time](const DragSample& s) { return time - s.time > dragWindow; });
}

void World::endDrag(Creature& c, double time)
{
    if (c.activity != Activity::dragged)
        return;
    Vec2 v = Vec2::zero();
    if (!dragSamples.empty()) {
        const DragSample& first = dragSamples.front();
        const DragSample& last = dragSamples.back();
        const double span = last.time - first.time;
        // A hand that stopped before letting go drops the creature.
        if (span > minThrowSpan && time - last.time < maxReleaseDelay) {
            const Vec2 moved = last.point - first.point;
            v = {moved.x / span, moved.y / span};
        }
    }
    if (const double speed = v.length(); speed > maxThrowSpeed)
        v = v * (maxThrowSpeed / speed);
    c.vel = v;
    c.enter(Activity::airborne, 0);
    dragSamples.clear();
}
