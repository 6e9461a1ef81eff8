// Block stairs, rails and carts.

#include "Engine/World.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

Stair::Step Stair::step(std::int64_t i) const
{
    const double index = static_cast<double>(i);
    const double a = base.x + dir * index * run;
    const double b = base.x + dir * (index + 1) * run;
    return Step{.y = base.y + (index + 1) * rise, .minX = std::min(a, b), .maxX = std::max(a, b)};
}

Span Rail::laidSpan() const
{
    const double done = span() * std::min(laid, 1.0);
    return fromLeft ? Span{minX, minX + done} : Span{maxX - done, maxX};
}

std::vector<TerrainEvent> World::drainTerrainEvents()
{
    return std::exchange(terrainEvents, {});
}

std::vector<Surface> World::stairSurfaces() const
{
    std::vector<Surface> result;
    for (const Stair& stair : stairs) {
        for (std::int64_t i = stair.first; i < stair.built; ++i) {
            const Stair::Step step = stair.step(i);
            result.push_back(Surface{.ownerID = OwnerRange::stairStep.owner(stair.id),
                                     .kind = Surface::Kind::plant,
                                     .y = step.y,
                                     .minX = step.minX,
                                     .maxX = step.maxX});
        }
    }
    return result;
}

std::vector<Surface> World::cartSurfaces() const
{
    // The deck is narrower than the cart: riders stand inside its walls.
    constexpr double deckHalfWidth = 14;
    std::vector<Surface> result;
    result.reserve(rails.size());
    for (const Rail& rail : rails) {
        result.push_back(Surface{.ownerID = OwnerRange::cartDeck.owner(rail.id),
                                 .kind = Surface::Kind::plant,
                                 .y = rail.y + Cart::floorHeight,
                                 .minX = rail.cart.x - deckHalfWidth,
                                 .maxX = rail.cart.x + deckHalfWidth});
    }
    return result;
}

namespace {
// Activities in which nobody starts stairs or rails, boards or chooses a ride.
bool terrainAirborne(const Creature& c)
{
    return c.activity == Activity::airborne || c.activity == Activity::dragged || c.activity == Activity::fly ||
           c.activity == Activity::float_;
}

// A stair step's owner that is not a moss bridge's.
std::optional<std::int64_t> stairIDOf(std::int64_t owner)
{
    if (!OwnerRange::stairStep.contains(owner) || OwnerRange::mossBridge.contains(owner))
        return std::nullopt;
    return OwnerRange::stairStep.index(owner);
}

// Long enough for the crouch and the hop onto the deck.
constexpr double boardingGrace = 1.5;

double stepCentre(const Stair& stair, std::int64_t i)
{
    const Stair::Step step = stair.step(i);
    return (step.minX + step.maxX) / 2;
}
}  // namespace

// ---- Stairs ----

std::optional<StairPlan> World::stairPlan(const Surface& a, const Surface& b, std::optional<double> nearX) const
{
    if (a.kind != Surface::Kind::floor && a.kind != Surface::Kind::windowTop)
        return std::nullopt;
    if (b.ownerID == a.ownerID || b.kind != Surface::Kind::windowTop || b.maxX - b.minX < 120)
        return std::nullopt;
    const double rise = b.y - a.y;
    if (rise < 90 || rise > 480)
        return std::nullopt;
    const std::int64_t steps = static_cast<std::int64_t>(rise / Stair::rise);
    const double run = static_cast<double>(steps) * Stair::run;

    std::optional<StairPlan> best;
    for (const double dir : {1.0, -1.0}) {
        const double k = dir > 0 ? b.minX : b.maxX;
        const double l = k - run * dir;
        const double sx = l - 24 * dir;
        const double room = sx - 20 * dir;
        if (!(a.supports(l) && a.supports(sx) && a.supports(room)))
            continue;
        const double lo = std::min(k, l);
        const double hi = std::max(k, l);
        const bool inTheWay = std::any_of(builtSurfaces.begin(), builtSurfaces.end(), [&](const Surface& p) {
            return p.ownerID != a.ownerID && p.ownerID != b.ownerID && a.y + 10 < p.y && p.y < b.y + 40 &&
                   lo - 10 < p.maxX && p.minX < hi + 10;
        });
        if (inTheWay)
            continue;
        const bool crowded = std::any_of(stairs.begin(), stairs.end(), [&](const Stair& other) {
            return lo - 80 < other.maxX() && other.minX() < hi + 80;
        });
        if (crowded)
            continue;
        const Rect* screenOfFoot = nullptr;
        for (const Rect& r : screens)
            if (r.x <= l && l < r.x + r.w && r.y - 2 <= a.y && a.y < r.y + r.h) {
                screenOfFoot = &r;
                break;
            }
        if (!screenOfFoot)
            for (const Rect& r : screens)
                if (r.x <= l && l < r.x + r.w) {
                    screenOfFoot = &r;
                    break;
                }
        if (screenOfFoot && !(screenOfFoot->x + 10 <= lo && hi <= screenOfFoot->x + screenOfFoot->w - 10))
            continue;
        const StairPlan plan{.from = a, .to = b, .dir = dir, .base = {l, a.y}, .steps = steps};
        if (!nearX)
            return plan;
        if (!best || std::abs(plan.standX() - *nearX) < std::abs(best->standX() - *nearX))
            best = plan;
    }
    return best;
}

std::optional<StairPlan> World::stairCandidate(Creature& c)
{
    if (clock < nextStairAt || stairs.size() > 1)
        return std::nullopt;
    if (c.job || c.play || c.groveTask || !c.groundOwner || terrainAirborne(c))
        return std::nullopt;
    const auto s = supportingSurface(c);
    if (!s || (s->kind != Surface::Kind::floor && s->kind != Surface::Kind::windowTop))
        return std::nullopt;
    std::optional<StairPlan> best;
    for (const Surface& t : builtSurfaces) {
        const auto plan = stairPlan(*s, t, c.pos.x);
        if (!plan)
            continue;
        const double distance = std::abs(plan->standX() - c.pos.x);
        if (distance >= 560)
            continue;
        if (!best || distance < std::abs(best->standX() - c.pos.x))
            best = plan;
    }
    return best;
}

void World::startStairs(Creature& c, const StairPlan& plan)
{
    if (c.stair)
        abandonStairs(c);
    nextStairID += 1;
    const std::int64_t id = nextStairID;
    stairs.push_back(Stair{.id = id,
                           .base = plan.base,
                           .dir = plan.dir,
                           .steps = plan.steps,
                           .builtAt = clock,
                           .climber = c.id,
                           .progressAt = clock,
                           .fromOwner = plan.from.ownerID,
                           .toOwner = plan.to.ownerID});
    c.dropTies();
    c.stair = id;
    c.blocksInHand = 3;
    c.targetX = plan.standX();
    c.facing = plan.standX() > c.pos.x ? 1 : -1;
    c.enter(Activity::walk, 40);
    nextStairAt = clock + rng.range(240, 600);
}

bool World::startStairsWithAnyone()
{
    nextStairAt = 0;
    std::vector<std::shared_ptr<Creature>> order = creatures;
    rng.shuffle(order);
    for (const auto& c : order) {
        if (c->job || !c->groundOwner || terrainAirborne(*c))
            continue;
        if (const auto plan = stairCandidate(*c)) {
            startStairs(*c, *plan);
            return true;
        }
    }
    return false;
}

void World::abandonStairs(Creature& c)
{
    if (!c.stair)
        return;
    const std::int64_t id = *c.stair;
    c.stair.reset();
    c.targetX.reset();
    const auto it = std::find_if(stairs.begin(), stairs.end(), [id](const Stair& s) { return s.id == id; });
    if (it == stairs.end()) {
        c.blocksInHand = 0;
        return;
    }
    if (it->built - it->first < 1) {
        stairs.erase(it);
        c.blocksInHand = 0;
        return;
    }
    it->doneAt = clock;
    it->nextTake = clock + 0.3;
}

bool World::updateStairBuilding(Creature& c, double dt, const Surface& s)
{
    if (!c.stair)
        return false;
    const std::int64_t id = *c.stair;
    const auto it = std::find_if(stairs.begin(), stairs.end(), [id](const Stair& st) { return st.id == id; });
    if (it == stairs.end()) {
        c.stair.reset();
        c.targetX.reset();
        return false;
    }
    Stair& stair = *it;
    if (stair.built >= stair.steps) {
        c.stair.reset();
        c.targetX.reset();
        stair.doneAt = clock;
        stair.nextTake = clock + 0.5;
        terrainEvents.push_back(TerrainEvent::StairsDone{id});
        c.facing = stair.dir;
        c.edgeDecisionMade = true;
        c.enter(Activity::walk, 60 / c.species.walkSpeed + 1.5);
        return true;
    }
    if (c.pos.y < stair.base.y + static_cast<double>(stair.first) * Stair::rise - 2 || clock - stair.progressAt > 12) {
        abandonStairs(c);
        return false;
    }

    const double v = stair.base.x + stair.dir * static_cast<double>(stair.built) * Stair::run;
    const double w = v - 9 * stair.dir;
    const double top = stair.base.y + static_cast<double>(stair.built) * Stair::rise;
    const double a = std::abs(c.pos.x - w);
    const double b = std::abs(c.pos.y - top);

    if (a <= 5 && b <= 2) {
        c.buildTimer -= dt;
        if (c.buildTimer > 0) {
            if (c.activity != Activity::idle && c.activity != Activity::special)
                c.enter(Activity::idle, 1.0);
            return true;
        }
        if (stair.first >= std::max<std::int64_t>(0, stair.built - 1 - Stair::trail)) {
            c.facing = stair.dir;
            c.buildTimer = 0.45;
            c.blocksInHand = std::max<std::int64_t>(0, c.blocksInHand - 1);
            stair.built += 1;
            stair.progressAt = clock;
            setSurfacesDirty();
            const Vec2 at{stepCentre(stair, stair.built - 1),
                          stair.base.y + static_cast<double>(stair.built) * Stair::rise};
            terrainEvents.push_back(TerrainEvent::StairBlock{at, id});
            c.enter(Activity::special, std::min(c.animationLength(Activity::special), 0.32));
            return true;
        }
        const std::int64_t old = stair.first;
        stair.first += 1;
        stair.progressAt = clock;
        c.facing = -stair.dir;
        const Vec2 at{stepCentre(stair, old), stair.base.y + static_cast<double>(old + 1) * Stair::rise - 7.5};
        terrainEvents.push_back(TerrainEvent::StairBlockTaken{at, c.id});
        c.blocksInHand += 1;
        c.buildTimer = 0.5;
        setSurfacesDirty();
        c.idleVariant = "look";
        c.enter(Activity::idle, 0.5);
        return true;
    }

    const double far = stair.base.x + stair.dir * static_cast<double>(stair.steps) * Stair::run;
    const double lo = std::min(stair.base.x, far) - 400;
    const double hi = std::max(stair.base.x, far) + 400;
    if (stair.base.y - 2 <= c.pos.y && c.pos.y <= top + 2 && lo <= c.pos.x && c.pos.x <= hi && !(a < 3 && b > 2)) {
        c.facing = w > c.pos.x ? 1 : -1;
        if (c.activity != Activity::walk)
            c.enter(Activity::walk, 30);
        if (!move(c, dt, c.species.walkSpeed, s, 0))
            abandonStairs(c);
        return true;
    }
    abandonStairs(c);
    return false;
}

std::optional<Surface> World::stepAcross(Creature& c, const Surface& from, double toX)
{
    for (const Surface& t : surfaces) {
        if (!OwnerRange::stairStep.contains(t.ownerID))
            continue;
        if (!(c.pos.y + 4 < t.y && t.y <= c.pos.y + 16.5 && t.supports(toX) && !t.supports(c.pos.x)))
            continue;
        const auto id = stairIDOf(t.ownerID);
        const bool own = id && std::any_of(stairs.begin(), stairs.end(), [&](const Stair& st) {
                             return st.id == *id && st.climber == c.id;
                         });
        if (own)
            return t;
        break;
    }
    if (from.supports(toX))
        return std::nullopt;
    std::optional<Surface> best;
    for (const Surface& t : surfaces) {
        if (t.ownerID == from.ownerID || std::abs(t.y - c.pos.y) > 26 || !t.supports(toX))
            continue;
        if (!best || std::abs(t.y - c.pos.y) < std::abs(best->y - c.pos.y))
            best = t;
    }
    return best;
}

void World::updateStairs(double)
{
    bool changed = false;
    for (std::size_t i = 0; i < stairs.size();) {
        Stair& stair = stairs[i];
        if (!stair.doneAt || stair.nextTake > clock) {
            ++i;
            continue;
        }
        Creature* q = creature(stair.climber);
        const std::int64_t owner = OwnerRange::stairStep.owner(stair.id);
        if (q && q->isGrounded() && q->groundOwner == owner && clock - *stair.doneAt <= 4) {
            ++i;
            continue;
        }
        const bool catches = q && q->groundOwner && std::abs(q->pos.y - stair.topY()) < 3 && !terrainAirborne(*q);
        const double pace = catches ? 0.38 : 0.15;
        if (stair.first < stair.built) {
            stair.built -= 1;
            changed = true;
            const Vec2 at{stepCentre(stair, stair.built),
                          stair.base.y + static_cast<double>(stair.built + 1) * Stair::rise - 7.5};
            terrainEvents.push_back(
                TerrainEvent::StairBlockTaken{at, catches ? std::optional<std::int64_t>(q->id) : std::nullopt});
            if (catches) {
                q->blocksInHand = std::min<std::int64_t>(q->blocksInHand + 1, 6);
                q->facing = -stair.dir;
                if (!q->job && !q->expedition) {
                    q->idleVariant = "look";
                    q->enter(Activity::idle, 0.6);
                }
            }
            if (stair.first < stair.built) {
                stair.nextTake = clock + pace;
                ++i;
                continue;
            }
        }
        if (q) {
            q->blocksInHand = 0;
            terrainEvents.push_back(TerrainEvent::BlocksStowed{q->id});
        }
        stairs.erase(stairs.begin() + static_cast<std::ptrdiff_t>(i));
        changed = true;
    }
    if (changed)
        setSurfacesDirty();
}

void World::validateStairs()
{
    std::vector<Stair> kept;
    bool dropped = false;
    for (const Stair& stair : stairs) {
        const double edgeX = stair.base.x + stair.dir * static_cast<double>(stair.steps) * Stair::run;
        const bool topHolds = std::any_of(builtSurfaces.begin(), builtSurfaces.end(), [&](const Surface& s) {
            const double edge = stair.dir > 0 ? s.minX : s.maxX;
            return s.ownerID == stair.toOwner && s.kind == Surface::Kind::windowTop &&
                   std::abs(s.y - stair.topY()) < 17 && std::abs(edge - edgeX) < 14;
        });
        const bool footHolds = std::any_of(builtSurfaces.begin(), builtSurfaces.end(), [&](const Surface& s) {
            return s.ownerID == stair.fromOwner && std::abs(s.y - stair.base.y) < 2 && s.supports(stair.base.x);
        });
        if (stair.doneAt || (topHolds && footHolds)) {
            kept.push_back(stair);
            continue;
        }
        dropped = true;
        if (stair.standing() > 0) {
            std::vector<Vec2> blocks;
            for (std::int64_t i = stair.first; i < stair.built; ++i)
                blocks.push_back({stepCentre(stair, i), stair.base.y + static_cast<double>(i + 1) * Stair::rise - 7.5});
            terrainEvents.push_back(TerrainEvent::StairsCrumbled{std::move(blocks)});
        }
        for (const auto& c : creatures)
            if (c->stair == stair.id) {
                c->stair.reset();
                c->targetX.reset();
                c->blocksInHand = 0;
            }
    }
    if (dropped) {
        stairs = std::move(kept);
        setSurfacesDirty();
    }
}

// ---- Rails and carts ----

std::optional<Surface> World::railCandidate(Creature& c)
{
    if (!railsOn || clock < nextRailAt || rails.size() > 1)
        return std::nullopt;
    if (c.job || c.play || c.groveTask || !c.groundOwner || terrainAirborne(c))
        return std::nullopt;
    const auto s = supportingSurface(c);
    if (!s || s->kind != Surface::Kind::windowTop || s->ownerID < 0 || s->width() < Rail::minWindowWidth)
        return std::nullopt;
    const std::int64_t window = s->ownerID;
    if (std::any_of(rails.begin(), rails.end(), [window](const Rail& r) { return r.windowID == window; }))
        return std::nullopt;
    return s;
}

void World::startRail(Creature& c, const Surface& s)
{
    nextRailID += 1;
    const double x = c.pos.x;
    const bool nearLeft = (s.maxX - x) > (x - s.minX);
    Rail rail{.id = nextRailID,
              .windowID = s.ownerID,
              .y = s.y,
              .minX = s.minX + 8,
              .maxX = s.maxX - 8,
              .fromLeft = nearLeft,
              .laidAt = clock};
    rail.cart.x = nearLeft ? rail.maxX - 18 : rail.minX + 18;
    rails.push_back(rail);
    c.dropTies();
    c.rail = rail.id;
    c.targetX = nearLeft ? rail.minX + 4 : rail.maxX - 4;
    c.facing = *c.targetX > c.pos.x ? 1 : -1;
    c.enter(Activity::walk, 40);
    nextRailAt = clock + rng.range(420, 900);
}

bool World::startRailWithAnyone()
{
    nextRailAt = 0;
    std::vector<std::shared_ptr<Creature>> order = creatures;
    rng.shuffle(order);
    for (const auto& c : order) {
        if (c->job || !c->groundOwner || terrainAirborne(*c))
            continue;
        if (const auto top = railCandidate(*c)) {
            startRail(*c, *top);
            return true;
        }
    }
    const Surface* widest = nullptr;
    for (const Surface& t : builtSurfaces) {
        if (t.kind != Surface::Kind::windowTop || t.ownerID < 0 || t.width() < Rail::minWindowWidth)
            continue;
        const std::int64_t window = t.ownerID;
        if (std::any_of(rails.begin(), rails.end(), [window](const Rail& r) { return r.windowID == window; }))
            continue;
        if (!widest || t.width() > widest->width())
            widest = &t;
    }
    if (!widest)
        return false;
    const double middle = (widest->minX + widest->maxX) / 2;
    Creature* nearest = nullptr;
    for (const auto& c : creatures) {
        if (c->job || !c->groundOwner || terrainAirborne(*c))
            continue;
        if (!nearest || std::abs(c->pos.x - middle) < std::abs(nearest->pos.x - middle))
            nearest = c.get();
    }
    if (!nearest)
        return false;
    const Vec2 hook{std::min(widest->maxX - 40, std::max(nearest->pos.x, widest->minX + 40)), widest->y};
    startGrapple(*nearest, hook);
    return true;
}

bool World::updateRailLaying(Creature& c, double dt, const Surface& s)
{
    const auto it = c.rail ? std::find_if(rails.begin(), rails.end(), [id = *c.rail](const Rail& r) { return r.id == id; })
                           : rails.end();
    if (it == rails.end()) {
        c.rail.reset();
        c.targetX.reset();
        return false;
    }
    Rail& rail = *it;
    if (s.ownerID != rail.windowID && !OwnerRange::cartDeck.contains(s.ownerID)) {
        c.rail.reset();
        c.targetX.reset();
        if (rail.laid <= 0)
            rails.erase(it);
        return false;
    }
    if (rail.laid >= 1) {
        c.rail.reset();
        c.targetX.reset();
        terrainEvents.push_back(TerrainEvent::RailDone{rail.id});
        board(c, static_cast<std::size_t>(it - rails.begin()), 3);
        return true;
    }
    if (rail.laid <= 0) {
        const double start = rail.fromLeft ? rail.minX + 4 : rail.maxX - 4;
        if (std::abs(c.pos.x - start) > 6) {
            c.facing = start > c.pos.x ? 1 : -1;
            if (c.activity != Activity::walk)
                c.enter(Activity::walk, 30);
            if (!move(c, dt, c.species.walkSpeed, s, 0)) {
                c.rail.reset();
                c.targetX.reset();
                rails.erase(it);
            }
            return true;
        }
    }
    c.facing = rail.fromLeft ? 1 : -1;
    c.workPose = "crouch";
    if (c.activity != Activity::work)
        c.enter(Activity::work, 60);
    c.pos.x += c.facing * c.species.walkSpeed * 0.55 * dt;
    const double t = rail.fromLeft ? c.pos.x - rail.minX : rail.maxX - c.pos.x;
    rail.laid = std::max(rail.laid, std::min((t + 6) / rail.span(), 1.0));
    const double end = rail.fromLeft ? rail.maxX - 4 : rail.minX + 4;
    if (rail.fromLeft ? c.pos.x >= end : c.pos.x <= end) {
        c.pos.x = end;
        rail.laid = 1;
    }
    return true;
}

void World::board(Creature& c, std::size_t index, std::int64_t passes)
{
    if (index >= rails.size())
        return;
    Rail& rail = rails[index];
    rail.cart.passes = std::max(passes, rail.cart.passes);
    rail.cart.dir = rail.cart.x > (rail.minX + rail.maxX) / 2 ? -1 : 1;
    // The boarder crouches and jumps before it stands on the deck; a cart
    // that dropped its passes at once for want of a rider would never run.
    rail.cart.waitUntil = clock + boardingGrace;
    terrainEvents.push_back(TerrainEvent::Boarded{rail.id, c.id});
    const double m = rail.y + Cart::floorHeight - c.pos.y;
    const double h = std::max(m, 0.0) + 36;
    const double vy = std::sqrt(2 * gravity * h);
    const double flight = (vy + std::sqrt(std::max(vy * vy - 2 * gravity * m, 0.0))) / gravity;
    c.pendingLaunch = {(rail.cart.x - c.pos.x) / flight, vy};
    c.enter(Activity::crouch, 0.16);
}

void World::updateRails(double dt)
{
    auto ridersOf = [this](const Rail& rail) {
        std::vector<Creature*> riders;
        const std::int64_t deck = OwnerRange::cartDeck.owner(rail.id);
        for (const auto& c : creatures)
            if (c->groundOwner == deck)
                riders.push_back(c.get());
        return riders;
    };
    std::vector<std::size_t> expired;
    for (std::size_t i = 0; i < rails.size(); ++i) {
        Rail& rail = rails[i];
        if (!rail.isComplete())
            continue;
        const std::vector<Creature*> riders = ridersOf(rail);
        if (clock - rail.laidAt > Rail::lifetime && riders.empty()) {
            expired.push_back(i);
            continue;
        }
        Cart& cart = rail.cart;
        auto brake = [&] {
            if (std::abs(cart.vel) <= 300 * dt)
                cart.vel = 0;
            else
                cart.vel -= (cart.vel > 0 ? 1 : -1) * 300 * dt;
        };
        if (cart.passes < 1) {
            brake();
        } else if (!riders.empty()) {
            const double want = cart.dir * Cart::speed;
            const double most = 520 * dt;
            cart.vel += std::min(std::max(want - cart.vel, -most), most);
        } else {
            brake();
            if (std::abs(cart.vel) < 1 && clock >= cart.waitUntil)
                cart.passes = 0;
        }
        double nx = cart.x + cart.vel * dt;
        const double lo = rail.minX + 18;
        const double hi = rail.maxX - 18;
        // Only a cart running into an end hits it: one standing at the end
        // it waits at must not spend a pass every step.
        if ((nx <= lo && cart.vel < 0) || (nx >= hi && cart.vel > 0)) {
            const bool left = nx <= lo;
            nx = std::min(std::max(nx, lo), hi);
            if (std::abs(cart.vel) > 40)
                terrainEvents.push_back(TerrainEvent::CartBounce{Vec2{left ? rail.minX : rail.maxX, rail.y}});
            cart.dir = left ? 1 : -1;
            cart.vel = -0.25 * cart.vel;
            if (cart.passes > 0)
                cart.passes -= 1;
        }
        nx = std::min(std::max(nx, lo), hi);
        const double dx = nx - cart.x;
        cart.x = nx;
        for (Creature* rider : riders) {
            rider->pos.x += dx;
            if (std::abs(cart.vel) > 20)
                rider->facing = cart.vel > 0 ? 1 : -1;
        }
    }
    for (auto i = expired.rbegin(); i != expired.rend(); ++i) {
        const Rail rail = rails[*i];
        rails.erase(rails.begin() + static_cast<std::ptrdiff_t>(*i));
        terrainEvents.push_back(TerrainEvent::RailCrumbled{rail.minX, rail.maxX, rail.y});
        for (const auto& c : creatures)
            if (c->rail == rail.id) {
                c->rail.reset();
                c->targetX.reset();
            }
    }
}

void World::validateRails()
{
    std::vector<Rail> kept;
    for (Rail rail : rails) {
        const Surface* top = nullptr;
        for (const Surface& s : builtSurfaces)
            if (s.ownerID == rail.windowID && s.kind == Surface::Kind::windowTop && (!top || s.width() > top->width()))
                top = &s;
        if (!top || top->width() < 294) {
            terrainEvents.push_back(TerrainEvent::RailCrumbled{rail.minX, rail.maxX, rail.y});
            for (const auto& c : creatures)
                if (c->rail == rail.id) {
                    c->rail.reset();
                    c->targetX.reset();
                }
            continue;
        }
        const double newMin = top->minX + 8;
        const double newMax = top->maxX - 8;
        const double dx = rail.fromLeft ? newMin - rail.minX : newMax - rail.maxX;
        const double dy = top->y - rail.y;
        const std::int64_t deck = OwnerRange::cartDeck.owner(rail.id);
        if (dx != 0 || dy != 0) {
            rail.cart.x = std::min(newMax - 18, std::max(newMin + 18, rail.cart.x + dx));
            for (const auto& c : creatures)
                if (c->groundOwner == deck)
                    c->pos += Vec2{dx, dy};
        }
        rail.minX = newMin;
        rail.maxX = newMax;
        rail.y = top->y;
        kept.push_back(rail);
    }
    rails = std::move(kept);
}

void World::cartChoices(Creature& c, const Brain::Add& add)
{
    if (c.groundOwner && OwnerRange::cartDeck.contains(*c.groundOwner)) {
        const std::int64_t id = OwnerRange::cartDeck.index(*c.groundOwner);
        const auto it = std::find_if(rails.begin(), rails.end(), [id](const Rail& r) { return r.id == id; });
        if (it != rails.end()) {
            const Rail& rail = *it;
            if (rail.cart.passes < 1 && std::abs(rail.cart.vel) <= 10) {
                const double side = rail.cart.x - rail.minX < rail.maxX - rail.cart.x ? 110 : -110;
                add("hopOut", 2, [&c, side] {
                    c.pendingLaunch = {side, 330};
                    c.enter(Activity::crouch, 0.16);
                });
                add("rideAgain", 0.5, [this, id] {
                    for (Rail& r : rails)
                        if (r.id == id) {
                            r.cart.passes = 2;
                            r.cart.dir = r.cart.x > (r.minX + r.maxX) / 2 ? -1 : 1;
                        }
                });
            } else {
                add("ride", 4, [this, &c] {
                    c.idleVariant = "look";
                    c.enter(Activity::idle, rng.range(1, 2));
                });
            }
            return;
        }
    }
    if (c.job || !c.groundOwner || c.play || terrainAirborne(c))
        return;
    const auto s = supportingSurface(c);
    if (!s || s->kind != Surface::Kind::windowTop)
        return;
    for (std::size_t i = 0; i < rails.size(); ++i) {
        const Rail& rail = rails[i];
        if (rail.windowID != s->ownerID || !rail.isComplete() || rail.cart.passes != 0 || std::abs(rail.cart.vel) >= 5)
            continue;
        const std::int64_t deck = OwnerRange::cartDeck.owner(rail.id);
        const bool taken = std::any_of(creatures.begin(), creatures.end(),
                                       [deck](const auto& d) { return d->groundOwner == deck; });
        if (std::abs(rail.cart.x - c.pos.x) < 320 && !taken)
            add("board", 1.4, [this, &c, i] { board(c, i, 2 + static_cast<std::int64_t>(rng.next() % 2)); });
        break;
    }
}
