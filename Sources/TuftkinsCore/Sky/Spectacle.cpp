#include "Engine/World.h"
#include "Engine/EnumTexts.h"

#include <algorithm>
#include <utility>

namespace {
constexpr EnumTexts<SpectacleKind, 3> spectacleNames(
    {{SpectacleKind::meteors, "meteors"}, {SpectacleKind::festival, "festival"}, {SpectacleKind::lanterns, "lanterns"}});
constexpr EnumTexts<SpectacleKind, 3> spectacleTitles({{SpectacleKind::meteors, "Meteor shower"},
                                                       {SpectacleKind::festival, "Bloom festival"},
                                                       {SpectacleKind::lanterns, "Lantern festival"}});
}  // namespace

std::string_view name(SpectacleKind kind) { return spectacleNames.text(kind); }
std::optional<SpectacleKind> parseSpectacleKind(std::string_view text) { return spectacleNames.parse(text); }
std::string_view title(SpectacleKind kind) { return spectacleTitles.text(kind); }

double duration(SpectacleKind kind)
{
    switch (kind) {
    case SpectacleKind::meteors: return 26;
    case SpectacleKind::festival: return 22;
    case SpectacleKind::lanterns: return 40;
    }
    return 0;
}

namespace {
bool showBusy(Activity a)
{
    return a == Activity::dragged || a == Activity::airborne || a == Activity::fly || a == Activity::float_;
}

// Free to join in: no job, on a surface, not in the air or held.
bool canJoinShow(const Creature& c)
{
    return !c.job && c.groundOwner && !showBusy(c.activity);
}
}  // namespace

void World::requestEvent(SpectacleKind kind)
{
    if (std::find(pendingEvents.begin(), pendingEvents.end(), kind) == pendingEvents.end())
        pendingEvents.push_back(kind);
}

bool World::startEvent(SpectacleKind kind)
{
    if (spectacle || screens.empty())
        return false;
    spectacle = std::make_shared<Spectacle>(kind);
    spectacle->events.push_back(SpectacleEvent::Started{kind});
    for (const auto& c : creatures)
        if (c->isAsleep() && !c->homeUntil)
            c->enter(Activity::wake, c->animationLength(Activity::wake));
    if (kind == SpectacleKind::festival)
        for (const auto& c : creatures)
            if (canJoinShow(*c))
                startDance(*c, rng.range(5, 9), false);
    return true;
}

void World::updateSpectacle(double dt)
{
    if (!spectacle && eventsAllowed && !calm && !pendingEvents.empty()) {
        const SpectacleKind first = pendingEvents.front();
        if (first != SpectacleKind::meteors || isNight) {
            pendingEvents.erase(pendingEvents.begin());
            startEvent(first);
        }
    }
    if (!spectacle || screens.empty())
        return;
    // Hold the show itself: a festival's dances may not end it, but the drain may swap the pointer.
    const std::shared_ptr<Spectacle> show = spectacle;
    Spectacle& sp = *show;
    const Rect R = screens.front();

    if ((calm || !eventsAllowed) && sp.phase != SpectaclePhase::outro) {
        sp.phase = SpectaclePhase::outro;
        sp.phaseT = 0;
        sp.events.push_back(SpectacleEvent::Ended{sp.kind});
    }
    sp.age += dt;
    sp.phaseT += dt;
    if (sp.phase == SpectaclePhase::intro && sp.phaseT > 0.5) {
        sp.phase = SpectaclePhase::main;
        sp.phaseT = 0;
    } else if (sp.phase == SpectaclePhase::main && sp.age > sp.duration) {
        sp.phase = SpectaclePhase::outro;
        sp.phaseT = 0;
        sp.events.push_back(SpectacleEvent::Ended{sp.kind});
    }

    if (sp.phase == SpectaclePhase::main) {
        switch (sp.kind) {
        case SpectacleKind::meteors:
            sp.nextShard -= dt;
            if (sp.nextShard <= 0) {
                sp.nextShard = rng.range(0.25, 0.7);
                const double fromX = rng.range(R.x, R.x + 1.3 * R.w);
                const Vec2 from{fromX, R.y + R.h + 40};
                const double vx = -rng.range(400, 900);
                const double vy = -rng.range(500, 900);
                sp.events.push_back(SpectacleEvent::Meteor{from, from + Vec2{vx, vy}});
                if (rng.halfOpen(0, 1) < 0.38 && sp.shards.size() <= 13 && R.w >= 80) {
                    sp.shardIDs += 1;
                    const double x = rng.range(R.x + 40, R.x + R.w - 40);
                    const double sx = rng.range(-80, 80);
                    sp.shards.push_back(Shard{sp.shardIDs, {x, R.y + R.h - 20}, {sx, -300}, false, 0});
                }
            }
            break;
        case SpectacleKind::festival:
            for (const auto& c : creatures)
                if (!c->job && c->groundOwner && c->activity == Activity::idle && rng.halfOpen(0, 1) < dt * 0.5)
                    startDance(*c, rng.range(3, 6), true);
            break;
        case SpectacleKind::lanterns:
            for (const auto& c : creatures)
                if (!c->job && c->groundOwner && c->activity == Activity::idle && rng.halfOpen(0, 1) < dt * 0.6) {
                    c->idleVariant = "look";
                    c->enter(Activity::idle, rng.range(3, 6));
                }
            break;
        }
    }

    // Shards fall at half the creatures' gravity and land on the highest surface they pass.
    for (Shard& shard : sp.shards) {
        if (shard.landed)
            continue;
        double x = std::max(shard.pos.x + shard.vel.x * dt, R.x + 20);
        x = std::min(x, R.x + R.w - 20);
        shard.vel.y = std::max(-900.0, shard.vel.y - 0.5 * gravity * dt);
        const double oldY = shard.pos.y;
        double y = oldY + shard.vel.y * dt;
        if (shard.vel.y <= 0) {
            const Surface* best = nullptr;
            for (const Surface& s : surfaces)
                if (s.y - 0.5 <= oldY && y <= s.y && s.minX <= x && x <= s.maxX && (!best || s.y > best->y))
                    best = &s;
            if (best) {
                y = best->y;
                shard.landed = true;
                shard.landedAt = sp.age;
            }
        }
        if (y < R.y - 50) {
            y = R.y;
            shard.landed = true;
            shard.landedAt = sp.age;
        }
        shard.pos = {x, y};
    }

    std::vector<std::int64_t> claimed;
    for (const auto& holder : creatures) {
        Creature& c = *holder;
        if (c.job || !c.groundOwner || c.play || showBusy(c.activity))
            continue;
        const Shard* nearest = nullptr;
        for (const Shard& shard : sp.shards) {
            if (!shard.landed || std::find(claimed.begin(), claimed.end(), shard.id) != claimed.end() ||
                std::abs(shard.pos.y - c.pos.y) >= 6)
                continue;
            if (!nearest || std::abs(shard.pos.x - c.pos.x) < std::abs(nearest->pos.x - c.pos.x))
                nearest = &shard;
        }
        if (!nearest)
            continue;
        claimed.push_back(nearest->id);
        const double d = std::abs(nearest->pos.x - c.pos.x);
        if (d >= 18) {
            if ((c.activity == Activity::idle || c.activity == Activity::walk) && d < 700) {
                c.facing = nearest->pos.x > c.pos.x ? 1 : -1;
                if (c.activity != Activity::walk) {
                    c.activity = Activity::walk;
                    c.animTime = 0;
                    c.timer = 3;
                }
            }
            continue;
        }
        const std::int64_t id = nearest->id;
        const Vec2 at = nearest->pos;
        std::erase_if(sp.shards, [&](const Shard& s) { return s.id == id; });
        sp.events.push_back(SpectacleEvent::ShardCollected{at, c.id});
        for (GrovePlant& plant : grove->plants)
            plant.sparks += 0.34;
        rebuildGroveSurfaces();
        setSurfacesDirty();
        c.enter(Activity::react, c.animationLength(Activity::react) + 0.1);
        events.push_back(WorldEvent::Poked{c.id});
    }
    std::erase_if(sp.shards, [&](const Shard& s) { return s.landed && sp.age - s.landedAt > 16; });

    if (sp.phase == SpectaclePhase::outro && sp.phaseT > 6 && (sp.shards.empty() || sp.phaseT > 18)) {
        lastSpectacle = show;
        spectacle.reset();
    }
}

std::vector<SpectacleEvent> World::drainSpectacleEvents()
{
    if (spectacle)
        return std::exchange(spectacle->events, {});
    if (lastSpectacle) {
        // The finished show's last events go out once; then it is forgotten.
        auto events = std::exchange(lastSpectacle->events, {});
        lastSpectacle.reset();
        return events;
    }
    return {};
}
