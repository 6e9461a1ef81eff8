// Route planning: the desktop's surfaces as a graph whose edges are the ways a
// creature can get from one surface to the next, and the cheapest way through
// it to an expedition's goal.

#include "Engine/World.h"
#include "Expedition/RouteGeometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
using RouteGeometry::sameNode;

bool isWindowTopOrLedge(const Surface& s)
{
    return s.kind == Surface::Kind::windowTop || s.kind == Surface::Kind::windowLedge;
}

std::optional<std::size_t> indexOfSame(const std::vector<Surface>& nodes, const Surface& s)
{
    for (std::size_t i = 0; i < nodes.size(); ++i)
        if (sameNode(nodes[i], s))
            return i;
    return std::nullopt;
}

void addIfNew(std::vector<Surface>& nodes, const Surface& s)
{
    if (!indexOfSame(nodes, s))
        nodes.push_back(s);
}

// Where to jump straight up onto `b` from below, somewhere in [lo, hi]. The
// jump rises 40 pt above `b` and the highest surface it comes down through
// catches it, so a top covering `b` there would take the creature instead,
// every time. The middle is taken when nothing covers it, else the uncovered
// point of `b` nearest the middle; none when `b` is covered all along.
std::optional<double> uncoveredTakeOff(const std::vector<Surface>& surfaces, const Surface& a, const Surface& b,
                                       double lo, double hi)
{
    constexpr double apexRise = 40;
    // The walk to the take-off point stops up to 6 pt short of it.
    constexpr double drift = 8;
    std::vector<std::pair<double, double>> covered;
    for (const Surface& s : surfaces)
        if (s.y > b.y + 0.5 && s.y < b.y + apexRise + 1)
            covered.emplace_back(s.minX - drift, s.maxX + drift);
    const double middle = (lo + hi) / 2;
    const auto isCovered = [&](double x) {
        return std::any_of(covered.begin(), covered.end(), [x](const auto& c) { return c.first <= x && x <= c.second; });
    };
    if (!isCovered(middle))
        return middle;
    // Where the jump really lands: the creature takes off inside its own
    // surface and comes down a little inside the ends of `b`.
    const double margin = std::min(b.width() / 2 - 1, 16.0);
    const double from = std::max({lo, a.minX + 6, b.minX + margin});
    const double to = std::min({hi, a.maxX - 6, b.maxX - margin});
    std::sort(covered.begin(), covered.end());
    std::optional<double> best;
    double freeFrom = from;
    const auto offer = [&](double freeTo) {
        if (freeTo < freeFrom)
            return;
        const double x = std::clamp(middle, freeFrom, freeTo);
        if (!best || std::abs(x - middle) < std::abs(*best - middle))
            best = x;
    };
    for (const auto& [coverFrom, coverTo] : covered) {
        offer(std::min(coverFrom, to));
        freeFrom = std::max(freeFrom, coverTo);
    }
    offer(to);
    return best;
}
}  // namespace

namespace {
// The walk to a leg's action point stops up to this far either side of it.
constexpr double actSlip = 6;
}  // namespace

bool World::jumpLandsOn(const Surface& a, const Surface& b, double actX) const
{
    for (const double slip : {-actSlip, actSlip}) {
        const Vec2 from{actX + slip, a.y};
        const Vec2 launch = jumpLaunch(from, b);
        // Speed is stepped before place, so a stepped arc follows the smooth
        // one launched half a step's gravity slower upwards, and is caught
        // at the end of the step that crosses the top: at the earliest where
        // that slower arc comes down. The longest step is the worst.
        const double vy = launch.y - gravity * maxStep / 2;
        const double rise = b.y - a.y;
        const double d = vy * vy - 2 * gravity * rise;
        if (d < 0)
            return false;
        const double t = (vy + std::sqrt(d)) / gravity;
        if (!b.supports(from.x + launch.x * t))
            return false;
    }
    return true;
}

bool World::glideLandsOn(const Surface& a, const Surface& b, double actX, double dir) const
{
    // Where the feet can pass height y: every x the glide may be over then.
    const auto passing = [&](double y) {
        const auto [shortest, longest] = glideTravel(a.y - y);
        const double x1 = actX - actSlip + dir * shortest;
        const double x2 = actX + actSlip + dir * longest;
        return std::pair{std::min(x1, x2), std::max(x1, x2)};
    };
    const auto [lo, hi] = passing(b.y);
    if (!b.supports(lo) || !b.supports(hi))
        return false;
    // The lift carries it above where it stepped off before it sinks.
    const double slowing = glideGravityShare * gravity;
    const double apex = a.y + glideLift * glideLift / (2 * slowing);
    return std::none_of(surfaces.begin(), surfaces.end(), [&](const Surface& s) {
        if (OwnerRange::cartDeck.contains(s.ownerID) || s.y < b.y + 3 || s.y >= apex)
            return false;
        const auto [from, to] = passing(s.y);
        return s.maxX >= from && s.minX <= to;
    });
}

double World::legTimeout(LegMethod method)
{
    switch (method) {
    case LegMethod::walk: return 25;
    case LegMethod::jump: return 12;
    case LegMethod::drop: return 14;
    case LegMethod::glide: return 16;
    case LegMethod::climb: return 75;
    case LegMethod::grapple: return 14;
    case LegMethod::bridge: return 70;
    case LegMethod::zip: return 16;
    }
    return 20;
}

std::vector<Surface> World::routeNodes()
{
    std::vector<Surface> nodes;
    for (const Surface& s : surfaces) {
        if (s.kind != Surface::Kind::floor && s.kind != Surface::Kind::windowTop &&
            s.kind != Surface::Kind::windowLedge && s.kind != Surface::Kind::plant)
            continue;
        if (s.maxX - s.minX < 40)
            continue;
        // Stair steps (and the moss bridges inside their range) and cart decks
        // come and go; a route never counts on them.
        if (OwnerRange::stairStep.contains(s.ownerID) || OwnerRange::cartDeck.contains(s.ownerID))
            continue;
        if (OwnerRange::groveLedge.contains(s.ownerID)) {
            const auto i = static_cast<std::size_t>(OwnerRange::groveLedge.index(s.ownerID));
            if (i < groveLedges.size() && groveLedges[i].bouncy)
                continue;
        }
        nodes.push_back(s);
    }
    return nodes;
}

std::optional<Surface> World::perch(const Chest& chest) const
{
    for (const Surface& s : surfaces)
        if (std::abs(s.y - chest.pos.y) <= 3 && s.supports(chest.pos.x) && !OwnerRange::cartDeck.contains(s.ownerID))
            return s;
    return std::nullopt;
}

std::optional<std::pair<Leg, double>> World::leg(const Surface& a, const Surface& b, const Creature& c,
                                                 const std::vector<Surface>&)
{
    const double dy = b.y - a.y;
    const double gap = std::max({0.0, b.minX - a.maxX, a.minX - b.maxX});
    const bool right = b.minX > a.maxX;
    const double centreA = (a.minX + a.maxX) / 2;
    const double centreB = (b.minX + b.maxX) / 2;
    const double reach = maxJumpHeight * c.species.jumpPower;

    std::optional<std::pair<Leg, double>> best;
    const auto consider = [&](LegMethod method, double actX, double dir, double cost) {
        if (!best || cost < best->second)
            best = std::pair{Leg{a, b, method, actX, dir}, cost};
    };

    // A walker only crosses onto another surface where its own ends, so a
    // point of B that A also covers is never reached on B: the walk goes on
    // past an end of A that B reaches beyond, and a B above A's middle
    // alone is jumped up to.
    bool walledOff = false;
    if (std::abs(dy) <= 26 && gap <= 2) {
        const double u = std::min((b.maxX - b.minX) / 2, 24.0);
        std::optional<double> actX = a.minX < b.minX ? b.minX + u : b.maxX - u;
        if (a.supports(*actX)) {
            actX.reset();
            const double pastRight = b.maxX - a.maxX;
            const double pastLeft = a.minX - b.minX;
            // Far enough past the end that the walk's stop lies on B.
            constexpr double room = 12;
            if (a.minX < b.minX && pastRight >= room)
                actX = a.maxX + std::min(pastRight / 2, 24.0);
            else if (pastLeft >= room)
                actX = a.minX - std::min(pastLeft / 2, 24.0);
            else if (pastRight >= room)
                actX = a.maxX + std::min(pastRight / 2, 24.0);
        }
        if (actX)
            consider(LegMethod::walk, *actX, *actX > centreA ? 1 : -1,
                     std::abs(*actX - centreA) / std::max(c.species.walkSpeed, 1.0) + 0.5);
        else
            walledOff = true;
    }
    if ((dy > 25 || (walledOff && dy >= 3)) && reach > dy && maxJumpDistance > 24 + gap) {
        const double lo = std::max(a.minX, b.minX);
        const double hi = std::min(a.maxX, b.maxX);
        const std::optional<double> k =
            hi >= lo ? uncoveredTakeOff(surfaces, a, b, lo, hi) : (right ? a.maxX - 8 : a.minX + 8);
        if (k) {
            const double actX = std::min(a.maxX - 6, std::max(*k, a.minX + 6));
            if (jumpLandsOn(a, b, actX))
                consider(LegMethod::jump, actX, centreB > *k ? 1 : -1, gap / 300 + 1.5);
        }
    }
    if (dy < -10) {
        for (const auto& [x, dir] : {std::pair{a.maxX + 14, 1.0}, std::pair{a.minX - 14, -1.0}}) {
            if (!b.supports(x))
                continue;
            const bool blocked = std::any_of(surfaces.begin(), surfaces.end(), [&, x = x](const Surface& s) {
                return !OwnerRange::cartDeck.contains(s.ownerID) && b.y + 1 < s.y && s.y < a.y - 1 && s.supports(x);
            });
            if (blocked)
                continue;
            consider(LegMethod::drop, x, dir, (a.y - b.y) / 1200 + 1);
            break;
        }
        if (dy <= -220) {
            // The glide never stops short: it sails on until it sinks to B's
            // height, so B has to lie under that point too.
            const double glideReach = 2.2 * (a.y - b.y);
            if (right && glideReach > b.minX - a.maxX) {
                if (glideLandsOn(a, b, a.maxX - 4, 1))
                    consider(LegMethod::glide, a.maxX - 4, 1, 2.5);
            } else if (a.minX > b.maxX && glideReach > a.minX - b.maxX) {
                if (glideLandsOn(a, b, a.minX + 4, -1))
                    consider(LegMethod::glide, a.minX + 4, -1, 2.5);
            }
        }
    }
    if (dy <= -120 && gap >= 120 && gap <= 900 && b.maxX - b.minX >= 60)
        consider(LegMethod::zip, right ? a.maxX - 10 : a.minX + 10, right ? 1 : -1, gap / 500 + 2);
    if (b.kind == Surface::Kind::windowTop && dy >= 90 && dy <= 480) {
        if (const auto plan = stairPlan(a, b, std::nullopt))
            consider(LegMethod::climb, plan->standX(), plan->dir, 0.25 * static_cast<double>(plan->steps) + 1);
    }
    if (b.maxX - b.minX > 60 && dy < 620 && dy > 0.85 * reach &&
        (b.kind == Surface::Kind::windowTop || b.kind == Surface::Kind::plant ||
         b.kind == Surface::Kind::windowLedge)) {
        const double actX = std::min(a.maxX - 6, std::max(centreB, a.minX + 6));
        if (std::abs(actX - centreB) < 520)
            consider(LegMethod::grapple, actX, centreB > actX ? 1 : -1, dy / 50 + 14);
    }
    // Where a bridge already stands no second one can be started: a finished
    // one is walked, by way of its span, which is a node of its own. Nor is a
    // bridge laid over another top at about its height: its blocks would run
    // through that window, and the way leads across that top anyway, with a
    // bridge to it and one on from it.
    const double gapFrom = right ? a.maxX : b.maxX;
    const double gapTo = right ? b.minX : a.minX;
    const auto topInGap = [&] {
        return std::any_of(surfaces.begin(), surfaces.end(), [&](const Surface& t) {
            return isWindowTopOrLedge(t) && t.ownerID != a.ownerID && t.ownerID != b.ownerID &&
                   std::abs(t.y - a.y) < 26 && t.maxX > gapFrom && t.minX < gapTo;
        });
    };
    if (gap > 50 && gap < 340 && std::abs(dy) < 26 && isWindowTopOrLedge(a) && isWindowTopOrLedge(b) &&
        bridges.size() <= 3 && !bridgeInGap(a.y, gapFrom, gapTo) && !topInGap())
        consider(LegMethod::bridge, right ? a.maxX - 10 : a.minX + 10, right ? 1 : -1, gap * 0.38 / 15 + 2);
    return best;
}

namespace {
// Dijkstra with a plain quadratic selection; `target` absent runs until
// every reachable node is settled.
struct RouteSearch {
    std::vector<double> distance;
    std::vector<std::optional<std::pair<std::size_t, Leg>>> previous;

    template <class LegFn>
    RouteSearch(std::size_t count, std::size_t start, std::optional<std::size_t> target, LegFn&& legBetween)
        : distance(count, std::numeric_limits<double>::infinity()), previous(count)
    {
        std::vector<bool> visited(count, false);
        distance[start] = 0;
        for (;;) {
            std::optional<std::size_t> u;
            for (std::size_t i = 0; i < count; ++i)
                if (!visited[i] && std::isfinite(distance[i]) && (!u || distance[i] < distance[*u]))
                    u = i;
            if (!u)
                break;
            visited[*u] = true;
            if (target && *u == *target)
                break;
            for (std::size_t k = 0; k < count; ++k) {
                if (visited[k])
                    continue;
                if (const auto found = legBetween(*u, k); found && distance[*u] + found->second < distance[k]) {
                    distance[k] = distance[*u] + found->second;
                    previous[k] = std::pair{*u, found->first};
                }
            }
        }
    }

    std::vector<Leg> legsTo(std::size_t goal, std::size_t start) const
    {
        std::vector<Leg> legs;
        for (std::size_t at = goal; at != start && previous[at]; at = previous[at]->first)
            legs.push_back(previous[at]->second);
        std::reverse(legs.begin(), legs.end());
        return legs;
    }
};
}  // namespace

std::optional<std::vector<Leg>> World::route(const Creature& c, const Surface& from, std::vector<Surface> nodes,
                                             const ExpeditionGoal& goal)
{
    addIfNew(nodes, from);
    const Chest* chest = nullptr;
    if (const auto* t = goal.as<ExpeditionGoal::Treasure>()) {
        for (const Chest& ch : chests)
            if (ch.id == t->chest) {
                chest = &ch;
                break;
            }
        if (chest)
            if (const auto p = perch(*chest))
                addIfNew(nodes, *p);
    }
    const std::size_t start = *indexOfSame(nodes, from);

    std::optional<std::size_t> target;
    if (chest) {
        for (std::size_t i = 0; i < nodes.size(); ++i)
            if (std::abs(nodes[i].y - chest->pos.y) <= 3 && nodes[i].supports(chest->pos.x)) {
                target = i;
                break;
            }
        if (!target)
            return std::nullopt;
    } else if (const auto* p = goal.as<ExpeditionGoal::Plant>()) {
        for (std::size_t i = 0; i < nodes.size(); ++i)
            if (nodes[i].ownerID == p->window && nodes[i].kind == Surface::Kind::windowTop &&
                (!target || nodes[i].width() > nodes[*target].width()))
                target = i;
        if (!target)
            return std::nullopt;
    } else if (goal.as<ExpeditionGoal::Notch>()) {
        for (const std::int64_t owner : {OwnerRange::notchPorch, OwnerRange::notchHammock}) {
            for (std::size_t i = 0; i < nodes.size() && !target; ++i)
                if (nodes[i].ownerID == owner)
                    target = i;
            if (target)
                break;
        }
        if (!target)
            return std::nullopt;
    }

    const RouteSearch search(nodes.size(), start, target,
                             [&](std::size_t i, std::size_t k) { return leg(nodes[i], nodes[k], c, nodes); });
    if (!target) {
        // Open mode: the highest reachable place well above the start.
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            if (!std::isfinite(search.distance[i]) || nodes[i].kind == Surface::Kind::floor ||
                nodes[i].y < from.y + 150)
                continue;
            if (!target || nodes[i].y > nodes[*target].y ||
                (nodes[i].y == nodes[*target].y && search.distance[i] < search.distance[*target]))
                target = i;
        }
        if (!target)
            return std::nullopt;
    }
    if (!std::isfinite(search.distance[*target]))
        return std::nullopt;
    return search.legsTo(*target, start);
}

std::optional<std::vector<Leg>> World::routeTo(std::size_t nodeIndex, const Creature& c, const Surface& from,
                                               const std::vector<Surface>& nodes)
{
    const auto start = indexOfSame(nodes, from);
    if (!start || nodeIndex >= nodes.size())
        return std::nullopt;
    const RouteSearch search(nodes.size(), *start, nodeIndex,
                             [&](std::size_t i, std::size_t k) { return leg(nodes[i], nodes[k], c, nodes); });
    if (!std::isfinite(search.distance[nodeIndex]))
        return std::nullopt;
    return search.legsTo(nodeIndex, *start);
}

std::optional<std::vector<Leg>> World::routeHome(const Creature& c, const Surface& from)
{
    const auto floor = std::find_if(surfaces.begin(), surfaces.end(), [](const Surface& s) {
        return s.ownerID == OwnerRange::screenFloor.owner(0) && s.kind == Surface::Kind::floor;
    });
    if (floor == surfaces.end())
        return std::nullopt;
    const Surface home = *floor;
    std::vector<Surface> nodes = routeNodes();
    addIfNew(nodes, from);
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const Surface& n = nodes[i];
        if (n.ownerID == home.ownerID && std::abs(n.y - home.y) <= 3 && n.minX - 1 <= home.maxX &&
            home.minX <= n.maxX + 1)
            return routeTo(i, c, from, nodes);
    }
    return std::nullopt;
}

void World::replan(Creature& c, Expedition e, const Surface& from)
{
    e.replans += 1;
    if (e.replans > 3) {
        giveUp(c);
        return;
    }
    std::optional<std::vector<Leg>> legs;
    if (e.phase == Expedition::Phase::homebound) {
        legs = routeHome(c, from);
    } else {
        if (const auto* t = e.goal.as<ExpeditionGoal::Treasure>()) {
            const auto chest =
                std::find_if(chests.begin(), chests.end(), [id = t->chest](const Chest& ch) { return ch.id == id; });
            if (chest != chests.end() && std::abs(chest->pos.y - from.y) <= 3 && from.supports(chest->pos.x)) {
                e.phase = Expedition::Phase::fetching;
                e.legs.clear();
                e.index = 0;
                e.legStarted = clock;
                c.targetX.reset();
                c.expedition = std::move(e);
                return;
            }
        }
        legs = route(c, from, routeNodes(), e.goal);
    }
    if (!legs || legs->empty()) {
        giveUp(c);
        return;
    }
    e.legs = std::move(*legs);
    e.index = 0;
    e.stage = 0;
    e.legStarted = clock;
    e.strayedSince.reset();
    // A chest that moved away while being fetched is followed along the new
    // route; reaching its end brings the creature back to fetching.
    if (e.phase == Expedition::Phase::fetching)
        e.phase = Expedition::Phase::outbound;
    c.targetX.reset();
    if (c.stair)
        abandonStairs(c);
    c.expedition = std::move(e);
}
