#include "Grove/Grove.h"

#include "Engine/World.h"

#include <algorithm>
#include <cmath>

namespace {

// Launch velocity of a jump from `from` that lands at x `tx`, `dy` higher,
// after rising `extra` points above the higher of the two.
Vec2 groveJump(Vec2 from, double tx, double dy, double extra, double g)
{
    const double rise = std::max(dy, 0.0) + extra;
    const double vy = std::sqrt(2 * g * rise);
    const double t = (vy + std::sqrt(std::max(vy * vy - 2 * g * dy, 0.0))) / g;
    return {(tx - from.x) / t, vy};
}

}  // namespace

void World::startGroveVisit(Creature& c, std::int64_t plot, GroveTask task)
{
    const std::optional<Rect> floor = groveFloor();
    if (!floor || plot < 0 || plot >= static_cast<std::int64_t>(grove->plants.size()))
        return;
    const Vec2 b = grove->base(plot, *floor);
    const Vec2 wh = grove->size(plot);
    const bool left = c.pos.x < b.x;
    if (task == GroveTask::bounce) {
        const double capY = b.y + 0.92 * wh.y;
        if (0.8 * maxJumpDistance > std::abs(c.pos.x - b.x) && capY - c.pos.y < maxJumpHeight) {
            // Near enough: straight onto the cap; the landing makes the bounce.
            const double tx = b.x + rng.range(-8, 8);
            c.pendingLaunch = groveJump(c.pos, tx, capY - c.pos.y, 60, gravity);
            c.enter(Activity::crouch, 0.16);
            return;
        }
        c.targetX = left ? b.x - (wh.x / 2 + 40) : b.x + (wh.x / 2 + 40);
        c.groveTask = GroveVisit::Bounce{plot};
        c.enter(Activity::walk, 10);
        return;
    }
    const double d = wh.x / 2 + 14 + rng.range(0, 30);
    c.targetX = left ? b.x - d : b.x + d;
    c.groveTask = GroveVisit::Campfire{plot};
    c.enter(Activity::walk, 12);
}

void World::startHomeVisit(Creature& c, std::int64_t house)
{
    const std::optional<Rect> floor = groveFloor();
    if (!floor || house < 0 || house >= static_cast<std::int64_t>(grove->village.size()))
        return;
    const double x = floor->x + grove->village[static_cast<std::size_t>(house)].x * floor->w;
    c.targetX = std::clamp(x, floor->x + 20, floor->x + floor->w - 20);
    c.groveTask = GroveVisit::Home{house};
    c.enter(Activity::walk, 25);
}

void World::arriveAtGrove(Creature& c)
{
    if (!c.groveTask)
        return;
    const GroveVisit visit = *c.groveTask;
    c.groveTask.reset();

    if (visit.as<GroveVisit::Drink>() || visit.as<GroveVisit::Soak>()) {
        arriveAtAmenity(c, visit);
        return;
    }
    if (visit.as<GroveVisit::HangingHome>()) {
        goInsideHangingHome(c);
        return;
    }
    if (visit.as<GroveVisit::NestHome>()) {
        goInsideNest(c);
        return;
    }
    if (visit.as<GroveVisit::Basket>()) {
        reachedBasket(c);
        return;
    }

    const std::optional<Rect> floor = groveFloor();
    const auto isPlant = [&](std::int64_t i) { return i >= 0 && i < static_cast<std::int64_t>(grove->plants.size()); };
    const auto face = [&](std::int64_t i) {
        if (floor && isPlant(i))
            c.facing = grove->base(i, *floor).x > c.pos.x ? 1 : -1;
    };

    if (const auto* home = visit.as<GroveVisit::Home>()) {
        const std::int64_t k = home->house;
        if (k < 0 || k >= static_cast<std::int64_t>(grove->village.size())) {
            c.mining = false;
            return;
        }
        House& house = grove->village[static_cast<std::size_t>(k)];
        if (!c.mining) {
            const bool ownsOne = std::any_of(grove->village.begin(), grove->village.end(),
                                             [&](const House& h) { return h.owner == c.species.id; });
            if (!house.owner && isPlainHouse(house.biome) && !ownsOne) {
                house.owner = c.species.id;
                groveEvents.push_back(GroveEvent::Claimed{k, c.id});
            }
            c.homeUntil = clock + (isNight ? rng.range(60, 180) : rng.range(25, 70));
        } else {
            c.homeUntil = clock + rng.range(6, 12);
            adventureEvents.push_back(AdventureEvent::Digging{k});
        }
        c.homeHouse = k;
        c.enter(Activity::sleep, 9999);
        groveEvents.push_back(GroveEvent::WentHome{k, c.id});
        return;
    }

    lastCornerUse = groveNow();
    if (const auto* fire = visit.as<GroveVisit::Campfire>()) {
        face(fire->plot);
        c.idleVariant = "idle";
        c.enter(Activity::idle, rng.range(8, 16));
        c.campfire = true;
    } else if (const auto* bounce = visit.as<GroveVisit::Bounce>()) {
        startGroveVisit(c, bounce->plot, GroveTask::bounce);
    } else if (const auto* dare = visit.as<GroveVisit::Dare>()) {
        face(dare->plot);
        c.enter(Activity::react, c.animationLength(Activity::react));
    } else if (const auto* pop = visit.as<GroveVisit::Pop>()) {
        const std::int64_t i = pop->plot;
        // The plant may have gone, or another taken its place, during the walk.
        if (grove->featured != i || !isPlant(i) || !floor)
            return;
        face(i);
        groveEvents.push_back(GroveEvent::Played{i, c.id});
        if (grove->plants[static_cast<std::size_t>(i)].kind != GroveKind::leafpile) {
            c.enter(Activity::special, c.animationLength(Activity::special));
            useUpCorner();
            return;
        }
        const Vec2 b = grove->base(i, *floor);
        c.pendingLaunch = groveJump(c.pos, b.x, b.y - c.pos.y, 50, gravity);
        c.enter(Activity::crouch, 0.16);
        // The pile usually survives a dive.
        if (rng.halfOpen(0, 1) < 0.3)
            useUpCorner();
    }
}

void World::groveChoices(Creature& c, const Brain::Add& add)
{
    const std::optional<Rect> floor = groveFloor();
    if (!floor || c.job || grove->plants.empty() || std::abs(c.pos.y - floor->y) > 4 || c.pos.x < floor->x ||
        c.pos.x > floor->x + floor->w)
        return;
    const Rect f = *floor;
    const auto clampToFloor = [&](double x) { return std::clamp(x, f.x + 14, f.x + f.w - 14); };
    Creature* cp = &c;

    if (const auto i = shownPlant(GroveKind::bouncecap))
        add("bounce", (c.energy + 0.3) * 0.5, [this, cp, i = *i] { startGroveVisit(*cp, i, GroveTask::bounce); });

    if (const auto i = shownPlant(GroveKind::snapjaw)) {
        const Vec2 b = grove->base(*i, f);
        const double reach = 0.8 * grove->size(*i).x + 16;
        // The far side, so that the walk passes the jaws.
        const double target = clampToFloor(c.pos.x < b.x ? b.x + reach : b.x - reach);
        add("dare", 0.45, [cp, i = *i, target] {
            cp->targetX = target;
            cp->groveTask = GroveVisit::Dare{i};
            cp->enter(Activity::walk, 14);
        });
    }

    const auto offerPop = [&](GroveKind kind, const char* name, double offset) {
        const auto i = shownPlant(kind);
        if (!i)
            return;
        const double bx = grove->base(*i, f).x;
        // The creature stays on its own side of the plant.
        const double target = clampToFloor(c.pos.x < bx ? bx - offset : bx + offset);
        add(name, 1.8, [cp, i = *i, target] {
            cp->targetX = target;
            cp->groveTask = GroveVisit::Pop{i};
            cp->enter(Activity::walk, 14);
        });
    };
    offerPop(GroveKind::leafpile, "diveInLeaves", 44);
    offerPop(GroveKind::puffball, "blowPuff", 22);

    const auto offerClimb = [&](GroveKind kind, const char* name) {
        const auto i = shownPlant(kind);
        if (!i)
            return;
        const GroveLedge* lowest = nullptr;
        for (const GroveLedge& l : groveLedges)
            if (l.plot == *i && (!lowest || l.y < lowest->y))
                lowest = &l;
        if (!lowest)
            return;
        const double cx = (lowest->minX + lowest->maxX) / 2;
        const double y = lowest->y;
        if (!(maxJumpHeight * c.species.jumpPower * 0.9 > y - c.pos.y) || !(std::abs(cx - c.pos.x) < 360))
            return;
        add(name, 0.6, [this, cp, cx, y] {
            lastCornerUse = groveNow();
            cp->pendingLaunch = groveJump(cp->pos, cx, y - cp->pos.y, 30, gravity);
            cp->enter(Activity::crouch, 0.16);
        });
    };
    offerClimb(GroveKind::skyvine, "climbSkyvine");
    offerClimb(GroveKind::wishwillow, "sitInWillow");

    if (villageOn && mineIndex() &&
        std::none_of(creatures.begin(), creatures.end(), [](const auto& o) { return o->mining; })) {
        add("dig", grove->digCharges >= 1 ? 1.3 : 0.12, [this, cp] {
            if (const auto mine = mineIndex()) {
                cp->mining = true;
                startHomeVisit(*cp, *mine);
            }
        });
    }

    if (villageOn && !grove->village.empty() &&
        (isNight || c.energy < 0.35 || (dayFollowsClaude && claudeAround && clock - lastClaudeWorkAt > 120))) {
        const auto inside = std::count_if(creatures.begin(), creatures.end(), [](const auto& o) { return o->homeHouse.has_value(); });
        if (inside < 2 * static_cast<std::int64_t>(grove->village.size())) {
            const auto& village = grove->village;
            std::optional<std::int64_t> house;
            auto owned = std::find_if(village.begin(), village.end(), [&](const House& h) { return h.owner == c.species.id; });
            if (owned != village.end()) {
                house = owned - village.begin();
            } else {
                std::vector<std::int64_t> plain;
                for (std::size_t k = 0; k < village.size(); ++k)
                    if (isPlainHouse(village[k].biome))
                        plain.push_back(static_cast<std::int64_t>(k));
                // Drawn while the options are built, so the generator moves even when another wins.
                if (!plain.empty())
                    house = plain[static_cast<std::size_t>(rng.next() % plain.size())];
            }
            if (house)
                add("goHome", isNight ? 1.3 : 0.8, [this, cp, k = *house] { startHomeVisit(*cp, k); });
        }
    }

    if (const auto i = shownPlant(GroveKind::lanternbloom))
        add("campfire", isNight ? 1.1 : 0.4, [this, cp, i = *i] { startGroveVisit(*cp, i, GroveTask::campfire); });
}
