#include "Engine/World.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

std::shared_ptr<Creature> makeCreature(std::int64_t id)
{
    return std::make_shared<Creature>(id, SpeciesInfo{}, Vec2{100, 0});
}

TEST(WorkState, NewJobStartsAtItsDocumentedValues)
{
    const Job job(Craft::garden, Job::Kind::hobby, 7, 99, 12.5);

    EXPECT_EQ(job.craft, Craft::garden);
    EXPECT_TRUE(job.isHobby());
    EXPECT_EQ(job.windowID, std::optional<std::int64_t>(7));
    EXPECT_EQ(job.seed, 99u);
    EXPECT_EQ(job.started, 12.5);

    EXPECT_EQ(job.rideUp, Ride::dandelion);
    EXPECT_EQ(job.propSide, 1);
    EXPECT_EQ(job.lastKnock, -1000000000);  // never knocked
    EXPECT_EQ(job.lastToolTime, -100);
    EXPECT_EQ(job.shelfStyle, ShelfStyle::plank);
    EXPECT_EQ(job.phase, Job::Phase::travel);
    EXPECT_EQ(job.weather, SessionWeather::clear);
    EXPECT_FALSE(job.lastTool.has_value());
    EXPECT_EQ(job.lastToolName, "");
    EXPECT_FALSE(job.shelfSide.has_value());
    EXPECT_FALSE(job.contextPct.has_value());
    EXPECT_FALSE(job.needsYou);
    EXPECT_EQ(job.beat(), 0);
}

TEST(WorkState, NewJobHasAWindowBoxWithThreeEmptySlots)
{
    const Job job(Craft::garden, Job::Kind::claude, std::nullopt, 1, 0);

    ASSERT_EQ(job.garden.plants.size(), 3u);
    for (const auto& slot : job.garden.plants)
        EXPECT_FALSE(slot.has_value());
    EXPECT_EQ(job.garden, GardenBox{});
}

TEST(WorkState, FinishedAndLeavingJobsCountAsFullyGrown)
{
    Job job(Craft::garden, Job::Kind::claude, std::nullopt, 1, 0);
    for (Job::Phase phase : {Job::Phase::finished, Job::Phase::leaving}) {
        job.phase = phase;
        EXPECT_EQ(job.progress(), 1) << static_cast<int>(phase);
    }
}

TEST(WorkState, RideListsForUpAndDown)
{
    EXPECT_EQ(Rides::up, (std::array{Ride::dandelion, Ride::dandelion, Ride::bounce}));
    EXPECT_EQ(Rides::down, (std::array{Ride::leaf, Ride::leaf, Ride::dandelion}));
}

// Every raw text names exactly its own case, case-sensitively.
TEST(WorkState, RawNamesRoundTrip)
{
    for (Ride r : {Ride::balloon, Ride::bubble, Ride::dandelion, Ride::umbrella, Ride::leaf, Ride::seed,
                   Ride::bounce})
        EXPECT_EQ(parseRide(name(r)), r) << name(r);
    for (ShelfStyle s : {ShelfStyle::plank, ShelfStyle::stone, ShelfStyle::leaf, ShelfStyle::cloud,
                         ShelfStyle::mushroom, ShelfStyle::branch, ShelfStyle::swing, ShelfStyle::basket,
                         ShelfStyle::carpet, ShelfStyle::treehouse, ShelfStyle::snail})
        EXPECT_EQ(parseShelfStyle(name(s)), s) << name(s);
    for (SessionWeather w : {SessionWeather::clear, SessionWeather::rain, SessionWeather::storm,
                             SessionWeather::sunny})
        EXPECT_EQ(parseSessionWeather(name(w)), w) << name(w);
    for (ClaudeTool t : {ClaudeTool::build, ClaudeTool::look, ClaudeTool::run, ClaudeTool::web, ClaudeTool::spawn,
                         ClaudeTool::plan, ClaudeTool::other})
        EXPECT_EQ(parseClaudeTool(name(t)), t) << name(t);
    for (Signal s : allSignals)
        EXPECT_EQ(parseSignal(name(s)), s) << name(s);
    EXPECT_EQ(parseCraft("garden"), Craft::garden);
    EXPECT_EQ(noun(Craft::garden), "window box");
    EXPECT_EQ(parseHideReason("manual"), HideReason::manual);
    EXPECT_EQ(parseHideReason("call"), HideReason::call);

    EXPECT_EQ(name(Ride::dandelion), "dandelion");
    EXPECT_EQ(name(ShelfStyle::treehouse), "treehouse");
    EXPECT_EQ(name(Signal::stretch), "stretch");

    for (std::string_view text : {"", "Pass", "snooze", "pass "})
        EXPECT_FALSE(parseSignal(text).has_value()) << text;
    EXPECT_FALSE(parseRide("Dandelion").has_value());
    EXPECT_FALSE(parseShelfStyle("boat").has_value());
    EXPECT_FALSE(parseHideReason("").has_value());
}

TEST(WorkState, SignalsAreListedInTheirStoredOrder)
{
    std::vector<std::string_view> names;
    for (Signal s : allSignals)
        names.push_back(name(s));
    EXPECT_EQ(names, (std::vector<std::string_view>{"pass", "fail", "done", "dance", "wave", "sleep", "wake",
                                                   "special", "water", "stretch"}));
}

TEST(WorkState, EventsCompareByCaseAndPayload)
{
    EXPECT_EQ(ClaudeWorkEvent(ClaudeWorkEvent::PlacedBlock{1, 2}), ClaudeWorkEvent(ClaudeWorkEvent::PlacedBlock{1, 2}));
    EXPECT_NE(ClaudeWorkEvent(ClaudeWorkEvent::PlacedBlock{1, 2}), ClaudeWorkEvent(ClaudeWorkEvent::PlacedBlock{1, 3}));
    EXPECT_NE(ClaudeWorkEvent(ClaudeWorkEvent::Look{1}), ClaudeWorkEvent(ClaudeWorkEvent::Run{1}));
    EXPECT_NE(ClaudePlanEvent(ClaudePlanEvent::Knocked{4}), ClaudePlanEvent(ClaudePlanEvent::Goodbye{4}));
    EXPECT_NE(PresenceEvent(PresenceEvent::Hide{HideReason::manual}),
              PresenceEvent(PresenceEvent::Hide{HideReason::call}));
}

TEST(WorkState, NewWorldHoldsNoWorkState)
{
    World world(42);
    EXPECT_TRUE(world.podPlacements.empty());
    EXPECT_TRUE(world.gardenSpots().empty());
    EXPECT_TRUE(world.claudeEvents.empty());
    EXPECT_TRUE(world.planEvents.empty());
    EXPECT_TRUE(world.workers().empty());
    EXPECT_FALSE(world.focusMode());
}

TEST(WorkState, GardenSpotsReadTheirStorage)
{
    World world(42);
    world.setGardenSpots({120, 480});
    EXPECT_EQ(world.gardenSpots(), (std::vector<double>{120, 480}));
    EXPECT_EQ(world._gardenSpots, (std::vector<double>{120, 480}));
}

TEST(WorkState, DrainsReturnEventsOnceInOrder)
{
    World world(42);
    world.claudeEvents.push_back(ClaudeWorkEvent::Look{3});
    world.claudeEvents.push_back(ClaudeWorkEvent::Weather{3, SessionWeather::storm});
    world.planEvents.push_back(ClaudePlanEvent::PlanSet{3, 5});
    world.planEvents.push_back(ClaudePlanEvent::StepDone{3, 0});

    EXPECT_EQ(world.drainClaudeEvents(), (std::vector<ClaudeWorkEvent>{
                                             ClaudeWorkEvent::Look{3},
                                             ClaudeWorkEvent::Weather{3, SessionWeather::storm},
                                         }));
    EXPECT_TRUE(world.drainClaudeEvents().empty());
    EXPECT_EQ(world.drainPlanEvents(), (std::vector<ClaudePlanEvent>{
                                           ClaudePlanEvent::PlanSet{3, 5},
                                           ClaudePlanEvent::StepDone{3, 0},
                                       }));
    EXPECT_TRUE(world.drainPlanEvents().empty());
}

TEST(WorkState, WorkersAreTheCreaturesWithAJobInOrder)
{
    World world(42);
    for (std::int64_t id : {5, 2, 9})
        world.creatures.push_back(makeCreature(id));
    world.creatures[0]->job = Job(Craft::garden, Job::Kind::claude, 1, 1, 0);
    world.creatures[2]->job = Job(Craft::garden, Job::Kind::hobby, std::nullopt, 2, 0);

    std::vector<std::int64_t> ids;
    for (Creature* c : world.workers())
        ids.push_back(c->id);
    EXPECT_EQ(ids, (std::vector<std::int64_t>{5, 9}));
}

TEST(WorkState, FocusModeIsTheCalmFlag)
{
    World world(42);
    world.setFocusMode(true);
    EXPECT_TRUE(world.calm);
    EXPECT_TRUE(world.focusMode());
    world.setFocusMode(true);
    EXPECT_TRUE(world.calm);
    world.setFocusMode(false);
    EXPECT_FALSE(world.calm);
    world.calm = true;
    EXPECT_TRUE(world.focusMode());
}

TEST(CareState, NewPresenceTrackerIsShownAndPresent)
{
    const PresenceTracker tracker;
    EXPECT_EQ(tracker.awayAfter, 300);
    EXPECT_EQ(tracker.callGrace, 8);
    EXPECT_FALSE(tracker.hidden.has_value());
    EXPECT_FALSE(tracker.isHidden());
    EXPECT_FALSE(tracker.isAway);
    EXPECT_FALSE(tracker.callEndedAt.has_value());

    EXPECT_TRUE(PresenceInput{}.hideDuringCalls);
}

TEST(CareState, FocusRunPlansAtLeastOneMinute)
{
    struct Case { double minutes; double planned; };
    for (Case c : {Case{25, 1500}, Case{0.25, 60}, Case{0, 60}, Case{1, 60}, Case{1.5, 90}}) {
        const FocusRun run(c.minutes, 3);
        EXPECT_EQ(run.planned, c.planned) << c.minutes;
        EXPECT_EQ(run.kind, 3);
        EXPECT_EQ(run.elapsed, 0);
        EXPECT_FALSE(run.isDistracted());
    }
}

TEST(CareState, FocusRunDerivesFocusFromItsCounters)
{
    FocusRun run(25, 0);
    EXPECT_EQ(run.focusShare(), 1);  // nothing elapsed yet

    run.elapsed = 100;
    run.distractedFor = 30;
    EXPECT_EQ(run.focused(), 70);
    EXPECT_DOUBLE_EQ(run.focusShare(), 0.7);

    run.distractedFor = 130;  // never below zero
    EXPECT_EQ(run.focused(), 0);

    run.currentDistraction = 0.5;
    EXPECT_TRUE(run.isDistracted());
}

TEST(CareState, DailyCareKnowsWhetherItWasFedToday)
{
    DailyCare care;
    EXPECT_FALSE(care.fedToday("2024-03-02"));
    EXPECT_FALSE(care.fedToday(""));  // never fed is not the empty day
    care.lastFed = "2024-03-02";
    EXPECT_TRUE(care.fedToday("2024-03-02"));
    EXPECT_FALSE(care.fedToday("2024-03-03"));
}

TEST(CareState, FocusLogMinutesOfADay)
{
    FocusLog log;
    log.minutesByDay["2024-03-01"] = 25.5;
    EXPECT_EQ(log.minutes("2024-03-01"), 25.5);
    EXPECT_EQ(log.minutes("2024-03-02"), 0);
}

}  // namespace
