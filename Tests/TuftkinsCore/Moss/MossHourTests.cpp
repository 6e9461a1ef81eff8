#include "Engine/World.h"
#include "TestSpecies.h"
#include "TestWorld.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <map>
#include <set>
#include <string>

namespace {

struct MossHourLog {
    std::map<std::string, std::int64_t> counts;
    std::set<std::int64_t> climbers;
    std::set<std::int64_t> padBuilders;
    std::set<std::int64_t> planters;
    double longestErrand = 0;  // age of the oldest errand seen, picnics aside
    double longestClimb = 0;
    std::size_t mostSprouts = 0;
    bool mossInBounds = true;
};

MossHourLog runMossHour(std::uint64_t seed)
{
    World world(seed);
    // The troupe keeps its own day, as it does when no coding session is around.
    world.dayFollowsClaude = true;
    world.claudeAround = false;
    world.mossMinutes = 60;
    world.setEnvironment({{0, 0, 1440, 900}},
                         {window(1, {160, 0, 420, 380}), window(2, {700, 0, 380, 300}),
                          window(3, {1120, 120, 260, 420})},
                         {std::nullopt});
    for (double x : {120.0, 400.0, 650.0, 900.0, 1300.0})
        world.spawn(TestSpecies::basic(), Vec2{x, 0});

    MossHourLog log;
    std::map<std::int64_t, double> climbingSince;
    for (int i = 0; i < 72000; ++i) {
        world.step(0.05);
        for (const auto& c : world.creatures) {
            if (c->mossTask && !c->mossTask->kind.as<MossTask::Kind::Picnic>())
                log.longestErrand = std::max(log.longestErrand, world.clock - c->mossTask->started);
            if (c->climb) {
                const double since = climbingSince.try_emplace(c->id, world.clock).first->second;
                log.longestClimb = std::max(log.longestClimb, world.clock - since);
            } else {
                climbingSince.erase(c->id);
            }
        }
        log.mostSprouts = std::max(log.mostSprouts, world.sprouts.size());
        log.mossInBounds = log.mossInBounds && world.mossMinutes >= 0 && world.mossMinutes <= 300 &&
                           world.mossCare >= 0 && world.mossCare <= 1;
        for (const MossEvent& e : world.drainMossEvents()) {
            if (const auto* climbing = e.as<MossEvent::Climbing>()) {
                log.counts["climbing"] += 1;
                log.climbers.insert(climbing->by);
            } else if (const auto* pad = e.as<MossEvent::PadBuilt>()) {
                log.counts["padBuilt"] += 1;
                log.padBuilders.insert(pad->by);
            } else if (const auto* planted = e.as<MossEvent::Planted>()) {
                log.counts["planted"] += 1;
                log.planters.insert(planted->by);
            } else {
                log.counts["other moss"] += 1;
            }
        }
        for (const SproutEvent& e : world.drainSproutEvents()) {
            if (e.as<SproutEvent::Sprouted>())
                log.counts["sprouted"] += 1;
            else
                log.counts["sprout errand"] += 1;
        }
    }
    return log;
}

}  // namespace

TEST(MossHour, AnHourOfMossHasCreaturesClimbingWeavingAndPlanting)
{
    const MossHourLog log = runMossHour(20261216);
    EXPECT_FALSE(log.climbers.empty());
    EXPECT_FALSE(log.padBuilders.empty());
    EXPECT_FALSE(log.planters.empty());
    EXPECT_GT(log.counts.count("sprouted"), 0u);
    EXPECT_GT(log.counts.count("sprout errand"), 0u);

    // Nothing gets stuck: an errand ends by its time-out once its creature
    // decides again (a friend may first draw it into games of tag, which keep
    // it from deciding while they last), a climb within a couple of minutes;
    // sprouts stay within the limit.
    EXPECT_LT(log.longestErrand, 600);
    EXPECT_LT(log.longestClimb, 120);
    EXPECT_LE(log.mostSprouts, static_cast<std::size_t>(World::sproutLimit));
    EXPECT_TRUE(log.mossInBounds);
}
