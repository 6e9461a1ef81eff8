// Hobbies a creature takes up on its own, visits to workers, tending flowers,
// trips to desktop icons, and the float ride that carries a creature through
// the air for every feature.

#include "Engine/World.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
constexpr double hobbyReach = 700;
constexpr double wallShelfGap = 160;
constexpr double snailScreenMin = 700;
constexpr double snailInset = 260;

double facingTowards(double from, double to) { return to > from ? 1 : -1; }
}  // namespace

bool World::canStartHobby(const Creature& c) const
{
    if (!userActive || c.job || c.energy <= 0.3 || !c.isGrounded() || clock < c.hobbyRestUntil)
        return false;
    std::int64_t hobbies = 0;
    for (const auto& d : creatures)
        if (d->job && d->job->isHobby())
            ++hobbies;
    return hobbies < maxHobbies;
}

bool World::startHobby(Creature& c, std::optional<Craft> craft, std::optional<bool> onWindow)
{
    if (c.job || !c.isGrounded())
        return false;
    const auto s = supportingSurface(c);
    if (!s)
        return false;
    if (!craft)
        rng.next();  // there is one craft, but the pick still takes its draw
    const Craft chosenCraft = craft.value_or(Craft::garden);

    enum class Route { current, another, wall, floor };
    const bool onTop = s->kind == Surface::Kind::windowTop;
    Route route;
    if (!onWindow)
        route = onTop ? Route::current : (rng.halfOpen(0, 1) < 0.75 ? Route::another : Route::floor);
    else if (*onWindow)
        route = onTop ? Route::current : Route::another;
    else
        route = Route::floor;

    std::optional<std::int64_t> window;
    if (route == Route::current) {
        if (shelfSideFor(s->ownerID, c.pos.x, c.id))
            window = s->ownerID;
        else
            route = Route::another;
    }
    if (route == Route::another) {
        double best = std::numeric_limits<double>::infinity();
        for (const auto& [id, w] : windows) {
            const double d = std::abs(w.x + w.w / 2 - c.pos.x);
            if (d <= hobbyReach && d < best && shelfSideFor(id, c.pos.x, c.id)) {
                best = d;
                window = id;
            }
        }
        if (!window)
            route = Route::wall;
    }

    std::size_t screenIndex = 0;
    for (std::size_t i = 0; i < screens.size(); ++i)
        if (screens[i].x <= c.pos.x && c.pos.x < screens[i].maxX()) {
            screenIndex = i;
            break;
        }

    std::optional<Job::WallShelf> wall;
    double wallSide = 1;
    if (route == Route::wall) {
        route = Route::floor;
        if (!screens.empty()) {
            const Rect scr = screens[screenIndex];
            wallSide = c.pos.x - scr.x < scr.maxX() - c.pos.x ? 1 : -1;
            std::vector<double> used;
            for (const auto& d : creatures)
                if (d->job && d->job->wall && d->job->wall->screen == static_cast<std::int64_t>(screenIndex))
                    used.push_back(d->job->wall->y);
            for (int attempt = 0; attempt < 6; ++attempt) {
                const double y = scr.y + scr.h * rng.range(0.32, 0.72);
                if (std::all_of(used.begin(), used.end(), [y](double u) { return std::abs(y - u) >= wallShelfGap; })) {
                    wall = Job::WallShelf{static_cast<std::int64_t>(screenIndex), y};
                    route = Route::wall;
                    break;
                }
            }
        }
    }

    std::optional<Job::SnailShelf> snail;
    if (route == Route::floor) {
        if (s->kind != Surface::Kind::floor)
            return false;
        const double u = rng.halfOpen(0, 1);
        const bool snailOut = std::any_of(creatures.begin(), creatures.end(),
                                          [](const auto& d) { return d->job && d->job->snail; });
        if (u < 0.45 && !screens.empty() && screens[screenIndex].w > snailScreenMin && !snailOut) {
            const Rect scr = screens[screenIndex];
            snail = Job::SnailShelf{static_cast<std::int64_t>(screenIndex),
                                    clamped(c.pos.x, scr.x + snailInset, scr.maxX() - snailInset)};
        }
    }

    const std::uint64_t seed = rng.next();
    assign(c, Job(chosenCraft, Job::Kind::hobby, window, seed, clock));
    Job& job = *c.job;
    if (wall) {
        job.wall = wall;
        job.shelfSide = wallSide;
        job.shelfStyle = (seed >> 11) & 1 ? ShelfStyle::treehouse : ShelfStyle::branch;
    } else if (snail) {
        job.snail = snail;
        job.shelfSide = 1;
        job.shelfStyle = ShelfStyle::snail;
    }
    c.enter(Activity::idle, 0.3);
    return true;
}

bool World::startHobbyNearCursor(std::optional<Craft> craft, std::optional<bool> onWindow,
                                 std::optional<ShelfStyle> style)
{
    Creature* chosen = nullptr;
    double best = std::numeric_limits<double>::infinity();
    for (const auto& c : creatures) {
        if (c->job || !c->isGrounded())
            continue;
        if (!cursor) {
            chosen = c.get();
            break;
        }
        const double d = (c->pos - *cursor).length();
        if (d < best) {
            best = d;
            chosen = c.get();
        }
    }
    if (!chosen)
        return false;
    Creature& c = *chosen;

    std::optional<bool> first = onWindow;
    if (style)
        first = *style != ShelfStyle::snail;
    if (!startHobby(c, craft, first) && !startHobby(c, craft, first == false))
        return false;

    Job& job = *c.job;
    if (style && *style != ShelfStyle::snail) {
        if (job.shelfSide && !job.snail)
            job.shelfStyle = *style;
    } else if (style && !job.snail && !job.shelfSide && !screens.empty()) {
        std::size_t index = 0;
        for (std::size_t i = 0; i < screens.size(); ++i)
            if (screens[i].x <= c.pos.x && c.pos.x < screens[i].maxX()) {
                index = i;
                break;
            }
        const Rect scr = screens[index];
        job.snail = Job::SnailShelf{static_cast<std::int64_t>(index),
                                    clamped(c.pos.x, scr.x + snailInset, scr.maxX() - snailInset)};
        job.shelfSide = 1;
        job.shelfStyle = ShelfStyle::snail;
    }
    return true;
}

// ---- Icons ----

std::optional<Surface> World::iconToVisit(Creature& c)
{
    if (c.job || !c.isGrounded())
        return std::nullopt;
    std::vector<const Surface*> open;
    for (const Surface& icon : iconSurfaces) {
        if (std::abs((icon.minX + icon.maxX) / 2 - c.pos.x) > 1400)
            continue;
        const bool taken = std::any_of(creatures.begin(), creatures.end(),
                                       [&](const auto& d) { return d->groundOwner == icon.ownerID; });
        if (!taken)
            open.push_back(&icon);
    }
    if (open.empty())
        return std::nullopt;
    return *open[rng.pick(open.size())];
}

void World::startIconVisit(Creature& c, const Surface& icon)
{
    const Vec2 target{(icon.minX + icon.maxX) / 2, icon.y};
    if (c.species.flies) {
        c.flyTarget = target;
        c.groundOwner.reset();
        c.vel = {0, 200};
        c.facing = facingTowards(c.pos.x, target.x);
        c.enter(Activity::fly, 10);
        events.push_back(WorldEvent::TookOff{c.id});
        return;
    }
    startFloat(c, target, rng.halfOpen(0, 1) < 0.5 ? Ride::dandelion : Ride::leaf);
}

// ---- Tending flowers ----

std::optional<double> World::flowerToTend(Creature& c)
{
    if (c.job || !c.isGrounded())
        return std::nullopt;
    const auto s = supportingSurface(c);
    if (!s || s->kind != Surface::Kind::floor)
        return std::nullopt;
    std::vector<double> near;
    for (double x : _gardenSpots)
        if (s->supports(x) && std::abs(x - c.pos.x) <= hobbyReach)
            near.push_back(x);
    if (near.empty())
        return std::nullopt;
    return near[rng.pick(near.size())];
}

void World::startTending(Creature& c, double x)
{
    c.dropTies();
    c.tendX = x;
    c.visitUntil = clock + 25;
    c.enter(Activity::walk, 9999);
}

bool World::updateTending(Creature& c, double dt, const Surface& s)
{
    if (!c.tendX || (c.activity != Activity::idle && c.activity != Activity::walk && c.activity != Activity::work))
        return false;
    const double flower = *c.tendX;
    if (clock > c.visitUntil || s.kind != Surface::Kind::floor) {
        c.tendX.reset();
        c.enter(Activity::idle, 0.5);
        return true;
    }
    if (c.activity != Activity::walk) {
        if (c.timer > 0)
            return true;
        if (c.activity == Activity::work) {
            c.idleVariant = "look";
            c.enter(Activity::idle, 2);
        } else {
            c.tendX.reset();
            c.enter(Activity::idle, 0.3);
        }
        return true;
    }
    const double stop = flower >= c.pos.x ? flower - 34 : flower + 34;
    if (std::abs(c.pos.x - stop) <= 6) {
        c.facing = facingTowards(c.pos.x, flower);
        c.workPose = "crouch";
        c.enter(Activity::work, 2.4);
        events.push_back(WorldEvent::Special{c.id, "rain"});
        return true;
    }
    c.facing = facingTowards(c.pos.x, stop);
    if (!move(c, dt, c.species.walkSpeed, s, 1)) {
        c.tendX.reset();
        c.enter(Activity::idle, 1);
    }
    return true;
}

// ---- Visits ----

Creature* World::workerToVisit(const Creature& c)
{
    if (c.job || !c.isGrounded())
        return nullptr;
    for (const auto& d : creatures) {
        if (d.get() == &c || !d->job || d->job->phase != Job::Phase::working || d->groundOwner != c.groundOwner ||
            std::abs(d->pos.x - c.pos.x) > 600)
            continue;
        const bool visited = std::any_of(creatures.begin(), creatures.end(),
                                         [&](const auto& v) { return v->visitingID == d->id; });
        if (!visited)
            return d.get();
    }
    return nullptr;
}

void World::startVisit(Creature& c, Creature& worker)
{
    c.dropTies();
    c.visitingID = worker.id;
    c.visitUntil = clock + rng.range(14, 26);
    c.enter(Activity::walk, 9999);
}

bool World::updateVisit(Creature& c, double dt, const Surface& s)
{
    if (!c.visitingID || (c.activity != Activity::idle && c.activity != Activity::walk && c.activity != Activity::pet))
        return false;
    Creature* w = creature(*c.visitingID);
    std::optional<Vec2> anchor;
    if (w && w->job && (w->job->phase == Job::Phase::working || w->job->phase == Job::Phase::finished) &&
        w->groundOwner == c.groundOwner && clock < c.visitUntil)
        anchor = jobAnchor(*w->job, w->id);
    if (!anchor) {
        c.visitingID.reset();
        c.enter(Activity::idle, 0.5);
        return true;
    }
    const double stand = clamped(anchor->x + w->job->propSide * 82, s.minX + 20, s.maxX - 20);
    if (std::abs(c.pos.x - stand) > 8 && c.activity != Activity::pet) {
        c.facing = facingTowards(c.pos.x, stand);
        if (!move(c, dt, c.species.walkSpeed, s, 1)) {
            c.visitingID.reset();
            c.enter(Activity::idle, 1);
            return true;
        }
        c.enter(Activity::walk, 9999);
        return true;
    }
    c.facing = facingTowards(c.pos.x, w->pos.x);
    if (c.activity != Activity::walk && c.timer > 0)
        return true;
    if (rng.halfOpen(0, 1) < 0.3) {
        c.enter(Activity::pet, 1.2);
        events.push_back(WorldEvent::Greet{c.id, w->id});
    } else {
        const double seconds = rng.range(1.5, 3);
        c.idleVariant = rng.halfOpen(0, 1) < 0.5 ? "look" : "idle";
        c.enter(Activity::idle, seconds);
    }
    return true;
}

// ---- Floats ----

void World::startFloat(Creature& c, Vec2 target, Ride ride)
{
    if (basket && basket->rider == c.id)
        dropBasket();
    c.dropTies();
    c.ride = ride;
    c.floatTarget = target;
    c.groundOwner.reset();
    c.vel = {0, 60};
    c.facing = target.x > c.pos.x ? 1 : -1;
    c.enter(Activity::float_, 30);
    events.push_back(WorldEvent::TookOff{c.id});
}

void World::updateFloat(Creature& c, double dt)
{
    // A float up to a shelf that moves follows the shelf's landing point.
    if (!compact() && c.job && c.job->phase == Job::Phase::travel && c.job->shelfSide)
        if (const auto shelf = jobShelf(*c.job, c.id); shelf && c.job->shelfSide) {
            const double side = *c.job->shelfSide;
            c.floatTarget = Vec2{side * 146 + (side > 0 ? shelf->minX + 6 : shelf->maxX - 6), shelf->y};
        }
    if (!c.floatTarget) {
        c.enter(Activity::airborne, 0);
        return;
    }
    c.timer -= dt;
    const Vec2 target = *c.floatTarget;
    const bool over = std::abs(target.x - c.pos.x) <= 8;
    const Vec2 aim{target.x, over ? target.y : std::max(c.pos.y, target.y + 30)};
    const Vec2 toAim = aim - c.pos;
    const double d = toAim.length();
    Vec2 desired;
    if (d >= 0.5)
        desired = toAim * (std::min(3 * d + 10, over ? 55.0 : 120.0) / d);
    const double distance = (target - c.pos).length();
    desired.y += std::sin(static_cast<double>(c.id) + 3.2 * clock) * 14 * std::min(distance / 80, 1.0);
    c.vel += (desired - c.vel) * std::min(4 * dt, 1.0);
    c.pos += c.vel * dt;

    const auto [lo, hi] = horizontalLimits(c, c.pos.y, true);
    c.pos.x = std::min(std::max(c.pos.x, lo), hi);
    if (const auto scr = screen(c.pos.x, c.pos.y))
        c.pos.y = std::min(c.pos.y, highest(c, *scr));
    if (std::abs(c.vel.x) > 10)
        c.facing = c.vel.x > 0 ? 1 : -1;

    const bool arrived = std::abs(c.pos.x - target.x) <= 6 && c.pos.y <= target.y + 6;
    if (!arrived && c.timer > 0)
        return;

    c.pos = target;
    c.vel = Vec2::zero();
    c.floatTarget.reset();
    const std::int64_t ownShelfOwner = OwnerRange::workShelf.owner(c.id);
    std::optional<Surface> landing;
    forEachSurface(c, [&](const Surface& s) {
        if (std::abs(s.y - target.y) > 2 || !s.supports(target.x))
            return;
        if (landing && landing->ownerID == ownShelfOwner)
            return;
        if (!landing || s.ownerID == ownShelfOwner || s.y > landing->y)
            landing = s;
    });
    if (!landing) {
        c.enter(Activity::airborne, 0);
    } else {
        c.pos.y = landing->y;
        c.groundOwner = landing->ownerID;
        c.enter(Activity::land, 0.14);
        events.push_back(WorldEvent::Landed{c.id, 120});
    }
    if (c.job && c.job->phase == Job::Phase::leaving) {
        if (c.job->isHobby())
            c.hobbyRestUntil = clock + rng.range(150, 420);
        c.job.reset();
    }
}

// ---- The user's touches on a work site ----

void World::pokePlatform(std::int64_t workerID)
{
    Creature* c = creature(workerID);
    if (!c || !c->job)
        return;
    c->job->platformPokes += 1;
    if (c->job->shelfStyle == ShelfStyle::cloud && c->job->phase == Job::Phase::working)
        rainOn(*c->job);
}

void World::tendCreation(std::int64_t workerID)
{
    Creature* c = creature(workerID);
    if (!c || !c->job || c->job->phase != Job::Phase::working)
        return;
    encourage(*c);
    if (c->isGrounded() && !c->isDozingAtWork()) {
        c->enter(Activity::pet, 1.2);
        events.push_back(WorldEvent::Petted{c->id});
    }
}
