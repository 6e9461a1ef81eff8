// Block bridges, grapple ropes, glides and gusts, and village houses.

#include "Engine/World.h"
#include "Expedition/RouteGeometry.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

Span Bridge::builtSpan() const
{
    const double done = std::min(static_cast<double>(blocks) * blockWidth, maxX - minX);
    return fromLeft ? Span{minX, minX + done} : Span{maxX - done, maxX};
}

std::vector<BuildEvent> World::drainBuildEvents()
{
    return std::exchange(buildEvents, {});
}

std::vector<Surface> World::bridgeSurfaces() const
{
    std::vector<Surface> result;
    for (const Bridge& bridge : bridges) {
        if (bridge.blocks < 1)
            continue;
        const Span span = bridge.builtSpan();
        result.push_back(Surface{.ownerID = OwnerRange::bridgeSpan.owner(bridge.id),
                                 .kind = Surface::Kind::plant,
                                 .y = bridge.y,
                                 .minX = span.lo,
                                 .maxX = span.hi});
    }
    return result;
}

namespace {
bool isWindowSurface(const Surface& s)
{
    return s.kind == Surface::Kind::windowTop || s.kind == Surface::Kind::windowLedge;
}

// Activities in which none of these moves can start.
bool inAirborneList(const Creature& c)
{
    return c.activity == Activity::airborne || c.activity == Activity::dragged || c.activity == Activity::fly ||
           c.activity == Activity::float_;
}
}  // namespace

bool World::updateBuilding(Creature& c, double dt, const Surface& s)
{
    if (!c.building)
        return false;
    const std::int64_t id = *c.building;
    const auto it = std::find_if(bridges.begin(), bridges.end(), [id](const Bridge& b) { return b.id == id; });
    if (it == bridges.end()) {
        c.building.reset();
        return false;
    }
    Bridge& bridge = *it;
    // A builder taken off the bridge's level (dropped on the floor, blown
    // away) has left its work: it would otherwise lay blocks from below. A
    // bridge with blocks stays for anyone to walk on; an unbuilt one goes.
    if (std::abs(s.y - bridge.y) > 30) {
        c.building.reset();
        c.targetX.reset();
        if (bridge.blocks == 0)
            bridges.erase(it);
        return false;
    }
    const double span = bridge.maxX - bridge.minX;
    if (bridge.isComplete()) {
        c.building.reset();
        c.targetX.reset();
        buildEvents.push_back(BuildEvent::BridgeDone{id});
        c.facing = bridge.fromLeft ? 1 : -1;
        c.enter(Activity::walk, span / c.species.walkSpeed + 1.5);
        return true;
    }

    double workX = 0;
    if (bridge.blocks > 0) {
        const double done = std::min(static_cast<double>(bridge.blocks) * Bridge::blockWidth, span);
        workX = bridge.fromLeft ? bridge.minX + done - 6 : bridge.maxX - done + 6;
    } else {
        workX = bridge.fromLeft ? bridge.minX - 8 : bridge.maxX + 8;
    }

    if (std::abs(c.pos.x - workX) > 6) {
        const double dir = workX > c.pos.x ? 1 : -1;
        c.facing = dir;
        if (c.activity != Activity::walk)
            c.enter(Activity::walk, 20);
        const double nx = c.pos.x + dir * c.species.walkSpeed * dt;
        if (s.minX <= nx && nx <= s.maxX) {
            c.pos.x = nx;
            return true;
        }
        const std::int64_t owner = OwnerRange::bridgeSpan.owner(id);
        std::optional<Surface> own;
        for (const Surface& b : bridgeSurfaces())
            if (b.ownerID == owner && b.minX <= nx && nx <= b.maxX) {
                own = b;
                break;
            }
        if (own) {
            c.pos = {nx, own->y};
            c.groundOwner = own->ownerID;
            return true;
        }
        // Nothing to stand on towards the work spot: give up. A bridge with
        // blocks stays as it is for anyone to walk on.
        c.building.reset();
        if (bridge.blocks == 0)
            bridges.erase(it);
        return true;
    }

    c.facing = bridge.fromLeft ? 1 : -1;
    c.buildTimer -= dt;
    if (c.buildTimer <= 0) {
        c.buildTimer = 0.38;
        bridge.blocks += 1;
        const double done = std::min(static_cast<double>(bridge.blocks) * Bridge::blockWidth, span);
        const Vec2 at{bridge.fromLeft ? bridge.minX + done - 7.5 : bridge.maxX - done + 7.5, bridge.y};
        setSurfacesDirty();
        buildEvents.push_back(BuildEvent::BridgeBlock{at, id});
        c.enter(Activity::special, std::min(c.animationLength(Activity::special), 0.32));
        return true;
    }
    if (c.activity != Activity::special)
        c.enter(Activity::idle, 1.0);
    return true;
}

bool World::updateGrapple(Creature& c, double dt)
{
    if (!c.grapple)
        return false;
    c.grappleTime += dt;
    const Vec2 target{c.grapple->x, c.grapple->y + 26};
    const Vec2 d = target - c.pos;
    const double dist = d.length();
    if (dist >= 22 && c.grappleTime <= 2.5) {
        const double speed = std::min(300 + 1400 * c.grappleTime, 1100.0);
        c.vel = d * (speed / dist);
        c.pos += c.vel * dt;
        return true;
    }
    c.grapple.reset();
    c.vel = {c.facing * 90, 360};
    return false;
}

void World::validateBridges()
{
    std::vector<Bridge> kept;
    kept.reserve(bridges.size());
    for (const Bridge& b : bridges) {
        bool leftHolds = false;
        bool rightHolds = false;
        for (const Surface& s : builtSurfaces) {
            if (s.ownerID == b.leftOwner && std::abs(s.maxX - b.minX) < 14 && std::abs(s.y - b.y) < 30)
                leftHolds = true;
            if (s.ownerID == b.rightOwner && std::abs(s.minX - b.maxX) < 14 && std::abs(s.y - b.y) < 30)
                rightHolds = true;
        }
        if (leftHolds && rightHolds) {
            kept.push_back(b);
            continue;
        }
        if (b.blocks >= 1) {
            const Span span = b.builtSpan();
            buildEvents.push_back(BuildEvent::BridgeCrumbled{span.lo, span.hi, b.y});
        }
        for (const auto& c : creatures)
            if (c->building == b.id) {
                c->building.reset();
                c->targetX.reset();
            }
    }
    bridges = std::move(kept);
}

std::optional<BridgeCandidate> World::bridgeCandidate(Creature& c)
{
    const auto support = supportingSurface(c);
    if (!support || !isWindowSurface(*support))
        return std::nullopt;
    const Surface& s = *support;
    if (bridges.size() >= 4)
        return std::nullopt;

    std::vector<const Surface*> neighbours;
    for (const Surface& t : builtSurfaces)
        if (isWindowSurface(t) && t.ownerID != s.ownerID && std::abs(t.y - s.y) < 26)
            neighbours.push_back(&t);

    const Surface* right = nullptr;
    for (const Surface* t : neighbours) {
        const double gap = t->minX - s.maxX;
        if (gap > 50 && gap < 340 && (!right || t->minX < right->minX))
            right = t;
    }
    if (right && !bridgeInGap(s.y, s.maxX, right->minX))
        return BridgeCandidate{s, *right, true};

    const Surface* left = nullptr;
    for (const Surface* t : neighbours) {
        const double gap = s.minX - t->maxX;
        if (gap > 50 && gap < 340 && (!left || t->maxX > left->maxX))
            left = t;
    }
    if (!left || bridgeInGap(s.y, left->maxX, s.minX))
        return std::nullopt;
    return BridgeCandidate{s, *left, false};
}

std::optional<BridgeCandidate> World::bridgeCandidate(Creature& c, const Surface& toward)
{
    const auto support = supportingSurface(c);
    if (!support || !isWindowSurface(*support) || bridges.size() >= 4)
        return std::nullopt;
    const Surface& s = *support;
    for (const Surface& t : builtSurfaces) {
        if (!isWindowSurface(t) || t.ownerID == s.ownerID || std::abs(t.y - s.y) >= 26 ||
            !RouteGeometry::sameNode(t, toward))
            continue;
        const double rightGap = t.minX - s.maxX;
        if (rightGap > 50 && rightGap < 340 && !bridgeInGap(s.y, s.maxX, t.minX))
            return BridgeCandidate{s, t, true};
        const double leftGap = s.minX - t.maxX;
        if (leftGap > 50 && leftGap < 340 && !bridgeInGap(s.y, t.maxX, s.minX))
            return BridgeCandidate{s, t, false};
    }
    return std::nullopt;
}

bool World::bridgeInGap(double y, double lo, double hi) const
{
    return std::any_of(bridges.begin(), bridges.end(),
                       [&](const Bridge& b) { return std::abs(b.y - y) < 30 && b.minX < hi && b.maxX > lo; });
}

void World::startBridge(Creature& c)
{
    if (const auto gap = bridgeCandidate(c))
        startBridge(c, *gap);
}

void World::startBridge(Creature& c, const Surface& toward)
{
    if (const auto gap = bridgeCandidate(c, toward))
        startBridge(c, *gap);
}

void World::startBridge(Creature& c, const BridgeCandidate& gap)
{
    nextBridgeID += 1;
    const std::int64_t id = nextBridgeID;
    Bridge b{.id = id, .y = gap.from.y, .fromLeft = gap.fromLeft};
    if (gap.fromLeft) {
        b.minX = gap.from.maxX;
        b.maxX = gap.to.minX;
        b.leftOwner = gap.from.ownerID;
        b.rightOwner = gap.to.ownerID;
    } else {
        b.minX = gap.to.maxX;
        b.maxX = gap.from.minX;
        b.leftOwner = gap.to.ownerID;
        b.rightOwner = gap.from.ownerID;
    }
    bridges.push_back(b);
    c.building = id;
    c.targetX = gap.fromLeft ? gap.from.maxX - 10 : gap.from.minX + 10;
    c.enter(Activity::walk, 20);
}

std::optional<Vec2> World::grappleTarget(Creature& c)
{
    if (!c.groundOwner || inAirborneList(c) || c.job)
        return std::nullopt;
    std::vector<const Surface*> candidates;
    for (const Surface& t : surfaces) {
        const double rise = t.y - c.pos.y;
        const double width = t.maxX - t.minX;
        const bool kindFits = isWindowSurface(t) || t.kind == Surface::Kind::plant;
        if (rise > 0.85 * maxJumpHeight && rise < 620 && width > 60 && std::abs(t.minX + width / 2 - c.pos.x) < 520 &&
            kindFits)
            candidates.push_back(&t);
    }
    if (candidates.empty())
        return std::nullopt;
    const Surface& t = *candidates[rng.next() % candidates.size()];
    return Vec2{std::min(t.maxX - 24, std::max(c.pos.x, t.minX + 24)), t.y};
}

void World::startGrapple(Creature& c, Vec2 to)
{
    c.grapple = to;
    c.grappleTime = 0;
    c.groundOwner.reset();
    c.facing = to.x > c.pos.x ? 1 : -1;
    c.vel = {0, 300};
    c.enter(Activity::airborne, 5);
    buildEvents.push_back(BuildEvent::Grapple{c.id});
}

std::optional<double> World::glideTarget(Creature& c)
{
    if (!c.groundOwner || inAirborneList(c) || c.job || screens.empty())
        return std::nullopt;
    if (!(c.pos.y > screens.front().y + 220))
        return std::nullopt;
    const auto s = supportingSurface(c);
    if (!s || !isWindowSurface(*s))
        return std::nullopt;
    return s->maxX - c.pos.x > c.pos.x - s->minX ? -1.0 : 1.0;
}

void World::startGlide(Creature& c, double direction)
{
    c.facing = direction;
    c.gliding = true;
    c.groundOwner.reset();
    c.vel = {glideSpeed * direction, glideLift};
    c.enter(Activity::airborne, 9);
}

std::pair<double, double> World::glideTravel(double drop) const
{
    const double slowing = glideGravityShare * gravity;
    // Over any stretch of time the sink's swing adds or takes at most this
    // much height.
    const double swingHeight = 2 * glideSinkSwing / glideSwingRate;
    // The lift dies away until the sink, somewhere in its swing at that
    // moment, takes over; from then on it sinks at its mean speed.
    const auto timeTo = [&](double sinkAtTakeOver, double extraDrop) {
        const double takeOver = (glideLift + sinkAtTakeOver) / slowing;
        const double height = glideLift * takeOver - slowing * takeOver * takeOver / 2;
        return takeOver + std::max(height + drop + extraDrop, 0.0) / glideSink;
    };
    // Stepping speed before place runs a lift lower than the smooth one, by
    // up to half a step's slowing for every second of it.
    const double longestLift = (glideLift + glideSink + glideSinkSwing) / slowing;
    const double stepped = slowing * longestLift * maxStep / 2;
    const double shortest = std::min(timeTo(glideSink - glideSinkSwing, -swingHeight - stepped),
                                     timeTo(glideSink + glideSinkSwing, -swingHeight - stepped));
    // The feet are caught at the end of the step that carries them past.
    const double longest = timeTo(glideSink, swingHeight) + maxStep;
    return {glideSpeed * shortest, glideSpeed * longest};
}

void World::gust(double direction)
{
    if (screens.empty() || creatures.empty())
        return;
    const double floorY = screens.front().y;
    for (const auto& cp : creatures) {
        Creature& c = *cp;
        if (!c.groundOwner || inAirborneList(c) || c.job || std::abs(c.pos.y - floorY) >= 200)
            continue;
        if (c.activity != Activity::idle && c.activity != Activity::walk)
            continue;
        c.facing = -direction;
        if (c.species.flies || rng.halfOpen(0, 1) < 0.25) {
            c.groundOwner.reset();
            const double u1 = rng.range(120, 220);
            const double u2 = rng.range(180, 300);
            c.vel = {u1 * direction, u2};
            c.enter(Activity::airborne, 5);
        } else {
            c.idleVariant = "look";
            c.enter(Activity::idle, rng.range(1.5, 3));
        }
    }
}
