#include "Garden/Garden.h"
#include "Moss/Overgrowth.h"
#include "TestSpecies.h"
#include "Engine/World.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

template <class Event, class Drain>
void expectDrainsOnceInOrder(std::vector<Event>& queue, std::vector<Event> queued, Drain drain)
{
    queue = queued;
    EXPECT_EQ(drain(), queued);
    EXPECT_TRUE(queue.empty());
    EXPECT_TRUE(drain().empty());
}

}  // namespace

// ---- World state ----

TEST(MossWorldState, NewWorldIsCaredForAndHoldsItsTimers)
{
    World world(42);
    EXPECT_EQ(world.mossCare, 1);  // not thirsty at start
    EXPECT_EQ(world.mossMinutes, 0);
    EXPECT_EQ(world.nextSproutAt, 30);
    EXPECT_EQ(world.nextMossTaskAt, 60);
    EXPECT_EQ(world.lastVineBuild, -10);
    EXPECT_EQ(World::sproutLimit, 7);

    EXPECT_EQ(world.nextPadID, 0);
    EXPECT_EQ(world.nextPatchID, 0);
    EXPECT_EQ(world.nextSproutID, 0);
    EXPECT_EQ(world.houseDaisies, 0);
    EXPECT_EQ(world.houseDaisiesDay, 0);
    EXPECT_EQ(world.wishes, 0);
    EXPECT_EQ(world.testMood, 0);
    EXPECT_FALSE(world.winFlagsChanged);
    EXPECT_FALSE(world.picnic);
    EXPECT_FALSE(world.blanket);

    EXPECT_TRUE(world.strandGrowth.empty());
    EXPECT_TRUE(world.mossVines.empty());
    EXPECT_TRUE(world.mossPads.empty());
    EXPECT_TRUE(world.mossBridges.empty());
    EXPECT_TRUE(world.mossPatches.empty());
    EXPECT_TRUE(world.mossPadSurfaces.empty());
    EXPECT_TRUE(world.sprouts.empty());
    EXPECT_TRUE(world.sproutWatered.empty());
    EXPECT_TRUE(world.pendingSeeds.empty());
    EXPECT_TRUE(world.winFlags.empty());
    EXPECT_TRUE(world.summarySigns.empty());
    EXPECT_TRUE(world.mossEvents.empty());
    EXPECT_TRUE(world.sproutEvents.empty());
    EXPECT_TRUE(world.gardenEvents.empty());
}

TEST(MossWorldState, EachDrainReturnsItsEventsOnceInOrder)
{
    World world(42);
    expectDrainsOnceInOrder(world.mossEvents,
                            {MossEvent::PadLost{{12, 300}}, MossEvent::Planted{3, 1}, MossEvent::Climbing{2}},
                            [&] { return world.drainMossEvents(); });
    expectDrainsOnceInOrder(world.sproutEvents,
                            {SproutEvent::SeedsBlown{{5, 6}, -1, std::nullopt},
                             SproutEvent::Gave{MossSprout::Kind::daisy, 1, 2}},
                            [&] { return world.drainSproutEvents(); });
    expectDrainsOnceInOrder(world.gardenEvents,
                            {GardenEvent::StretchBreak{{}}, GardenEvent::FriendSeed{std::nullopt},
                             GardenEvent::FlagPlanted{{40, 500}, 3}},
                            [&] { return world.drainGardenEvents(); });
}

TEST(MossWorldState, WishesAreCappedAtThree)
{
    World world(42);
    const std::int64_t expected[] = {1, 2, 3, 3};
    for (std::int64_t wishes : expected) {
        world.makeWish();
        EXPECT_EQ(world.wishes, wishes);
    }
}

// ---- Errands ----

TEST(MossErrands, KindsCompareByCaseAndPayload)
{
    // The errand the ask menu hands out: a gift to nobody.
    const MossTask gift{.kind = MossTask::Kind::Gift{-1, MossSprout::Kind::berries}, .started = 12};
    EXPECT_FALSE(gift.acting);
    EXPECT_EQ(gift.actUntil, 0);
    ASSERT_NE(gift.kind.as<MossTask::Kind::Gift>(), nullptr);
    EXPECT_EQ(gift.kind.as<MossTask::Kind::Gift>()->to, -1);

    EXPECT_NE(MossTask::Kind(MossTask::Kind::Gift{-1, MossSprout::Kind::berries}),
              MossTask::Kind(MossTask::Kind::Gift{-1, MossSprout::Kind::daisy}));
    // Same payload, different case.
    EXPECT_NE(MossTask::Kind(MossTask::Kind::Sprout{3}), MossTask::Kind(MossTask::Kind::Firefly{3}));
    EXPECT_NE(MossTask::Kind(MossTask::Kind::Prune{"w4l"}), MossTask::Kind(MossTask::Kind::Slide{"w4l"}));
    EXPECT_EQ(MossTask::Kind(MossTask::Kind::FlowerBox{}), MossTask::Kind(MossTask::Kind::FlowerBox{}));
}

TEST(MossErrands, AnErrandWithoutFootingEndsQuietlyAndDropsTheItem)
{
    World world(42);  // no surfaces: nothing supports the creature
    Creature c(1, TestSpecies::basic(), {100, 0});
    c.mossTask = MossTask{.kind = MossTask::Kind::Plant{7, 40}, .started = 0};
    c.carrying = "sprout";
    c.activity = Activity::walk;
    c.animTime = 0.7;

    world.mossDecide(c);

    EXPECT_FALSE(c.mossTask);
    EXPECT_FALSE(c.carrying);
    EXPECT_EQ(c.activity, Activity::idle);
    EXPECT_EQ(c.timer, 0.3);
    EXPECT_EQ(c.animTime, 0);
}

// ---- Beds and moss geometry ----

TEST(MossBeds, BedIsTheLeftEndAndHeightOfAFloorOrWindowTop)
{
    World world(42);
    world.screens = {{0, 0, 1440, 900}, {1440, 100, 1920, 1080}};
    world.windows[7] = {100, 200, 400, 300};

    struct Case {
        std::int64_t owner;
        std::optional<BedLine> bed;
    };
    const Case cases[] = {
        {-1, BedLine{0, 0}},
        {-2, BedLine{1440, 100}},
        {-3, std::nullopt},  // no third screen
        {7, BedLine{100, 500}},
        {8, std::nullopt},  // closed window
        {-1000, std::nullopt},  // a creature's head is no bed
        {-462001, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(world.bed(c.owner), c.bed) << "owner " << c.owner;
}

TEST(MossBeds, FloorMossGrowsFromBothEndsBetweenSixAndThirtyTwoPercent)
{
    World world(42);
    world.screens = {{100, 0, 1000, 800}};

    struct Case {
        double minutes;
        double fraction;  // 0: no spans
    };
    const Case cases[] = {{14.99, 0}, {15, 0.06}, {20, 0.06}, {67, 0.2}, {98.2, 0.32}, {300, 0.32}};
    for (const Case& c : cases) {
        world.mossMinutes = c.minutes;
        const auto spans = world.floorMoss(0);
        if (c.fraction == 0) {
            EXPECT_TRUE(spans.empty()) << c.minutes;
            continue;
        }
        ASSERT_EQ(spans.size(), 2u) << c.minutes;
        const double w = c.fraction * 1000;
        EXPECT_DOUBLE_EQ(spans[0].lo, 100) << c.minutes;
        EXPECT_DOUBLE_EQ(spans[0].hi, 100 + w) << c.minutes;
        EXPECT_DOUBLE_EQ(spans[1].lo, 1100 - w) << c.minutes;
        EXPECT_DOUBLE_EQ(spans[1].hi, 1100) << c.minutes;
    }
    world.mossMinutes = 100;
    EXPECT_TRUE(world.floorMoss(1).empty());
    EXPECT_TRUE(world.floorMoss(-1).empty());
}

TEST(MossBeds, BedSurfaceIsOnlyAFloorOrWindowTopOfThatOwner)
{
    using Kind = Surface::Kind;
    World world(42);
    const Surface ledge{7, Kind::windowLedge, 450, 100, 500};
    const Surface top{7, Kind::windowTop, 500, 100, 300};
    const Surface otherTop{8, Kind::windowTop, 500, 280, 600};
    const Surface floor{-1, Kind::floor, 0, 0, 1440};
    world.surfaces = {ledge, top, otherTop, floor};

    EXPECT_EQ(world.bedSurface(7, 150), top);
    EXPECT_EQ(world.bedSurface(7, 100), top);  // ends included
    EXPECT_EQ(world.bedSurface(7, 300), top);
    EXPECT_EQ(world.bedSurface(7, 301), std::nullopt);  // only the ledge reaches there
    EXPECT_EQ(world.bedSurface(8, 290), otherTop);
    EXPECT_EQ(world.bedSurface(-1, 700), floor);
    EXPECT_EQ(world.bedSurface(9, 150), std::nullopt);
}

TEST(MossBeds, PadOwnersAreTheirOwnRangeNotTheBridges)
{
    struct Case {
        std::optional<std::int64_t> owner;
        bool pad;
    };
    const Case cases[] = {
        {std::nullopt, false}, {-462000, true},  {-462001, true},  {-464899, true},
        {-464900, false},      {-461999, false}, {-468000, false}, {7, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(World::isMossPadOwner(c.owner), c.pad) << c.owner.value_or(0);
}
