// Expeditions: their names, starting one, giving up and the choices that
// start them.

#include "Engine/World.h"
#include "Expedition/RouteGeometry.h"

#include <algorithm>
#include <array>
#include <utility>

namespace {
constexpr std::array<std::string_view, 8> legMethodNames{"walk", "jump", "drop", "glide",
                                                         "climb", "grapple", "bridge", "zip"};
constexpr std::array<std::string_view, 4> phaseNames{"outbound", "fetching", "homebound", "opening"};
}  // namespace

std::string_view name(LegMethod method)
{
    return legMethodNames[static_cast<std::size_t>(method)];
}

std::optional<LegMethod> parseLegMethod(std::string_view text)
{
    for (std::size_t i = 0; i < legMethodNames.size(); ++i) {
        if (legMethodNames[i] == text)
            return static_cast<LegMethod>(i);
    }
    return std::nullopt;
}

std::string_view name(Expedition::Phase phase)
{
    return phaseNames[static_cast<std::size_t>(phase)];
}

std::optional<Leg> Expedition::leg() const
{
    if (index < 0 || index >= static_cast<std::int64_t>(legs.size()))
        return std::nullopt;
    return legs[static_cast<std::size_t>(index)];
}

std::vector<LegMethod> Expedition::methods() const
{
    std::vector<LegMethod> result;
    result.reserve(legs.size());
    for (const Leg& l : legs)
        result.push_back(l.method);
    return result;
}

std::vector<ExpeditionEvent> World::drainExpeditionEvents()
{
    return std::exchange(expeditionEvents, {});
}

bool World::startExpedition(Creature& c, const ExpeditionGoal& goal)
{
    if (c.expedition || c.job || !c.groundOwner || c.inMotion())
        return false;
    const auto here = supportingSurface(c);
    if (!here)
        return false;
    std::vector<Surface> nodes = routeNodes();
    if (std::none_of(nodes.begin(), nodes.end(), [&](const Surface& n) { return RouteGeometry::sameNode(n, *here); }))
        nodes.push_back(*here);

    Expedition::Phase phase = Expedition::Phase::outbound;
    std::vector<Leg> legs;
    if (const auto* t = goal.as<ExpeditionGoal::Treasure>()) {
        const auto chest =
            std::find_if(chests.begin(), chests.end(), [id = t->chest](const Chest& ch) { return ch.id == id; });
        if (chest == chests.end() || chest->carriedBy)
            return false;
        if (RouteGeometry::standsOn(*here, chest->pos.x, chest->pos.y)) {
            phase = Expedition::Phase::fetching;
        } else {
            auto planned = route(c, *here, nodes, goal);
            if (!planned || planned->empty())
                return false;
            legs = std::move(*planned);
        }
    } else {
        auto planned = route(c, *here, nodes, goal);
        if (!planned || planned->empty())
            return false;
        legs = std::move(*planned);
        if (goal.as<ExpeditionGoal::Summit>())
            nextSummitAt = clock + rng.range(1500, 2700);
    }

    c.friendID.reset();
    c.peekX.reset();
    c.visitingID.reset();
    c.tendX.reset();
    c.targetX.reset();
    c.animSpeed = 1;
    const auto legCount = static_cast<std::int64_t>(legs.size());
    c.expedition = Expedition{.goal = goal,
                              .legs = std::move(legs),
                              .index = 0,
                              .phase = phase,
                              .legStarted = clock,
                              .stage = 0,
                              .replans = 0,
                              .strayedSince = std::nullopt,
                              .startedAt = clock};
    nextExpeditionAt = clock + 90;
    expeditionEvents.push_back(ExpeditionEvent::Started{c.id, goal, legCount});
    c.enter(Activity::react, std::min(c.animationLength(Activity::react), 0.5));
    events.push_back(WorldEvent::Alert{c.id});
    return true;
}

bool World::startExpeditionWithAnyone(const ExpeditionGoal& goal)
{
    nextExpeditionAt = 0;
    std::vector<std::shared_ptr<Creature>> candidates;
    for (const auto& c : creatures)
        if (!c->expedition && !c->job && !c->play && c->groundOwner && !c->inMotion() && !c->homeUntil)
            candidates.push_back(c);
    rng.shuffle(candidates);
    for (const auto& c : candidates)
        if (startExpedition(*c, goal))
            return true;
    return false;
}

void World::giveUp(Creature& c)
{
    dropChest(c);
    if (c.stair)
        abandonStairs(c);
    c.expedition.reset();
    c.targetX.reset();
    expeditionEvents.push_back(ExpeditionEvent::GaveUp{c.id});
    if (c.groundOwner && !c.inMotion())
        c.enter(Activity::idle, 1.0);
}

void World::expeditionChoices(Creature& c, const Brain::Add& add)
{
    if (c.expedition || c.job || c.play || c.groveTask || !c.groundOwner || c.inMotion() || calm ||
        clock < nextExpeditionAt || c.energy <= 0.35 || c.homeUntil)
        return;
    for (const Chest& chest : chests) {
        if (chest.carriedBy)
            continue;
        const bool sought = std::any_of(creatures.begin(), creatures.end(), [&](const std::shared_ptr<Creature>& d) {
            if (!d->expedition)
                return false;
            const auto* t = d->expedition->goal.as<ExpeditionGoal::Treasure>();
            return t && t->chest == chest.id;
        });
        if (sought)
            continue;
        add("treasure", 1.8, [this, &c, id = chest.id] {
            if (!startExpedition(c, ExpeditionGoal::Treasure{id}))
                c.enter(Activity::idle, 1.0);
        });
        break;
    }
    if (clock >= nextSummitAt && userActive)
        add("summit", 0.5, [this, &c] {
            if (!startExpedition(c, ExpeditionGoal::Summit{})) {
                nextSummitAt = clock + 600;
                c.enter(Activity::idle, 1.0);
            }
        });
}
