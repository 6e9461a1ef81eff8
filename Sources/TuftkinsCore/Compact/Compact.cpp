// Compact mode: while a full-screen app is in front, the creatures of the
// first screen leave their projects and live in a small room of perches
// along its top, which grows with the crowd; they leap between perches and
// away from the pointer.

#include "Compact/PerchRoom.h"
#include "Engine/World.h"

#include <algorithm>
#include <cmath>
#include <limits>

using PerchRoom::busy;

namespace {

bool compactOnFirstScreen(const World& world, const Creature& c)
{
    if (world.screens.empty())
        return false;
    const Rect& f = world.screens.front();
    return f.x <= c.pos.x && c.pos.x < f.x + f.w;
}

// Distance from the point to the creature's box (0 inside it).
double compactBoxDistance(const Creature& c, Vec2 p)
{
    const Vec2 size = c.size();
    const double dx = std::max({c.pos.x - size.x / 2 - p.x, 0.0, p.x - (c.pos.x + size.x / 2)});
    const double dy = std::max({c.pos.y - p.y, 0.0, p.y - (c.pos.y + size.y)});
    return std::sqrt(dx * dx + dy * dy);
}

struct ShySpot {
    double x = 0;
    Surface perch;
};

// The free perch spot nearest the creature that keeps 140 points from the pointer.
std::optional<ShySpot> compactShySpot(const World& world, const Creature& c, Vec2 pointer)
{
    const double h = c.size().y;
    std::optional<ShySpot> best;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (const Surface& p : world.compactPerches()) {
        if (static_cast<double>(PerchRoom::users(world, p, c.id)) > std::max(PerchRoom::capacity(p), 1.0))
            continue;
        const double lo = p.minX + 12;
        const double hi = std::max(lo, p.maxX - 12);
        for (int k = 0;; ++k) {
            const double x = lo + 10.0 * k;
            if (x > hi)
                break;
            if (std::abs(x - c.pos.x) >= 420)
                continue;
            if (PerchRoom::distance({x, p.y + h / 2}, pointer) < 140)
                continue;
            const bool taken = std::any_of(world.creatures.begin(), world.creatures.end(), [&](const auto& u) {
                return u->id != c.id && PerchRoom::uses(*u, p) && std::abs(u->pos.x - x) < 22 &&
                       std::abs(u->pos.y - p.y) < 6;
            });
            if (taken)
                continue;
            const double d = PerchRoom::distance({x, p.y}, c.pos);
            if (d < bestDistance) {
                bestDistance = d;
                best = ShySpot{x, p};
            }
        }
    }
    return best;
}

}  // namespace

void World::enterCompact()
{
    if (kite)
        endKite();
    merchant.reset();
    if (ferry) {
        for (const auto& c : creatures) {
            if (c->groundOwner != OwnerRange::ferryDeck)
                continue;
            c->groundOwner.reset();
            c->enter(Activity::airborne, 0);
        }
        ferry.reset();
    }

    // Ending jobs and boosts may touch the list; walk a copy.
    const auto everyone = creatures;
    for (const auto& ptr : everyone) {
        Creature& c = *ptr;
        if (!compactOnFirstScreen(*this, c))
            continue;
        if (c.job && c.job->kind == Job::Kind::hobby)
            endJob(c.id);
        if (c.expedition)
            giveUp(c);
        if (c.boost)
            endBoost(c, false);
        if (c.helping) {
            if (Creature* helped = creature(c.helping))
                endBoost(*helped, false);
            c.helping.reset();
        }
        if (c.stair)
            abandonStairs(c);
        c.mossTask.reset();
        c.snowmanTask.reset();
        c.groveTask.reset();
        c.targetX.reset();
        c.climb.reset();
        if (c.activity == Activity::float_ || c.activity == Activity::fly)
            c.enter(Activity::airborne, 0);
        c.dropTies();
        c.social = SocialMode::none;
        c.driftDown = false;
        if (!c.groundOwner)
            continue;
        if (isNotchOwner(c.groundOwner)) {
            c.groundOwner.reset();
            Brain::decideCompact(c, *this);
        } else if (!busy(c) && c.activity != Activity::yawn && c.activity != Activity::sleep) {
            c.enter(Activity::idle, rng.halfOpen(0.3, 3.0));
        }
    }

    compactTiers = 1;
    compactOverflowUntil = 0;
    updateCompactRoom();
    setSurfacesDirty();
}

void World::leaveCompact()
{
    if (screens.empty())
        return;
    const Rect f = screens.front();
    for (const auto& c : creatures) {
        const bool perched = isNotchOwner(c->groundOwner);
        const bool floating = c->activity == Activity::float_ && c->floatTarget;
        if ((!perched && !floating) || c->homeUntil)
            continue;
        c->driftDown = false;
        const double x = clamped(c->pos.x + rng.range(-80, 80), f.x + 40, f.x + f.w - 40);
        startFloat(*c, Vec2{x, f.y}, Ride::leaf);
    }
}

void World::updateCompactRoom()
{
    if (!notchHome())
        return;
    const auto crowd = static_cast<std::int64_t>(
        std::count_if(creatures.begin(), creatures.end(), [](const auto& c) { return !c->homeUntil; }));
    std::int64_t room = 0;
    for (const Surface& s : notchSurfaces())
        if (isHouseOwner(s.ownerID))
            room += PerchRoom::seats(s);
    const auto tiers = compactBranchTiers();

    std::int64_t needed = tiers.empty() ? 1 : 6;
    for (std::size_t k = 0; k < tiers.size(); ++k) {
        room += PerchRoom::seats(tiers[k]);
        if (room >= crowd + 1) {
            needed = static_cast<std::int64_t>(k) + 1;
            break;
        }
    }

    const std::int64_t before = compactTiers;
    if (compactTiers < needed) {
        compactTiers = needed;
    } else if (needed < compactTiers && clock >= compactOverflowUntil) {
        // Shrink one level a step, and only once nobody uses what goes.
        std::vector<Surface> dropped;
        if (compactTiers > static_cast<std::int64_t>(tiers.size()))
            dropped = cornerStumps();
        else if (compactTiers >= 1)
            dropped.push_back(tiers[static_cast<std::size_t>(compactTiers - 1)]);
        // A creature in mid-leap toward a perch counts as using it, or the
        // perch could vanish under it before it lands.
        const bool used = std::any_of(dropped.begin(), dropped.end(), [&](const Surface& s) {
            return std::any_of(creatures.begin(), creatures.end(), [&](const auto& c) {
                const auto leaping = dropTarget.find(c->id);
                return PerchRoom::uses(*c, s) || (leaping != dropTarget.end() && leaping->second == s.ownerID);
            });
        });
        if (!used)
            compactTiers -= 1;
    }
    if (compactTiers != before)
        setSurfacesDirty();
}

std::vector<Surface> World::compactPerches() const
{
    std::vector<Surface> all = notchSurfaces();
    if (!compact() || screens.empty())
        return all;
    const Rect& f = screens.front();
    std::erase_if(all, [&](const Surface& s) { return !(f.x - 1 <= s.minX && s.minX < f.x + f.w); });
    return all;
}

void World::leap(Creature& c, double toX, double y, std::int64_t landingOn)
{
    const double g = gravity;
    const double dx = toX - c.pos.x;
    const double dy = y - c.pos.y;
    const double h = dy > 0 ? dy + 14 : 8;
    const double vy = std::sqrt(2 * g * h);
    const double t = (vy + std::sqrt(std::max(vy * vy - 2 * g * dy, 0.0))) / g;
    const double vx = dx / t;
    c.groundOwner.reset();
    c.vel = {vx, vy};
    c.pos.y += 1;
    c.facing = vx >= 0 ? 1 : -1;
    c.enter(Activity::airborne, 0);
    dropTarget[c.id] = landingOn;
}

std::optional<CornerBand> World::corner(const Creature& c) const
{
    std::optional<Rect> s = screen(c.pos.x, c.pos.y);
    if (!s && !screens.empty())
        s = screens.front();
    if (!s)
        return std::nullopt;
    const double left = s->x;
    const double right = s->x + s->w;
    if (right - c.pos.x > c.pos.x - left)
        return CornerBand{left + 14, left + cornerZone, s->y};
    return CornerBand{right - cornerZone, right - 14, s->y};
}

bool World::inCorner(const Creature& c) const
{
    const auto band = corner(c);
    return !band || (band->lo - 2 <= c.pos.x && c.pos.x <= band->hi + 2);
}

void World::shyFromCursor()
{
    if (!cursor)
        return;
    const Vec2 pointer = *cursor;
    std::erase_if(dropTarget, [&](const auto& entry) {
        const Creature* c = creature(entry.first);
        return !c || c->activity != Activity::airborne;
    });

    std::vector<Surface>& perchSet = perchScratch_;
    bool perchSetBuilt = false;
    for (std::size_t i = 0; i < creatures.size(); ++i) {
        Creature& c = *creatures[i];
        if (c.activity == Activity::dragged || c.homeUntil || dropTarget.contains(c.id))
            continue;
        bool shy = compact() || isNotchOwner(c.groundOwner);
        if (!shy && c.activity == Activity::float_ && c.floatTarget) {
            if (!perchSetBuilt) {
                perchSet.clear();
                appendNotchSurfaces(perchSet);
                perchSetBuilt = true;
            }
            shy = std::any_of(perchSet.begin(), perchSet.end(),
                              [&](const Surface& s) { return std::abs(c.floatTarget->y - s.y) <= 4; });
        }
        if (!shy)
            continue;

        const double h = c.size().y;
        if (c.activity == Activity::float_ && c.floatTarget &&
            PerchRoom::distance({c.floatTarget->x, c.floatTarget->y + h / 2}, pointer) < 140) {
            if (const auto spot = compactShySpot(*this, c, pointer))
                c.floatTarget = Vec2{spot->x, spot->perch.y};
            continue;
        }
        if (compactBoxDistance(c, pointer) >= 48 || !c.groundOwner || busy(c))
            continue;
        if (const auto last = spookedAt.find(c.id); last != spookedAt.end() && clock - last->second < 0.25)
            continue;

        spookedAt[c.id] = clock;
        c.friendID.reset();
        c.social = SocialMode::none;
        c.animSpeed = 1;
        c.peekX.reset();
        c.targetX.reset();
        events.push_back(WorldEvent::Alert{c.id});

        if (const auto spot = compactShySpot(*this, c, pointer)) {
            leap(c, spot->x, spot->perch.y, spot->perch.ownerID);
            continue;
        }
        compactOverflowUntil = clock + 120;
        setSurfacesDirty();
        perchSetBuilt = false;
        const auto stumps = cornerStumps();
        const Surface* nearest = nullptr;
        for (const Surface& s : stumps)
            if (!nearest ||
                std::abs(PerchRoom::midpoint(s) - c.pos.x) < std::abs(PerchRoom::midpoint(*nearest) - c.pos.x))
                nearest = &s;
        if (nearest) {
            leap(c, PerchRoom::midpoint(*nearest), nearest->y, nearest->ownerID);
        } else {
            c.groundOwner.reset();
            c.vel = {c.pos.x < pointer.x ? -200.0 : 200.0, 200};
            c.pos.y += 1;
            c.enter(Activity::airborne, 0);
        }
    }
}
