#include "Engine/World.h"
#include "TestWorld.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A world with one coding worker standing on the floor, already working.
struct CodingDesk {
    World world{3};
    std::shared_ptr<Creature> worker;

    CodingDesk()
    {
        world.setEnvironment({screen0}, {}, {std::nullopt});
        worker = addIdleCreature(world, 1, {400, 0});
        worker->groundOwner = -1;
        worker->job = Job(Craft::garden, Job::Kind::claude, std::nullopt, 1, world.clock);
        worker->job->phase = Job::Phase::working;
    }
    Job& job() { return *worker->job; }
};

TEST(CodingSession, ToolNamesMapToKindsAndProps)
{
    struct Case {
        const char* tool;
        ClaudeTool kind;
        std::optional<std::string> prop;
    };
    const std::vector<Case> cases{
        {"Edit", ClaudeTool::build, "trowel"},         {"NotebookEdit", ClaudeTool::build, "trowel"},
        {"Read", ClaudeTool::look, "book"},            {"LS", ClaudeTool::look, "magnifier"},
        {"Bash", ClaudeTool::run, std::nullopt},       {"KillShell", ClaudeTool::run, std::nullopt},
        {"WebSearch", ClaudeTool::web, "telescope"},   {"mcp__tuftkins__say", ClaudeTool::web, "telescope"},
        {"Agent", ClaudeTool::spawn, std::nullopt},    {"TodoWrite", ClaudeTool::plan, "list"},
        {"Test", ClaudeTool::other, "clover"},         {"edit", ClaudeTool::other, std::nullopt},
        {"", ClaudeTool::other, std::nullopt},         {"mcp_", ClaudeTool::other, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(claudeToolFrom(c.tool), c.kind) << c.tool;
        CodingDesk desk;
        desk.world.claudeTool(1, claudeToolFrom(c.tool), c.tool);
        EXPECT_EQ(desk.world.heldProp(*desk.worker), c.prop) << c.tool;
        // The prop is put down 3.5 s after the tool.
        desk.world.clock += 3.5;
        EXPECT_EQ(desk.world.heldProp(*desk.worker), std::nullopt) << c.tool;
    }
}

TEST(CodingSession, FailuresInARowBringRainRainThenStormAndOneDuck)
{
    CodingDesk desk;
    std::vector<std::pair<SessionWeather, double>> seen;
    for (int i = 0; i < 3; ++i) {
        desk.world.claudeToolFailed(1, false);
        seen.emplace_back(desk.job().weather, desk.job().weatherUntil - desk.world.clock);
    }
    EXPECT_EQ(seen, (std::vector<std::pair<SessionWeather, double>>{
                        {SessionWeather::rain, 22}, {SessionWeather::rain, 22}, {SessionWeather::storm, 40}}));
    int ducks = 0;
    for (const GardenEvent& e : desk.world.gardenEvents)
        ducks += e.as<GardenEvent::DuckOut>() ? 1 : 0;
    EXPECT_EQ(ducks, 1);
    EXPECT_EQ(desk.world.drainClaudeEvents().size(), 3u);
    EXPECT_EQ(desk.worker->activity, Activity::dizzy);

    // An edit ends the streak: the next failure is rain again.
    desk.world.claudeTool(1, ClaudeTool::build, "Edit");
    desk.world.claudeToolFailed(1, false);
    EXPECT_EQ(desk.job().weather, SessionWeather::rain);
}

TEST(CodingSession, TestResultsMoveTheMoodAndTheWeather)
{
    CodingDesk desk;
    desk.world.claudeToolFailed(1, true);
    EXPECT_EQ(desk.job().weather, SessionWeather::storm);
    EXPECT_DOUBLE_EQ(desk.world.testMood, -0.25);
    desk.world.claudeTestsPassed(1);
    EXPECT_EQ(desk.job().weather, SessionWeather::sunny);
    EXPECT_EQ(desk.job().failStreak, 0);
    EXPECT_DOUBLE_EQ(desk.world.testMood, 0);
    EXPECT_EQ(desk.worker->activity, Activity::dance);
}

TEST(CodingSession, HelpersCountUpToSixAndDownToNone)
{
    CodingDesk desk;
    for (int i = 0; i < 7; ++i)
        desk.world.claudeTool(1, ClaudeTool::spawn, "Agent");
    const auto joined = desk.world.drainClaudeEvents();
    ASSERT_EQ(joined.size(), 7u);
    EXPECT_EQ(joined.back(), ClaudeWorkEvent(ClaudeWorkEvent::HelperJoined{1, 6}));
    EXPECT_EQ(desk.job().helpers, 6);

    desk.job().helpers = 0;
    desk.world.claudeHelperDone(1);
    EXPECT_TRUE(desk.world.drainClaudeEvents().empty());
}

TEST(CodingSession, AToolOnALeavingJobOrAnUnknownWorkerDoesNothing)
{
    CodingDesk desk;
    desk.job().phase = Job::Phase::leaving;
    desk.world.claudeTool(1, ClaudeTool::build, "Edit");
    desk.world.claudeTool(99, ClaudeTool::build, "Edit");
    EXPECT_EQ(desk.job().blocks, 0);
    EXPECT_TRUE(desk.world.drainClaudeEvents().empty());
}

TEST(CodingSession, AWaitingWorkerKnocksAfterThreeMinutesThenEveryFour)
{
    CodingDesk desk;
    desk.job().needsYou = true;
    std::vector<double> knocks;
    for (double t = 0; t <= 700; t += 10) {
        desk.world.clock = t;
        // Airborne at 440 s: that knock is skipped, not counted as made.
        desk.worker->activity = t == 440 ? Activity::airborne : Activity::idle;
        desk.world.updateClaudeCompanions();
        for (const ClaudePlanEvent& e : desk.world.drainPlanEvents())
            if (e.as<ClaudePlanEvent::Knocked>())
                knocks.push_back(t);
    }
    EXPECT_EQ(knocks, (std::vector<double>{190, 450, 700}));
}

TEST(CodingSession, GoodbyeCarriesALanternThatIsPutAwayAfter90Seconds)
{
    CodingDesk desk;
    desk.worker->job.reset();
    desk.world.claudeGoodbye(1);
    EXPECT_EQ(desk.worker->carrying, "lantern");
    EXPECT_TRUE(desk.worker->headingHome);
    EXPECT_EQ(desk.world.drainPlanEvents(), std::vector<ClaudePlanEvent>{ClaudePlanEvent::Goodbye{1}});
    desk.world.clock += 90.5;
    desk.world.updateClaudeCompanions();
    EXPECT_FALSE(desk.worker->carrying);
    EXPECT_FALSE(desk.worker->lanternUntil);
}

TEST(CodingSession, CompactionCapsTheContextAndSoTheWarningComesAgain)
{
    CodingDesk desk;
    auto warnings = [&] {
        int n = 0;
        for (const ClaudePlanEvent& e : desk.world.drainPlanEvents())
            n += e.as<ClaudePlanEvent::ContextFilling>() ? 1 : 0;
        return n;
    };
    desk.world.claudeContext(1, 90);
    desk.world.claudeContext(1, 95);
    EXPECT_EQ(warnings(), 1);
    desk.world.claudeCompact(1);
    EXPECT_EQ(desk.job().contextPct, 8);
    desk.world.claudeContext(1, 90);
    EXPECT_EQ(warnings(), 1);
    desk.world.claudeContext(1, 50);
    desk.world.claudeContext(1, 130);
    EXPECT_EQ(warnings(), 1);
    EXPECT_EQ(desk.job().contextPct, 100);
}

TEST(CodingSession, PlansAreClampedAndCompleteOncePerCompletion)
{
    using E = ClaudePlanEvent;
    struct Report {
        std::int64_t total;
        std::int64_t done;
        std::vector<E> events;
    };
    struct Story {
        const char* name;
        std::vector<Report> reports;
    };
    std::vector<E> thirty{E::PlanSet{1, 30}};
    for (int i = 0; i < 30; ++i)
        thirty.push_back(E::StepDone{1, i});
    thirty.push_back(E::PlanComplete{1});
    const std::vector<Story> stories{
        {"oversized", {{40, 40, thirty}}},
        {"repeated", {{3, 1, {E::PlanSet{1, 3}, E::StepDone{1, 0}}}, {3, 1, {}}}},
        {"done beyond total", {{5, 7, {E::PlanSet{1, 5}, E::StepDone{1, 0}, E::StepDone{1, 1}, E::StepDone{1, 2},
                                        E::StepDone{1, 3}, E::StepDone{1, 4}, E::PlanComplete{1}}},
                               {5, 5, {}}}},
        {"grown after completion",
         {{3, 3, {E::PlanSet{1, 3}, E::StepDone{1, 0}, E::StepDone{1, 1}, E::StepDone{1, 2}, E::PlanComplete{1}}},
          {4, 3, {E::PlanSet{1, 4}}},
          {4, 4, {E::StepDone{1, 3}, E::PlanComplete{1}}}}},
        {"empty plan", {{0, 0, {}}, {-3, 5, {}}}},
        {"going back is silent", {{4, 3, {E::PlanSet{1, 4}, E::StepDone{1, 0}, E::StepDone{1, 1}, E::StepDone{1, 2}}},
                                  {4, 1, {}}}},
    };
    for (const Story& story : stories) {
        CodingDesk desk;
        for (const Report& r : story.reports) {
            desk.world.claudePlan(1, r.total, r.done);
            EXPECT_EQ(desk.world.drainPlanEvents(), r.events) << story.name << " " << r.total << "/" << r.done;
        }
    }
}

TEST(CodingSession, HobbyJobsIgnorePlansAndContext)
{
    CodingDesk desk;
    desk.job().kind = Job::Kind::hobby;
    desk.world.claudePlan(1, 3, 3);
    desk.world.claudeContext(1, 99);
    EXPECT_TRUE(desk.world.drainPlanEvents().empty());
    EXPECT_EQ(desk.job().planTotal, 0);
}

TEST(CodingSession, MoodIsWaitingThenThinkingInItsWindow)
{
    CodingDesk desk;
    desk.world.claudeTool(1, ClaudeTool::look, "Read");
    EXPECT_EQ(desk.world.claudeMood(*desk.worker), std::nullopt);
    desk.world.clock += 5;
    EXPECT_EQ(desk.world.claudeMood(*desk.worker), ClaudeMood::thinking);
    desk.world.clock += 150;
    EXPECT_EQ(desk.world.claudeMood(*desk.worker), std::nullopt);
    desk.job().needsYou = true;
    EXPECT_EQ(desk.world.claudeMood(*desk.worker), ClaudeMood::waiting);
}

TEST(CodingSession, AMovedTerminalTakesTheWorkerAndItsTreeAlong)
{
    CodingDesk desk;
    desk.world.setEnvironment({screen0}, {window(7, {300, 100, 300, 300}), window(8, {600, 400, 200, 200})},
                              {std::nullopt});
    desk.job().windowID = 7;
    desk.job().label = "proj";
    desk.world.liveBonsai["proj"].windowID = 7;

    desk.world.moveClaudeSession(1, "proj", 99);  // no such window
    desk.world.moveClaudeSession(1, "proj", 7);   // already there
    EXPECT_EQ(desk.job().windowID, 7);
    EXPECT_TRUE(desk.world.drainBonsaiEvents().empty());

    desk.world.moveClaudeSession(1, "proj", 8);
    EXPECT_EQ(desk.job().windowID, 8);
    EXPECT_EQ(desk.world.liveBonsai["proj"].windowID, 8);
    const auto events = desk.world.drainBonsaiEvents();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back(), BonsaiEvent(BonsaiEvent::Moved{"proj", true}));
    // A working worker with a shelf on the new window floats over to it.
    if (desk.job().shelfSide) {
        EXPECT_EQ(desk.job().phase, Job::Phase::travel);
        EXPECT_EQ(desk.worker->activity, Activity::float_);
    }
}

TEST(CodingSession, CelebrationAroundAnUnknownIdDancesTheFirstCreature)
{
    CodingDesk desk;
    desk.worker->job.reset();
    auto far = addIdleCreature(desk.world, 2, {990, 0});
    far->groundOwner = -1;
    desk.world.celebrateAround(42);
    EXPECT_EQ(desk.worker->activity, Activity::dance);
    EXPECT_EQ(far->activity, Activity::idle);  // 590 pt away
}

}  // namespace
