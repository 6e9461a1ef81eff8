// The office's roof and board in the creatures' world: walkable surfaces that
// carry their creatures when moved, jumps and floats up to the roof, what a
// creature does up there, cheering, and the messenger.

#include "Engine/World.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

namespace {

// The roof that visits and floats aim at: the first with the roof's owner.
const Surface* officeRoofOf(const std::vector<Surface>& roofs)
{
    const auto it = std::find_if(roofs.begin(), roofs.end(),
                                 [](const Surface& s) { return s.ownerID == World::officeRoofOwner; });
    return it == roofs.end() ? nullptr : &*it;
}

bool onOfficeOwner(std::optional<std::int64_t> owner)
{
    return owner == World::officeRoofOwner || owner == World::officeBoardOwner;
}

}  // namespace

void World::setOfficeRoofs(std::vector<Surface> roofs)
{
    std::map<std::int64_t, Surface> previous;
    for (const Surface& s : officeRoofs)
        previous.emplace(s.ownerID, s);
    for (const Surface& now : roofs) {
        const auto was = previous.find(now.ownerID);
        if (was == previous.end() || was->second == now)
            continue;
        const Surface& old = was->second;
        for (const auto& c : creatures) {
            if (c->groundOwner != now.ownerID || c->inMotion())
                continue;
            // Keep the creature at the same share of the roof's width.
            const double t = old.width() > 0 ? (c->pos.x - old.minX) / old.width() : 0.5;
            c->pos.x = now.minX + t * now.width();
            c->pos.y = now.y;
        }
    }
    officeRoofs = std::move(roofs);
    setSurfacesDirty();
}

std::vector<Creature*> World::onOffice()
{
    std::vector<Creature*> standing;
    for (const auto& c : creatures)
        if (onOfficeOwner(c->groundOwner) && !c->inMotion())
            standing.push_back(c.get());
    return standing;
}

std::optional<Vec2> World::officeVisit(Creature& c)
{
    const Surface* roof = officeRoofOf(officeRoofs);
    if (!roof || !c.groundOwner || c.inMotion())
        return std::nullopt;
    const auto under = supportingSurface(c);
    if (!under || under->kind != Surface::Kind::floor)
        return std::nullopt;
    const double rise = roof->y - c.pos.y;
    if (!(rise > 20 && rise < maxJumpHeight * c.species.jumpPower * 1.1))
        return std::nullopt;
    if (!(std::abs(c.pos.x - (roof->minX + roof->maxX) / 2) < 420))
        return std::nullopt;
    const double landing = std::min(std::max(c.pos.x, roof->minX + 14), roof->maxX - 14);
    const double dx = landing - c.pos.x;
    if (!(std::abs(dx) < maxJumpDistance))
        return std::nullopt;
    // Top out 40 pt above the roof and come down onto it.
    const double vy = std::sqrt(2 * gravity * (rise + 40));
    const double t = (vy + std::sqrt(std::max(0.0, vy * vy - 2 * gravity * rise))) / gravity;
    return Vec2{dx / t, vy};
}

void World::officeRoofChoices(Creature& c, const Brain::Add& add)
{
    const auto under = supportingSurface(c);
    if (!under || !onOfficeOwner(under->ownerID))
        return;
    add("watchTheTrack", 2.4, [&c, this] {
        c.idleVariant = rng.halfOpen(0, 1) < 0.6 ? "look" : "idle";
        c.facing = rng.halfOpen(0, 1) < 0.5 ? 1 : -1;
        c.enter(Activity::idle, rng.range(3, 7));
    });
    add("roofStroll", 0.9, [&c, this] {
        c.facing = rng.halfOpen(0, 1) < 0.5 ? 1 : -1;
        c.enter(Activity::walk, rng.range(1, 2.5));
    });
    add("roofNap", 0.5, [&c] { c.enter(Activity::yawn, c.animationLength(Activity::yawn)); });
}

void World::officeFloatChoice(Creature& c, const Brain::Add& add)
{
    if (officeRoofs.empty() || onOfficeOwner(c.groundOwner) || !onOffice().empty())
        return;
    const auto under = supportingSurface(c);
    if (!under || under->kind == Surface::Kind::floor)
        return;
    add("floatToOffice", 0.12, [&c, this] { floatToOffice(&c); });
}

bool World::availableForOffice(const Creature& c) const
{
    return isFree(c) && c.groundOwner && !c.inMotion();
}

std::optional<std::int64_t> World::floatToOffice(Creature* c)
{
    const Surface* roof = officeRoofOf(officeRoofs);
    if (!roof)
        return std::nullopt;
    if (!c) {
        const double middle = (roof->minX + roof->maxX) / 2;
        for (const auto& candidate : creatures) {
            if (!availableForOffice(*candidate) || candidate->groundOwner == officeRoofOwner)
                continue;
            if (!c || std::abs(candidate->pos.x - middle) < std::abs(c->pos.x - middle))
                c = candidate.get();
        }
        if (!c)
            return std::nullopt;
    }
    const Vec2 target{rng.range(roof->minX + 20, roof->maxX - 20), roof->y};
    startFloat(*c, target, Ride::leaf);
    return c->id;
}

void World::officeCheer()
{
    for (Creature* c : onOffice())
        if (!c->isAsleep() && !c->job && !c->onMail)
            c->enter(Activity::dance, 1.6);
}

std::optional<std::int64_t> World::officeMessenger()
{
    Creature* messenger = nullptr;
    for (const auto& c : creatures) {
        if (!availableForOffice(*c))
            continue;
        const auto under = supportingSurface(*c);
        if (under && under->kind == Surface::Kind::floor) {
            messenger = c.get();
            break;
        }
        if (!messenger)
            messenger = c.get();
    }
    if (messenger) {
        const auto under = supportingSurface(*messenger);
        const double x = messenger->pos.x;
        const auto screenHere = std::find_if(screens.begin(), screens.end(),
                                             [x](const Rect& s) { return s.x <= x && x < s.x + s.w; });
        if (under && screenHere != screens.end()) {
            const double left = screenHere->x;
            const double right = screenHere->x + screenHere->w;
            messenger->clearSocial();
            // Off to the nearer side of its screen, as if leaving with news.
            const double target = right - x > x - left ? std::max(left, under->minX) + 28
                                                       : std::min(right, under->maxX) - 28;
            messenger->targetX = target;
            messenger->facing = target > x ? 1 : -1;
            messenger->enter(Activity::walk, 20);
            events.push_back(WorldEvent::Alert{messenger->id});
            return messenger->id;
        }
    }
    Creature* attending = getAttention();
    if (!attending)
        return std::nullopt;
    events.push_back(WorldEvent::Alert{attending->id});
    return attending->id;
}
