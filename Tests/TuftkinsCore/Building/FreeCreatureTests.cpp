#include "Engine/World.h"
#include "TestSpecies.h"

#include <gtest/gtest.h>

#include <functional>

// The conditions the building tests leave out: work, games, grove visits,
// errands and vine climbs hold a creature whatever it is doing.
TEST(FreeCreatures, WorkPlayVisitsErrandsAndClimbsHoldACreature)
{
    World world(42);
    struct Case {
        const char* what;
        std::function<void(Creature&)> apply;
        bool free;
    };
    const std::vector<Case> cases{
        {"nothing", [](Creature&) {}, true},
        {"coding job", [](Creature& k) { k.job = Job{}; }, false},
        {"ball game", [](Creature& k) { k.play = PlayState{}; }, false},
        {"grove visit", [](Creature& k) { k.groveTask = GroveVisit{GroveVisit::HangingHome{}}; }, false},
        {"errand while walking", [](Creature& k) {
             k.mossTask = MossTask{MossTask::Kind::Trim{1, 2}, false, 0, 0};
             k.activity = Activity::walk;
         }, false},
        {"vine climb", [](Creature& k) {
             k.climb = VineClimb{};
             k.activity = Activity::float_;
             k.groundOwner.reset();
         }, false},
        {"dragged", [](Creature& k) { k.activity = Activity::dragged; }, true},
        {"flying", [](Creature& k) { k.activity = Activity::fly; k.groundOwner.reset(); }, true},
        {"on a moss pad", [](Creature& k) { k.groundOwner = -462001; }, true},
    };
    for (const Case& test : cases) {
        Creature k(10, TestSpecies::basic(), {100, 0});
        k.activity = Activity::idle;
        k.groundOwner = -1;
        test.apply(k);
        EXPECT_EQ(world.isFree(k), test.free) << test.what;
    }
}
