#include "Engine/World.h"
#include "TestSpecies.h"
#include "TestWorld.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace {

struct MossHourLog {
    std::map<std::string, std::int64_t> counts;
    std::set<std::int64_t> climbers;
    std::set<std::int64_t> padBuilders;
    std::set<std::int64_t> planters;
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
    for (int i = 0; i < 72000; ++i) {
        world.step(0.05);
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
    for (const auto& [what, n] : log.counts)
        std::cout << what << ": " << n << "\n";
    EXPECT_GT(log.counts.count("climbing"), 0u);
    EXPECT_FALSE(log.climbers.empty());
    EXPECT_FALSE(log.padBuilders.empty());
    EXPECT_FALSE(log.planters.empty());
    EXPECT_GT(log.counts.count("sprouted"), 0u);
}
