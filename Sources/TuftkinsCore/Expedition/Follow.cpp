// Following a route: the per-step watch over every expedition, the decision
// that walks a creature to each leg's action and starts it, and what happens
// at the end of the legs.

#include "Engine/World.h"
#include "Expedition/RouteGeometry.h"

#include <algorithm>
#include <cmath>

namespace {
using RouteGeometry::sameNode;

constexpr double maxAge = 360;
constexpr double fetchTimeout = 40;
constexpr double openingTimeout = 60;
constexpr double strayGrace = 0.6;

void walkTo(Creature& c, double x)
{
    c.targetX = x;
    c.facing = x > c.pos.x ? 1 : -1;
    c.enter(Activity::walk, 30);
}

// The time a leg may take. Its allowance is for the action; the walk to
// where the action starts can cross a whole wide desk first. While the
// creature is still on its way, on the surface the leg starts from, the time
// to walk that whole surface at the pace kept while the user types is allowed
// on top.
double timeAllowed(const Creature& c, const Expedition& e, const Leg& leg, const Surface& here)
{
    constexpr double expeditionPace = 1.15;
    constexpr double hushedPace = 0.55;
    double allowed = World::legTimeout(leg.method);
    if (e.stage == 0 && leg.method != LegMethod::walk && sameNode(here, leg.from))
        allowed += here.width() / (hushedPace * expeditionPace * std::max(c.species.walkSpeed, 1.0));
    return allowed;
}

const Chest* findChest(const std::vector<Chest>& chests, const Expedition& e)
{
    const auto* t = e.goal.as<ExpeditionGoal::Treasure>();
    if (!t)
        return nullptr;
    const auto it = std::find_if(chests.begin(), chests.end(), [id = t->chest](const Chest& ch) { return ch.id == id; });
    return it == chests.end() ? nullptr : &*it;
}
}  // namespace

void World::updateExpeditions(double)
{
    // Giving up or opening a chest never adds or removes creatures, so the
    // list can be walked as it is.
    for (const auto& cp : creatures) {
        Creature& c = *cp;
        if (!c.expedition)
            continue;
        if (clock - c.expedition->startedAt > maxAge) {
            giveUp(c);
            continue;
        }
        if (!c.groundOwner || c.inMotion())
            continue;
        const auto found = supportingSurface(c);
        if (!found)
            continue;
        const Surface here = *found;
        Expedition e = *c.expedition;

        switch (e.phase) {
        case Expedition::Phase::fetching: {
            const Chest* chest = findChest(chests, e);
            if (!chest || chest->carriedBy) {
                giveUp(c);
                continue;
            }
            if (!RouteGeometry::standsOn(here, chest->pos.x, chest->pos.y)) {
                replan(c, e, here);
                continue;
            }
            if (std::abs(c.pos.x - chest->pos.x) < 16) {
                const std::int64_t chestID = chest->id;
                for (Chest& ch : chests)
                    if (ch.id == chestID)
                        ch.carriedBy = c.id;
                expeditionEvents.push_back(ExpeditionEvent::ChestTaken{chestID, c.id});
                c.enter(Activity::react, c.animationLength(Activity::react) + 0.2);
                c.targetX.reset();
                const auto floor = std::find_if(surfaces.begin(), surfaces.end(), [](const Surface& s) {
                    return s.ownerID == OwnerRange::screenFloor.owner(0) && s.kind == Surface::Kind::floor;
                });
                if (floor != surfaces.end() && !sameNode(here, *floor)) {
                    auto legs = routeHome(c, here);
                    if (!legs || legs->empty()) {
                        giveUp(c);
                        continue;
                    }
                    e.legs = std::move(*legs);
                    e.index = 0;
                    e.stage = 0;
                    e.phase = Expedition::Phase::homebound;
                    e.legStarted = clock;
                    e.strayedSince.reset();
                } else {
                    e.phase = Expedition::Phase::opening;
                    e.legs.clear();
                    e.index = 0;
                    e.legStarted = clock;
                }
            } else if (clock - e.legStarted > fetchTimeout) {
                giveUp(c);
                continue;
            }
            break;
        }
        case Expedition::Phase::opening: {
            const auto spot = openingSpot(c);
            if (!spot) {
                giveUp(c);
                continue;
            }
            if (std::abs(c.pos.x - *spot) < 16 || clock - e.legStarted > openingTimeout) {
                openChest(c);
                continue;
            }
            break;
        }
        case Expedition::Phase::outbound:
        case Expedition::Phase::homebound: {
            const auto current = e.leg();
            if (!current) {
                if (!reachedEnd(c, e, here))
                    continue;
                break;
            }
            if (sameNode(here, current->to)) {
                e.index += 1;
                e.stage = 0;
                e.legStarted = clock;
                e.strayedSince.reset();
                expeditionEvents.push_back(ExpeditionEvent::LegDone{c.id, current->method});
                c.targetX.reset();
                // A walk that reached its surface ends here, so the next leg
                // is taken up at once instead of after a wander.
                if (c.activity == Activity::walk)
                    c.enter(Activity::idle, 0.05);
                if (!e.leg() && !reachedEnd(c, e, here))
                    continue;
                break;
            }
            // Stair steps and bridge spans are where a climb or a crossing
            // happens, not a wrong turn.
            const bool onRoute = sameNode(here, current->from) || OwnerRange::stairStep.contains(here.ownerID) ||
                                 OwnerRange::bridgeSpan.contains(here.ownerID);
            if (onRoute) {
                e.strayedSince.reset();
            } else if (!c.stair && !c.building) {
                if (!e.strayedSince) {
                    e.strayedSince = clock;
                } else if (clock - *e.strayedSince > strayGrace) {
                    replan(c, e, here);
                    continue;
                }
            }
            if (clock - e.legStarted > timeAllowed(c, e, *current, here)) {
                replan(c, e, here);
                continue;
            }
            break;
        }
        }
        c.expedition = std::move(e);
    }
}

void World::expeditionDecide(Creature& c)
{
    if (!c.expedition)
        return;
    const auto here = supportingSurface(c);
    if (!here) {
        c.idleVariant = "look";
        c.enter(Activity::idle, 0.4);
        return;
    }
    Expedition& e = *c.expedition;
    switch (e.phase) {
    case Expedition::Phase::fetching: {
        const Chest* chest = findChest(chests, e);
        if (chest && std::abs(chest->pos.x - c.pos.x) >= 14)
            walkTo(c, chest->pos.x);
        else
            c.enter(Activity::idle, 0.1);
        return;
    }
    case Expedition::Phase::opening: {
        const auto spot = openingSpot(c);
        if (spot && std::abs(*spot - c.pos.x) >= 14)
            walkTo(c, *spot);
        else
            c.enter(Activity::idle, 0.1);
        return;
    }
    case Expedition::Phase::outbound:
    case Expedition::Phase::homebound:
        break;
    }
    const auto current = e.leg();
    if (!current) {
        c.enter(Activity::idle, 0.2);
        return;
    }
    if (e.stage != 0) {
        c.idleVariant = "look";
        c.enter(Activity::idle, 0.6);
        return;
    }
    if (current->method == LegMethod::walk || !sameNode(*here, current->from) ||
        std::abs(c.pos.x - current->actX) <= 6) {
        e.stage = 1;
        e.legStarted = clock;
        act(c, *current, *here);
        return;
    }
    walkTo(c, current->actX);
}

void World::act(Creature& c, const Leg& leg, const Surface& on)
{
    c.facing = leg.dir;
    bool started = true;
    switch (leg.method) {
    case LegMethod::walk:
    case LegMethod::drop:
        c.targetX = leg.actX;
        c.enter(Activity::walk, 20);
        break;
    case LegMethod::jump:
        c.pendingLaunch = jumpLaunch(c.pos, leg.to);
        c.enter(Activity::crouch, 0.16);
        break;
    case LegMethod::glide:
        startGlide(c, leg.dir);
        break;
    case LegMethod::climb:
        if (const auto plan = stairPlan(on, leg.to, std::nullopt))
            startStairs(c, *plan);
        else
            started = false;
        break;
    case LegMethod::grapple:
        startGrapple(c, {std::min(leg.to.maxX - 40, std::max(c.pos.x, leg.to.minX + 40)), leg.to.y});
        break;
    case LegMethod::bridge:
        // Towards the leg's own target: the nearest gap may lead elsewhere.
        startBridge(c, leg.to);
        started = c.building.has_value();
        break;
    case LegMethod::zip:
        started = startZip(c, leg.to);
        break;
    }
    if (!started) {
        // Times out at the next step, which plans the route again.
        if (c.expedition)
            c.expedition->legStarted = -1000;
        c.enter(Activity::idle, 0.2);
    }
}

Vec2 World::jumpLaunch(Vec2 from, const Surface& to) const
{
    const double m = std::min((to.maxX - to.minX) / 2 - 1, 16.0);
    const double landingX = std::min(to.maxX - m, std::max(from.x, to.minX + m));
    const double rise = to.y - from.y;
    const double apex = std::max(rise, 0.0) + 40;
    const double vy = std::sqrt(2 * gravity * apex);
    const double t = (vy + std::sqrt(std::max(vy * vy - 2 * gravity * rise, 0.0))) / gravity;
    return {(landingX - from.x) / t, vy};
}

bool World::reachedEnd(Creature& c, Expedition& e, const Surface& on)
{
    if (e.phase == Expedition::Phase::homebound) {
        e.phase = Expedition::Phase::opening;
        e.legStarted = clock;
        return true;
    }
    if (e.phase != Expedition::Phase::outbound)
        return true;
    if (e.goal.as<ExpeditionGoal::Treasure>()) {
        e.phase = Expedition::Phase::fetching;
        e.legStarted = clock;
        return true;
    }
    if (const auto* p = e.goal.as<ExpeditionGoal::Plant>()) {
        c.expedition.reset();
        const auto window = windows.find(p->window);
        if (window != windows.end() && on.ownerID == p->window) {
            const double x = std::min(on.maxX - 20, std::max(c.pos.x + 30 * c.facing, on.minX + 20));
            startMossTask(c, MossTask::Kind::Plant{p->window, x - window->second.x}, x);
        }
        return false;
    }
    if (e.goal.as<ExpeditionGoal::Summit>()) {
        plantFlag(c, on);
        return false;
    }
    c.expedition.reset();
    settleInHammock(c);
    return false;
}
