// The doorway to a linked screen: one side edge of the first screen that
// creatures may walk out through. The application hands the creatures past
// the door to the other side and places those that come over.

#include "Engine/World.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double decideWithin = 80;
constexpr double forgetBeyond = 160;
constexpr double doorChance = 0.3;
constexpr double settleAfterArrival = 10;
constexpr double passFraction = 0.35;
constexpr double passAfterArrival = 1.5;
constexpr double tunnelExitInside = 46;
constexpr double walkOutTime = 60;
constexpr double arrivalOutside = 0.4;
constexpr double arrivalHeadroom = 80;
constexpr double minArrivalSpeed = 160;

// The x of the doorway: the right or left side of the first screen.
double doorEdge(const Rect& first, double side)
{
    return side > 0 ? first.x + first.w : first.x;
}
}  // namespace

bool World::canUseDoor(const Creature& c) const
{
    return !c.job && !c.expedition && !c.stair && !c.rail && !c.building && !c.play && !c.groveTask && !c.boost &&
           !c.helping && !c.homeUntil && !c.isAsleep();
}

void World::doorDecision(Creature& c)
{
    if (!door() || screens.empty())
        return;
    const double edge = doorEdge(screens.front(), *door());
    const double inside = *door() > 0 ? edge - c.pos.x : c.pos.x - edge;
    if (inside > forgetBeyond) {
        // A creature sent out keeps its decision even when it strays.
        if (!c.doorForced)
            c.doorDecided = false;
        return;
    }
    if (inside < decideWithin && *door() * c.facing > 0 && !c.doorDecided) {
        c.doorDecided = true;
        // Only a free creature that has settled in draws.
        c.doorChoice = canUseDoor(c) && clock - c.arrivedAt > settleAfterArrival && rng.halfOpen(0, 1) < doorChance;
    }
}

bool World::sendThroughDoor(std::optional<std::int64_t> preferring, bool express)
{
    if (!door() || screens.empty())
        return false;
    const double side = *door();
    const double edge = doorEdge(screens.front(), side);

    auto eligible = [](const Creature& c) {
        return !c.job && !c.expedition && !c.stair && !c.rail && !c.building && !c.play && !c.boost && !c.helping &&
               !c.climb && c.activity != Activity::dragged && !c.mining && !c.standsOnHead() &&
               (c.isGrounded() || c.homeUntil);
    };
    Creature* chosen = creature(preferring);
    if (chosen && !eligible(*chosen))
        chosen = nullptr;
    if (!chosen) {
        double nearest = 0;
        for (const auto& c : creatures) {
            if (!eligible(*c))
                continue;
            const double distance = std::abs(c->pos.x - edge);
            if (!chosen || distance < nearest) {
                chosen = c.get();
                nearest = distance;
            }
        }
    }
    if (!chosen)
        return false;
    Creature& c = *chosen;

    c.dropTies();
    c.mossTask.reset();
    c.groveTask.reset();
    c.snowmanTask.reset();
    c.carrying.reset();
    c.homeUntil.reset();
    c.homeHouse.reset();
    c.visitingID.reset();
    c.tendX.reset();
    c.targetX.reset();

    if (express) {
        const auto floor = std::find_if(builtSurfaces.begin(), builtSurfaces.end(), [](const Surface& s) {
            return s.kind == Surface::Kind::floor && s.ownerID == OwnerRange::screenFloor.owner(0);
        });
        if (floor != builtSurfaces.end()) {
            ecoEvents.push_back(EcoEvent::TunnelDive{c.pos, c.id});
            const Vec2 exit{edge - tunnelExitInside * side, floor->y};
            c.pos = exit;
            c.prevPos = exit;
            c.vel = Vec2::zero();
            c.groundOwner = OwnerRange::screenFloor.owner(0);
            ecoEvents.push_back(EcoEvent::TunnelPop{exit, c.id});
        }
    }

    c.doorDecided = true;
    c.doorChoice = true;
    c.doorForced = true;
    c.facing = side;
    c.edgeDecisionMade = false;
    c.enter(Activity::walk, walkOutTime);
    return true;
}

std::vector<std::shared_ptr<Creature>> World::creaturesPastDoor() const
{
    std::vector<std::shared_ptr<Creature>> out;
    if (!door() || screens.empty())
        return out;
    const double side = *door();
    const double edge = doorEdge(screens.front(), side);
    for (const auto& c : creatures) {
        if (c->activity == Activity::dragged)
            continue;
        const double past = side > 0 ? c->pos.x - edge : edge - c->pos.x;
        if (!(past > passFraction * c->size().x))
            continue;
        const double direction = (c->isGrounded() || c->activity == Activity::crouch) ? c->facing : c->vel.x;
        if (!(side * direction > 0))
            continue;
        if (!(clock - c->arrivedAt > passAfterArrival))
            continue;
        if (c->groundOwner == OwnerRange::ferryDeck)
            continue;
        out.push_back(c);
    }
    return out;
}

Creature* World::arriveThroughDoor(const SpeciesInfo& species, double yFrac, double vx, double vy, bool airborne)
{
    if (screens.empty())
        return nullptr;
    const Rect f = screens.front();
    const double side = door().value_or(1);
    const double w = species.pointSize().x;
    const double x = side > 0 ? f.x + f.w + arrivalOutside * w : f.x - arrivalOutside * w;
    const double y =
        airborne ? f.y + std::max(f.h - arrivalHeadroom, 1.0) * std::min(std::max(yFrac, 0.0), 1.0) : f.y;

    Creature& c = spawn(species, Vec2{x, y});
    c.facing = -side;
    c.arrivedAt = clock;
    // Decided and not choosing, so it does not turn straight back.
    c.doorDecided = true;
    c.doorChoice = false;
    c.doorForced = false;
    if (airborne) {
        c.vel = {-side * std::max(std::abs(vx), minArrivalSpeed), vy};
        c.enter(Activity::airborne, 0);
    } else {
        c.groundOwner = OwnerRange::screenFloor.owner(0);
        c.vel = Vec2::zero();
        c.enter(Activity::walk, rng.range(2.5, 3.5));
    }
    return &c;
}
