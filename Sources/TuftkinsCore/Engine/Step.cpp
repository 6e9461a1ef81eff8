// The world step and the per-creature update: the one place where model time
// advances. The order of the calls below is behaviour, since features draw
// from the one generator as they run.

#include "Engine/World.h"

#include "Engine/TickRate.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double homeRefill = 0.08;
constexpr double sleepRefill = 0.06;
constexpr double activeDrain = 1.6;
constexpr double danceBeat = 0.55;
constexpr double mossRecedeFloor = 15;

// Orders by height, equal heights in their order in the list. A troupe is
// small: sorting by insertion in place costs less than the buffer a stable
// sort asks for on every step, and keeps the same order.
void lowestFirst(std::vector<std::shared_ptr<Creature>>& order)
{
    if (order.size() > 32) {
        std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a->pos.y < b->pos.y; });
        return;
    }
    for (std::size_t i = 1; i < order.size(); ++i) {
        std::shared_ptr<Creature> next = std::move(order[i]);
        const double y = next->pos.y;
        std::size_t j = i;
        for (; j > 0 && y < order[j - 1]->pos.y; --j)
            order[j] = std::move(order[j - 1]);
        order[j] = std::move(next);
    }
}

}  // namespace

void World::step(double dt)
{
    dt = std::min(std::max(dt, 0.0), maxStep);
    clock += dt;

    if (cursorStale) {
        cursorStaleSpan += dt;
    } else {
        // A pointer read only every few steps moved over all of their time.
        const double span = dt + cursorStaleSpan;
        cursorStaleSpan = 0;
        if (cursor) {
            if (lastCursor && span > 0)
                cursorSpeed = 0.5 * (*cursor - *lastCursor).length() / span + 0.5 * cursorSpeed;
            lastCursor = cursor;
        }
    }
    for (const auto& c : creatures)
        c->prevPos = c->pos;

    carryRiders();
    updateRails(dt);
    updateStairs(dt);
    updateChests(dt);
    updateFlags();
    updateExpeditions(dt);
    updateBoosts();

    for (const auto& c : creatures) {
        if (c->sign && (clock > c->signUntil || c->job || c->homeUntil)) {
            const HeldSign sign = *c->sign;
            c->sign.reset();
            teamEvents.push_back(TeamEvent::SignDown{c->id, sign, false});
        }
    }

    updateOvergrowth(dt);
    updateWeather(dt);
    checkHammock();
    updateHomeLine();

    updateMossBookkeeping(dt);

    updateFerry(dt);
    if (compact())
        updateCompactRoom();
    shyFromCursor();
    updateLift(dt);
    updateMerchant(dt);
    updateBonsai(dt);
    updateGrove(dt);

    // Lowest first, so a rider follows its carrier's motion of the same step.
    // The loop runs over a copy: updates may spawn or remove creatures.
    stepOrder_.assign(creatures.begin(), creatures.end());
    lowestFirst(stepOrder_);
    for (const auto& c : stepOrder_)
        update(*c, dt);
    stepOrder_.clear();

    resolveBumps();
    checkStartle();
    updatePlay(dt);
    updateKite(dt);
    updateSpectacle(dt);

    for (const auto& c : creatures)
        if (c->job && c->job->weather != SessionWeather::clear && clock > c->job->weatherUntil)
            c->job->weather = SessionWeather::clear;

    updateClaudeCompanions();
    updateGarden2(dt);
    updateEcosystem(dt);
}

void World::updateMossBookkeeping(double dt)
{
    bool busy = false;
    std::optional<double> latestTool;
    for (const auto& c : creatures) {
        if (!c->job || c->job->kind != Job::Kind::claude)
            continue;
        const Job& job = *c->job;
        if (job.phase == Job::Phase::working && job.lastToolTime > clock - 90)
            busy = true;
        latestTool = std::max(latestTool.value_or(job.lastToolTime), job.lastToolTime);
    }
    if (latestTool)
        lastClaudeWorkAt = std::max(lastClaudeWorkAt, *latestTool);

    mossCare = std::max(0.0, mossCare - dt / 2400);
    double growth;
    if (busy)
        growth = workClockScale * dt / 28;
    else if (dayFollowsClaude)
        growth = claudeAround ? dt / 120 : dt / 40;
    else
        growth = dt / 120;
    if (mossThirsty())
        mossMinutes = std::max(mossMinutes - dt / 400, std::min(mossMinutes, mossRecedeFloor));
    else
        mossMinutes = std::min(mossMinutes + (0.4 + mossCare) * growth, mossMax);
}

double creatureTickRate(const Creature& c)
{
    const Activity a = c.activity;
    if (a == Activity::airborne || a == Activity::dragged || a == Activity::fly || a == Activity::run)
        return 60;
    return a != Activity::idle && a != Activity::sleep ? 24 : 12;
}

double World::desiredTickRate() const
{
    double rate = 12;
    for (const auto& c : creatures)
        rate = std::max(rate, creatureTickRate(*c));
    return rate;
}

void World::update(Creature& c, double dt)
{
    endOverdueErrand(c);
    c.animTime += c.animSpeed * dt;
    if (c.gliding && c.activity != Activity::airborne)
        c.gliding = false;

    if (c.homeUntil) {
        if (!c.job && clock < *c.homeUntil && !spectacle) {
            c.energy = std::min(1.0, c.energy + homeRefill * dt);
            return;
        }
        if (!leaveHome(c))
            return;
    }

    c.bumpCooldown = std::max(0.0, c.bumpCooldown - dt);
    c.startleCooldown = std::max(0.0, c.startleCooldown - dt);
    c.tagImmunity = std::max(0.0, c.tagImmunity - dt);

    if (c.activity != Activity::dragged) {
        if (c.activity == Activity::sleep) {
            c.energy = std::min(1.0, c.energy + sleepRefill * dt);
        } else {
            const bool exerting = c.activity == Activity::walk || c.activity == Activity::chase ||
                                  c.activity == Activity::run || c.activity == Activity::fly ||
                                  c.activity == Activity::dance;
            c.energy = std::max(0.0, c.energy - energyDrainPerSecond * dt * sleepyFactor * (exerting ? activeDrain : 1));
        }
    }

    // A creature on a vine always floats; anything that set it doing something
    // else (a greeting, a game, a fall) has taken it off the vine.
    if (c.climb && c.activity != Activity::float_)
        c.climb.reset();

    switch (c.activity) {
    case Activity::airborne:
        if (!flyToLift(c, dt))
            integrateAirborne(c, dt);
        return;
    case Activity::dragged:
        return;
    case Activity::fly:
        c.timer -= dt;
        updateFlight(c, dt);
        return;
    case Activity::float_:
        if (c.basketRide)
            return;
        if (c.zip)
            updateZip(c, dt);
        else if (c.climb)
            updateClimb(c, dt);
        else
            updateFloat(c, dt);
        return;
    default:
        break;
    }

    if (c.groundOwner && OwnerRange::creatureHead.contains(*c.groundOwner)) {
        if (const Creature* carrier = creature(-*c.groundOwner - 1000)) {
            c.pos += carrier->pos - carrier->prevPos;
            const auto [lo, hi] = horizontalLimits(c, c.pos.y + 1, true);
            if (c.pos.x < lo || c.pos.x > hi) {
                c.pos.x = std::min(std::max(c.pos.x, lo), hi);
                c.groundOwner.reset();
                c.vel = {c.pos.x < carrier->pos.x ? -80.0 : 80.0, 260};
                c.enter(Activity::airborne, 5);
            }
        }
    }

    const auto footing = supportingSurface(c);
    if (!footing) {
        c.groundOwner.reset();
        c.vel = {movesOnGround(c.activity) ? c.facing * c.species.walkSpeed * 0.6 : 0, 0};
        if (c.isAsleep())
            events.push_back(WorldEvent::WokeUp{c.id});
        c.dropTies();
        c.enter(Activity::airborne, 0);
        return;
    }
    const Surface s = *footing;
    c.pos.y = s.y;
    c.groundOwner = s.ownerID;
    c.timer -= dt;

    if (c.job && !onFullScreen(c) && updateJob(c, *c.job, dt, s))
        return;
    if (!c.job) {
        if (c.building && updateBuilding(c, dt, s))
            return;
        if (c.stair && updateStairBuilding(c, dt, s))
            return;
        if (c.rail && updateRailLaying(c, dt, s))
            return;
    }
    if (c.visitingID && updateVisit(c, dt, s))
        return;
    if (c.tendX && updateTending(c, dt, s))
        return;

    switch (c.activity) {
    case Activity::idle:
        faceCursorIfNear(c);
        break;
    case Activity::walk:
    case Activity::chase:
        walk(c, dt, s);
        break;
    case Activity::crouch:
        if (c.timer <= 0) {
            c.vel = c.pendingLaunch;
            if (std::abs(c.vel.x) > 1)
                c.facing = c.vel.x > 0 ? 1 : -1;
            c.groundOwner.reset();
            c.pos.y += 1;
            c.activity = Activity::airborne;
            c.timer = 0;
            c.animTime = 0;
        }
        return;
    case Activity::sleep:
        if (!calm && (c.timer <= 0 || c.energy >= 1)) {
            c.enter(Activity::wake, c.animationLength(Activity::wake));
            events.push_back(WorldEvent::WokeUp{c.id});
        }
        return;
    case Activity::yawn:
        if (c.timer <= 0) {
            const double q = clamped(c.species.sleepiness, 0.6, 1.6);
            c.enter(Activity::sleep, q * rng.range(12, 28));
            events.push_back(WorldEvent::FellAsleep{c.id});
        }
        return;
    case Activity::alert:
        if (c.timer <= 0) {
            c.activity = Activity::chase;
            c.timer = 6;
            c.animTime = 0;
        }
        return;
    case Activity::dance:
        c.beatTimer -= dt;
        if (c.beatTimer <= 0) {
            c.beatTimer = danceBeat;
            events.push_back(WorldEvent::DanceBeat{c.id});
        }
        break;
    case Activity::run:
        updateTag(c, dt, s);
        break;
    case Activity::follow:
        updateFollow(c, dt, s);
        break;
    case Activity::peek:
        updatePeek(c, dt);
        break;
    default:
        break;
    }

    if (c.timer <= 0)
        decideNext(c);
}

bool World::leaveHome(Creature& c)
{
    c.homeUntil.reset();
    const std::optional<std::int64_t> house = c.homeHouse;
    c.homeHouse.reset();
    if (house && *house >= 0) {
        groveEvents.push_back(GroveEvent::LeftHome{*house, c.id});
    } else if (house == -2) {
        if (topCornerPerches()) {
            for (const TopStructureSpot& t : topStructures()) {
                if (t.kind == TopStructure::leafSwing)
                    continue;
                c.pos = {t.surface.minX + 22, t.surface.y};
                c.groundOwner = t.surface.ownerID;
                c.vel = Vec2::zero();
                if (!isNight && !c.wavesOnWaking)
                    c.driftDown = true;
                break;
            }
        }
    } else if (house == -1) {
        if (!notchHomeShowing() || !notchHome()) {
            const std::optional<Rect> s =
                screens.empty() ? std::nullopt : std::optional<Rect>(screen(c.pos.x, c.pos.y).value_or(screens.front()));
            if (s) {
                startFloat(c, Vec2{std::min(s->x + s->w - 30, std::max(c.pos.x, s->x + 30)), s->y}, Ride::leaf);
                return false;
            }
        } else {
            c.pos = {notchHome()->minX + 35, notchHome()->menuBottom - 92};
            c.groundOwner = OwnerRange::notchPorch;
            c.vel = Vec2::zero();
        }
        if (!isNight)
            c.driftDown = true;
    }
    // A digger that found a gem comes out showing it: waking or waving would
    // cut the reaction short, and coming out answers a call to come out.
    if (c.mining && finishDig(c)) {
        c.wavesOnWaking = false;
    } else if (c.wavesOnWaking) {
        c.wavesOnWaking = false;
        c.driftDown = false;
        c.facing = (cursor && cursor->x > c.pos.x) ? 1 : -1;
        c.enter(Activity::wave, 1.6);
    } else {
        c.enter(Activity::wake, c.animationLength(Activity::wake));
    }
    events.push_back(WorldEvent::WokeUp{c.id});
    return true;
}

void World::decideNext(Creature& c)
{
    if (c.activity == Activity::land && (c.social == SocialMode::chaser || c.social == SocialMode::runner)) {
        const Creature* other = creature(c.friendID);
        if (other && other->friendID == c.id && other->activity == Activity::run) {
            c.enter(Activity::run, std::max(other->timer, 2.0));
            return;
        }
    }
    if (c.activity == Activity::run)
        endTag(c);

    c.dropTies();
    if (c.groveTask) {
        c.groveTask.reset();
        c.targetX.reset();
    }
    if (!c.mossTask) {
        c.carrying.reset();
        c.mowing = false;
    }
    if (c.job || onFullScreen(c) || !c.isGrounded())
        c.driftDown = false;

    if (c.bounces > 0 && !onFullScreen(c) && c.isGrounded()) {
        const auto s = screen(c.pos.x, c.pos.y);
        const bool room = !s || ceiling(*s) - c.pos.y -
                                        0.38 * static_cast<double>(c.species.frameHeight) * c.species.scale >
                                    60;
        if (room) {
            c.bounces -= 1;
            const double u = rng.range(0, 30);
            const double v = rng.range(46, 80);
            c.pendingLaunch = {c.facing * u, std::sqrt(2 * gravity * v * c.species.jumpPower)};
            c.enter(Activity::crouch, 0.16);
            return;
        }
    }

    if (c.driftDown) {
        const std::optional<Rect> s =
            screens.empty() ? std::nullopt : std::optional<Rect>(screen(c.pos.x, c.pos.y).value_or(screens.front()));
        if (s) {
            c.driftDown = false;
            startFloat(c, Vec2{std::min(s->x + s->w - 30, std::max(c.pos.x + c.facing * 60, s->x + 30)), s->y},
                       Ride::leaf);
            return;
        }
    }

    if (c.onMail && !onFullScreen(c)) {
        c.enter(Activity::idle, 0.3);
        return;
    }
    if (headHome(c))
        return;
    if (onFullScreen(c)) {
        Brain::decideCompact(c, *this);
        return;
    }
    if (c.job) {
        c.enter(Activity::idle, 0.2);
    } else if (c.expedition) {
        expeditionDecide(c);
    } else if (c.boost || c.helping) {
        boostDecide(c);
    } else if (c.mossTask) {
        mossDecide(c);
    } else if (c.snowmanTask) {
        snowmanDecide(c);
    } else if (ridingThroughDoor(c)) {
        c.idleVariant = "look";
        if (door())
            c.facing = *door();
        c.enter(Activity::idle, rng.range(2, 4));
    } else {
        Brain::decide(c, *this);
    }
}
