#include "Bonsai/BonsaiRecord.h"
#include "Engine/World.h"
#include "TestWorld.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace {

// Events as short texts, so a sequence reads at a glance.
std::vector<std::string> lifecycleTexts(const std::vector<BonsaiEvent>& events)
{
    std::vector<std::string> out;
    for (const auto& e : events) {
        if (const auto* c = e.as<BonsaiEvent::Planted>())
            out.push_back("planted " + c->project);
        else if (const auto* c = e.as<BonsaiEvent::Sprouted>())
            out.push_back("sprouted " + std::to_string(c->branch));
        else if (const auto* c = e.as<BonsaiEvent::Grew>())
            out.push_back("grew " + c->part + " " + std::to_string(c->branch));
        else if (const auto* c = e.as<BonsaiEvent::Moved>())
            out.push_back(c->live ? "moved live" : "moved resting");
        else if (const auto* c = e.as<BonsaiEvent::Milestone>())
            out.push_back("milestone " + c->text);
        else
            out.push_back("other");
    }
    return out;
}

struct LifecycleWorld : World {
    LifecycleWorld() : World(7) { wallClock = 1000; }
};

}  // namespace

TEST(BonsaiLifecycle, AFirstSessionPlantsSproutsAndGoesLive)
{
    LifecycleWorld world;
    world.bonsaiStart("proj", "s1", 12, std::nullopt, 40, 500);
    EXPECT_EQ(lifecycleTexts(world.drainBonsaiEvents()),
              (std::vector<std::string>{"planted proj", "sprouted 0", "moved live"}));
    const Bonsai& t = world.bonsaiBook.trees.at(0);
    EXPECT_EQ(t.sessions, 1);
    EXPECT_EQ(t.branches.size(), 1u);
    EXPECT_EQ(t.firstSeen, 1000);
    EXPECT_EQ(t.lastSeen, 1000);
    EXPECT_EQ(t.repoCommits, 40);
    EXPECT_EQ(t.repoSince, 500);
    EXPECT_EQ(world.liveBonsai.at("proj"), (LiveBonsai{12, std::nullopt}));

    // The same session again: only the window changes.
    world.wallClock = 1100;
    world.bonsaiStart("proj", "s1", 13, std::nullopt, 30, 2000);
    EXPECT_TRUE(world.drainBonsaiEvents().empty());
    EXPECT_EQ(world.bonsaiBook.trees[0].sessions, 1);
    EXPECT_EQ(world.bonsaiBook.trees[0].repoCommits, 40);  // never decreases
    EXPECT_EQ(world.bonsaiBook.trees[0].repoSince, 500);   // not before now: ignored
    EXPECT_EQ(world.liveBonsai.at("proj").windowID, 13);

    // Another session while live: a new branch, no move.
    world.bonsaiStart("proj", "s2", 13, std::nullopt, std::nullopt, std::nullopt);
    EXPECT_EQ(lifecycleTexts(world.drainBonsaiEvents()), (std::vector<std::string>{"sprouted 1"}));
}

TEST(BonsaiLifecycle, GrowthAwardsMilestonesOnceAndInOrder)
{
    LifecycleWorld world;
    world.bonsaiStart("proj", "s1", std::nullopt, std::nullopt, std::nullopt, std::nullopt);
    world.drainBonsaiEvents();

    world.bonsaiGrow("proj", BonsaiPart::leaf, 50);
    EXPECT_EQ(lifecycleTexts(world.drainBonsaiEvents()), (std::vector<std::string>{"grew leaf 0", "milestone 50 edits"}));
    world.bonsaiGrow("proj", BonsaiPart::leaf, 1);
    EXPECT_EQ(lifecycleTexts(world.drainBonsaiEvents()), (std::vector<std::string>{"grew leaf 0"}));
    world.bonsaiGrow("proj", BonsaiPart::leaf, 249);
    EXPECT_EQ(lifecycleTexts(world.drainBonsaiEvents()),
              (std::vector<std::string>{"grew leaf 0", "milestone 100 edits", "milestone 250 edits"}));
    world.bonsaiGrow("proj", BonsaiPart::bloom, 25);
    EXPECT_EQ(lifecycleTexts(world.drainBonsaiEvents()),
              (std::vector<std::string>{"grew bloom 0", "milestone 25 tasks finished"}));
    EXPECT_EQ(world.bonsaiBook.trees[0].milestones,
              (std::vector<std::string>{"edits-50", "edits-100", "edits-250", "tasks-25"}));

    // Nothing grows for a count of 0, an unknown project or a tree without branches.
    world.bonsaiGrow("proj", BonsaiPart::fruit, 0);
    world.bonsaiGrow("nobody", BonsaiPart::fruit, 1);
    world.seedBonsai(Bonsai::planted("bare", 0));
    world.bonsaiGrow("bare", BonsaiPart::leaf, 1);
    EXPECT_TRUE(world.drainBonsaiEvents().empty());
}

TEST(BonsaiLifecycle, TheFifthSessionOfARestingTree)
{
    LifecycleWorld world;
    for (int i = 1; i <= 4; ++i) {
        world.bonsaiStart("proj", "s" + std::to_string(i), std::nullopt, std::nullopt, std::nullopt, std::nullopt);
        world.bonsaiEnd("proj");
    }
    world.drainBonsaiEvents();
    world.bonsaiStart("proj", "s5", std::nullopt, std::nullopt, std::nullopt, std::nullopt);
    EXPECT_EQ(lifecycleTexts(world.drainBonsaiEvents()),
              (std::vector<std::string>{"sprouted 4", "milestone 5 sessions", "moved live"}));
}

TEST(BonsaiLifecycle, EndingClearsTheSessionAndMovesOnlyALiveTree)
{
    LifecycleWorld world;
    world.bonsaiStart("proj", "s1", std::nullopt, std::nullopt, std::nullopt, std::nullopt);
    world.drainBonsaiEvents();
    world.wallClock = 2000;
    world.bonsaiEnd("proj");
    EXPECT_EQ(lifecycleTexts(world.drainBonsaiEvents()), (std::vector<std::string>{"moved resting"}));
    EXPECT_FALSE(world.bonsaiBook.trees[0].currentSession);
    EXPECT_EQ(world.bonsaiBook.trees[0].currentBranch, 0);

    world.bonsaiBook.trees[0].currentSession = "stray";
    world.wallClock = 3000;
    world.bonsaiEnd("proj");  // not live: no event
    EXPECT_TRUE(world.drainBonsaiEvents().empty());
    EXPECT_FALSE(world.bonsaiBook.trees[0].currentSession);
    EXPECT_EQ(world.bonsaiBook.trees[0].lastSeen, 3000);
    world.bonsaiEnd("nobody");
    EXPECT_TRUE(world.drainBonsaiEvents().empty());
}

TEST(BonsaiLifecycle, AMilestoneSetsNearbyFreeCreaturesDancing)
{
    LifecycleWorld world;
    world.setEnvironment({screen0}, {}, {});
    world.bonsaiStart("proj", "s1", std::nullopt, 300.0, std::nullopt, std::nullopt);
    ASSERT_EQ(world.bonsaiPlacements.size(), 1u);  // on the floor at x 300
    const auto near = addIdleCreature(world, 1, {799, 0});
    const auto far = addIdleCreature(world, 2, {800, 0});
    const auto working = addIdleCreature(world, 3, {300, 0});
    working->job = Job{};
    const auto flying = addIdleCreature(world, 4, {300, 0});
    flying->activity = Activity::fly;
    const auto unsupported = addIdleCreature(world, 5, {300, 0});
    for (const auto& c : {near, far, working, flying})
        c->groundOwner = OwnerRange::screenFloor.owner(0);

    world.bonsaiGrow("proj", BonsaiPart::leaf, 50);
    EXPECT_EQ(near->activity, Activity::dance);
    EXPECT_GE(near->timer, 3);
    EXPECT_LE(near->timer, 5);
    for (const auto& c : {far, working, unsupported})
        EXPECT_EQ(c->activity, Activity::idle) << c->id;
    EXPECT_EQ(flying->activity, Activity::fly);
}

TEST(BonsaiLifecycle, WorkingMinutesGrowIntoTheLabelledTree)
{
    LifecycleWorld world;
    world.bonsaiBook.trees = {Bonsai::planted("proj", 0)};
    const auto worker = addIdleCreature(world, 1, {100, 0});
    worker->job = Job{};
    worker->job->phase = Job::Phase::working;
    worker->job->label = "proj";
    world.updateBonsai(0.05);
    EXPECT_EQ(world.bonsaiBook.trees[0].minutes, 0);  // nothing is live

    world.liveBonsai["other"] = LiveBonsai{};
    world.updateBonsai(0.05);
    EXPECT_DOUBLE_EQ(world.bonsaiBook.trees[0].minutes, 0.05 / 60);
}

TEST(BonsaiLifecycle, ATreeGrownBySessionsSurvivesARestart)
{
    LifecycleWorld world;
    world.bonsaiStart("tuftkins", "s1", std::nullopt, std::nullopt, 300, 10);
    for (int i = 0; i < 60; ++i)
        world.bonsaiGrow("tuftkins", BonsaiPart::leaf, 1);
    world.bonsaiGrow("tuftkins", BonsaiPart::fruit, 2);
    world.updateBonsai(0.05);
    world.wallClock = 5000;
    world.bonsaiEnd("tuftkins");
    world.bonsaiStart("tuftkins", "s2", std::nullopt, std::nullopt, std::nullopt, std::nullopt);
    world.bonsaiGrow("tuftkins", BonsaiPart::bloom, 3);
    world.bonsaiStart("other", "o1", std::nullopt, std::nullopt, std::nullopt, std::nullopt);

    const std::string saved = encodeBonsaiBook(world.bonsaiBook).dump();
    World restarted(99);
    const auto read = decodeBonsaiBook(nlohmann::json::parse(saved));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->skipped, 0);
    restarted.loadBonsai(read->book);

    BonsaiBook expected = world.bonsaiBook;
    for (auto& t : expected.trees)
        t.currentSession.reset();  // nothing runs after a launch
    EXPECT_EQ(restarted.bonsaiBook, expected);
    EXPECT_EQ(restarted.bonsaiBook.trees[0].edits(), 60);
    EXPECT_EQ(restarted.bonsaiBook.trees[0].milestones, std::vector<std::string>{"edits-50"});
    EXPECT_EQ(BonsaiGeometry::layout(restarted.bonsaiBook.trees[0]), BonsaiGeometry::layout(world.bonsaiBook.trees[0]));

    // Growth goes on where it left off; a new session sprouts a new branch.
    restarted.bonsaiGrow("tuftkins", BonsaiPart::leaf, 1);
    EXPECT_EQ(restarted.bonsaiBook.trees[0].branches[1].edits, 1);
    restarted.bonsaiStart("tuftkins", "s2", std::nullopt, std::nullopt, std::nullopt, std::nullopt);
    EXPECT_EQ(restarted.bonsaiBook.trees[0].branches.size(), 3u);
}
