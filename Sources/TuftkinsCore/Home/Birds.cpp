// Birds that visit the home now and then by day: one at a time, flying in to
// a perch, greeting the troupe, sometimes bringing seed for the pantry.

#include "Home/HomeRules.h"

#include "Engine/World.h"

#include <algorithm>
#include <cmath>

using namespace HomeRules;

namespace {

struct BirdPerch {
    Vec2 pos;
    std::optional<std::int64_t> owner;
    double weight = 0;
};

bool insideAnyScreen(const std::vector<Rect>& screens, Vec2 p)
{
    return std::any_of(screens.begin(), screens.end(),
                       [&](const Rect& s) { return s.x <= p.x && p.x < s.x + s.w && s.y <= p.y && p.y < s.y + s.h; });
}

// Far enough above or beside the screens that nobody sees it any more.
bool flownOff(const std::vector<Rect>& screens, Vec2 p)
{
    if (insideAnyScreen(screens, p))
        return false;
    double top = 0;
    for (const Rect& s : screens)
        top = std::max(top, s.y + s.h);
    const bool above = screens.empty() ? p.y > 40 : p.y > top + 40;
    const bool beside = std::all_of(screens.begin(), screens.end(),
                                    [&](const Rect& s) { return p.x < s.x - 40 || p.x > s.x + s.w + 40; });
    return above || beside;
}

}  // namespace

bool World::spawnBird()
{
    if (screens.empty() || !birds.empty())
        return false;
    std::vector<BirdPerch> perches;
    if (notchHomeShowing() && notchHome())
        perches.push_back({{notchHome()->minX + 22, notchHome()->menuBottom - 48}, OwnerRange::notchPorch, 3.0});
    if (topCornerPerches()) {
        const bool homeAway = !notchHome() || (!compact() && !notchHomeShowing());
        for (const TopStructureSpot& spot : topStructures()) {
            const Surface& s = spot.surface;
            if (spot.kind == TopStructure::nestHut)
                perches.push_back({{s.minX + 12, s.y + 72}, s.ownerID, homeAway ? 3.0 : 1.2});
            else
                perches.push_back({{(s.minX + s.maxX) / 2 + 14, s.y}, s.ownerID, 1.2});
        }
    }
    for (const Surface& s : surfaces) {
        if (s.kind != Surface::Kind::windowTop || s.ownerID < 0 || s.maxX - s.minX < 60 || !windows.contains(s.ownerID))
            continue;
        const double x = rng.range(0, 1) < 0.5 ? s.minX + 14 : s.maxX - 14;
        perches.push_back({{x, s.y}, s.ownerID, widgetIDs.contains(s.ownerID) ? 1.5 : 0.6});
    }
    if (perches.empty())
        return false;

    double total = 0;
    for (const BirdPerch& p : perches)
        total += p.weight;
    double r = total * rng.range(0, 1);
    const BirdPerch* chosen = &perches.front();  // what rounding leaves over
    for (const BirdPerch& p : perches) {
        r -= p.weight;
        if (r <= 0) {
            chosen = &p;
            break;
        }
    }

    const Rect& screen = screens.front();
    const bool fromLeft = chosen->pos.x <= screen.x + screen.w / 2;
    const Vec2 start{fromLeft ? screen.x - 30 : screen.x + screen.w + 30,
                     std::min(chosen->pos.y + rng.range(120, 260), screen.y + screen.h - 40)};
    nextBirdID += 1;
    Bird bird;
    bird.id = nextBirdID;
    bird.pos = start;
    bird.state = Bird::State::flyingIn;
    bird.perch = chosen->pos;
    bird.perchOwner = chosen->owner;
    bird.seed = rng.range(0, 1) < 0.5;
    bird.facing = fromLeft ? 1 : -1;
    birds.push_back(bird);
    return true;
}

void World::updateBirds(double dt)
{
    if (birds.empty() && crittersOn && !compact() && !isNight && clock >= nextBirdAt) {
        nextBirdAt = clock + (dayFollowsClaude && !claudeAround ? rng.range(240, 600) : rng.range(420, 1000));
        spawnBird();  // a failed spawn waits for the next time
    }

    for (Bird& b : birds) {
        switch (b.state) {
        case Bird::State::flyingIn: {
            const Vec2 to = b.perch - b.pos;
            const double d = to.length();
            if (d >= 4) {
                const double speed = std::min(1.6 * d + 40, 220.0);
                b.vel = to * (speed / d);
                b.pos += b.vel * dt;
                b.pos.y += 0.6 * std::sin(static_cast<double>(b.id) + 14 * clock);
                if (std::abs(b.vel.x) > 5)
                    b.facing = b.vel.x > 0 ? 1 : -1;
                break;
            }
            b.state = Bird::State::perched;
            b.pos = b.perch;
            b.vel = {0, 0};
            b.until = clock + rng.range(18, 45);
            homeEvents.push_back(HomeEvent::BirdLanded{b.perch});
            if (const auto porch = homePorch();
                b.seed && porch && std::abs(b.perch.x - (porch->minX + porch->maxX) / 2) < 120 && pantry < pantryMax) {
                pantry += 1;
                homeEvents.push_back(HomeEvent::BirdSeed{b.perch});
            }
            break;
        }
        case Bird::State::perched: {
            bool stays = true;
            if (b.perchOwner && *b.perchOwner >= 0) {
                const std::int64_t owner = *b.perchOwner;
                stays = windows.contains(owner) && std::any_of(surfaces.begin(), surfaces.end(), [&](const Surface& s) {
                            return s.ownerID == owner && std::abs(s.y - b.perch.y) < 3 && s.supports(b.perch.x);
                        });
            }
            if (stays && cursor)
                stays = (*cursor - b.pos).length() >= 60;
            if (stays)
                stays = clock < b.until;
            if (!stays) {
                const double dir = rng.range(0, 1) < 0.5 ? 1 : -1;
                b.vel = {60 * dir, 140};
                b.facing = dir;
                b.state = Bird::State::leaving;
                homeEvents.push_back(HomeEvent::BirdLeft{b.pos});
                break;
            }
            if (b.hopAt <= clock) {
                b.hopAt = clock + rng.range(1.5, 4);
                if (rng.range(0, 1) < 0.5)
                    b.facing = -b.facing;
            }
            if (!b.greeted) {
                b.greeted = true;
                for (const auto& c : creatures) {
                    if ((c->pos - b.pos).length() > 260 || !c->groundOwner || busy(c->activity) || c->job ||
                        c->mossTask || c->expedition)
                        continue;
                    if (c->activity != Activity::idle && c->activity != Activity::walk)
                        continue;
                    c->facing = toward(b.pos.x, *c);
                    c->enter(Activity::wave, 1.4);
                    c->animTime = 0;
                }
            }
            break;
        }
        case Bird::State::leaving:
            b.vel.x += b.facing * 160 * dt;
            b.vel.y += 120 * dt;
            b.pos += b.vel * dt;
            break;
        }
    }
    std::erase_if(birds, [&](const Bird& b) { return b.state == Bird::State::leaving && flownOff(screens, b.pos); });
}
