#include "Engine/World.h"

#include "TestWorld.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

struct FireflyDesk {
    World world{5};
    FireflyDesk() { world.setEnvironment({screen0}, {window(1, Rect{100, 200, 400, 300})}, {}); }

    void addPatches(int n)
    {
        for (int i = 0; i < n; ++i)
            world.mossPatches.push_back(MossPatch{i + 1, 1, 60.0 + 80 * i, 0.2, 0});
    }

    // Enough updates, far enough apart, for every wanted firefly to come.
    std::int64_t settle()
    {
        for (int i = 0; i < 10; ++i) {
            world.clock += 10;
            world.updateFireflies(0.001);
        }
        return std::count_if(world.fireflies.begin(), world.fireflies.end(),
                             [](const Firefly& f) { return !f.leaving; });
    }
};

}  // namespace

TEST(Fireflies, WantedNumberFollowsNightMossAndPatches)
{
    struct Case {
        bool night;
        double minutes;
        int patches;
        std::int64_t wanted;
    };
    const Case cases[] = {{true, 39.9, 0, 0}, {true, 40, 0, 1}, {false, 300, 2, 0},
                          {true, 170, 4, 6},  {true, 300, 4, 6}, {true, 160, 1, 4}};
    for (const Case& c : cases) {
        FireflyDesk desk;
        desk.world.isNight = c.night;
        desk.world.mossMinutes = c.minutes;
        desk.addPatches(c.patches);
        EXPECT_EQ(desk.settle(), c.wanted) << c.minutes << " minutes, " << c.patches << " patches";
    }
}

TEST(Fireflies, WithoutPatchesTheyComeOnlyOverWideTopsInsideTheEnds)
{
    FireflyDesk desk;
    for (int i = 0; i < 30; ++i) {
        ASSERT_TRUE(desk.world.spawnFirefly());
        const Firefly& f = desk.world.fireflies.back();
        EXPECT_GE(f.homeOffset, 20);
        EXPECT_LE(f.homeOffset, 380);
        EXPECT_EQ(f.local, (Vec2{f.homeOffset, 6}));
    }
    World narrow(5);
    narrow.setEnvironment({screen0}, {window(1, Rect{100, 200, 90, 300})}, {});
    EXPECT_FALSE(narrow.spawnFirefly());
}

TEST(Fireflies, PreviewOpensEvenWhenNoneCanBePlaced)
{
    World world(5);
    world.clock = 10;
    world.nextMossTaskAt = 50;
    EXPECT_FALSE(world.firefliesNow());
    EXPECT_EQ(world.fireflyPreviewUntil, 130);
    EXPECT_EQ(world.nextMossTaskAt, 50);

    FireflyDesk desk;
    desk.world.clock = 10;
    desk.world.nextMossTaskAt = 50;
    EXPECT_TRUE(desk.world.firefliesNow());
    EXPECT_EQ(desk.world.fireflies.size(), 3u);
    EXPECT_EQ(desk.world.nextMossTaskAt, 10);
    // By day, with no moss, the preview keeps them wanted.
    desk.world.updateFireflies(0.001);
    EXPECT_TRUE(std::none_of(desk.world.fireflies.begin(), desk.world.fireflies.end(),
                             [](const Firefly& f) { return f.leaving; }));
}

TEST(Fireflies, CompactModeFreezesThemButAMissingWindowStillDropsThem)
{
    FireflyDesk desk;
    ASSERT_TRUE(desk.world.firefliesNow());
    desk.world.setCompact(true);
    const auto before = desk.world.fireflies;
    desk.world.updateFireflies(0.5);
    EXPECT_EQ(desk.world.fireflies, before);
    desk.world.setEnvironment({screen0}, {}, {});
    desk.world.updateFireflies(0.5);
    EXPECT_TRUE(desk.world.fireflies.empty());
}

TEST(Fireflies, RefusedByTheJarACatchStillCountsAndTheFireflyIsReleased)
{
    // No porch: the jar refuses every firefly.
    bool caught = false;
    for (int attempt = 0; attempt < 40 && !caught; ++attempt) {
        FireflyDesk desk;
        desk.world.rng = SplitMix64(100 + attempt);
        desk.world.isNight = true;
        ASSERT_TRUE(desk.world.spawnFirefly());
        Firefly& f = desk.world.fireflies[0];
        auto c = addIdleCreature(desk.world, 4, {100 + f.local.x, 500});
        c->groundOwner = 1;
        f.local.y = c->size().y + 10;  // just above the catcher's head
        const Surface top = *desk.world.supportingSurface(*c);
        MossTask task{MossTask::Kind::Firefly{f.id}, true, 0, desk.world.clock};
        c->mossTask = task;
        desk.world.fireflyDecide(*c, task, f.id, top);
        if (c->mossTask)
            continue;  // missed: 40 % of the jumps
        caught = true;
        ASSERT_EQ(desk.world.fireflies.size(), 1u);
        EXPECT_TRUE(desk.world.fireflies[0].leaving);
        EXPECT_EQ(desk.world.fireflies[0].vel, (Vec2{0, 20}));
        EXPECT_EQ(desk.world.fireflies[0].local.x, c->pos.x - 100);
        EXPECT_EQ(desk.world.fireflyJar, 0);
        ASSERT_EQ(desk.world.sproutEvents.size(), 1u);
        EXPECT_EQ(desk.world.sproutEvents[0],
                  SproutEvent(SproutEvent::CaughtFirefly{c->pos + Vec2{0, c->size().y}, 4}));
        EXPECT_EQ(c->activity, Activity::react);
    }
    EXPECT_TRUE(caught);
}

TEST(Fireflies, ChaseIsOfferedPerFireflyOnTheSameTopOnly)
{
    FireflyDesk desk;
    ASSERT_TRUE(desk.world.firefliesNow());
    auto c = addIdleCreature(desk.world, 4, {300, 500});
    c->groundOwner = 1;
    std::size_t offered = 0;
    desk.world.fireflyChoices(*c, [&](std::string_view name, double weight, std::function<void()>) {
        EXPECT_EQ(name, "chaseFirefly");
        EXPECT_EQ(weight, 1.4);
        ++offered;
    });
    EXPECT_EQ(offered, 3u);
    // One is taken by another chaser; none are offered to a creature on the floor.
    auto other = addIdleCreature(desk.world, 5, {200, 500});
    other->mossTask = MossTask{MossTask::Kind::Firefly{desk.world.fireflies[0].id}, false, 0, 0};
    offered = 0;
    desk.world.fireflyChoices(*c, [&](std::string_view, double, std::function<void()>) { ++offered; });
    EXPECT_EQ(offered, 2u);
    auto grounded = addIdleCreature(desk.world, 6, {300, 0});
    grounded->groundOwner = -1;
    offered = 0;
    desk.world.fireflyChoices(*grounded, [&](std::string_view, double, std::function<void()>) { ++offered; });
    EXPECT_EQ(offered, 0u);
}
