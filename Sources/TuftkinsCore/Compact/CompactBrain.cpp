// What a creature on the full-screen space does next while compact mode
// lasts: first onto a perch of the room, then a small menu of perch life.

#include "Compact/PerchRoom.h"
#include "Engine/Brain.h"
#include "Engine/World.h"

#include <cmath>
#include <limits>

namespace {

// The pointer hovers near a perch: within 140 points of its nearest point
// 20 points above it.
bool brainPointerNear(const World& world, const Surface& s)
{
    if (!world.cursor)
        return false;
    const Vec2 p{clamped(world.cursor->x, s.minX, s.maxX), s.y + 20};
    return PerchRoom::distance(*world.cursor, p) < 140;
}

// Places a creature that is not on a perch on the best one.
void brainPlace(Creature& c, World& world, const std::vector<Surface>& perches)
{
    const double x0 = world.screens.empty() ? 0 : world.screens.front().x + world.screens.front().w / 2;
    const Surface* best = nullptr;
    double bestScore = std::numeric_limits<double>::infinity();
    for (const Surface& s : perches) {
        double score = static_cast<double>(PerchRoom::users(world, s, c.id)) / std::max(PerchRoom::capacity(s), 1.0);
        if (brainPointerNear(world, s))
            score += 5;
        if ((PerchRoom::midpoint(s) < x0) != (c.pos.x < x0))
            score += 0.6;
        if (score < bestScore) {
            bestScore = score;
            best = &s;
        }
    }
    const Vec2 target{best->minX + (best->maxX - best->minX) * world.rng.range(0.2, 0.8), best->y};
    if (PerchRoom::distance(c.pos, target) < 220) {
        world.startFloat(c, target, Ride::dandelion);
        return;
    }
    // Too far to float: a puff, and it is there.
    world.sproutEvents.push_back(SproutEvent::Poofed{c.pos, target});
    c.pos = target;
    c.vel = Vec2::zero();
    c.floatTarget.reset();
    c.groundOwner = best->ownerID;
    c.idleVariant = "look";
    c.enter(Activity::idle, world.rng.halfOpen(1, 3));
}

}  // namespace

void Brain::decideCompact(Creature& c, World& world)
{
    const std::vector<Surface> perches = world.compactPerches();
    if (perches.empty()) {
        c.idleVariant = "look";
        c.enter(Activity::idle, 3);
        return;
    }
    if (c.isAsleep()) {
        c.enter(Activity::sleep, world.rng.halfOpen(20, 60));
        return;
    }
    const auto on = std::find_if(perches.begin(), perches.end(),
                                 [&](const Surface& s) { return c.groundOwner == s.ownerID; });
    if (on == perches.end()) {
        brainPlace(c, world, perches);
        return;
    }
    const Surface p = *on;

    std::vector<Choice> choices;
    const auto add = [&](std::string_view name, double weight, std::function<void()> start) {
        if (weight > 0)
            choices.push_back(Choice{std::string(name), weight, std::move(start)});
    };

    add("idle", 2.0, [&c, &world] {
        c.idleVariant = world.rng.halfOpen(0, 1) < 0.5 ? "look" : "idle";
        c.enter(Activity::idle, world.rng.halfOpen(4, 10));
    });
    add("potter", 0.6, [&c, &world, p] {
        double target = world.rng.range(p.minX + 8, p.maxX - 8);
        if (world.cursor && PerchRoom::distance(*world.cursor, {target, p.y + 20}) < 140)
            target = c.pos.x;
        c.targetX = target;
        c.facing = target > c.pos.x ? 1 : -1;
        c.enter(Activity::walk, 5);
    });
    const bool onHammock = p.ownerID == OwnerRange::notchHammock;
    if (onHammock || c.energy < 0.6)
        add("nap", onHammock ? 2.5 : 1.5, [&c] { c.enter(Activity::yawn, c.animationLength(Activity::yawn)); });
    if (p.ownerID == OwnerRange::notchPorch && world.insideHangingHome().size() < 2)
        add("goInside", 0.7, [&c, &world] { world.goInsideHangingHome(c); });
    if (p.ownerID == OwnerRange::notchHouse)
        add("swing", 1.5, [&c] { c.enter(Activity::special, c.animationLength(Activity::special)); });
    add("special", 0.25, [&c, &world] { world.startSpecial(c); });
    for (const Surface& q : perches) {
        if (q.ownerID == p.ownerID)
            continue;
        const double mid = PerchRoom::midpoint(q);
        if (std::abs(mid - c.pos.x) >= 170 || std::abs(q.y - c.pos.y) >= 90 || brainPointerNear(world, q))
            continue;
        const auto users = PerchRoom::users(world, q, c.id);
        const double cap = PerchRoom::capacity(q);
        if (cap < 1 ? users != 0 : static_cast<double>(users) + 1 > cap)
            continue;
        add("hop", 0.5, [&c, &world, q, mid] {
            c.pendingLaunch = PerchRoom::arc(c.pos, {mid, q.y}, 26, world.gravity);
            c.enter(Activity::crouch, 0.16);
        });
    }
    if (world.cursor) {
        const Vec2 ptr = *world.cursor;
        if (std::abs(ptr.x - c.pos.x) < 220 && std::abs(ptr.y - c.pos.y) < 200 && PerchRoom::distance(ptr, c.pos) > 110)
            add("wave", 1.2, [&c, ptr] {
                c.facing = ptr.x > c.pos.x ? 1 : -1;
                c.enter(Activity::wave, 1.3);
            });
    }
    if (c.energy < 0.75) {
        for (const auto& f : world.nearbyFriends(c, 120)) {
            if (f->activity != Activity::sleep)
                continue;
            Creature* buddy = f.get();
            add("napTogether", 1.2, [&c, &world, buddy] { world.startNap(c, *buddy); });
            break;
        }
    }
    pickAndStart(choices, world);
}
