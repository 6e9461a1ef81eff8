// Jobs: giving a creature work beside a window, the shelf it works on, and
// the step-by-step travel to its site and work there. Draws from the world's
// generator in a fixed order: that order is behaviour.

#include "Engine/World.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
// Room a window side needs on its screen for a shelf and a little slack.
constexpr double shelfRoom = 188;
// The shelf hangs this far below the window top.
constexpr double shelfDrop = 36;
// Where a worker lands on its shelf, from the shelf's window-side end.
constexpr double landingOffset = 146;
// Where a working worker stands, from the same end.
constexpr double anchorOffset = 60;
constexpr double workersApart = 130;
constexpr double hobbyLinger = 25;
constexpr double shelfGiveUp = 60;
constexpr double groundGiveUp = 20;

constexpr std::array<ShelfStyle, 4> windowShelfStand{ShelfStyle::leaf, ShelfStyle::mushroom, ShelfStyle::stone,
                                                     ShelfStyle::plank};

double styleWeight(ShelfStyle style)
{
    switch (style) {
    case ShelfStyle::plank: return 1.4;
    case ShelfStyle::stone: return 1.0;
    case ShelfStyle::leaf:
    case ShelfStyle::mushroom:
    case ShelfStyle::branch:
    case ShelfStyle::treehouse: return 1.2;
    default: return 0;
    }
}

constexpr std::array<ShelfStyle, 11> allShelfStyles{
    ShelfStyle::plank,  ShelfStyle::stone,  ShelfStyle::leaf,   ShelfStyle::cloud,
    ShelfStyle::mushroom, ShelfStyle::branch, ShelfStyle::swing, ShelfStyle::basket,
    ShelfStyle::carpet, ShelfStyle::treehouse, ShelfStyle::snail};

bool overlaps(const Rect& a, const Rect& b)
{
    return a.x < b.maxX() && b.x < a.maxX() && a.y < b.maxY() && b.y < a.maxY();
}

double towards(double from, double to) { return to > from ? 1 : -1; }

// The point on a shelf where its worker lands and starts working.
Vec2 landingPoint(const Surface& shelf, double side)
{
    return {side * landingOffset + (side > 0 ? shelf.minX + 6 : shelf.maxX - 6), shelf.y};
}
}  // namespace

// ---- Jobs ----

std::optional<std::int64_t> World::startJob(std::optional<std::int64_t> windowID, Craft craft,
                                            std::optional<std::int64_t> prefer,
                                            const std::set<std::int64_t>& reserved)
{
    std::optional<Vec2> target;
    if (windowID)
        if (const auto it = windows.find(*windowID); it != windows.end())
            target = Vec2{it->second.x + it->second.w / 2, it->second.maxY()};

    Creature* chosen = prefer ? creature(*prefer) : nullptr;
    if (!chosen) {
        double best = std::numeric_limits<double>::infinity();
        for (const auto& c : creatures) {
            const bool candidate = !reserved.contains(c->id) &&
                                   (!c->job || c->job->isHobby() || c->job->phase == Job::Phase::finished);
            if (!candidate)
                continue;
            if (target) {
                const double d = std::abs(c->pos.x - target->x) + std::abs(c->pos.y - target->y);
                if (d < best) {
                    best = d;
                    chosen = c.get();
                }
            } else if (!chosen || c->id < chosen->id) {
                chosen = c.get();
            }
        }
        // A creature kept by another live session is never taken here: whose
        // worker may go to the new session is the caller's choice.
        for (const auto& c : creatures)
            if (!chosen && !reserved.contains(c->id))
                chosen = c.get();
    }
    if (!chosen)
        return std::nullopt;
    Creature& c = *chosen;

    if (c.job && c.job->kind == Job::Kind::claude &&
        (c.job->phase == Job::Phase::travel || c.job->phase == Job::Phase::working) && c.job->windowID == windowID) {
        c.job->needsYou = false;
        c.job->resting = false;
        c.job->lastToolTime = clock;
        return c.id;
    }

    const std::uint64_t seed = rng.next();
    assign(c, Job(craft, Job::Kind::claude, windowID, seed, clock));
    c.job->lastToolTime = clock;
    if (c.isGrounded())
        c.enter(Activity::react, c.animationLength(Activity::react));
    events.push_back(WorldEvent::Alert{c.id});
    return c.id;
}

void World::assign(Creature& c, Job job)
{
    c.friendID.reset();
    c.peekX.reset();
    c.visitingID.reset();
    c.tendX.reset();
    c.animSpeed = 1;
    if (c.expedition)
        giveUp(c);
    if (c.stair)
        abandonStairs(c);
    c.rail.reset();
    c.targetX.reset();
    if (c.boost)
        endBoost(c, false);
    if (c.helping) {
        if (Creature* climber = creature(*c.helping))
            endBoost(*climber, false);
        c.helping.reset();
    }
    c.mossTask.reset();
    c.snowmanTask.reset();
    if (c.climb) {
        c.climb.reset();
        if (c.activity == Activity::float_)
            c.enter(Activity::airborne, 0);
    }
    if (c.isAsleep())
        events.push_back(WorldEvent::WokeUp{c.id});

    c.job = std::move(job);
    Job& j = *c.job;
    if (j.windowID)
        j.shelfSide = gardenInMoss ? std::nullopt : shelfSideFor(*j.windowID, c.pos.x, c.id);
    if (!j.snail) {
        double total = 0;
        for (ShelfStyle style : allShelfStyles)
            total += styleWeight(style);
        const double draw = rng.range(0, total);
        ShelfStyle picked = ShelfStyle::plank;
        double running = 0;
        for (ShelfStyle style : allShelfStyles) {
            running += styleWeight(style);
            if (running >= draw) {
                picked = style;
                break;
            }
        }
        // Branches and tree houses grow only out of screen edges.
        if (picked == ShelfStyle::branch || picked == ShelfStyle::treehouse)
            picked = windowShelfStand[(j.seed >> 7) & 3];
        j.shelfStyle = picked;
        j.rideUp = Rides::up[rng.next() % 3];
    }
}

std::optional<double> World::shelfSideFor(std::int64_t window, double near, std::int64_t creatureID)
{
    const auto it = windows.find(window);
    if (it == windows.end() || screens.empty())
        return std::nullopt;
    const Rect w = it->second;
    const double middle = w.x + w.w / 2;
    Rect scr = screens.front();
    for (const Rect& s : screens)
        if (s.x <= middle && middle <= s.maxX()) {
            scr = s;
            break;
        }
    const double shelfY = w.maxY() - shelfDrop;
    if (!(shelfY > scr.y + 60))
        return std::nullopt;

    // The windows in front of this one: listed before it, or every listed
    // window when it is not listed at all.
    std::vector<std::int64_t> inFront;
    const auto pos = std::find(windowOrder.begin(), windowOrder.end(), window);
    inFront.assign(windowOrder.begin(), pos);

    auto clear = [&](double side) {
        const bool reachesEdge = std::any_of(surfaces.begin(), surfaces.end(), [&](const Surface& s) {
            return s.ownerID == window && (side > 0 ? s.maxX >= w.maxX() - 1 : s.minX <= w.x + 1);
        });
        if (!reachesEdge)
            return false;
        const Rect band{side > 0 ? w.maxX() : w.x - shelfWidth, shelfY - 30, shelfWidth, 140};
        for (std::int64_t id : inFront) {
            const auto f = windows.find(id);
            if (f != windows.end() && id != window && overlaps(f->second, band))
                return false;
        }
        for (const auto& c : creatures)
            if (c->id != creatureID && c->job && c->job->windowID == window && c->job->shelfSide == side)
                return false;
        return true;
    };

    const bool right = scr.maxX() - w.maxX() >= shelfRoom && clear(1);
    const bool left = w.x - scr.x >= shelfRoom && clear(-1);
    if (right && left)
        return std::abs(w.x - near) < std::abs(w.maxX() - near) ? -1.0 : 1.0;
    if (right)
        return 1.0;
    if (left)
        return -1.0;
    return std::nullopt;
}

std::optional<Surface> World::jobShelf(Job& job, std::int64_t workerID)
{
    const double t = clock;
    const std::int64_t owner = OwnerRange::workShelf.owner(workerID);
    auto screenAt = [&](std::int64_t index) -> std::optional<Rect> {
        if (index < 0 || index >= static_cast<std::int64_t>(screens.size()))
            return std::nullopt;
        return screens[static_cast<std::size_t>(index)];
    };

    if (job.snail && job.shelfSide)
        if (const auto scr = screenAt(job.snail->screen)) {
            const double c = clamped(job.snail->x + drift(job.shelfStyle, t, job.seed), scr->x + 120,
                                     scr->maxX() - 120);
            return Surface{owner, Surface::Kind::shelf, scr->y + 66, c - 88, c + 88};
        }
    if (job.wall && job.shelfSide)
        if (const auto scr = screenAt(job.wall->screen)) {
            const double side = *job.shelfSide;
            const double y = job.wall->y + bob(job.shelfStyle, t, job.seed);
            const double shift = std::abs(drift(job.shelfStyle, t, job.seed)) * side;
            const double minX = side > 0 ? scr->x : scr->maxX() - shelfWidth;
            return Surface{owner, Surface::Kind::shelf, y, minX + shift, minX + shelfWidth + shift};
        }

    if (!job.shelfSide || !job.windowID || screens.empty())
        return std::nullopt;
    const auto it = windows.find(*job.windowID);
    if (it == windows.end())
        return std::nullopt;
    const Rect w = it->second;
    const double middle = w.x + w.w / 2;
    Rect scr = screens.front();
    for (const Rect& s : screens)
        if (s.x <= middle && middle <= s.maxX()) {
            scr = s;
            break;
        }
    const bool room = *job.shelfSide > 0 ? scr.maxX() >= w.maxX() + shelfWidth : scr.x <= w.x - shelfWidth;
    if (!room) {
        job.shelfSide = shelfSideFor(*job.windowID, *job.shelfSide > 0 ? w.x : w.maxX(), workerID);
        if (!job.shelfSide)
            return std::nullopt;
    }
    const double side = *job.shelfSide;
    const double d = std::abs(drift(job.shelfStyle, t, job.seed)) * side;
    double minX;
    double maxX;
    if (side > 0) {
        const double b = std::min(d, std::max(0.0, scr.maxX() - 170 - w.maxX()));
        minX = w.maxX() - 6 + b;
        maxX = w.maxX() + shelfWidth + b;
    } else {
        const double b = std::max(d, std::min(0.0, scr.x + 170 - w.x));
        minX = w.x - shelfWidth + b;
        maxX = w.x + 6 + b;
    }
    const double y = std::min(scr.maxY() - 60, std::max(scr.y + 40, std::min(scr.maxY() - 130, w.maxY() - shelfDrop))) +
                     bob(job.shelfStyle, t, job.seed);
    return Surface{owner, Surface::Kind::shelf, y, minX, maxX};
}

std::optional<Vec2> World::jobAnchor(Job& job, std::int64_t workerID)
{
    if (job.shelfSide)
        if (const auto shelf = jobShelf(job, workerID); shelf && job.shelfSide) {
            if (job.phase == Job::Phase::travel)
                return std::nullopt;
            const double side = *job.shelfSide;
            return Vec2{side * anchorOffset + (side > 0 ? shelf->minX + 6 : shelf->maxX - 6), shelf->y};
        }
    return job.spot;
}

void World::beginWork(Creature& c, Job& job)
{
    const auto shelf = job.shelfSide ? jobShelf(job, c.id) : std::nullopt;
    if (job.shelfSide && shelf && c.groundOwner == shelf->ownerID) {
        job.propSide = -*job.shelfSide;
    } else {
        job.shelfSide.reset();
        const auto s = supportingSurface(c);
        if (s) {
            const double right = s->maxX - c.pos.x;
            const double left = c.pos.x - s->minX;
            if (right > 80 && left > 80)
                job.propSide = rng.halfOpen(0, 1) < 0.5 ? 1 : -1;
            else
                job.propSide = right >= left ? 1 : -1;
        }
        job.spot = Vec2{c.pos.x + c.size().x * job.propSide * 0.85, c.pos.y};
        if (s && s->kind == Surface::Kind::windowTop)
            if (const auto it = windows.find(s->ownerID); it != windows.end())
                job.spotWindow = Job::SpotWindow{s->ownerID, job.spot->x - it->second.x};
    }
    job.phase = Job::Phase::working;
    job.poseTimer = 0;
    c.enter(Activity::work, 9999);
}

void World::finishJob(std::int64_t workerID)
{
    Creature* c = creature(workerID);
    if (!c || !c->job)
        return;
    Job& job = *c->job;
    if (job.phase == Job::Phase::finished || job.phase == Job::Phase::leaving)
        return;
    if (job.phase == Job::Phase::travel && c->isGrounded())
        beginWork(*c, job);

    GardenBox& box = job.garden;
    if (!box.giant())
        for (auto& slot : box.plants) {
            if (slot)
                continue;
            Plant seed = pickSeed(true, false);
            // A giant needs the box to itself: a finished box has no room
            // left for one, so a sunflower stands in for it.
            if (isGiant(seed.kind))
                seed = Plant{PlantKind::sunflower, 0, 0.6, false, seed.golden, 0};
            slot = seed;
        }
    for (std::int64_t i : box.activeSlots()) {
        auto& slot = box.plants[static_cast<std::size_t>(i)];
        if (!slot)
            continue;
        if (slot->growth < 1) {
            slot->growth = 1;
            box.bloomed.push_back(*slot);
        }
        slot->bug = false;
    }
    box.lastAction = GardenAction::Harvest{};

    std::int64_t grown = 0;
    for (const Plant& p : box.planted())
        if (p.growth >= 1)
            ++grown;
    if (job.kind == Job::Kind::claude && job.label) {
        bonsaiGrow(*job.label, BonsaiPart::bloom, grown);
    } else if (grown > 0 && grove) {
        for (GrovePlant& p : grove->plants)
            p.sparks += 0.5;
        rebuildGroveSurfaces();
    }

    job.beats += 1;
    job.phase = Job::Phase::finished;
    job.finishedAt = clock;
    c->friendID.reset();
    c->social = SocialMode::none;
    c->animSpeed = 1;
    if (c->isGrounded()) {
        c->facing = job.propSide;
        startSpecial(*c);
    }
}

void World::endJob(std::int64_t workerID)
{
    Creature* c = creature(workerID);
    if (!c || !c->job)
        return;
    Job& job = *c->job;
    const auto shelf = job.shelfSide ? jobShelf(job, c->id) : std::nullopt;
    if (shelf && c->groundOwner == shelf->ownerID)
        if (const auto floor = floorBelow(c->pos.x)) {
            job.phase = Job::Phase::leaving;
            if (!job.finishedAt)
                job.finishedAt = clock;
            const Ride ride = Rides::down[rng.next() % 3];
            startFloat(*c, {c->pos.x + 40 * job.shelfSide.value_or(1), floor->y}, ride);
            return;
        }
    if (job.isHobby())
        c->hobbyRestUntil = clock + rng.range(150, 420);
    c->job.reset();
    if (c->activity == Activity::work) {
        c->enter(Activity::idle, 0.5);
    } else if (c->activity == Activity::float_ && !c->climb && !c->zip && !c->basketRide) {
        c->floatTarget.reset();
        c->enter(Activity::airborne, 0);
    }
}

void World::jobNeedsAttention(std::int64_t workerID)
{
    Creature* c = creature(workerID);
    if (!c)
        return;
    if (c->job) {
        c->job->needsYou = true;
        c->job->resting = false;
    }
    if (!c->isGrounded())
        return;
    c->friendID.reset();
    c->peekX.reset();
    c->animSpeed = 1;
    if (cursor)
        c->facing = cursor->x > c->pos.x ? 1 : -1;
    c->enter(Activity::wave, 2.2);
    events.push_back(WorldEvent::Alert{c->id});
}

// ---- Travel and the work loop ----

bool World::updateJob(Creature& c, Job& job, double dt, const Surface& s)
{
    if (job.spotWindow)
        if (const auto it = windows.find(job.spotWindow->id); it != windows.end())
            job.spot = Vec2{it->second.x + job.spotWindow->dx, it->second.maxY()};

    if (c.activity != Activity::idle && c.activity != Activity::walk && c.activity != Activity::work)
        return false;

    switch (job.phase) {
    case Job::Phase::travel:
        return travel(c, job, dt, s);
    case Job::Phase::working: {
        if (strayed(c, job)) {
            job.phase = Job::Phase::travel;
            job.started = clock;
            job.spot.reset();
            job.spotWindow.reset();
            return travel(c, job, dt, s);
        }
        const bool active = job.kind == Job::Kind::claude ? !job.resting : userActive;
        if (active)
            job.workSeconds += workClockScale * dt;
        growGarden(job, dt, active);
        if (job.isHobby() && job.garden.allBloomed()) {
            finishJob(c.id);
            return true;
        }
        const auto mood = claudeMood(c);
        if (mood != ClaudeMood::waiting)
            c.facing = job.propSide;

        job.poseTimer -= dt;
        if (c.activity == Activity::work && job.poseTimer > 0 && (c.workPose == "sleep") == !active)
            return true;

        if (!active) {
            c.workPose = "sleep";
            job.poseTimer = 5;
        } else {
            bool chore = mood != ClaudeMood::waiting;
            if (mood == ClaudeMood::thinking)
                chore = rng.halfOpen(0, 1) >= 0.5;
            if (!chore) {
                c.workPose = "look";
                if (mood == ClaudeMood::waiting && cursor)
                    c.facing = cursor->x > c.pos.x ? 1 : -1;
                job.poseTimer = rng.range(1.5, 2.5);
            } else {
                if (doGardenChore(job))
                    c.workPose = "crouch";
                else
                    c.workPose = rng.halfOpen(0, 1) < 0.6 ? "look" : "pet";
                job.poseTimer = rng.range(1.8, 3.2);
            }
        }
        c.enter(Activity::work, 9999);
        return true;
    }
    case Job::Phase::finished:
        if (job.isHobby() && job.finishedAt && clock - *job.finishedAt > hobbyLinger) {
            endJob(c.id);
            return true;
        }
        if (c.activity == Activity::idle && c.timer > 0)
            return true;
        c.idleVariant = rng.halfOpen(0, 1) < 0.4 ? "look" : "idle";
        c.facing = rng.halfOpen(0, 1) < 0.7 ? job.propSide : -job.propSide;
        c.enter(Activity::idle, rng.range(1.5, 3.5));
        return true;
    case Job::Phase::leaving:
        endJob(c.id);
        return true;
    }
    return false;
}

bool World::strayed(Creature& c, Job& job)
{
    if (!job.shelfSide) {
        if (!job.spot)
            return true;
        return std::abs(job.spot->x - c.size().x * job.propSide * 0.85 - c.pos.x) > 40 ||
               std::abs(job.spot->y - c.pos.y) > 4;
    }
    const auto shelf = jobShelf(job, c.id);
    if (!shelf || !job.shelfSide || c.groundOwner != shelf->ownerID)
        return true;
    return std::abs(c.pos.x - landingPoint(*shelf, *job.shelfSide).x) > 30;
}

bool World::travel(Creature& c, Job& job, double dt, const Surface& s)
{
    if (job.windowID && !windows.count(*job.windowID)) {
        job.windowID.reset();
        job.shelfSide.reset();
    }
    if (clock - job.started > shelfGiveUp)
        job.shelfSide.reset();

    if (job.shelfSide)
        if (const auto shelf = jobShelf(job, c.id); shelf && job.shelfSide) {
            const Vec2 land = landingPoint(*shelf, *job.shelfSide);
            if (c.groundOwner == shelf->ownerID) {
                if (std::abs(c.pos.x - land.x) <= 6) {
                    beginWork(c, job);
                    return true;
                }
                c.facing = towards(c.pos.x, land.x);
                move(c, dt, c.species.walkSpeed, s, 1);
                c.enter(Activity::walk, 9999);
                return true;
            }
            if (c.species.flies) {
                c.flyTarget = land;
                c.groundOwner.reset();
                c.vel = {0, 200};
                c.facing = towards(c.pos.x, land.x);
                c.enter(Activity::fly, 10);
                events.push_back(WorldEvent::TookOff{c.id});
                return true;
            }
            const Ride ride = job.rideUp;
            if (ride == Ride::bounce && job.bounceTries <= 1 && s.kind != Surface::Kind::shelf) {
                const double x = clamped(land.x, s.minX + 30, s.maxX - 30);
                if (std::abs(c.pos.x - x) <= 8) {
                    job.bounceTries += 1;
                    job.bounceAt = clock;
                    job.bounceSpot = Vec2{c.pos.x, s.y};
                    c.groundOwner.reset();
                    const double g = gravity;
                    const double dy = shelf->y - c.pos.y;
                    const double h = std::max(dy, 0.0) + 45;
                    const double v = std::sqrt(2 * g * h);
                    const double flight = (v + std::sqrt(std::max(v * v - 2 * g * dy, 0.0))) / g;
                    c.vel = {(land.x - c.pos.x) / flight, v};
                    c.facing = towards(c.pos.x, land.x);
                    c.enter(Activity::airborne, 0);
                    c.pos.y += 1;
                    events.push_back(WorldEvent::TookOff{c.id});
                    return true;
                }
                c.facing = towards(c.pos.x, x);
                if (!move(c, dt, c.species.walkSpeed * 1.3, s, 1))
                    job.rideUp = Ride::dandelion;
                c.enter(Activity::walk, 9999);
                return true;
            }
            startFloat(c, land, ride == Ride::bounce ? Ride::dandelion : ride);
            return true;
        }

    // Ground route: the window top, or the floor.
    std::optional<double> target;
    if (gardenInMoss && job.windowID) {
        const Surface* top = nullptr;
        for (const Surface& t : surfaces)
            if (t.ownerID == *job.windowID && t.kind == Surface::Kind::windowTop && t.width() >= 160 &&
                (!top || t.width() > top->width()))
                top = &t;
        if (top) {
            const Rect w = windows.at(*job.windowID);
            const Rect scr = screen(w.x + w.w / 2, w.maxY()).value_or(screens.empty() ? w : screens.front());
            const double edge = w.x - scr.x < scr.maxX() - w.maxX() ? top->maxX - 90 : top->minX + 90;
            const double gx = clamped(edge, top->minX + 40, top->maxX - 40);
            if (s.ownerID == *job.windowID) {
                job.gardenX = gx;
                target = gx;
            } else {
                startFloat(c, {gx, top->y}, job.rideUp == Ride::bounce ? Ride::dandelion : job.rideUp);
                return true;
            }
        }
    }
    if (!target && s.kind != Surface::Kind::floor)
        if (const auto floor = floorBelow(c.pos.x)) {
            startFloat(c, {clamped(c.pos.x, floor->minX, floor->maxX), floor->y}, Ride::dandelion);
            return true;
        }
    if (!target) {
        if (job.windowID) {
            const Rect w = windows.at(*job.windowID);
            target = std::min({std::max({w.maxX() - 80, w.x + 30, s.minX + 100}), std::max(w.x + 31, w.maxX() - 30),
                               s.maxX - 100});
        } else {
            target = clamped(c.pos.x, s.minX + 100, std::max(s.minX + 100, s.maxX - 100));
        }
    }
    double tx = *target;
    for (const auto& d : creatures) {
        if (d.get() == &c || !d->job || d->job->phase == Job::Phase::travel)
            continue;
        auto anchor = jobAnchor(*d->job, d->id);
        if (!anchor)
            anchor = d->job->spot;
        if (!anchor || std::abs(anchor->y - s.y) > 2 || std::abs(anchor->x - tx) >= workersApart)
            continue;
        const double moved = anchor->x <= tx ? anchor->x + workersApart : anchor->x - workersApart;
        if (s.minX + 100 < moved && moved < s.maxX - 100)
            tx = moved;
    }

    if (!job.spot && std::abs(tx - c.pos.x) >= 8 && clock - job.started > groundGiveUp) {
        beginWork(c, job);
        return true;
    }
    const auto [lo, hi] = horizontalLimits(c, c.pos.y + 1, true);
    c.pos.x = std::min(std::max(c.pos.x, lo), hi);
    if (std::abs(tx - c.pos.x) < 8) {
        beginWork(c, job);
        return true;
    }
    c.facing = towards(c.pos.x, tx);
    if (!move(c, dt, c.species.walkSpeed * 1.3, s, 1)) {
        beginWork(c, job);
        return true;
    }
    c.enter(Activity::walk, 9999);
    return true;
}

std::optional<Surface> World::floorBelow(double x) const
{
    const Surface* lowest = nullptr;
    for (const Surface& s : surfaces)
        if (s.kind == Surface::Kind::floor && s.supports(x) && (!lowest || s.y < lowest->y))
            lowest = &s;
    if (lowest)
        return *lowest;
    const Surface* nearest = nullptr;
    double best = std::numeric_limits<double>::infinity();
    for (const Surface& s : surfaces) {
        if (s.kind != Surface::Kind::floor)
            continue;
        const double d = std::abs((s.minX + s.maxX) / 2 - x);
        if (d < best) {
            best = d;
            nearest = &s;
        }
    }
    if (nearest)
        return *nearest;
    return std::nullopt;
}

void World::carryRiders()
{
    for (const auto& c : creatures) {
        if (!c->job)
            continue;
        Job& job = *c->job;
        const auto shelf = jobShelf(job, c->id);
        if (!shelf) {
            job.lastShelfMinX.reset();
            job.lastShelfY.reset();
            continue;
        }
        if (c->groundOwner == shelf->ownerID && c->isGrounded()) {
            if (job.lastShelfMinX)
                c->pos.x += shelf->minX - *job.lastShelfMinX;
            if (job.lastShelfY)
                c->pos.y += shelf->y - *job.lastShelfY;
        }
        job.lastShelfMinX = shelf->minX;
        job.lastShelfY = shelf->y;
    }
}

std::optional<std::int64_t> World::iconUnder(const Creature& c) const
{
    if (!c.isGrounded() || !OwnerRange::desktopIcon.contains(*c.groundOwner))
        return std::nullopt;
    return OwnerRange::desktopIcon.index(*c.groundOwner);
}

void World::encourage(Creature& c)
{
    if (!c.job || c.job->phase != Job::Phase::working)
        return;
    Job& job = *c.job;
    for (std::int64_t i : job.garden.activeSlots()) {
        auto& slot = job.garden.plants[static_cast<std::size_t>(i)];
        if (slot && slot->growth < 1) {
            slot->growth += 0.03;
            job.garden.lastAction = GardenAction::Weed{i};
            break;
        }
    }
    job.beats += 1;
}
