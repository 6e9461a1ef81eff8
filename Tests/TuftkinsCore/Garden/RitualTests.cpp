#include "Moss/MossDesk.h"

#include "Engine/World.h"
#include "Garden/Garden.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// 2023-11-14 22:13:20 UTC; local day 19675.
constexpr double ritualWall = 1700000000;
constexpr std::int64_t ritualDay = 19675;

// A worker at x on the top of window 1 (x 100 to 700, top 500), its job
// beside that window.
Creature& flagWorker(MossDesk& desk, double x, std::int64_t id = 1)
{
    Creature& c = desk.standing({x, 500}, 1, id);
    c.job = Job(Craft::garden, Job::Kind::claude, 1, 7, 0);
    c.job->phase = Job::Phase::working;
    return c;
}

std::vector<double> flagOffsets(const World& world)
{
    std::vector<double> out;
    for (const WinFlag& f : world.winFlags)
        out.push_back(f.offset);
    return out;
}

}  // namespace

// ---- Window flags ----

TEST(WindowFlags, PlantedBesideTheWorkerAndSpacedApart)
{
    MossDesk desk(0, {MossDesk::plain(1, {100, 400, 600, 100})});
    desk.world.wallClock = ritualWall;
    Creature& worker = flagWorker(desk, 600);                                // right of the centre: flags go left
    desk.world.winFlags = {{9, 470, ritualDay, 0}, {1, 478, ritualDay, 2}};  // another window's flag is no obstacle

    desk.world.plantWinFlag(worker.id);
    desk.world.plantWinFlag(worker.id);
    desk.world.plantWinFlag(worker.id);
    EXPECT_EQ(flagOffsets(desk.world), (std::vector<double>{470, 478, 457, 444, 431}));
    desk.world.winFlags.erase(desk.world.winFlags.begin(), desk.world.winFlags.begin() + 2);
    for (const WinFlag& f : desk.world.winFlags) {
        EXPECT_EQ(f.windowID, 1);
        EXPECT_EQ(f.day, ritualDay);
        EXPECT_GE(f.tint, 0);
        EXPECT_LT(f.tint, 5);
    }
    const auto events = desk.world.drainGardenEvents();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0], GardenEvent(GardenEvent::FlagPlanted{{557, 500}, worker.id}));
}

TEST(WindowFlags, TwelveADayPerWindowAndYesterdaysDoNotCount)
{
    MossDesk desk(0, {MossDesk::plain(1, {100, 400, 600, 100})});
    desk.world.wallClock = ritualWall;
    Creature& worker = flagWorker(desk, 150);
    desk.world.winFlags.push_back({1, 300, ritualDay - 1, 0});  // yesterday's

    for (int i = 0; i < 13; ++i)
        desk.world.plantWinFlag(worker.id);
    EXPECT_EQ(desk.world.winFlags.size(), 13u);  // yesterday's and twelve of today's; the 13th refused
    EXPECT_EQ(desk.world.drainGardenEvents().size(), 12u);

    desk.world.tidyWinFlags();
    EXPECT_EQ(desk.world.winFlags.size(), 12u);
    EXPECT_TRUE(desk.world.winFlagsChanged);
}

TEST(WindowFlags, ANarrowWindowKeepsItsFlagsEighteenPointsInside)
{
    MossDesk desk(0, {MossDesk::plain(1, {100, 400, 60, 100})});
    desk.world.wallClock = ritualWall;
    Creature& worker = flagWorker(desk, 110);
    for (int i = 0; i < 4; ++i)
        desk.world.plantWinFlag(worker.id);
    for (double offset : flagOffsets(desk.world)) {
        EXPECT_GE(offset, 18);
        EXPECT_LE(offset, 42);
    }
    EXPECT_EQ(desk.world.winFlags.back().offset, 42);
}

TEST(WindowFlags, NothingWithoutAWindowAndClosedWindowsLoseTheirFlags)
{
    MossDesk desk(0, {MossDesk::plain(1, {100, 400, 600, 100}), MossDesk::plain(2, {800, 100, 300, 300})});
    desk.world.wallClock = ritualWall;
    Creature& onFloor = desk.standing({50, 0}, -1, 5);
    desk.world.plantWinFlag(onFloor.id);
    desk.world.plantWinFlag(42);  // nobody
    EXPECT_TRUE(desk.world.winFlags.empty());

    // Without a job the window is the one it stands on.
    Creature& onTop = desk.standing({900, 400}, 2, 6);
    desk.world.plantWinFlag(onTop.id);
    ASSERT_EQ(desk.world.winFlags.size(), 1u);
    EXPECT_EQ(desk.world.winFlags[0].windowID, 2);

    desk.setWindows({MossDesk::plain(1, {100, 400, 600, 100})});
    desk.world.tidyWinFlags();
    EXPECT_TRUE(desk.world.winFlags.empty());
}

// X gives a closed window's id to the next window it makes: the flags go
// when their window closes, not at the next tidying, so the new window never
// shows them.
TEST(WindowFlags, AWindowThatReusesAClosedWindowsIdStartsWithoutItsFlags)
{
    MossDesk desk(0, {MossDesk::plain(1, {100, 400, 600, 100}), MossDesk::plain(2, {800, 100, 300, 300})});
    desk.world.wallClock = ritualWall;
    desk.world.plantWinFlag(flagWorker(desk, 600).id);
    desk.world.plantWinFlag(desk.standing({900, 400}, 2, 6).id);
    ASSERT_EQ(desk.world.winFlags.size(), 2u);
    desk.world.winFlagsChanged = false;

    desk.setWindows({MossDesk::plain(1, {100, 400, 600, 100})});
    desk.setWindows({MossDesk::plain(1, {100, 400, 600, 100}), MossDesk::plain(2, {300, 100, 500, 200})});
    ASSERT_EQ(desk.world.winFlags.size(), 1u);
    EXPECT_EQ(desk.world.winFlags[0].windowID, 1);
    EXPECT_TRUE(desk.world.winFlagsChanged) << "the change is saved";
}

// ---- Picnics ----

TEST(Picnics, TheHostOnTheFloorSeatsTheTwoNearestGuests)
{
    MossDesk desk(0, {MossDesk::plain(1, {100, 400, 600, 100})});
    Creature& onWindow = desk.standing({300, 500}, 1);
    Creature& host = desk.standing({20, 0});
    Creature& far = desk.standing({400, 0});
    Creature& near = desk.standing({120, 0});
    Creature& nearer = desk.standing({60, 0});
    desk.world.clock = 10;

    ASSERT_TRUE(desk.world.startPicnic());
    ASSERT_TRUE(desk.world.picnic);
    EXPECT_EQ(*desk.world.picnic, (BlanketSpot{-1, 50, 0, 160}));  // 50 points inside the floor's end
    EXPECT_EQ(desk.world.drainGardenEvents(), (std::vector<GardenEvent>{GardenEvent::PicnicStarted{{50, 0}}}));

    const auto seat = [](const Creature& c) -> std::optional<double> {
        if (!c.mossTask)
            return std::nullopt;
        return c.mossTask->kind.as<MossTask::Kind::Picnic>()->seat;
    };
    EXPECT_EQ(seat(host), 28);
    EXPECT_EQ(seat(nearer), 72);
    EXPECT_EQ(seat(near), 94);
    EXPECT_EQ(seat(far), std::nullopt);
    EXPECT_EQ(seat(onWindow), std::nullopt);
    EXPECT_EQ(host.activity, Activity::walk);
    EXPECT_EQ(host.targetX, 28);

    EXPECT_FALSE(desk.world.startPicnic());  // one at a time
}

TEST(Picnics, SleepersAndTheBusyStayOutAndAloneIsFine)
{
    MossDesk desk;
    EXPECT_FALSE(desk.world.startPicnic());  // nobody at all
    Creature& sleeper = desk.standing({300, 0});
    sleeper.activity = Activity::sleep;
    Creature& worker = desk.standing({310, 0});
    worker.job = Job(Craft::garden, Job::Kind::hobby, std::nullopt, 1, 0);
    Creature& onHead = desk.standing({320, 40}, -1000 - worker.id);
    EXPECT_FALSE(desk.world.startPicnic());

    Creature& loner = desk.standing({1430, 0});
    ASSERT_TRUE(desk.world.startPicnic());
    EXPECT_EQ(desk.world.picnic->x, 1390);
    EXPECT_EQ(loner.mossTask->kind.as<MossTask::Kind::Picnic>()->seat, 1368);
    EXPECT_FALSE(sleeper.mossTask);
    EXPECT_FALSE(onHead.mossTask);
}

TEST(Picnics, GuestsSitWhileItLastsAndLeaveWithAReactAfterwards)
{
    MossDesk desk;
    Creature& guest = desk.standing({100, 0});
    ASSERT_TRUE(desk.world.startPicnic());
    MossTask task = *guest.mossTask;

    desk.world.picnicDecide(guest, task, 150);  // not there yet
    EXPECT_EQ(guest.activity, Activity::walk);
    EXPECT_EQ(guest.targetX, 150);

    guest.pos.x = 72;
    desk.world.picnicDecide(guest, task, 75);  // seated: faces the blanket
    EXPECT_EQ(guest.facing, 1);
    EXPECT_TRUE(guest.activity == Activity::idle || guest.activity == Activity::react);
    EXPECT_TRUE(guest.mossTask);

    desk.world.clock = desk.world.picnic->until;
    desk.world.picnicDecide(guest, task, 75);
    EXPECT_FALSE(guest.mossTask);
    EXPECT_EQ(guest.activity, Activity::react);

    desk.world.clock += 5;
    desk.world.updateGarden2(0.01);
    EXPECT_TRUE(desk.world.picnic);  // kept until five seconds past its end
    desk.world.clock += 0.01;
    desk.world.updateGarden2(0.01);
    EXPECT_FALSE(desk.world.picnic);
}

TEST(Picnics, ThePartyWalksToItsSeatsAndGoesWhenTheTimeIsUp)
{
    MossDesk desk;
    Creature& host = desk.standing({300, 0});
    Creature& guest = desk.standing({420, 0});
    ASSERT_TRUE(desk.world.startPicnic());
    for (int i = 0; i < 80; ++i)
        desk.world.step(0.05);
    EXPECT_NEAR(host.pos.x, 278, 6);
    EXPECT_NEAR(guest.pos.x, 322, 6);
    EXPECT_TRUE(host.mossTask);
    EXPECT_TRUE(guest.mossTask);
    EXPECT_NE(host.activity, Activity::walk);

    desk.world.clock = desk.world.picnic->until;
    // Each leaves at its next decision; a game of tag may delay that.
    for (int i = 0; i < 400 && (host.mossTask || guest.mossTask); ++i)
        desk.world.step(0.05);
    EXPECT_FALSE(host.mossTask);
    EXPECT_FALSE(guest.mossTask);
    for (int i = 0; i < 120 && desk.world.picnic; ++i)
        desk.world.step(0.05);
    EXPECT_FALSE(desk.world.picnic);  // cleared five seconds after its end
}

// ---- Bedtime blanket ----

TEST(BedtimeBlanket, TheNearestCarrierLaysItDownWhereItArrives)
{
    MossDesk desk;
    Creature& flier = desk.standing({500, 0});
    flier.activity = Activity::fly;
    Creature& first = desk.standing({300, 0});
    Creature& second = desk.standing({700, 0});  // as near as the first
    Creature& sleeper = desk.standing({1000, 0});
    sleeper.activity = Activity::sleep;  // may carry a blanket, but is farther

    ASSERT_TRUE(desk.world.bringBlanket(500));
    ASSERT_TRUE(first.mossTask);
    EXPECT_EQ(first.mossTask->kind, MossTask::Kind(MossTask::Kind::Blanket{500}));
    EXPECT_EQ(first.carrying, "blanket");
    EXPECT_FALSE(second.mossTask);

    const Surface floor = *desk.world.supportingSurface(first);
    MossTask task = *first.mossTask;
    desk.world.blanketDecide(first, task, 500, floor);
    EXPECT_EQ(first.activity, Activity::walk);

    first.pos.x = 495;
    first.facing = 1;
    desk.world.clock = 20;
    desk.world.blanketDecide(first, task, 500, floor);
    EXPECT_FALSE(first.mossTask);
    EXPECT_FALSE(first.carrying);
    EXPECT_EQ(first.activity, Activity::yawn);
    EXPECT_EQ(desk.world.blanket, (BlanketSpot{-1, 511, 0, 110}));
    EXPECT_EQ(desk.world.drainGardenEvents(),
              (std::vector<GardenEvent>{GardenEvent::BlanketGiven{{495, 0}, first.id}}));

    desk.world.clock = 110.01;
    desk.world.updateGarden2(0.01);
    EXPECT_FALSE(desk.world.blanket);
}

TEST(BedtimeBlanket, ATargetOffItsSurfaceIsLaidDownOnTheSpotAndNobodyMeansNo)
{
    MossDesk desk(0, {MossDesk::plain(1, {100, 400, 600, 100})});
    EXPECT_FALSE(desk.world.bringBlanket(0));
    Creature& carrier = desk.standing({300, 500}, 1);
    ASSERT_TRUE(desk.world.bringBlanket(5));
    const double target = carrier.mossTask->kind.as<MossTask::Kind::Blanket>()->x;
    const Surface top = *desk.world.supportingSurface(carrier);
    EXPECT_EQ(target, top.minX + 20);

    // A target beyond the end of the surface it now stands on.
    carrier.facing = -1;
    MossTask task = *carrier.mossTask;
    desk.world.blanketDecide(carrier, task, 900, top);
    EXPECT_EQ(desk.world.blanket, (BlanketSpot{1, 284, top.y, 90}));

    desk.world.setCompact(true);
    EXPECT_FALSE(desk.world.bringBlanket(0));
}

// ---- Upkeep and small rituals ----

TEST(GardenUpkeep, MoodFadesSignsExpireAndFlagsAreTidiedOnTheHalfMinute)
{
    MossDesk desk;
    desk.world.testMood = 1;
    desk.world.updateGarden2(3600);
    EXPECT_NEAR(desk.world.testMood, 0.61, 0.01);
    desk.world.updateGarden2(3600);
    EXPECT_NEAR(desk.world.testMood, 0.37, 0.01);

    desk.world.winFlags.push_back({77, 20, 0, 1});  // a closed window's flag
    desk.world.summarySigns[1] = {"done", 31};
    desk.world.clock = 31.5;  // not a multiple of 30: flags stay
    desk.world.updateGarden2(0.01);
    EXPECT_EQ(desk.world.winFlags.size(), 1u);
    EXPECT_TRUE(desk.world.summarySigns.empty());

    desk.world.clock = 60.7;
    desk.world.updateGarden2(0.01);
    EXPECT_TRUE(desk.world.winFlags.empty());
}

TEST(SummarySigns, TrimmedCutAndReplaced)
{
    MossDesk desk;
    Creature& worker = desk.standing({100, 0});
    desk.world.claudeSummary(worker.id, "   \n\t ");
    EXPECT_TRUE(desk.world.summarySigns.empty());
    desk.world.claudeSummary(99, "nobody");
    EXPECT_TRUE(desk.world.summarySigns.empty());

    std::string longText(200, 'a');
    longText.replace(60, 2, "é");  // a two-byte character must not be split
    desk.world.claudeSummary(worker.id, "  " + longText + "\n");
    const std::string shown = *desk.world.summarySign(worker);
    EXPECT_EQ(shown, longText.substr(0, 65));  // 64 characters, 65 bytes

    desk.world.clock = 10;
    desk.world.claudeSummary(worker.id, "Fixed the build");
    EXPECT_EQ(desk.world.summarySigns[worker.id], (SummarySign{"Fixed the build", 24}));
}

TEST(FriendSeeds, GrowOnAWideWindowTopNearTheCarrier)
{
    MossDesk desk(0, {MossDesk::plain(1, {100, 400, 80, 100}), MossDesk::plain(2, {600, 300, 400, 100}),
                      MossDesk::plain(3, {1100, 200, 300, 100})});
    desk.world.wallClock = ritualWall;
    Creature& carrier = desk.standing({140, 500}, 1);  // beside the narrow window

    ASSERT_TRUE(desk.world.friendSeed(0xFF00AA, carrier.id));
    ASSERT_EQ(desk.world.sprouts.size(), 1u);
    const MossSprout& s = desk.world.sprouts[0];
    EXPECT_EQ(s.kind, MossSprout::Kind::friendBloom);
    EXPECT_EQ(s.windowID, 2);
    const Surface top = *desk.world.bedSurface(2, 700);
    EXPECT_EQ(desk.world.sproutX(s), top.minX + 26);  // pulled inside the window top
    EXPECT_EQ(s.growth, 0.3);
    EXPECT_EQ(s.tint, 0xFF00AAu);
    EXPECT_EQ(s.day, ritualDay);
    EXPECT_EQ(s.id, desk.world.nextSproutID);
    EXPECT_EQ(desk.world.drainGardenEvents(), std::vector<GardenEvent>{GardenEvent::FriendSeed{carrier.id}});
    EXPECT_EQ(desk.world.drainSproutEvents().size(), 1u);

    ASSERT_TRUE(desk.world.friendSeed(0x8FD3FF, std::nullopt));
    const double x = desk.world.sproutX(desk.world.sprouts[1]);
    const Surface bed = *desk.world.bedSurface(desk.world.sprouts[1].windowID, x);
    EXPECT_GE(x, bed.minX + 30);
    EXPECT_LE(x, bed.maxX - 30);
}

TEST(FriendSeeds, NoWideWindowNoSeed)
{
    MossDesk desk(0, {MossDesk::plain(1, {100, 400, 80, 100})});
    EXPECT_FALSE(desk.world.friendSeed(0x8FD3FF, std::nullopt));
    EXPECT_TRUE(desk.world.sprouts.empty());
    EXPECT_TRUE(desk.world.drainGardenEvents().empty());
}

TEST(StretchBreak, UpToThreeFreeCreaturesReactAndTheFirstDances)
{
    MossDesk desk;
    desk.world.stretchBreak();
    EXPECT_EQ(desk.world.drainGardenEvents(), std::vector<GardenEvent>{GardenEvent::StretchBreak{{}}});

    for (int i = 0; i < 5; ++i)
        desk.standing({100.0 + 200 * i, 0});
    Creature& falling = desk.standing({50, 300});
    falling.activity = Activity::airborne;
    falling.groundOwner.reset();
    desk.world.stretchBreak();
    const auto events = desk.world.drainGardenEvents();
    ASSERT_EQ(events.size(), 1u);
    const auto& ids = events[0].as<GardenEvent::StretchBreak>()->ids;
    ASSERT_EQ(ids.size(), 3u);
    EXPECT_EQ(desk.world.creature(ids[0])->activity, Activity::dance);
    for (std::size_t i = 1; i < ids.size(); ++i) {
        EXPECT_NE(ids[i], falling.id);
        const Creature& c = *desk.world.creature(ids[i]);
        EXPECT_TRUE(c.activity == Activity::react || c.activity == Activity::dance);  // or invited to dance
    }
}

TEST(Duck, GoesHomeWithOneCheerAfterTheFirstSuccess)
{
    MossDesk desk;
    Creature& worker = desk.standing({100, 0});
    worker.job = Job(Craft::garden, Job::Kind::claude, std::nullopt, 1, 0);
    worker.job->phase = Job::Phase::working;

    desk.world.duckAfterSuccess(worker, *worker.job);
    EXPECT_TRUE(desk.world.drainGardenEvents().empty());

    worker.job->duckOut = true;
    EXPECT_TRUE(desk.world.duckOut(worker));
    desk.world.duckAfterSuccess(worker, *worker.job);
    desk.world.duckAfterSuccess(worker, *worker.job);
    EXPECT_EQ(desk.world.drainGardenEvents(), std::vector<GardenEvent>{GardenEvent::DuckCheer{worker.id}});
    EXPECT_FALSE(desk.world.duckOut(worker));
    EXPECT_EQ(worker.activity, Activity::react);
}
