// Vine climbing: up and down a moss vine, hanging, weaving a pad, pruning an
// overgrown strand, sliding, and the ways off the vine.

#include "Moss/Overgrowth.h"

#include "Engine/World.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double upSpeed = 62;
constexpr double downSpeed = 140;
constexpr double slideSpeed = 380;
constexpr double arrival = 2;
constexpr double pruneHang = 2.4;
constexpr double weaveTime = 2.8;

void leaveVine(Creature& c, Vec2 at, Vec2 velocity)
{
    c.climb.reset();
    c.pos = at;
    c.vel = velocity;
    c.enter(Activity::airborne, 0);
}

}  // namespace

void World::startClimb(Creature& c, const MossVine& vine, double to, std::optional<double> pad)
{
    c.friendID.reset();
    c.social = SocialMode::none;
    c.animSpeed = 1;
    c.peekX.reset();
    VineClimb climb;
    climb.vine = vine.key;
    climb.target = std::min(to, vine.top);
    climb.padHeight = pad;
    c.climb = climb;
    c.groundOwner.reset();
    c.vel = Vec2::zero();
    c.pos.x = vine.x;
    c.facing = vine.outward();
    c.enter(Activity::float_, 60);
    mossEvents.push_back(MossEvent::Climbing{c.id});
}

void World::updateClimb(Creature& c, double dt)
{
    const MossVine* found = c.climb ? findVine(c.climb->vine) : nullptr;
    if (!found) {
        c.climb.reset();
        c.enter(Activity::airborne, 0);
        return;
    }
    const MossVine vine = *found;
    VineClimb& climb = *c.climb;
    c.pos.x = vine.x;
    c.vel = Vec2::zero();

    if (climb.weaving) {
        if (clock >= *climb.weaving && climb.padHeight) {
            const double height = *climb.padHeight;
            nextPadID += 1;
            mossPads.push_back(MossPad{nextPadID, vine.key, height});
            rebuildMossPadSurfaces();
            mossEvents.push_back(MossEvent::PadBuilt{nextPadID, c.id});
            const double out = vine.outward();
            // A hop onto the new pad.
            leaveVine(c, {vine.x + 26 * out, vine.bottom + height + 2}, {40 * out, 120});
        }
        return;
    }

    if (climb.hangUntil) {
        if (clock < *climb.hangUntil)
            return;
        climb.hangUntil.reset();
        if (climb.pruning) {
            if (const auto* w = vine.anchor.as<MossVine::Anchor::WindowSide>()) {
                if (const auto window = windows.find(w->window); window != windows.end())
                    strandGrowth[vine.key] = std::max(0.0, 0.35 * window->second.h - 24);
            }
            mossCare = std::min(1.0, mossCare + 0.05);
            mossEvents.push_back(MossEvent::Pruned{{vine.x, c.pos.y - 10}, c.id});
            climb.pruning = false;
            climb.target = vine.top;
        } else {
            climb.target = vine.bottom;
        }
        return;
    }

    const double d = climb.target - c.pos.y;
    if (std::abs(d) > arrival) {
        const double speed = climb.sliding ? slideSpeed : (d > 0 ? upSpeed : downSpeed);
        c.pos.y += clamped(d, -speed * dt, speed * dt);
        return;
    }

    if (climb.pruning) {
        climb.hangUntil = clock + pruneHang;
        return;
    }
    if (climb.padHeight) {
        climb.weaving = clock + weaveTime;
        return;
    }
    const double side = vine.anchorSide();
    if (std::abs(climb.target - vine.top) <= 3) {
        if (const auto* w = vine.anchor.as<MossVine::Anchor::WindowSide>()) {
            auto top = std::find_if(surfaces.begin(), surfaces.end(), [&](const Surface& s) {
                return s.kind == Surface::Kind::windowTop && s.ownerID == w->window && std::abs(s.y - vine.top) <= 3;
            });
            if (top != surfaces.end()) {
                leaveVine(c, {clamped(vine.x + 16 * side, top->minX + 4, top->maxX - 4), top->y + 2},
                          {30 * side, 80});
                return;
            }
        }
    }
    auto pad = std::find_if(mossPadSurfaces.begin(), mossPadSurfaces.end(), [&](const Surface& s) {
        return std::abs(s.y - climb.target) <= 3 && (s.supports(vine.x - 8) || s.supports(vine.x + 8));
    });
    if (pad != mossPadSurfaces.end()) {
        leaveVine(c, {(pad->minX + pad->maxX) / 2, pad->y + 2}, {20 * vine.outward(), 60});
        return;
    }
    if (std::abs(climb.target - vine.bottom) <= 3) {
        // A slide ends in a jump away from the vine; a climb simply drops.
        const Vec2 v = climb.sliding ? Vec2{90 * -vine.outward(), 160} : Vec2::zero();
        leaveVine(c, c.pos, v);
        return;
    }
    climb.hangUntil = clock + rng.range(1.5, 3.0);
}
