// A session replays exactly: the same seed, desktop and inputs give the same
// events, step by step, and the same final state. Anything that leaks into
// the model from outside its inputs — an unseeded draw, iteration in pointer
// order, an uninitialised field — shows here as a divergence.

#include "TestSession.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

namespace {

using TestSession::Drained;
using TestSession::Session;

// Doubles in hexadecimal, so equal text means equal bits.
std::string exact(double v)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%a", v);
    return buffer;
}
std::string exact(Vec2 v) { return "(" + exact(v.x) + "," + exact(v.y) + ")"; }
template <class T>
std::string exact(const std::optional<T>& v)
{
    if (!v)
        return "-";
    if constexpr (std::is_integral_v<T>)
        return std::to_string(*v);
    else
        return exact(*v);
}

// The state a replay must reproduce: the generator, the clock, the inputs the
// world measured, the surfaces, and every creature's motion, activity,
// timers, ties and door state.
std::string fingerprint(const World& w)
{
    std::ostringstream out;
    out << "rng " << w.rng.state << " clock " << exact(w.clock) << " next " << w.nextID << " cursor "
        << exact(w.cursorSpeed) << " " << exact(w.lastCursor) << " moss " << exact(w.mossMinutes) << " "
        << exact(w.mossCare) << " door " << exact(w.door()) << " samples " << w.dragSamples.size() << "\n";
    for (const Surface& s : w.surfaces)
        out << "surface " << s.ownerID << " " << static_cast<int>(s.kind) << " " << exact(s.y) << " "
            << exact(s.minX) << " " << exact(s.maxX) << "\n";
    for (const auto& shared : w.creatures) {
        const Creature& c = *shared;
        out << "creature " << c.id << " " << c.species.id << " pos " << exact(c.pos) << " vel " << exact(c.vel)
            << " prev " << exact(c.prevPos) << " facing " << exact(c.facing) << " " << name(c.activity) << " "
            << c.idleVariant << " timer " << exact(c.timer) << " anim " << exact(c.animTime) << " "
            << exact(c.animSpeed) << " ground " << exact(c.groundOwner) << " energy " << exact(c.energy)
            << " pet " << exact(c.petAmount) << " cool " << exact(c.bumpCooldown) << " "
            << exact(c.startleCooldown) << " " << exact(c.tagImmunity) << " " << exact(c.beatTimer)
            << " friend " << exact(c.friendID) << " social " << static_cast<int>(c.social) << " target "
            << exact(c.targetX) << " fly " << exact(c.flyTarget) << " peek " << exact(c.peekX) << " launch "
            << exact(c.pendingLaunch) << " grab " << exact(c.grabOffset) << " glide " << c.gliding << " edge "
            << c.edgeDecisionMade << " door " << c.doorDecided << c.doorChoice << c.doorForced << " "
            << exact(c.arrivedAt) << " home " << exact(c.homeUntil) << " " << exact(c.homeHouse) << " drift "
            << c.driftDown << " bounces " << c.bounces << " pokes " << c.pokeStreak << " " << exact(c.lastPoke)
            << " job " << c.job.has_value() << " tasks " << c.mossTask.has_value() << c.groveTask.has_value()
            << c.snowmanTask.has_value() << c.expedition.has_value() << c.boost.has_value()
            << c.play.has_value() << " greets " << c.lastGreet.size() << "\n";
    }
    return out.str();
}

struct Recording {
    std::vector<std::pair<int, Drained>> events;  // the frames that drained something
    std::string finalState;
    Session::Tally tally;
};

Recording record(std::uint64_t seed, double minutes)
{
    Session session(seed, seed ^ 0x5eed, false);
    Recording run;
    for (int frame = 0; session.world.clock < minutes * 60; ++frame) {
        Drained drained = session.frame();
        if (drained.total() > 0)
            run.events.emplace_back(frame, std::move(drained));
    }
    run.finalState = fingerprint(session.world);
    run.tally = session.tally;
    return run;
}

template <class Case>
int count(const Recording& run)
{
    int n = 0;
    for (const auto& [frame, drained] : run.events)
        for (const WorldEvent& e : drained.events)
            n += e.as<Case>() != nullptr;
    return n;
}

}  // namespace

TEST(Replay, SameSeedAndInputsGiveTheSameEventsAndState)
{
    constexpr double minutes = 3;
    const Recording first = record(2026, minutes);
    const Recording second = record(2026, minutes);

    // The session did what it is here to replay.
    EXPECT_GT(first.tally.pokes, 0);
    EXPECT_GT(first.tally.pets, 0);
    EXPECT_GT(first.tally.throws, 0);
    EXPECT_GT(first.tally.drops, 0);
    EXPECT_GT(first.tally.asksTaken, 0);
    EXPECT_GT(first.tally.doorChanges, 0);
    EXPECT_GT(first.tally.passed, 0);
    EXPECT_GT(first.tally.arrived, 0);
    EXPECT_GT(first.tally.desktops, 0);
    EXPECT_GT(count<WorldEvent::Landed>(first), 0);
    EXPECT_GT(count<WorldEvent::Poked>(first), 0);
    EXPECT_GT(count<WorldEvent::Petted>(first), 0);
    EXPECT_GT(count<WorldEvent::TookOff>(first), 0);

    ASSERT_EQ(first.events.size(), second.events.size());
    for (std::size_t i = 0; i < first.events.size(); ++i) {
        ASSERT_EQ(first.events[i].first, second.events[i].first) << "drained at a different frame, entry " << i;
        ASSERT_TRUE(first.events[i].second == second.events[i].second)
            << "frame " << first.events[i].first << ": " << first.events[i].second.describe() << " against "
            << second.events[i].second.describe();
    }
    EXPECT_EQ(first.finalState, second.finalState);
}

TEST(Replay, AnotherSeedTakesAnotherCourse)
{
    // Guards the fingerprint itself: it must tell different runs apart.
    EXPECT_NE(record(2026, 0.5).finalState, record(2027, 0.5).finalState);
}
