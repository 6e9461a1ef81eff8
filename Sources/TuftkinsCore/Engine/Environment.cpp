// How the sensed desktop enters the world, and the one list of every surface
// a creature may stand on.

#include "Engine/World.h"

#include <algorithm>
#include <limits>

namespace {
constexpr double headroom = 40;      // room a window top needs below the top of its screen
constexpr double ferryDeckReach = 52;  // the walkable deck, from the ferry's middle to either side
}

void World::setEnvironment(const std::vector<Rect>& newScreens, const std::vector<WindowInfo>& windowsFrontToBack,
                           const std::vector<std::optional<MenuBar>>& newMenuBars)
{
    std::map<std::int64_t, Rect> newWindows;
    for (const WindowInfo& w : windowsFrontToBack)
        newWindows[w.id] = w.frame;

    // Creatures standing on a window move with it: by the change of its left
    // and top edges. Riders on their heads come along, one level deep.
    for (const auto& c : creatures) {
        if (!c->groundOwner || c->activity == Activity::airborne || c->activity == Activity::dragged ||
            c->activity == Activity::fly || c->activity == Activity::float_)
            continue;
        std::int64_t windowID = *c->groundOwner;
        if (windowID < 0) {
            auto attached = attachedOwnerWindow.find(windowID);
            if (attached == attachedOwnerWindow.end())
                continue;
            windowID = attached->second;
        }
        auto before = windows.find(windowID);
        auto after = newWindows.find(windowID);
        if (before == windows.end() || after == newWindows.end())
            continue;
        const Rect& o = before->second;
        const Rect& n = after->second;
        const Vec2 delta{n.x - o.x, (n.y + n.h) - (o.y + o.h)};
        c->pos += delta;
        const std::int64_t head = OwnerRange::creatureHead.owner(c->id);
        for (const auto& rider : creatures)
            if (rider->groundOwner == head)
                rider->pos += delta;
    }

    screens = newScreens;
    windows = std::move(newWindows);
    windowOrder.clear();
    widgetIDs.clear();
    for (const WindowInfo& w : windowsFrontToBack) {
        windowOrder.push_back(w.id);
        if (w.isWidget)
            widgetIDs.insert(w.id);
    }
    menuBars = newMenuBars;
    builtSurfaces = SurfaceBuilder::build(screens, windowsFrontToBack, menuBars, headroom);
    topEdges = SurfaceBuilder::topEdges(screens, windowsFrontToBack);

    if (door() && !screens.empty()) {
        const Rect& first = screens.front();
        auto floor = std::find_if(builtSurfaces.begin(), builtSurfaces.end(), [](const Surface& s) {
            return s.kind == Surface::Kind::floor && s.ownerID == OwnerRange::screenFloor.owner(0);
        });
        if (floor != builtSurfaces.end()) {
            if (*door() > 0)
                floor->maxX = first.x + first.w + doorDepth;
            else
                floor->minX = first.x - doorDepth;
        }
    }

    // Surfaces are joined after the grove, trees and terminal ledges are
    // rebuilt, before the things that hang on them are checked.
    validateBridges();
    validateStairs();
    validateRails();
    rebuildGroveSurfaces();
    rebuildAttached();
    setSurfacesDirty();
    validateZips();
    validateChests();
    validateFlags();
    forgetFlagsOfClosedWindows();
    rebuildVines();
}

void World::setSurfacesDirty()
{
    surfaces.clear();
    auto append = [this](const std::vector<Surface>& list) { surfaces.insert(surfaces.end(), list.begin(), list.end()); };
    append(builtSurfaces);
    append(iconSurfaces);
    append(groveSurfaces);
    append(bridgeSurfaces());
    append(stairSurfaces());
    append(attachedSurfaces);
    append(mossPadSurfaces);
    appendNotchSurfaces(surfaces);
    append(officeRoofs);
}

std::vector<Surface> World::allSurfaces(Creature& c)
{
    std::vector<Surface> out;
    forEachSurface(c, [&](const Surface& s) { out.push_back(s); });
    return out;
}

std::optional<Surface> World::ownShelf(Creature& c)
{
    if (!c.job)
        return std::nullopt;
    return jobShelf(*c.job, c.id);
}

std::optional<Surface> World::ferryDeck() const
{
    if (!ferry)
        return std::nullopt;
    const Vec2 p = ferry->pos;
    return Surface{OwnerRange::ferryDeck, Surface::Kind::plant, p.y + Ferry::deckHeight, p.x - ferryDeckReach,
                   p.x + ferryDeckReach};
}

std::optional<Surface> World::liftLeaf() const
{
    if (!lift)
        return std::nullopt;
    const auto deck = lift->deck();
    return Surface{OwnerRange::liftLeaf, Surface::Kind::plant, deck.y, deck.minX, deck.maxX};
}

std::optional<Surface> World::headSurface(const Creature& d) const
{
    const double reach = static_cast<double>(d.species.frameWidth) * d.species.scale * 0.17;
    return Surface{OwnerRange::creatureHead.owner(d.id), Surface::Kind::creature, d.pos.y + d.species.headTop,
                   d.pos.x - reach, d.pos.x + reach};
}

Creature& World::spawn(const SpeciesInfo& species, std::optional<Vec2> at)
{
    Vec2 position;
    if (at) {
        position = *at;
    } else if (!screens.empty()) {
        const Rect& s = screens.front();
        const double lo = s.x + 80;
        const double hi = std::max(s.x + 81, s.x + s.w - 80);
        position.x = rng.range(lo, hi);
        position.y = s.y + s.h - static_cast<double>(species.frameHeight) * species.scale - 10;
    }
    auto c = std::make_shared<Creature>(nextID, species, position);
    nextID += 1;
    c->facing = rng.halfOpen(0, 1) < 0.5 ? 1 : -1;
    c->prevPos = position;
    c->enter(Activity::airborne, 0);
    creatures.push_back(c);
    return *c;
}

void World::remove(std::int64_t id)
{
    std::erase_if(creatures, [id](const auto& c) { return c->id == id; });
    for (const auto& c : creatures)
        if (c->friendID == id)
            c->friendID.reset();
}

std::optional<Rect> World::screen(double x, double y) const
{
    for (const Rect& s : screens)
        if (s.x <= x && x < s.x + s.w && s.y - 2 <= y && y < s.y + s.h)
            return s;
    for (const Rect& s : screens)
        if (s.x <= x && x < s.x + s.w)
            return s;
    return std::nullopt;
}

bool World::onFullScreen(const Creature& c) const
{
    if (!compact() || screens.empty())
        return false;
    const Rect& f = screens.front();
    return f.x <= c.pos.x && c.pos.x < f.x + f.w;
}

bool World::ownDay() const { return dayFollowsClaude && !claudeAround; }
bool World::claudeWorking() const { return dayFollowsClaude && clock - lastClaudeWorkAt < 90; }
bool World::busyDay() const
{
    return dayFollowsClaude && (clock - lastClaudeWorkAt < 90 || (!claudeAround && !isNight));
}
bool World::mossThirsty() const { return mossCare < mossThirstyBelow; }

std::vector<Zipline> World::allZiplines() const
{
    std::vector<Zipline> all = ziplines;
    if (homeLine)
        all.push_back(*homeLine);
    return all;
}
