#include "Engine/World.h"
#include "Engine/EnumTexts.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {
constexpr EnumTexts<Critter::Kind, 3> critterNames(
    {{Critter::Kind::ladybug, "ladybug"}, {Critter::Kind::bee, "bee"}, {Critter::Kind::snail, "snail"}});

bool wildBusy(Activity a)
{
    return a == Activity::airborne || a == Activity::dragged || a == Activity::fly || a == Activity::float_;
}

// Where a held ladybug sits: at the front of the creature, half way up.
Vec2 handPoint(const Creature& c)
{
    const Vec2 size = c.size();
    return {c.pos.x + c.facing * size.x * 0.22, c.pos.y + size.y * 0.5};
}

Vec2 windowTopLeft(const Rect& frame) { return {frame.x, frame.y + frame.h}; }

// The local hour of the day, 0 to 23.
std::int64_t wildLocalHour(double wallClock, double utcOffset)
{
    double seconds = std::fmod(wallClock + utcOffset, 86400.0);
    if (seconds < 0)
        seconds += 86400;
    return static_cast<std::int64_t>(std::floor(seconds / 3600));
}
}  // namespace

std::string_view name(Critter::Kind kind) { return critterNames.text(kind); }
std::optional<Critter::Kind> parseCritterKind(std::string_view text) { return critterNames.parse(text); }

std::vector<EcoEvent> World::drainEcoEvents()
{
    return std::exchange(ecoEvents, {});
}

// ---- The ecosystem hub ----

void World::updateEcosystem(double dt)
{
    // Critters already out keep moving and leaving after the switch goes off.
    if (crittersOn || !critters.empty())
        updateCritters(dt);
    std::erase_if(dockBouncing, [&](const auto& entry) { return entry.second < clock; });
    if (crittersOn || !birds.empty())
        updateBirds(dt);
    updateHover();
    updateBarrel(dt);
    updatePatch(dt);
    updateMailHover();
    updateLanterns();
    updateSeasons(dt);
    updateJar();
    if (basket)
        updateBasket(dt);
    const std::int64_t hour = wildLocalHour(wallClock, utcOffset);
    if (hour < 17 || hour > 21)
        suppersTonight = 0;
}

void World::ecoChoices(Creature& c, const Brain::Add& add)
{
    if (compact() || !isFree(c) || !c.groundOwner || wildBusy(c.activity) || c.isAsleep())
        return;
    const auto support = supportingSurface(c);
    if (!support)
        return;
    const Surface s = *support;
    const double weightFactor = dayFollowsClaude && !claudeAround ? 1 : 0;
    const std::int64_t me = c.id;

    if (s.kind == Surface::Kind::windowTop) {
        for (const Critter& k : critters) {
            if (k.windowID != s.ownerID || k.leaving || k.onHand)
                continue;
            const bool taken = std::any_of(creatures.begin(), creatures.end(), [&](const std::shared_ptr<Creature>& o) {
                const auto* kind = o->mossTask ? o->mossTask->kind.as<MossTask::Kind::Critter>() : nullptr;
                return kind && kind->id == k.id;
            });
            if (taken || !windows.count(k.windowID))
                continue;
            const auto p = position(k);
            if (!p || !s.supports(p->x) || std::abs(p->x - c.pos.x) >= 420)
                continue;
            const std::int64_t id = k.id;
            const double x = p->x;
            add("meetCritter", weightFactor > 0 ? 1.4 : 0.9, [this, me, id, x] {
                if (Creature* who = creature(me))
                    startMossTask(*who, MossTask::Kind::Critter{id}, x);
            });
        }
    }

    if (dockIcons.empty() || !onDockFloor(c))
        return;
    const auto floor = std::find_if(builtSurfaces.begin(), builtSurfaces.end(), [](const Surface& f) {
        return f.kind == Surface::Kind::floor && f.ownerID == -1;
    });
    if (floor == builtSurfaces.end())
        return;
    const Surface dockFloor = *floor;

    std::vector<std::size_t> near;
    for (std::size_t i = 0; i < dockIcons.size(); ++i) {
        const double mid = dockIcons[i].midX();
        if (std::abs(mid - c.pos.x) < 520 && dockFloor.supports(mid))
            near.push_back(i);
    }
    if (clock >= nextDockPlayAt && !near.empty()) {
        const DockIcon icon = dockIcons[near[rng.pick(near.size())]];
        add("dockHop", weightFactor > 0 ? 1.6 : 0.9, [this, me, icon] {
            Creature* who = creature(me);
            if (!who)
                return;
            nextDockPlayAt = clock + rng.range(25, 70);
            const auto n = static_cast<std::int64_t>(rng.range(2, 6));
            startMossTask(*who, MossTask::Kind::Dock{icon.app, DockWhy::Hop{n}}, icon.midX());
        });
    }

    const auto trash = std::find_if(dockIcons.begin(), dockIcons.end(), [](const DockIcon& i) { return i.isTrash; });
    if (trash == dockIcons.end())
        return;
    const double mid = trash->midX();
    if (!dockFloor.supports(mid))
        return;
    if (c.energy >= 0.5 && !isNight)
        return;
    const bool napperThere = std::any_of(creatures.begin(), creatures.end(), [&](const std::shared_ptr<Creature>& o) {
        return o->id != me && std::abs(o->pos.x - mid) < 20 && o->isAsleep();
    });
    if (napperThere)
        return;
    const std::string app = trash->app;
    add("dockNap", 1.2, [this, me, app, mid] {
        if (Creature* who = creature(me))
            startMossTask(*who, MossTask::Kind::Dock{app, DockWhy::Nap{}}, mid);
    });
}

// ---- Critters ----

void World::updateCritters(double dt)
{
    std::erase_if(critters, [&](const Critter& k) {
        if (!k.onHand && !windows.count(k.windowID))
            return true;
        if (k.leaving && k.local.y > 260)
            return true;
        return k.onHand && !creature(*k.onHand);
    });

    if (compact()) {
        for (Critter& k : critters) {
            k.leaving = true;
            k.onHand.reset();
        }
        return;
    }

    const bool freeDay = dayFollowsClaude && !claudeAround;
    std::int64_t wanted = 0;
    if (crittersOn && !isNight && mossMinutes >= 14 && mossCare >= 0.35)
        wanted = std::min<std::int64_t>(critterLimit, static_cast<std::int64_t>(std::floor(mossMinutes / 60)) + 2 +
                                                          (freeDay ? 1 : 0));
    auto staying = [&] {
        return static_cast<std::int64_t>(
            std::count_if(critters.begin(), critters.end(), [](const Critter& k) { return !k.leaving; }));
    };
    if (!critters.empty() && wanted < staying()) {
        Critter& k = critters[rng.pick(critters.size())];
        if (rng.halfOpen(0, 1) < 0.05 * dt) {
            k.leaving = true;
            k.onHand.reset();
        }
    }
    if (staying() < wanted && clock >= nextCritterAt) {
        nextCritterAt = clock + (freeDay ? rng.range(6, 18) : rng.range(12, 35));
        spawnCritter(std::nullopt);
    }

    for (Critter& k : critters) {
        k.age += dt;
        const auto frame = windows.find(k.windowID);

        if (k.onHand) {
            if (clock < k.handUntil)
                continue;
            Creature* holder = creature(*k.onHand);
            if (holder && frame != windows.end()) {
                const Vec2 hand = handPoint(*holder);
                k.local = hand - windowTopLeft(frame->second);
                ecoEvents.push_back(EcoEvent::CritterFlew{hand});
            }
            k.onHand.reset();
            k.leaving = true;
            k.vel = {rng.range(-30, 30), 50};
            continue;
        }
        if (frame == windows.end())
            continue;
        const Rect& win = frame->second;

        if (k.leaving) {
            const double q = std::min(1.0, 1.5 * dt);
            const double vx = (k.facing * 30 + rng.range(-30, 30)) * q + k.vel.x * (1 - q);
            k.vel = {vx, 70 * q + k.vel.y * (1 - q)};
            k.local += k.vel * dt;
            continue;
        }

        const double W = win.w;
        if (k.kind == Critter::Kind::bee) {
            Vec2 target{k.homeX, 30 + 12 * std::sin(0.7 * clock + k.phase)};
            const auto sprout = std::find_if(sprouts.begin(), sprouts.end(),
                                             [&](const MossSprout& s) { return s.windowID == k.windowID; });
            if (sprout != sprouts.end() && std::sin(k.phase + 0.21 * clock) > 0.3)
                target = {sprout->offset, 16};
            if (rng.halfOpen(0, 1) < 0.15 * dt)
                k.homeX = std::min(std::max(W - 16, 17.0), std::max(16.0, k.homeX + rng.range(-120, 120)));
            const double jx = rng.range(-80, 80);
            const double jy = rng.range(-60, 60);
            Vec2 a = (target - k.local) * 0.9 + Vec2{jx, jy};
            const Vec2 world = windowTopLeft(win) + k.local;
            for (const auto& o : creatures) {
                const auto* kind = o->mossTask ? o->mossTask->kind.as<MossTask::Kind::Critter>() : nullptr;
                if (!kind || kind->id != k.id)
                    continue;
                const Vec2 head = o->pos + Vec2{0, 0.7 * o->size().y};
                if ((world - head).length() < 50)
                    a += Vec2{0, 120};
            }
            k.vel = (k.vel + a * dt) * (1 - std::min(1.0, 1.6 * dt));
            if (const double len = k.vel.length(); len > 60)
                k.vel = k.vel * (60 / len);
            if (std::abs(k.vel.x) > 4)
                k.facing = k.vel.x > 0 ? 1 : -1;
            k.local += k.vel * dt;
            k.local.x = std::clamp(k.local.x, 10.0, std::max(W - 10, 11.0));
            k.local.y = std::clamp(k.local.y, 8.0, 90.0);
            if (k.age > 150 && rng.halfOpen(0, 1) < 0.02 * dt)
                k.leaving = true;
            continue;
        }

        // A ladybug or a snail crawling along the visible part of the window top.
        const bool ladybug = k.kind == Critter::Kind::ladybug;
        const double speed = ladybug ? 16 : 4.5;
        if (clock < k.pauseUntil) {
            k.vel = {0, 0};
            continue;
        }
        if (rng.halfOpen(0, 1) < (ladybug ? 0.35 : 0.08) * dt) {
            k.pauseUntil = clock + (ladybug ? rng.range(1.2, 3.5) : rng.range(1.2, 7));
            continue;
        }
        double d = 0;
        if (std::abs(k.local.x - k.homeX) > 90)
            d = k.homeX > k.local.x ? 1 : -1;
        else
            d = rng.halfOpen(0, 1) < 0.12 * dt ? -k.facing : k.facing;
        auto visibleAt = [&](double worldX) {
            return std::find_if(surfaces.begin(), surfaces.end(), [&](const Surface& s) {
                       return s.ownerID == k.windowID && s.kind == Surface::Kind::windowTop && s.supports(worldX);
                   }) != surfaces.end();
        };
        const double nx = k.local.x + d * speed * dt;
        bool flewOff = false;
        if (visibleAt(win.x + nx) && nx >= 8 && nx <= W - 8) {
            k.local.x = nx;
            k.vel.x = d * speed;
        } else {
            d = -d;
            if (visibleAt(win.x + k.local.x)) {
                k.vel.x = d * speed;
            } else if (ladybug) {
                flewOff = true;
                k.leaving = true;
            } else {
                k.local.x = -9999;
            }
        }
        k.facing = d;
        k.vel = flewOff ? Vec2{0, 40} : Vec2{k.vel.x, 0};
        if (ladybug && k.age > 40 && !k.leaving && rng.halfOpen(0, 1) < 0.01 * dt) {
            k.vel = {20 * k.facing, 40};
            k.leaving = true;
        }
    }
    std::erase_if(critters, [](const Critter& k) { return k.local.x < -9000; });
}

bool World::spawnCritter(std::optional<Critter::Kind> kind)
{
    std::vector<const Surface*> candidates;
    std::vector<double> weights;
    double total = 0;
    for (const Surface& s : surfaces) {
        if (s.kind != Surface::Kind::windowTop || s.ownerID < 0 || s.maxX - s.minX < 70)
            continue;
        double w = widgetIDs.count(s.ownerID) ? 3 : 1;
        for (const MossPatch& p : mossPatches)
            if (p.windowID == s.ownerID)
                w += 0.6;
        candidates.push_back(&s);
        weights.push_back(w);
        total += w;
    }
    if (candidates.empty())
        return false;
    const double u = rng.range(0, total);
    const Surface* chosen = candidates.front();
    double sum = 0;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        sum += weights[i];
        if (sum >= u) {
            chosen = candidates[i];
            break;
        }
    }
    const Surface s = *chosen;
    const auto frame = windows.find(s.ownerID);
    if (frame == windows.end())
        return false;
    Critter::Kind k = Critter::Kind::snail;
    if (kind) {
        k = *kind;
    } else {
        const double r = rng.halfOpen(0, 1);
        k = r < 0.45 ? Critter::Kind::ladybug : r < 0.8 ? Critter::Kind::bee : Critter::Kind::snail;
    }
    const double x = rng.range(s.minX + 10, std::max(s.minX + 11, s.maxX - 10));
    ++nextCritterID;
    const double phase = rng.range(0, 6.28);
    const double facing = rng.halfOpen(0, 1) < 0.5 ? 1 : -1;
    const bool bee = k == Critter::Kind::bee;
    Critter born;
    born.id = nextCritterID;
    born.kind = k;
    born.windowID = s.ownerID;
    born.local = {x - frame->second.x, bee ? 70.0 : 0.0};
    born.vel = k == Critter::Kind::snail ? Vec2{0, 0} : Vec2{0, -30};
    born.facing = facing;
    born.phase = phase;
    born.homeX = born.local.x;
    critters.push_back(born);
    return true;
}

std::int64_t World::crittersNow()
{
    std::int64_t n = 0;
    for (const Critter::Kind kind : Critter::allKinds)
        n += spawnCritter(kind) ? 1 : 0;
    return n;
}

std::optional<Vec2> World::position(const Critter& critter) const
{
    if (critter.onHand) {
        const auto holder = std::find_if(creatures.begin(), creatures.end(),
                                         [&](const auto& c) { return c->id == *critter.onHand; });
        if (holder != creatures.end())
            return handPoint(**holder);
    }
    const auto frame = windows.find(critter.windowID);
    if (frame == windows.end())
        return std::nullopt;
    return windowTopLeft(frame->second) + critter.local;
}

void World::critterDecide(Creature& c, MossTask& task, std::int64_t id, const Surface& on)
{
    const double cx0 = c.pos.x;
    const auto it = std::find_if(critters.begin(), critters.end(), [&](const Critter& k) { return k.id == id; });
    const auto where = it != critters.end() ? position(*it) : std::nullopt;
    if (it == critters.end() || it->leaving || it->onHand || !where || clock - task.started >= 25) {
        c.mossTask.reset();
        c.idleVariant = "look";
        c.enter(Activity::idle, 0.8);
        return;
    }
    const double px = where->x;
    if (task.acting) {
        c.mossTask.reset();
        ecoEvents.push_back(EcoEvent::CritterHello{*where, c.id, it->kind});
        if (it->kind == Critter::Kind::ladybug) {
            it->onHand = c.id;
            it->handUntil = clock + 3.2;
            c.idleVariant = "look";
            c.enter(Activity::idle, 3.2);
        } else {
            c.enter(Activity::react, c.animationLength(Activity::react));
        }
        return;
    }
    const double spot = px <= cx0 ? px + 18 : px - 18;
    if (std::abs(cx0 - spot) > 8 && on.supports(spot)) {
        c.targetX = spot;
        c.facing = cx0 < spot ? 1 : -1;
        c.enter(Activity::walk, 8);
        return;
    }
    task.acting = true;
    c.mossTask = task;
    c.facing = cx0 <= px ? 1 : -1;
    switch (it->kind) {
    case Critter::Kind::bee: c.enter(Activity::wave, 1.8); break;
    case Critter::Kind::ladybug:
        c.workPose = "crouch";
        c.enter(Activity::work, 1.6);
        break;
    case Critter::Kind::snail:
        c.workPose = "crouch";
        c.enter(Activity::work, 2.6);
        break;
    }
    it->pauseUntil = clock + 4;
}

// ---- Dock play ----

namespace {
const Surface* dockFloorOf(const std::vector<Surface>& built)
{
    const auto it = std::find_if(built.begin(), built.end(), [](const Surface& s) {
        return s.kind == Surface::Kind::floor && s.ownerID == -1;
    });
    return it == built.end() ? nullptr : &*it;
}

void launchFromCrouch(Creature& c, Vec2 velocity)
{
    c.pendingLaunch = velocity;
    c.enter(Activity::crouch, 0.16);
}
}  // namespace

bool World::onDockFloor(const Creature& c) const
{
    const Surface* floor = dockFloorOf(builtSurfaces);
    return floor && c.groundOwner == -1 && std::abs(c.pos.y - floor->y) < 3;
}

// The free creature on the Dock floor nearest the x, within reach, without an errand.
static Creature* nearestDockCandidate(World& world, double midX, double reach)
{
    Creature* best = nullptr;
    double bestDistance = 0;
    for (const auto& c : world.creatures) {
        if (!world.isFree(*c) || !world.onDockFloor(*c) || c->mossTask)
            continue;
        const double d = std::abs(c->pos.x - midX);
        if (d >= reach)
            continue;
        if (!best || d < bestDistance) {
            best = c.get();
            bestDistance = d;
        }
    }
    return best;
}

void World::dockDecide(Creature& c, MossTask& task, const std::string& app, const DockWhy& why, const Surface& on)
{
    auto endDockErrand = [&] {
        c.mossTask.reset();
        c.enter(Activity::idle, 0.4);
    };
    const auto icon = std::find_if(dockIcons.begin(), dockIcons.end(), [&](const DockIcon& i) { return i.app == app; });
    if (compact() || dockIcons.empty() || on.kind != Surface::Kind::floor || icon == dockIcons.end() ||
        !on.supports(icon->midX())) {
        endDockErrand();
        return;
    }
    const DockIcon here = *icon;
    const double mid = here.midX();
    if (!task.acting && std::abs(c.pos.x - mid) > 10) {
        if (clock - task.started < 35) {
            c.targetX = mid;
            c.facing = c.pos.x < mid ? 1 : -1;
            c.enter(Activity::walk, 14);
        } else {
            endDockErrand();
        }
        return;
    }
    const Vec2 top{mid, here.top};

    if (const auto* hop = why.as<DockWhy::Hop>()) {
        ecoEvents.push_back(EcoEvent::DockHop{top, c.id});
        std::vector<DockIcon> sorted = dockIcons;
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const DockIcon& a, const DockIcon& b) { return a.midX() < b.midX(); });
        const auto at = std::find_if(sorted.begin(), sorted.end(), [&](const DockIcon& i) { return i.app == app; });
        std::optional<DockIcon> next;
        if (at != sorted.end()) {
            const auto index = static_cast<std::int64_t>(at - sorted.begin());
            const auto count = static_cast<std::int64_t>(sorted.size());
            std::int64_t n = c.facing >= 0 ? index + 1 : index - 1;
            if (n < 0 || n >= count)
                n = c.facing >= 0 ? index - 1 : index + 1;
            if (n >= 0 && n < count)
                next = sorted[static_cast<std::size_t>(n)];
        }
        if (hop->remaining < 2 || !next || !on.supports(next->midX())) {
            c.mossTask.reset();
            launchFromCrouch(c, {0, std::sqrt(2 * gravity * 40)});
            return;
        }
        const double nmid = next->midX();
        c.facing = c.pos.x < nmid ? 1 : -1;
        c.mossTask = MossTask{MossTask::Kind::Dock{next->app, DockWhy::Hop{hop->remaining - 1}}, false, 0,
                              task.started};
        const double dx = nmid - c.pos.x;
        const double apex = rng.range(22, 36);
        const double rise = on.y - c.pos.y;
        const double peak = std::max(rise, 0.0) + apex;
        const double g = gravity;
        const double vy = std::sqrt(2 * g * peak);
        const double t = (vy + std::sqrt(std::max(vy * vy - 2 * g * rise, 0.0))) / g;
        launchFromCrouch(c, {dx / t, vy});
        return;
    }
    if (why.as<DockWhy::Cheer>()) {
        c.mossTask.reset();
        const auto bouncing = dockBouncing.find(app);
        if (bouncing == dockBouncing.end() || bouncing->second <= clock) {
            ecoEvents.push_back(EcoEvent::DockCheer{c.id, app});
            c.enter(Activity::react, c.animationLength(Activity::react) + 0.3);
        } else {
            ecoEvents.push_back(EcoEvent::DockBounce{top, c.id, app});
            const double vx = rng.range(-40, 40);
            launchFromCrouch(c, {vx, std::sqrt(2 * gravity * 150)});
        }
        return;
    }
    if (why.as<DockWhy::Mail>()) {
        if (!task.acting) {
            task.acting = true;
            c.mossTask = task;
            c.workPose = "crouch";
            c.enter(Activity::work, 1.3);
            return;
        }
        c.mossTask.reset();
        ecoEvents.push_back(EcoEvent::DockMail{top, c.id, app, here.badge.value_or("")});
        c.enter(Activity::wave, 1.8);
        return;
    }
    // A nap on the Trash.
    c.mossTask.reset();
    ecoEvents.push_back(EcoEvent::DockNap{c.id});
    c.enter(Activity::yawn, c.animationLength(Activity::yawn));
}

void World::dockAppOpened(const std::string& app)
{
    const auto icon = std::find_if(dockIcons.begin(), dockIcons.end(), [&](const DockIcon& i) { return i.app == app; });
    if (compact() || icon == dockIcons.end())
        return;
    const DockIcon here = *icon;
    const double mid = here.midX();
    dockBouncing[app] = clock + 2.2;
    const double reach = std::max((here.maxX - here.minX) / 2, 18.0);
    bool rider = false;
    for (const auto& c : creatures) {
        if (!onDockFloor(*c) || std::abs(c->pos.x - mid) >= reach || c->activity == Activity::dragged || c->job)
            continue;
        rider = true;
        c->dropTies();
        c->social = SocialMode::none;
        c->mossTask.reset();
        ecoEvents.push_back(EcoEvent::DockBounce{{mid, here.top}, c->id, app});
        const double vx = rng.range(-60, 60);
        const double height = rng.range(130, 190);
        launchFromCrouch(*c, {vx, std::sqrt(2 * gravity * height)});
    }
    if (rider)
        return;
    if (rng.halfOpen(0, 1) < 0.6)
        if (Creature* c = nearestDockCandidate(*this, mid, 600))
            startMossTask(*c, MossTask::Kind::Dock{app, DockWhy::Cheer{}}, mid);
}

void World::dockAppQuit(const std::string& app)
{
    const auto icon = std::find_if(dockIcons.begin(), dockIcons.end(), [&](const DockIcon& i) { return i.app == app; });
    if (compact() || icon == dockIcons.end())
        return;
    const double mid = icon->midX();
    Creature* c = nearestDockCandidate(*this, mid, 260);
    if (!c)
        return;
    c->dropTies();
    c->social = SocialMode::none;
    c->facing = c->pos.x < mid ? 1 : -1;
    c->enter(Activity::wave, 1.8);
    ecoEvents.push_back(EcoEvent::DockWave{c->id, app});
}

void World::dockBadgeAppeared(const std::string& app)
{
    const auto icon = std::find_if(dockIcons.begin(), dockIcons.end(), [&](const DockIcon& i) { return i.app == app; });
    if (compact() || icon == dockIcons.end())
        return;
    const double mid = icon->midX();
    if (Creature* c = nearestDockCandidate(*this, mid, 900))
        startMossTask(*c, MossTask::Kind::Dock{app, DockWhy::Mail{}}, mid);
}

bool World::dockHopNow()
{
    const Surface* floorPtr = dockFloorOf(builtSurfaces);
    if (compact() || dockIcons.empty() || !floorPtr)
        return false;
    const Surface floor = *floorPtr;
    Creature* chosen = nullptr;
    for (const auto& c : creatures)
        if (isFree(*c) && onDockFloor(*c)) {
            chosen = c.get();
            break;
        }
    if (!chosen)
        for (const auto& c : creatures)
            if (isFree(*c)) {
                chosen = c.get();
                break;
            }
    if (!chosen)
        return false;
    const DockIcon* icon = nullptr;
    for (const DockIcon& i : dockIcons) {
        if (!floor.supports(i.midX()))
            continue;
        if (!icon || std::abs(i.midX() - chosen->pos.x) < std::abs(icon->midX() - chosen->pos.x))
            icon = &i;
    }
    if (!icon)
        return false;
    const std::string app = icon->app;
    const double mid = icon->midX();
    chosen->mossTask.reset();
    chosen->groveTask.reset();
    if (onDockFloor(*chosen)) {
        startMossTask(*chosen, MossTask::Kind::Dock{app, DockWhy::Hop{5}}, mid);
    } else {
        startFloat(*chosen, {mid, floor.y}, Ride::leaf);
        chosen->mossTask = MossTask{MossTask::Kind::Dock{app, DockWhy::Hop{5}}, false, 0, clock};
    }
    return true;
}

// ---- Fireflies ----

void World::updateFireflies(double dt)
{
    std::erase_if(fireflies, [&](const Firefly& f) {
        return !windows.count(f.windowID) || (f.leaving && f.local.y > 220);
    });
    if (compact())
        return;
    std::int64_t wanted = 0;
    if ((isNight && mossMinutes >= 40) || clock < fireflyPreviewUntil)
        wanted = std::min<std::int64_t>(fireflyLimit, static_cast<std::int64_t>(std::floor(mossMinutes / 80)) +
                                                          static_cast<std::int64_t>(mossPatches.size()) + 1);
    if (wanted < static_cast<std::int64_t>(fireflies.size())) {
        Firefly& f = fireflies[rng.pick(fireflies.size())];
        if (rng.halfOpen(0, 1) < 0.2 * dt)
            f.leaving = true;
    }
    const auto staying =
        std::count_if(fireflies.begin(), fireflies.end(), [](const Firefly& f) { return !f.leaving; });
    if (staying < wanted && clock >= nextFireflyAt) {
        nextFireflyAt = clock + rng.range(3, 8);
        spawnFirefly();
    }
    const double m = std::min(2 * dt, 1.0);
    const double k = 1 - std::min(1.2 * dt, 1.0);
    for (Firefly& f : fireflies) {
        const auto frame = windows.find(f.windowID);
        if (frame == windows.end())
            continue;
        const Rect& win = frame->second;
        if (f.leaving) {
            const double u = rng.range(-20, 20);
            f.vel = f.vel * (1 - m) + Vec2{u * m, 40 * m};
            f.local += f.vel * dt;
        } else {
            const double jx = rng.range(-60, 60);
            const double jy = rng.range(-40, 40);
            Vec2 a = Vec2{f.homeOffset - f.local.x, 46 - f.local.y} * 0.35 + Vec2{jx, jy};
            const Vec2 world = windowTopLeft(win) + f.local;
            for (const auto& c : creatures) {
                const auto* kind = c->mossTask ? c->mossTask->kind.as<MossTask::Kind::Firefly>() : nullptr;
                if (!kind || kind->id != f.id)
                    continue;
                const Vec2 hand = c->pos + Vec2{0, 0.7 * c->size().y};
                if ((world - hand).length() < 70)
                    a += Vec2{world.x >= hand.x ? 260.0 : -260.0, 140};
            }
            f.vel = (f.vel + a * dt) * k;
            if (const double len = f.vel.length(); len > 70)
                f.vel = f.vel * (70 / len);
            f.local += f.vel * dt;
            f.local.x = std::min(std::max(f.local.x, 14.0), win.w - 14);
            f.local.y = std::min(std::max(f.local.y, 14.0), 110.0);
        }
        f.age += dt;
    }
}

bool World::spawnFirefly()
{
    std::int64_t windowID = 0;
    double x = 0;
    std::vector<const MossPatch*> patches;
    for (const MossPatch& p : mossPatches)
        if (windows.count(p.windowID))
            patches.push_back(&p);
    if (!patches.empty()) {
        const MossPatch& p = *patches[rng.pick(patches.size())];
        const double w = p.width();
        windowID = p.windowID;
        x = p.offset + rng.range(-w / 2, w / 2);
    } else {
        std::vector<const Surface*> tops;
        for (const Surface& s : builtSurfaces)
            if (s.kind == Surface::Kind::windowTop && s.ownerID >= 0 && s.maxX - s.minX >= 100)
                tops.push_back(&s);
        if (tops.empty())
            return false;
        const Surface& s = *tops[rng.pick(tops.size())];
        const auto frame = windows.find(s.ownerID);
        if (frame == windows.end())
            return false;
        windowID = s.ownerID;
        x = rng.range(s.minX + 20, s.maxX - 20) - frame->second.x;
    }
    const auto frame = windows.find(windowID);
    if (frame == windows.end())
        return false;
    const double home = std::min(frame->second.w - 20, std::max(20.0, x));
    ++nextFireflyID;
    Firefly f;
    f.id = nextFireflyID;
    f.windowID = windowID;
    f.homeOffset = home;
    f.local = {home, 6};
    f.vel = {0, 30};
    f.phase = rng.range(0, 6.28);
    fireflies.push_back(f);
    return true;
}

bool World::firefliesNow()
{
    fireflyPreviewUntil = clock + 120;
    bool any = false;
    for (int i = 0; i < 3; ++i)
        any = spawnFirefly() || any;
    if (!any)
        return false;
    nextMossTaskAt = std::min(nextMossTaskAt, clock);
    return true;
}

std::optional<Vec2> World::position(const Firefly& firefly) const
{
    const auto frame = windows.find(firefly.windowID);
    if (frame == windows.end())
        return std::nullopt;
    return windowTopLeft(frame->second) + firefly.local;
}

void World::fireflyChoices(Creature& c, const Brain::Add& add)
{
    if (fireflies.empty() || compact() || !isFree(c) || !c.groundOwner || wildBusy(c.activity) || c.isAsleep() ||
        c.mossTask)
        return;
    const auto support = supportingSurface(c);
    if (!support || support->kind != Surface::Kind::windowTop)
        return;
    const Surface s = *support;
    const std::int64_t me = c.id;
    for (const Firefly& f : fireflies) {
        if (f.windowID != s.ownerID || f.leaving)
            continue;
        const bool chased = std::any_of(creatures.begin(), creatures.end(), [&](const std::shared_ptr<Creature>& o) {
            const auto* kind = o->mossTask ? o->mossTask->kind.as<MossTask::Kind::Firefly>() : nullptr;
            return kind && kind->id == f.id;
        });
        const auto p = position(f);
        if (chased || !p || !s.supports(p->x) || std::abs(p->x - c.pos.x) >= 500)
            continue;
        const std::int64_t id = f.id;
        const Vec2 at = *p;
        add("chaseFirefly", 1.4, [this, me, id, at, s] {
            Creature* who = creature(me);
            if (!who)
                return;
            who->dropTies();
            who->mossTask = MossTask{MossTask::Kind::Firefly{id}, false, 0, clock};
            who->targetX = std::clamp(at.x, s.minX + 8, std::max(s.minX + 8, s.maxX - 8));
            who->facing = who->pos.x < at.x ? 1 : -1;
            who->enter(Activity::walk, 10);
        });
    }
}

void World::fireflyDecide(Creature& c, MossTask& task, std::int64_t id, const Surface& on)
{
    const auto it = std::find_if(fireflies.begin(), fireflies.end(), [&](const Firefly& f) { return f.id == id; });
    const auto where = it != fireflies.end() ? position(*it) : std::nullopt;
    if (it == fireflies.end() || !where || it->leaving || clock - task.started >= 16) {
        c.mossTask.reset();
        c.idleVariant = "look";
        c.enter(Activity::idle, 1);
        return;
    }
    const Vec2 p = *where;
    const double h = c.size().y;
    if (task.acting) {
        task.acting = false;
        c.mossTask = task;
        const Vec2 top = c.pos + Vec2{0, h};
        const bool near = (top - p).length() < 60;
        if (near && rng.halfOpen(0, 1) < 0.6) {
            c.mossTask.reset();
            if (jarFirefly(c.pos)) {
                fireflies.erase(it);
            } else {
                it->leaving = true;
                it->local.y = std::max(it->local.y, h + 6);
                it->local.x = c.pos.x - windows.at(it->windowID).x;
                it->vel = {0, 20};
            }
            sproutEvents.push_back(SproutEvent::CaughtFirefly{top, c.id});
            c.enter(Activity::react, c.animationLength(Activity::react) + 0.6);
            return;
        }
        sproutEvents.push_back(SproutEvent::MissedFirefly{c.id});
    }
    const double dx = p.x - c.pos.x;
    if (std::abs(dx) > 16) {
        const double target = std::clamp(p.x, on.minX + 8, std::max(on.minX + 8, on.maxX - 8));
        c.targetX = target;
        c.facing = dx > 0 ? 1 : -1;
        if (std::abs(target - c.pos.x) < 6) {
            c.idleVariant = "look";
            c.enter(Activity::idle, 0.6);
        } else {
            c.enter(Activity::walk, 6);
        }
        return;
    }
    task.acting = true;
    c.mossTask = task;
    c.facing = dx >= 0 ? 1 : -1;
    const double jump = std::clamp(p.y - c.pos.y - 0.6 * h, 30.0, 120.0);
    launchFromCrouch(c, {1.5 * dx, std::sqrt(2 * gravity * jump)});
}
