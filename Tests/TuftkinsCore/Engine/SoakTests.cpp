// Many seeded sessions on desktops that change every simulated second —
// tiny, huge, overlapping, far off, at negative coordinates, sometimes with
// no screen at all — with the hand and the menu at work, checking after every
// step what must always hold of the world.

#include "TestSession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <sstream>

namespace {

using TestSession::Drained;
using TestSession::Session;

bool isFiniteVec(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// A surface the creature may stand on, with its owner and at its height (the
// footing lookup's tolerance). A walker may have stepped past the surface's
// end in this step; it notices next step and falls.
bool standsOnAnExistingSurface(World& w, Creature& c)
{
    const double stride = 1.6 * c.species.walkSpeed * 0.05;
    bool found = false;
    w.forEachSurface(c, [&](const Surface& s) {
        found = found || (s.ownerID == *c.groundOwner && std::abs(s.y - c.pos.y) <= 2 &&
                          s.minX - stride <= c.pos.x && c.pos.x <= s.maxX + stride);
    });
    return found;
}

// The highest any creature's feet may be while it falls or is thrown: the
// top of the tallest screen, menu bar included.
double highestCeiling(const World& w)
{
    double top = -std::numeric_limits<double>::infinity();
    for (const Rect& s : w.screens)
        top = std::max(top, w.ceiling(s));
    return top;
}

// What must hold after every step; the first broken rule, or nothing.
// `airborneBefore` holds the ids of the creatures that were airborne after
// the previous step, and is updated.
std::optional<std::string> brokenInvariant(World& w, const Drained& drained, std::set<std::int64_t>& airborneBefore)
{
    std::set<std::int64_t> airborne;
    for (const auto& c : w.creatures)
        if (c->activity == Activity::airborne)
            airborne.insert(c->id);
    std::swap(airborne, airborneBefore);
    // A creature that landed during the step may have been thrown up again
    // from where it landed, which can be a head above a very low screen.
    for (const WorldEvent& e : drained.events)
        if (const auto* landed = e.as<WorldEvent::Landed>())
            airborne.erase(landed->id);
    std::set<std::int64_t> ids;
    for (const auto& shared : w.creatures) {
        Creature& c = *shared;
        // Built only for a failure: a stream per creature and step would
        // cost more than the step itself.
        auto broken = [&c](const std::string& rule) {
            std::ostringstream why;
            why << "creature " << c.id << " (" << c.species.id << ", " << name(c.activity) << " at " << c.pos.x
                << "," << c.pos.y << "): " << rule;
            return why.str();
        };
        if (!ids.insert(c.id).second)
            return broken("its id is taken twice");
        if (!isFiniteVec(c.pos) || !isFiniteVec(c.vel) || !isFiniteVec(c.prevPos) || std::isnan(c.timer))
            return broken("position, speed or timer not finite");
        if (!(c.energy >= 0 && c.energy <= 1))
            return broken("energy out of [0, 1]");
        // A whole airborne step in a screen's column brings it under that
        // screen's cap, wherever the hand or a changed desktop left it.
        if (airborne.contains(c.id) && c.activity == Activity::airborne && w.screen(c.pos.x, c.pos.y) &&
            c.pos.y > highestCeiling(w))
            return broken("airborne above every screen's top");
        if (!c.isGrounded() || c.homeUntil)
            continue;
        if (c.standsOnHead()) {
            // The carrier may have left the ground since; the rider follows next step.
            if (!w.creature(-*c.groundOwner - 1000))
                return broken("stands on the head of a creature that is gone");
        } else if (!standsOnAnExistingSurface(w, c)) {
            return broken("stands on " + std::to_string(*c.groundOwner) + ", which is no surface at its feet");
        }
    }
    // Four creatures, each on this side or on its way back.
    if (w.creatures.size() > 4)
        return "the troupe grew to " + std::to_string(w.creatures.size());
    // Drained every frame, a queue holds one frame's events: a handful.
    if (drained.total() > 100)
        return "a frame drained " + std::to_string(drained.total()) + " events: " + drained.describe();
    if (!w.events.empty() || w.dragSamples.size() > 64)
        return std::string("queues not emptied by their drains, or drag samples piling up");
    return std::nullopt;
}

}  // namespace

TEST(Soak, OddChangingDesktopsKeepTheWorldSound)
{
    // About two seconds under the sanitizers.
    constexpr std::uint64_t seeds = 48;
    constexpr double minutes = 2;
    Session::Tally all;
    for (std::uint64_t seed = 1; seed <= seeds; ++seed) {
        Session session(seed * 7919, seed, true);
        std::set<std::int64_t> airborne;
        while (session.world.clock < minutes * 60) {
            const Drained drained = session.frame();
            if (const auto broken = brokenInvariant(session.world, drained, airborne))
                FAIL() << "seed " << seed << ", clock " << session.world.clock << ": " << *broken;
        }
        all.pokes += session.tally.pokes;
        all.throws += session.tally.throws;
        all.drops += session.tally.drops;
        all.asksTaken += session.tally.asksTaken;
        all.passed += session.tally.passed;
        all.arrived += session.tally.arrived;
        all.desktops += session.tally.desktops;
    }
    // The hand, the menu and the doorway were all at work.
    EXPECT_GT(all.pokes, 0);
    EXPECT_GT(all.throws, 0);
    EXPECT_GT(all.drops, 0);
    EXPECT_GT(all.asksTaken, 0);
    EXPECT_GT(all.passed, 0);
    EXPECT_GT(all.arrived, 0);
    EXPECT_GE(all.desktops, static_cast<int>(seeds * minutes * 60) - static_cast<int>(seeds));
}
