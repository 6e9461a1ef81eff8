#include "Moss/MossDesk.h"

#include <gtest/gtest.h>

namespace {

// Window 1's top runs from x 300 to 800 at y 500.
struct SproutDesk : MossDesk {
    explicit SproutDesk(double minutes = 100) : MossDesk(minutes, {plain(1, {300, 100, 500, 400})})
    {
        world.clock = 1000;
    }
    MossSprout& add(MossSprout::Kind kind, std::int64_t owner, double offset, double growth)
    {
        MossSprout s;
        s.id = ++world.nextSproutID;
        s.kind = kind;
        s.windowID = owner;
        s.offset = offset;
        s.growth = growth;
        if (growth >= 1)
            s.ripeAt = world.clock;
        world.sprouts.push_back(s);
        return world.sprouts.back();
    }
    template <class Case>
    std::vector<Case> sproutEventsOf()
    {
        std::vector<Case> out;
        for (const SproutEvent& e : world.sproutEvents)
            if (const Case* c = e.as<Case>())
                out.push_back(*c);
        return out;
    }
};

constexpr double sproutDay = 86400;

}  // namespace

// ---- Coming up, growing, wilting ----

TEST(Sprouts, HowManyComeUpByThemselvesFollowsTheMinutes)
{
    struct Case {
        double minutes;
        std::size_t most;
    };
    for (const Case& k : {Case{79, 3}, Case{80, 4}, Case{160, 6}, Case{200, 7}, Case{300, 7}}) {
        SproutDesk desk(k.minutes);
        World& world = desk.world;
        for (int i = 0; i < 200; ++i) {
            world.nextSproutAt = 0;
            world.updateSprouts(0);
        }
        EXPECT_EQ(world.sprouts.size(), k.most) << k.minutes;
        for (const MossSprout& s : world.sprouts) {
            EXPECT_EQ(s.growth, 0.02);
            EXPECT_FALSE(s.ripeAt);
        }
        EXPECT_EQ(desk.sproutEventsOf<SproutEvent::Sprouted>().size(), k.most);
        EXPECT_TRUE(world.sproutNow(std::nullopt, true));  // on command, past the limit
        EXPECT_EQ(world.sprouts.size(), k.most + 1);
    }
    SproutDesk young(11.9);
    young.world.nextSproutAt = 0;
    young.world.updateSprouts(0);
    EXPECT_TRUE(young.world.sprouts.empty());
}

TEST(Sprouts, NewSproutsKeepFortyPointsApartAndClearOfTheWindowCorners)
{
    SproutDesk desk(300);
    World& world = desk.world;
    for (int i = 0; i < 300; ++i) {
        world.nextSproutAt = 0;
        world.updateSprouts(0);
        if (world.sprouts.size() == 7)
            world.sprouts.erase(world.sprouts.begin());
    }
    for (const MossSprout& a : world.sprouts) {
        if (a.windowID == 1) {
            EXPECT_TRUE(a.offset > 26 && a.offset < 474) << a.offset;
        }
        for (const MossSprout& b : world.sprouts)
            if (a.id != b.id && a.windowID == b.windowID) {
                EXPECT_GE(std::abs(a.offset - b.offset), 40);
            }
    }
}

TEST(Sprouts, GrowFasterOnABusyDayAndNotAtAllWhenTheMossIsThirsty)
{
    struct Case {
        bool busy;
        double care;
        double growth;
    };
    const Case cases[] = {{false, 1, 0.02 + 1.2 / 160}, {true, 1, 0.02 + 1.2 / 70}, {false, 0.5, 0.02 + 0.9 / 160},
                          {false, 0.34, 0.02}};
    for (const Case& k : cases) {
        SproutDesk desk;
        World& world = desk.world;
        world.dayFollowsClaude = k.busy;
        world.claudeAround = false;
        world.mossCare = k.care;
        world.nextSproutAt = 1e9;
        MossSprout& s = desk.add(MossSprout::Kind::berries, 1, 100, 0.02);
        world.updateSprouts(1);
        EXPECT_DOUBLE_EQ(s.growth, k.growth) << k.busy << " " << k.care;
    }

    // The step that fills it marks when it became ripe.
    SproutDesk desk;
    desk.world.nextSproutAt = 1e9;
    MossSprout& s = desk.add(MossSprout::Kind::daisy, 1, 100, 0.999);
    desk.world.updateSprouts(1);
    EXPECT_EQ(s.growth, 1);
    EXPECT_EQ(s.ripeAt, 1000);
}

TEST(Sprouts, ARipeSproutWiltsAfterEightMinutesUnlessSomeoneIsComingForIt)
{
    SproutDesk desk;
    World& world = desk.world;
    world.mossCare = 0.34;  // thirsty moss still lets ripe sprouts wilt
    world.nextSproutAt = 1e9;
    desk.add(MossSprout::Kind::daisy, 1, 100, 1).ripeAt = 1000 - 480;
    desk.add(MossSprout::Kind::mushroom, 1, 200, 1).ripeAt = 1000 - 480.01;
    const std::int64_t sought = desk.add(MossSprout::Kind::berries, 1, 300, 1).id;
    world.sprouts.back().ripeAt = 1000 - 480.01;
    Creature& c = desk.standing({600, 500}, 1);
    c.mossTask = MossTask{MossTask::Kind::Sprout{sought}, false, 0, 990};

    world.updateSprouts(0);
    ASSERT_EQ(world.sprouts.size(), 2u);
    EXPECT_EQ(world.sprouts[0].kind, MossSprout::Kind::daisy);
    EXPECT_EQ(world.sprouts[1].id, sought);
    EXPECT_EQ(world.drainSproutEvents(), (std::vector<SproutEvent>{SproutEvent::Wilted{{500, 500}}}));

    c.mossTask.reset();
    world.updateSprouts(0);
    EXPECT_EQ(world.sprouts.size(), 1u);
}

TEST(Sprouts, ALoneDandelionBlowsItsSeedsAndTheyLandAsNewPatches)
{
    SproutDesk desk;
    World& world = desk.world;
    world.nextSproutAt = 1e9;
    desk.add(MossSprout::Kind::dandelion, 1, 100, 1).ripeAt = 500;
    world.updateSprouts(0);
    EXPECT_TRUE(world.sprouts.empty());
    const auto blown = desk.sproutEventsOf<SproutEvent::SeedsBlown>();
    ASSERT_EQ(blown.size(), 1u);
    EXPECT_EQ(blown[0].at, (Vec2{400, 500}));
    EXPECT_FALSE(blown[0].by);
    EXPECT_TRUE(desk.sproutEventsOf<SproutEvent::Wilted>().empty());
    const std::size_t seeds = world.pendingSeeds.size();
    ASSERT_TRUE(seeds == 1 || seeds == 2);
    for (const PendingSeed& seed : world.pendingSeeds) {
        EXPECT_GE(seed.at, 1003);
        EXPECT_LE(seed.at, 1006);
        EXPECT_EQ(seed.window, 1);
        EXPECT_GE(seed.offset, 40);
        EXPECT_LE(seed.offset, 460);
    }
    world.drainSproutEvents();
    world.clock = 1006;
    world.updateSprouts(0);
    EXPECT_TRUE(world.pendingSeeds.empty());
    // Two seeds closer than 60 points make one patch.
    ASSERT_GE(world.mossPatches.size(), 1u);
    EXPECT_EQ(world.mossPatches[0].size, 0.06);
    EXPECT_EQ(world.mossPatches[0].lastTended, 1006);
    EXPECT_EQ(desk.sproutEventsOf<SproutEvent::SeedLanded>().size(), world.mossPatches.size());
}

TEST(Sprouts, ASeedIsLostOnACrowdedWindow)
{
    struct Case {
        std::vector<double> patchOffsets;
        bool lands;
    };
    const Case cases[] = {
        {{100}, false},  // 59 points away
        {{99}, true},    // 60 points away
        {{400, 420, 440, 460, 480}, false},  // five patches already
        {{400, 420, 440, 460}, true},
    };
    for (const Case& k : cases) {
        SproutDesk desk;
        World& world = desk.world;
        world.nextSproutAt = 1e9;
        for (double offset : k.patchOffsets)
            world.mossPatches.push_back(MossPatch{++world.nextPatchID, 1, offset, 0.5, 0});
        world.pendingSeeds = {{999, 1, 159}};
        world.updateSprouts(0);
        EXPECT_EQ(world.mossPatches.size(), k.patchOffsets.size() + (k.lands ? 1 : 0));
        if (k.lands) {
            EXPECT_EQ(world.drainSproutEvents(), (std::vector<SproutEvent>{SproutEvent::SeedLanded{{459, 500}}}));
        }
    }
    SproutDesk closed;
    closed.world.pendingSeeds = {{999, 7, 159}};
    closed.world.nextSproutAt = 1e9;
    closed.world.updateSprouts(0);
    EXPECT_TRUE(closed.world.pendingSeeds.empty());
    EXPECT_TRUE(closed.world.mossPatches.empty());
}

TEST(Sprouts, AFriendBloomStaysUntilLocalMidnight)
{
    SproutDesk desk;
    World& world = desk.world;
    world.nextSproutAt = 1e9;
    world.utcOffset = -5 * 3600;  // five hours behind UTC
    // 23:59:59 local time on local day 20000: already day 20001 in UTC.
    world.wallClock = 20001 * sproutDay + 5 * 3600 - 1;
    ASSERT_EQ(world.localDay(), 20000);
    MossSprout& bloom = desk.add(MossSprout::Kind::friendBloom, 1, 100, 1);
    bloom.day = 20000;
    bloom.tint = 0xffaa00;
    bloom.ripeAt = 0;  // friend blooms never wilt
    world.updateSprouts(0);
    EXPECT_EQ(world.sprouts.size(), 1u);

    world.wallClock += 1;
    world.updateSprouts(0);
    EXPECT_TRUE(world.sprouts.empty());
    EXPECT_TRUE(world.sproutEvents.empty());
}

TEST(Sprouts, TheFlowerBoxStartsAgainOnANewLocalDay)
{
    SproutDesk desk;
    World& world = desk.world;
    world.utcOffset = 3600;
    world.houseDaisiesDay = 20000;
    world.houseDaisies = 4;
    world.wallClock = 20001 * sproutDay - 3600 - 1;  // 23:59:59 local
    world.updateSprouts(0);
    EXPECT_EQ(world.houseDaisies, 4);
    world.wallClock += 1;
    world.updateSprouts(0);
    EXPECT_EQ(world.houseDaisies, 0);
    EXPECT_EQ(world.houseDaisiesDay, 20001);

    // Before the first tick the wall clock is unknown and nothing rolls.
    SproutDesk fresh;
    fresh.world.houseDaisiesDay = 20000;
    fresh.world.houseDaisies = 3;
    fresh.world.updateSprouts(0);
    EXPECT_EQ(fresh.world.houseDaisies, 3);
}

TEST(Sprouts, CompactModeOnlyClearsClosedBedsAndRollsTheDay)
{
    SproutDesk desk;
    World& world = desk.world;
    world.setCompact(true);
    world.nextSproutAt = 0;
    desk.add(MossSprout::Kind::daisy, 1, 100, 0.5);
    desk.add(MossSprout::Kind::daisy, 9, 100, 0.5);  // its window is gone
    desk.add(MossSprout::Kind::mushroom, 1, 300, 1).ripeAt = 0;
    world.pendingSeeds = {{0, 1, 200}};
    world.wallClock = 5 * sproutDay;
    world.updateSprouts(1);
    EXPECT_EQ(world.sprouts.size(), 2u);
    EXPECT_EQ(world.sprouts[0].growth, 0.5);
    EXPECT_EQ(world.pendingSeeds.size(), 1u);
    EXPECT_EQ(world.houseDaisiesDay, 5);
}

// The watered time of a sprout is forgotten with the sprout, however it goes,
// so the record of them does not grow with every sprout ever watered.
TEST(Sprouts, AGoneSproutTakesItsWateredTimeWithIt)
{
    enum class Gone { windowClosed, wilted, bloomOver, harvested, closedInCompactMode };
    for (Gone how : {Gone::windowClosed, Gone::wilted, Gone::bloomOver, Gone::harvested, Gone::closedInCompactMode}) {
        SproutDesk desk;
        World& world = desk.world;
        world.nextSproutAt = 1e9;
        world.wallClock = 20000 * sproutDay + 3600;
        const std::int64_t kept = desk.add(MossSprout::Kind::daisy, 1, 100, 0.5).id;
        const bool elsewhere = how == Gone::windowClosed || how == Gone::closedInCompactMode;
        const MossSprout::Kind kind = how == Gone::bloomOver ? MossSprout::Kind::friendBloom : MossSprout::Kind::berries;
        MossSprout& going = desk.add(kind, elsewhere ? 9 : 1, elsewhere ? 50 : 300, 1);
        const std::int64_t gone = going.id;
        going.ripeAt = how == Gone::wilted ? 1000 - 480.01 : 1000;
        if (how == Gone::bloomOver)
            going.day = 19999;
        world.sproutWatered = {{kept, 990}, {gone, 995}};

        switch (how) {
        case Gone::windowClosed:
        case Gone::closedInCompactMode:
            world.setCompact(how == Gone::closedInCompactMode);
            world.updateSprouts(0);  // window 9 does not exist
            break;
        case Gone::wilted:
        case Gone::bloomOver:
            world.updateSprouts(0);
            break;
        case Gone::harvested: {
            Creature& c = desk.standing({612, 500}, 1);
            c.mossTask = MossTask{MossTask::Kind::Sprout{gone}, true, 0, 1000};
            desk.decide(c);
            break;
        }
        }
        ASSERT_EQ(world.sprouts.size(), 1u) << static_cast<int>(how);
        EXPECT_EQ(world.sproutWatered, (std::map<std::int64_t, double>{{kept, 990}})) << static_cast<int>(how);
    }
}

TEST(Sprouts, SproutNowNeedsAWindowTopOfAHundredPoints)
{
    for (double width : {99.0, 100.0}) {
        MossDesk desk(100, {MossDesk::plain(1, {300, 100, width, 400})});
        World& world = desk.world;
        world.clock = 50;
        world.nextMossTaskAt = 80;
        const bool planted = world.sproutNow(MossSprout::Kind::berries, true);
        EXPECT_EQ(planted, width >= 100);
        if (!planted) {
            EXPECT_TRUE(world.sprouts.empty());
            continue;
        }
        ASSERT_EQ(world.sprouts.size(), 1u);
        const MossSprout& s = world.sprouts[0];
        EXPECT_EQ(s.kind, MossSprout::Kind::berries);
        EXPECT_EQ(s.growth, 1);
        EXPECT_EQ(s.ripeAt, 50);
        EXPECT_GE(s.offset, 30);
        EXPECT_LE(s.offset, 70);
        EXPECT_EQ(world.nextMossTaskAt, 50);
        EXPECT_EQ(world.drainSproutEvents(), (std::vector<SproutEvent>{SproutEvent::Sprouted{{300 + s.offset, 500}}}));
    }
}

// ---- Sprout errands ----

TEST(SproutChoices, NearSproutsWeighFullyAndFarOnesLess)
{
    struct Case {
        double creatureX;
        std::optional<double> weight;
    };
    for (const Case& k : {Case{750.1, 2.8}, Case{750, 2.8 * 0.6}, Case{300.1, 2.8 * 0.6}, Case{300, std::nullopt}}) {
        SproutDesk desk;
        desk.add(MossSprout::Kind::daisy, -1, 1000, 1);
        Creature& c = desk.standing({k.creatureX, 0}, -1);
        const auto offers = desk.sproutOffers(c);
        ASSERT_EQ(offers.size(), k.weight ? 1u : 0u) << k.creatureX;
        if (k.weight) {
            EXPECT_EQ(offers[0].name, "sprout-daisy");
            EXPECT_DOUBLE_EQ(offers[0].weight, *k.weight);
        }
    }
    const std::pair<MossSprout::Kind, std::string> named[] = {
        {MossSprout::Kind::mushroom, "sprout-mushroom"}, {MossSprout::Kind::berries, "sprout-berries"},
        {MossSprout::Kind::dandelion, "sprout-dandelion"}, {MossSprout::Kind::friendBloom, "admireFriendBloom"}};
    const double weights[] = {2.8, 2.6, 3.2, 0.8};
    for (std::size_t i = 0; i < std::size(named); ++i) {
        SproutDesk desk;
        desk.add(named[i].first, 1, 100, 1);
        Creature& c = desk.standing({450, 500}, 1);
        const auto offers = desk.sproutOffers(c);
        ASSERT_EQ(offers.size(), 1u);
        EXPECT_EQ(offers[0].name, named[i].second);
        EXPECT_DOUBLE_EQ(offers[0].weight, weights[i]);
    }
}

TEST(SproutChoices, GrowingSproutsAskForWaterNowAndThen)
{
    struct Case {
        double growth;
        std::optional<double> wateredAgo;
        bool offered;
    };
    const Case cases[] = {{0.08, std::nullopt, false}, {0.081, std::nullopt, true}, {0.5, 40, false},
                          {0.5, 40.01, true}};
    for (const Case& k : cases) {
        SproutDesk desk;
        const MossSprout& s = desk.add(MossSprout::Kind::daisy, 1, 100, k.growth);
        if (k.wateredAgo)
            desk.world.sproutWatered[s.id] = 1000 - *k.wateredAgo;
        Creature& c = desk.standing({450, 500}, 1);
        const auto offers = desk.sproutOffers(c);
        EXPECT_EQ(MossDesk::find(offers, "waterSprout") != nullptr, k.offered) << k.growth;
        if (!k.offered)
            continue;
        c.facing = -1;
        offers[0].start();
        EXPECT_EQ(c.mossTask->kind, MossTask::Kind(MossTask::Kind::Sprout{s.id}));
        EXPECT_EQ(c.targetX, 410);  // 10 behind the sprout as the creature faces
        EXPECT_EQ(c.carrying, "can");
    }

    // A sprout someone is already on its way to is nobody else's.
    SproutDesk desk;
    const MossSprout& s = desk.add(MossSprout::Kind::daisy, 1, 100, 1);
    Creature& other = desk.standing({700, 500}, 1);
    other.mossTask = MossTask{MossTask::Kind::Sprout{s.id}, false, 0, 1000};
    Creature& c = desk.standing({450, 500}, 1);
    EXPECT_TRUE(desk.sproutOffers(c).empty());
}

TEST(SproutErrands, WateringRipensANearlyGrownSproutAndCaresForTheMoss)
{
    SproutDesk desk;
    World& world = desk.world;
    world.mossCare = 0.5;
    MossSprout& s = desk.add(MossSprout::Kind::daisy, 1, 100, 0.85);
    Creature& c = desk.standing({370, 500}, 1);
    world.startMossTask(c, MossTask::Kind::Sprout{s.id}, 390);
    desk.decide(c);
    EXPECT_EQ(c.targetX, 388);  // 12 short of the sprout
    EXPECT_EQ(c.timer, 20);
    c.pos.x = 388;
    desk.decide(c);
    EXPECT_TRUE(c.mossTask->acting);
    EXPECT_EQ(c.activity, Activity::work);
    EXPECT_EQ(c.timer, 2.0);
    EXPECT_EQ(c.carrying, "can");
    EXPECT_EQ(world.drainSproutEvents(), (std::vector<SproutEvent>{SproutEvent::Watered{{400, 500}, c.id}}));
    desk.decide(c);
    EXPECT_EQ(world.sprouts[0].growth, 1);
    EXPECT_EQ(world.sprouts[0].ripeAt, 1000);
    EXPECT_EQ(world.sproutWatered[s.id], 1000);
    EXPECT_DOUBLE_EQ(world.mossCare, 0.55);
    EXPECT_FALSE(c.mossTask);
    EXPECT_FALSE(c.carrying);
    EXPECT_EQ(c.idleVariant, "look");
    EXPECT_EQ(c.timer, 1.2);
}

TEST(SproutErrands, ASproutThatRipenedDuringTheWateringIsHarvested)
{
    SproutDesk desk;
    World& world = desk.world;
    MossSprout& s = desk.add(MossSprout::Kind::berries, 1, 100, 0.9);
    Creature& c = desk.standing({388, 500}, 1);
    c.energy = 0.5;
    c.mossTask = MossTask{MossTask::Kind::Sprout{s.id}, false, 0, 1000};
    desk.decide(c);
    world.drainSproutEvents();
    world.sprouts[0].growth = 1;
    desk.decide(c);
    EXPECT_TRUE(world.sprouts.empty());
    EXPECT_EQ(c.energy, 0.75);
    EXPECT_EQ(world.drainSproutEvents(), (std::vector<SproutEvent>{SproutEvent::Ate{{400, 500}, c.id}}));
    EXPECT_EQ(c.activity, Activity::react);
}

TEST(SproutErrands, RipeSproutsAreWorkedForTheirOwnTime)
{
    struct Case {
        MossSprout::Kind kind;
        double work;
    };
    for (const Case& k : {Case{MossSprout::Kind::berries, 2.2}, Case{MossSprout::Kind::daisy, 1.4},
                          Case{MossSprout::Kind::friendBloom, 1.4}}) {
        SproutDesk desk;
        MossSprout& s = desk.add(k.kind, 1, 100, 1);
        Creature& c = desk.standing({412, 500}, 1);  // right of the sprout
        c.mossTask = MossTask{MossTask::Kind::Sprout{s.id}, false, 0, 1000};
        desk.decide(c);
        EXPECT_EQ(c.timer, k.work);
        EXPECT_EQ(c.facing, -1);
        EXPECT_EQ(c.workPose, "crouch");
    }
    // Admiring a friend bloom keeps it.
    SproutDesk desk;
    MossSprout& s = desk.add(MossSprout::Kind::friendBloom, 1, 100, 1);
    Creature& c = desk.standing({412, 500}, 1);
    c.mossTask = MossTask{MossTask::Kind::Sprout{s.id}, true, 0, 1000};
    desk.decide(c);
    EXPECT_EQ(desk.world.sprouts.size(), 1u);
    EXPECT_EQ(desk.world.sproutWatered[s.id], 1000);
    EXPECT_EQ(c.activity, Activity::react);
}

TEST(SproutErrands, APickedMushroomGoesToTheNearestNeighbour)
{
    SproutDesk desk;
    World& world = desk.world;
    MossSprout& s = desk.add(MossSprout::Kind::mushroom, 1, 100, 1);
    Creature& c = desk.standing({412, 500}, 1);
    Creature& first = desk.standing({612, 500}, 1);
    Creature& second = desk.standing({212, 500}, 1);  // equally near, later in the list
    Creature& asleep = desk.standing({420, 500}, 1);
    asleep.activity = Activity::sleep;
    c.mossTask = MossTask{MossTask::Kind::Sprout{s.id}, true, 0, 1000};
    desk.decide(c);
    EXPECT_TRUE(world.sprouts.empty());
    EXPECT_EQ(world.drainSproutEvents(),
              (std::vector<SproutEvent>{SproutEvent::Picked{MossSprout::Kind::mushroom, {400, 500}, c.id}}));
    ASSERT_TRUE(c.mossTask);
    EXPECT_EQ(c.mossTask->kind, MossTask::Kind(MossTask::Kind::Gift{first.id, MossSprout::Kind::mushroom}));
    EXPECT_EQ(c.carrying, "mushroom");
    EXPECT_EQ(c.targetX, 590);
    EXPECT_EQ(c.timer, 15);
    (void)second;

    // Not there within ten points and the time is not up: walk on.
    c.pos.x = 500;
    desk.decide(c);
    EXPECT_TRUE(c.mossTask);
    EXPECT_EQ(c.targetX, 590);
    EXPECT_EQ(c.timer, 10);
    // Close enough: hand it over.
    c.pos.x = 581;
    first.friendID = 9;
    desk.decide(c);
    EXPECT_FALSE(c.mossTask);
    EXPECT_FALSE(c.carrying);
    EXPECT_EQ(c.activity, Activity::wave);
    EXPECT_EQ(c.timer, 1.2);
    EXPECT_EQ(c.facing, 1);
    EXPECT_EQ(world.drainSproutEvents(),
              (std::vector<SproutEvent>{SproutEvent::Gave{MossSprout::Kind::mushroom, c.id, first.id}}));
    EXPECT_EQ(first.activity, Activity::react);
    EXPECT_EQ(first.facing, -1);
    EXPECT_FALSE(first.friendID);
}

TEST(SproutErrands, AGiftHandedOverWhereTheGiverStandsAfterTwentySeconds)
{
    SproutDesk desk;
    World& world = desk.world;
    Creature& c = desk.standing({400, 500}, 1);
    Creature& r = desk.standing({700, 500}, 1);
    c.mossTask = MossTask{MossTask::Kind::Gift{r.id, MossSprout::Kind::daisy}, false, 0, 980};
    desk.decide(c);
    EXPECT_FALSE(c.mossTask);
    EXPECT_EQ(c.activity, Activity::wave);
    EXPECT_EQ(world.drainSproutEvents(),
              (std::vector<SproutEvent>{SproutEvent::Gave{MossSprout::Kind::daisy, c.id, r.id}}));

    // A recipient that has walked off the giver's surface gets nothing.
    r.groundOwner = -1;
    r.pos = {700, 0};
    c.mossTask = MossTask{MossTask::Kind::Gift{r.id, MossSprout::Kind::daisy}, false, 0, 1000};
    c.carrying = "daisy";
    desk.decide(c);
    EXPECT_FALSE(c.carrying);
    EXPECT_EQ(c.idleVariant, "look");
    EXPECT_TRUE(world.sproutEvents.empty());
}

TEST(SproutErrands, WithNobodyNearThePickerKeepsItAndThenLooksAbout)
{
    SproutDesk desk;
    World& world = desk.world;
    MossSprout& s = desk.add(MossSprout::Kind::mushroom, 1, 100, 1);
    Creature& c = desk.standing({412, 500}, 1);
    desk.standing({1000, 0}, -1);  // on another surface
    c.mossTask = MossTask{MossTask::Kind::Sprout{s.id}, true, 0, 1000};
    desk.decide(c);
    EXPECT_EQ(c.mossTask->kind, MossTask::Kind(MossTask::Kind::Gift{-1, MossSprout::Kind::mushroom}));
    EXPECT_EQ(c.carrying, "mushroom");
    EXPECT_EQ(c.activity, Activity::react);
    desk.decide(c);
    EXPECT_FALSE(c.mossTask);
    EXPECT_FALSE(c.carrying);
    EXPECT_EQ(c.idleVariant, "look");
    EXPECT_EQ(c.timer, 1.0);
    (void)world;
}

TEST(SproutErrands, ABlownDandelionIsTheBlowersAndAVanishedSproutEndsTheErrand)
{
    SproutDesk desk;
    MossSprout& s = desk.add(MossSprout::Kind::dandelion, 1, 100, 1);
    Creature& c = desk.standing({412, 500}, 1);
    c.mossTask = MossTask{MossTask::Kind::Sprout{s.id}, true, 0, 1000};
    desk.decide(c);
    const auto blown = desk.sproutEventsOf<SproutEvent::SeedsBlown>();
    ASSERT_EQ(blown.size(), 1u);
    EXPECT_EQ(blown[0].by, c.id);
    EXPECT_EQ(c.activity, Activity::react);

    c.mossTask = MossTask{MossTask::Kind::Sprout{s.id}, false, 0, 1000};
    c.carrying = "can";
    desk.decide(c);
    EXPECT_FALSE(c.mossTask);
    EXPECT_FALSE(c.carrying);
    EXPECT_EQ(c.timer, 0.3);
}

TEST(SproutErrands, TheFlowerBoxErrandEndsOffThePorch)
{
    SproutDesk desk;
    Creature& c = desk.standing({412, 500}, 1);
    c.carrying = "daisy";
    c.mossTask = MossTask{MossTask::Kind::FlowerBox{}, false, 0, 1000};
    desk.decide(c);
    EXPECT_FALSE(c.mossTask);
    EXPECT_FALSE(c.carrying);
    EXPECT_EQ(c.activity, Activity::idle);
    EXPECT_EQ(c.timer, 0.3);
}
