#include "HomeDesk.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace {

// Where the birds of many worlds settled, counted by perch x.
std::map<double, int> birdPerchCounts(std::vector<WindowInfo> windows, std::set<std::int64_t> widgets, int worlds)
{
    std::map<double, int> counts;
    for (int seed = 0; seed < worlds; ++seed) {
        World w(static_cast<std::uint64_t>(seed));
        w.setEnvironment({screen0}, windows, {std::nullopt});
        w.widgetIDs = widgets;
        w.setNotchHome(homeUnderPanel);
        if (!w.spawnBird())
            continue;
        counts[w.birds[0].perch.x] += 1;
    }
    return counts;
}

}  // namespace

TEST(Birds, PerchesAreDrawnByWeight)
{
    // Without the home only window tops qualify: a widget 1.5 to an ordinary 0.6.
    World bare(3);
    bare.setEnvironment({screen0}, {window(1, {0, 100, 200, 300}), window(2, {600, 100, 200, 300})}, {std::nullopt});
    bare.widgetIDs = {2};
    int widget = 0, plain = 0;
    for (int i = 0; i < 2000; ++i) {
        bare.birds.clear();
        ASSERT_TRUE(bare.spawnBird());
        const Bird& b = bare.birds[0];
        EXPECT_EQ(b.perch.y, 400);
        (b.perchOwner == 2 ? widget : plain) += 1;
        EXPECT_TRUE(b.perch.x == 14 || b.perch.x == 186 || b.perch.x == 614 || b.perch.x == 786) << b.perch.x;
    }
    EXPECT_NEAR(widget / 2000.0, 1.5 / 2.1, 0.04);
    EXPECT_NEAR(plain / 2000.0, 0.6 / 2.1, 0.04);
    EXPECT_EQ(bare.nextBirdID, 2000);

    // A window narrower than 60 points carries no bird.
    World narrow(3);
    narrow.setEnvironment({screen0}, {window(1, {0, 100, 59, 300})}, {std::nullopt});
    EXPECT_FALSE(narrow.spawnBird());
    EXPECT_EQ(narrow.nextBirdID, 0);
}

TEST(Birds, TheHomesRoofWeighsThree)
{
    HomeDesk desk;
    HOME_NEEDS_PORCH(desk);
    const auto counts = birdPerchCounts({window(1, {0, 100, 200, 300})}, {}, 600);
    const int roof = counts.count(422) ? counts.at(422) : 0;
    EXPECT_NEAR(roof / 600.0, 3.0 / 3.6, 0.05);
}

TEST(Birds, ASeedBirdNearThePorchFillsThePantryUpToSix)
{
    HomeDesk desk;
    HOME_NEEDS_PORCH(desk);
    World& w = desk.world;
    for (const auto& [pantryBefore, seedEvent] : {std::pair{5, true}, std::pair{6, false}}) {
        w.birds.clear();
        w.pantry = pantryBefore;
        Bird b;
        b.id = 1;
        b.perch = {435 + 119, 600};  // 119 points from the porch's middle
        b.pos = b.perch + Vec2{2, 0};
        b.seed = true;
        w.birds.push_back(b);
        w.updateBirds(0.01);
        EXPECT_EQ(w.birds[0].state, Bird::State::perched);
        EXPECT_EQ(w.pantry, 6);
        std::vector<HomeEvent> expected{HomeEvent::BirdLanded{b.perch}};
        if (seedEvent)
            expected.push_back(HomeEvent::BirdSeed{b.perch});
        EXPECT_EQ(w.drainHomeEvents(), expected);
    }
}

TEST(Birds, APerchedBirdLeavesWhenItsWindowGoesOrThePointerComes)
{
    for (const bool closeWindow : {true, false}) {
        World w(5);
        w.setEnvironment({screen0}, {window(1, {0, 100, 200, 300})}, {std::nullopt});
        Bird b;
        b.id = 1;
        b.state = Bird::State::perched;
        b.perch = b.pos = {14, 400};
        b.perchOwner = 1;
        b.until = 100;
        w.birds.push_back(b);
        w.cursor = Vec2{14, 470};  // 70 points off
        w.updateBirds(0.02);
        ASSERT_EQ(w.birds[0].state, Bird::State::perched);
        if (closeWindow)
            w.setEnvironment({screen0}, {}, {std::nullopt});
        else
            w.cursor = Vec2{14, 459};
        w.updateBirds(0.02);
        EXPECT_EQ(w.birds[0].state, Bird::State::leaving);
        EXPECT_EQ(w.drainHomeEvents().back(), (HomeEvent{HomeEvent::BirdLeft{{14, 400}}}));
        // It flies off and is removed once out of sight.
        for (int i = 0; i < 600 && !w.birds.empty(); ++i)
            w.updateBirds(0.05);
        EXPECT_TRUE(w.birds.empty());
    }
}

TEST(Birds, APerchedBirdGreetsNearbyIdleCreaturesOnce)
{
    World w(5);
    w.setEnvironment({screen0}, {window(1, {0, 100, 200, 300})}, {std::nullopt});
    auto near = addIdleCreature(w, 1, {200, 0});
    near->groundOwner = -1;
    auto asleep = addIdleCreature(w, 2, {100, 0});
    asleep->groundOwner = -1;
    asleep->activity = Activity::sleep;
    auto far = addIdleCreature(w, 3, {900, 0});
    far->groundOwner = -1;
    Bird b;
    b.id = 1;
    b.state = Bird::State::perched;
    b.perch = b.pos = {14, 100};
    b.until = 100;
    w.birds.push_back(b);
    w.updateBirds(0.02);
    EXPECT_TRUE(w.birds[0].greeted);
    EXPECT_EQ(near->activity, Activity::wave);
    EXPECT_EQ(near->facing, -1);
    EXPECT_EQ(asleep->activity, Activity::sleep);
    EXPECT_EQ(far->activity, Activity::idle);
}

TEST(Birds, NoBirdComesByItselfAtNightButTheCommandStillBringsOne)
{
    World w(9);
    w.setEnvironment({screen0}, {window(1, {0, 100, 200, 300})}, {std::nullopt});
    w.crittersOn = true;
    w.isNight = true;
    w.clock = 1000;
    w.updateBirds(0.02);
    EXPECT_TRUE(w.birds.empty());
    EXPECT_EQ(w.nextBirdAt, 90);

    w.isNight = false;
    w.updateBirds(0.02);
    ASSERT_EQ(w.birds.size(), 1u);
    EXPECT_GE(w.nextBirdAt, 1420);
    EXPECT_LE(w.nextBirdAt, 2000);
    EXPECT_FALSE(w.spawnBird());  // one at a time

    World night(9);
    night.setEnvironment({screen0}, {window(1, {0, 100, 200, 300})}, {std::nullopt});
    night.isNight = true;
    EXPECT_TRUE(night.spawnBird());
}
