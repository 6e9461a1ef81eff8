// The hanging home itself: where its porch is, its growth stage, nudges by
// the pointer, and the nest hut that stands in for it when it is away.

#include "Home/HomeRules.h"

#include "Compact/TopStructures.h"
#include "Engine/World.h"

#include <algorithm>

using namespace HomeRules;

std::optional<Surface> World::homePorch() const
{
    if (notchHomeShowing() && notchHome()) {
        const NotchHome& h = *notchHome();
        return Surface{OwnerRange::notchPorch, Surface::Kind::plant, h.menuBottom - 92, h.minX, h.minX + 70};
    }
    if (!compact() && topCornerPerches())
        if (const auto hut = TopStructures::first(*this, TopStructure::nestHut))
            return hut->surface;
    return std::nullopt;
}

std::optional<Rect> World::homeRect() const
{
    if (notchHomeShowing() && notchHome()) {
        const NotchHome& h = *notchHome();
        return Rect{h.minX - 2, h.menuBottom - 96, 76, 60};
    }
    if (!compact() && topCornerPerches())
        if (const auto hut = TopStructures::first(*this, TopStructure::nestHut)) {
            const Surface& s = hut->surface;
            return Rect{s.minX - 8, s.y - 6, 114, 86};
        }
    return std::nullopt;
}

std::int64_t World::houseStage() const
{
    double sessions = 0;
    for (const Bonsai& tree : bonsaiBook.trees)
        sessions += static_cast<double>(tree.sessions);
    const double v = static_cast<double>(homeCare) / 3 + sessions;
    if (v >= 80)
        return 4;
    if (v >= 40)
        return 3;
    if (v >= 15)
        return 2;
    if (v >= 5)
        return 1;
    return 0;
}

bool World::nudgeHome()
{
    const auto porch = homePorch();
    if (clock < nextNudgeAt || !porch)
        return false;
    nextNudgeAt = clock + 5;
    homeNudgedAt = clock;
    homeEvents.push_back(HomeEvent::Nudged{{(porch->minX + porch->maxX) / 2, porch->y}});

    const std::int64_t house = notchHomeShowing() ? -1 : -2;
    if (!calm)
        for (const auto& c : creatures)
            if (c->homeHouse == house && c->homeUntil) {
                c->homeUntil = clock;  // out on its next update
                c->wavesOnWaking = true;
                homeEvents.push_back(HomeEvent::CameOut{c->id});
                return true;
            }
    for (const auto& c : creatures) {
        if (c->groundOwner != porch->ownerID || busy(c->activity) || c->mossTask)
            continue;
        c->facing = cursor ? toward(cursor->x, *c) : -1;
        c->enter(Activity::wave, 1.4);
    }
    return true;
}

void World::updateHover()
{
    if (!cursor || compact()) {
        homeHoverSince.reset();
        return;
    }
    const Vec2 p = *cursor;
    const auto rect = homeRect();
    if (rect && rect->x <= p.x && p.x < rect->x + rect->w && rect->y <= p.y && p.y < rect->y + rect->h) {
        if (!homeHoverSince)
            homeHoverSince = clock;
        else if (clock - *homeHoverSince > 0.45)
            nudgeHome();  // its own 5 s wait keeps a resting pointer from nudging often
    } else {
        homeHoverSince.reset();
    }

    if (!topCornerPerches())
        return;
    for (const TopStructureSpot& spot : topStructures()) {
        if (spot.kind != TopStructure::leafSwing)
            continue;
        const Surface& s = spot.surface;
        if (!(s.minX - 6 < p.x && p.x < s.maxX + 6 && s.y - 14 < p.y && p.y < s.y + 34) || clock - leafNudgedAt <= 3)
            continue;
        leafNudgedAt = clock;
        homeEvents.push_back(HomeEvent::Nudged{{(s.minX + s.maxX) / 2, s.y}});
        for (const auto& c : creatures)
            if (c->groundOwner == s.ownerID && !busy(c->activity) && !c->mossTask)
                c->enter(Activity::react, c->animationLength(Activity::react));
    }
}

void World::goInsideNest(Creature& c)
{
    c.homeHouse = -2;
    const double stay = isNight ? rng.range(120, 300) : rng.range(40, 120);
    c.homeUntil = clock + stay;
    lastHomeArrival = clock;
    c.enter(Activity::sleep, 9999);
}

void World::nestChoices(Creature& c, const Brain::Add& add)
{
    // Only while the hanging home is away: none at all, or hidden by a window.
    if (notchHome() && (compact() || notchHomeShowing()))
        return;
    if (!topCornerPerches())
        return;
    const auto hut = TopStructures::first(*this, TopStructure::nestHut);
    if (!hut || c.groundOwner != hut->surface.ownerID || !isFree(c) || inMotion(c.activity))
        return;
    if (insideNest().size() >= 2)
        return;
    double weight = 0.6;
    if (isNight || c.energy < 0.5) {
        weight = 2.0;
    } else if (const auto w = weather(); w && isWet(w->sky)) {
        weight = 2.6;
    }
    const double door = hut->surface.minX + 22;
    add("goInside", weight, [&c, door] {
        walkFacing(c, door, 10);
        c.groveTask = GroveVisit::NestHome{};
    });
}
