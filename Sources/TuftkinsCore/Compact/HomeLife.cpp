// Life at the hanging home under the menu bar: arriving, the hammock's one
// napper, going indoors, the house lights and the zip line down to the first
// project pod; and the choices that send idle creatures up to the corner
// perches, home for a nap, or over to a less crowded screen.

#include "Compact/PerchRoom.h"
#include "Engine/World.h"

#include <algorithm>
#include <cmath>

using PerchRoom::busy;

namespace {

// The coding agent is around but has not worked for two minutes.
bool homeAgentIdle(const World& world)
{
    return world.dayFollowsClaude && world.claudeAround && world.clock - world.lastClaudeWorkAt > 120;
}

std::int64_t homeCreaturesOnScreen(const World& world, const Rect& s)
{
    return static_cast<std::int64_t>(std::count_if(world.creatures.begin(), world.creatures.end(), [&](const auto& c) {
        return s.x <= c->pos.x && c->pos.x < s.x + s.w;
    }));
}

}  // namespace

void World::settleInHammock(Creature& c)
{
    if (!notchHome())
        return;
    if (mailWaiting) {
        mailWaiting = false;
        mailEvents += 1;
    }
    nextNotchTripAt = clock + rng.range(300, 700);

    bool indoors = true;
    if (!hammockNapper)
        indoors = hammockSleeper() != nullptr || rng.halfOpen(0, 1) < 0.45;
    if (indoors && c.groundOwner == OwnerRange::notchPorch) {
        const double door = notchHome()->minX + 35;
        c.targetX = door;
        c.facing = door > c.pos.x ? 1 : -1;
        c.groveTask = GroveVisit::HangingHome{};
        c.enter(Activity::walk, 10);
        return;
    }
    hammockNapper = HammockNapper{c.id, clock, false};
    if (c.groundOwner == OwnerRange::notchHammock)
        return;
    const NotchHome::Perch hammock = notchHome()->hammock();
    c.pendingLaunch = PerchRoom::arc(c.pos, {(hammock.minX + hammock.maxX) / 2, notchHome()->menuBottom - 86}, 24,
                                     gravity);
    c.enter(Activity::crouch, 0.16);
}

void World::checkHammock()
{
    if (!hammockNapper)
        return;
    const HammockNapper napper = *hammockNapper;
    Creature* c = creature(napper.id);
    if (!c) {
        hammockNapper.reset();
        return;
    }
    // A claim waits for a creature on its way, or for 8 seconds.
    const auto patience = [&] {
        if (!busy(*c) && clock - napper.since > 8)
            hammockNapper.reset();
    };
    if (c->groundOwner == OwnerRange::notchHammock) {
        if (busy(*c)) {
            if (napper.settled)
                hammockNapper.reset();
            else
                patience();
        } else if (!napper.settled) {
            const Activity a = c->activity;
            if (a == Activity::idle || a == Activity::walk || a == Activity::land || a == Activity::react) {
                c->enter(Activity::sleep, rng.halfOpen(90, 240));
                events.push_back(WorldEvent::FellAsleep{c->id});
                hammockNapper->settled = true;
            }
        } else if (!c->isAsleep()) {
            hammockNapper.reset();
        }
        return;
    }
    if (napper.settled && !c->isAsleep()) {
        hammockNapper.reset();
        return;
    }
    if (c->groundOwner)
        patience();
}

void World::updateHomeLine()
{
    if (homeLine && std::any_of(creatures.begin(), creatures.end(),
                                [&](const auto& c) { return c->zip && c->zip->zipline == homeLine->id; }))
        return;
    std::optional<Zipline> wanted;
    if (notchHome() && notchHomeShowing() && !compact() && !podPlacements.empty()) {
        const Surface& branch = podPlacements.front().branch;
        const Vec2 top{notchHome()->minX + 64, notchHome()->menuBottom - 48};
        const Vec2 bottom{podPlacements.front().side > 0 ? branch.maxX - 10 : branch.minX + 10, branch.y + 44};
        const double drop = bottom.y - top.y;
        if (drop > -720 && drop < -120 && std::abs(bottom.x - top.x) < 760) {
            Zipline line;
            line.id = homeLineID;
            line.top = top;
            line.bottom = bottom;
            line.topOwner = OwnerRange::notchPorch;
            line.bottomOwner = branch.ownerID;
            line.madeAt = clock;
            wanted = line;
        }
    }
    if (!wanted) {
        homeLine.reset();
        return;
    }
    if (homeLine && PerchRoom::distance(homeLine->top, wanted->top) < 2 &&
        PerchRoom::distance(homeLine->bottom, wanted->bottom) < 2)
        return;
    homeLine = wanted;
}

void World::goInsideHangingHome(Creature& c)
{
    if (!notchHome() || (!compact() && PerchRoom::homeCovered(*this)))
        return;
    lastHomeArrival = clock;
    c.homeHouse = -1;
    c.homeUntil = clock + (isNight ? rng.range(120, 300) : rng.range(50, 150));
    c.enter(Activity::sleep, 9999);
}

bool World::startNotchTrip()
{
    if (!notchHome() || compact() || PerchRoom::homeCovered(*this))
        return false;
    nextNotchTripAt = 0;
    auto order = creatures;
    rng.shuffle(order);
    for (const auto& c : order) {
        if (c->expedition || c->job || !c->isGrounded() || isNotchOwner(c->groundOwner))
            continue;
        if (startExpedition(*c, ExpeditionGoal::Notch{}))
            return true;
    }
    return false;
}

std::vector<std::shared_ptr<Creature>> World::insideHangingHome() const
{
    std::vector<std::shared_ptr<Creature>> inside;
    for (const auto& c : creatures)
        if (c->homeHouse == -1 && c->homeUntil)
            inside.push_back(c);
    return inside;
}

Creature* World::hammockSleeper() const
{
    for (const auto& c : creatures)
        if (c->groundOwner == OwnerRange::notchHammock && c->isAsleep())
            return c.get();
    return nullptr;
}

bool World::houseLightsOn() const
{
    if (dayFollowsClaude && clock - lastClaudeWorkAt < 90)
        return true;
    if (!isNight)
        return false;
    const std::int64_t house = notchHomeShowing() ? -1 : -2;
    const bool anyoneIn = std::any_of(creatures.begin(), creatures.end(),
                                      [&](const auto& c) { return c->homeHouse == house && c->homeUntil; });
    // Nobody home: a light is left on. Residents put it out four minutes after the last came in.
    return !anyoneIn || clock - lastHomeArrival < 240;
}

void World::cornerChoices(Creature& c, const Brain::Add& add)
{
    if (onFullScreen(c))
        return;
    if (!topCornerPerches() || !isFree(c) || !c.isGrounded() || c.mossTask || c.expedition)
        return;
    const bool agentIdle = homeAgentIdle(*this);
    if (isCornerSpot(*c.groundOwner)) {
        add("cornerRest", 2.0, [this, &c] {
            c.idleVariant = rng.halfOpen(0, 1) < 0.5 ? "look" : "idle";
            c.enter(Activity::idle, rng.halfOpen(4, 9));
        });
        if (c.energy < 0.6)
            add("cornerNap", 1.0, [&c] { c.enter(Activity::yawn, c.animationLength(Activity::yawn)); });
        add("cornerDown", agentIdle ? 0.35 : 0.9, [this, &c] {
            const auto floor = floorBelow(c.pos.x);
            if (!floor)
                return;
            const double d = rng.halfOpen(60, 200);
            const double x = c.pos.x + (c.pos.x < PerchRoom::midpoint(*floor) ? d : -d);
            startFloat(c, Vec2{clamped(x, floor->minX + 30, floor->maxX - 30), floor->y}, Ride::leaf);
        });
        return;
    }
    if (clock < nextCornerTripAt)
        return;
    std::optional<Surface> best;
    for (const Surface& s : topCornerSpots()) {
        if (compact() && !screens.empty() && screens.front().x <= s.minX &&
            s.minX < screens.front().x + screens.front().w)
            continue;
        const auto seats = static_cast<std::int64_t>(std::floor(PerchRoom::capacity(s)));
        const auto users = PerchRoom::users(*this, s, c.id);
        if (seats < 1 ? users != 0 : users >= seats)
            continue;
        if (!best || std::abs(PerchRoom::midpoint(s) - c.pos.x) < std::abs(PerchRoom::midpoint(*best) - c.pos.x))
            best = s;
    }
    if (!best)
        return;
    add("cornerPerch", agentIdle ? 1.0 : 0.3, [this, &c, spot = *best] {
        nextCornerTripAt = clock + rng.halfOpen(20, 60);
        const double x = rng.range(spot.minX + 20, spot.maxX - 20);
        startFloat(c, Vec2{x, spot.y}, Ride::dandelion);
    });
}

void World::notchChoices(Creature& c, const Brain::Add& add)
{
    if (!notchHome() || (!compact() && PerchRoom::homeCovered(*this)))
        return;
    if (!homeAgentIdle(*this) && !isNight && c.energy >= 0.35)
        return;
    if (compact())
        return;
    if (clock < nextNotchTripAt || c.expedition || c.job || !c.isGrounded())
        return;
    if (isNotchOwner(c.groundOwner))
        return;
    for (const auto& d : creatures) {
        if (d->expedition && d->expedition->goal.as<ExpeditionGoal::Notch>())
            return;
        if (d->id != c.id && isHouseOwner(d->groundOwner))
            return;
    }
    add("notchNap", isNight ? 4.0 : 1.4, [this, &c] {
        if (!startExpedition(c, ExpeditionGoal::Notch{}))
            nextNotchTripAt = clock + 120;
    });
}

void World::screenVisitChoices(Creature& c, const Brain::Add& add)
{
    if (onFullScreen(c))
        return;
    if (screens.size() < 2 || !isFree(c) || !c.isGrounded() || c.mossTask || c.expedition || clock < nextScreenVisitAt)
        return;
    const auto here = std::find_if(screens.begin(), screens.end(),
                                   [&](const Rect& s) { return s.x <= c.pos.x && c.pos.x < s.x + s.w; });
    if (here == screens.end())
        return;
    std::optional<Rect> target;
    std::int64_t fewest = 0;
    for (std::size_t i = 0; i < screens.size(); ++i) {
        if (&screens[i] == &*here || (compact() && i == 0))
            continue;
        const std::int64_t n = homeCreaturesOnScreen(*this, screens[i]);
        if (!target || n < fewest) {
            target = screens[i];
            fewest = n;
        }
    }
    if (!target || homeCreaturesOnScreen(*this, *here) - fewest <= 1)
        return;
    add("visitScreen", 1.2, [this, &c, t = *target] {
        nextScreenVisitAt = clock + rng.halfOpen(20, 50);
        const double d = rng.halfOpen(60, 260);
        const double x = c.pos.x < t.x ? t.x + d : t.x + t.w - d;
        startFloat(c, Vec2{x, t.y}, Ride::dandelion);
    });
}
