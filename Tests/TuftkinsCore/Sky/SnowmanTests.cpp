#include "Engine/World.h"
#include "TestWorld.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

std::shared_ptr<Creature> snowStanding(World& world, std::int64_t id, Vec2 pos, std::int64_t owner)
{
    auto c = addIdleCreature(world, id, pos);
    c->groundOwner = owner;
    return c;
}

std::vector<std::string> snowOffers(World& world, Creature& c, std::function<void()>* start = nullptr)
{
    std::vector<std::string> names;
    world.snowChoices(c, [&](std::string_view n, double, std::function<void()> s) {
        names.emplace_back(n);
        if (start)
            *start = std::move(s);
    });
    return names;
}

}  // namespace

TEST(Snowmen, DeepEnoughSnowOnAFloorOffersABuildAndFivePatsFinishIt)
{
    World world(1);
    world.setEnvironment({screen0}, {window(1, Rect{100, 0, 300, 300})}, {});
    auto c = snowStanding(world, 1, {600, 0}, OwnerRange::screenFloor.owner(0));
    auto onWindow = snowStanding(world, 2, {200, 300}, 1);
    world.snowDepth = 0.34;
    EXPECT_TRUE(snowOffers(world, *c).empty());
    world.snowDepth = 0.35;
    EXPECT_TRUE(snowOffers(world, *onWindow).empty());
    std::function<void()> start;
    ASSERT_EQ(snowOffers(world, *c, &start), std::vector<std::string>{"buildSnowman"});
    start();
    ASSERT_EQ(world.snowmen.size(), 1u);
    Snowman& s = world.snowmen[0];
    EXPECT_EQ(s.id, 1);
    EXPECT_GE(s.x, 640);
    EXPECT_LE(s.x, 720);
    EXPECT_EQ(c->snowmanTask, 1);
    EXPECT_EQ(c->targetX, s.x - 18);
    EXPECT_EQ(c->activity, Activity::walk);

    // In place: the first decision starts the work, each later one is a pat.
    c->pos.x = s.x - 18;
    const std::vector<std::int64_t> stages{0, 0, 1, 1, 2, 3};
    for (std::size_t i = 0; i < stages.size(); ++i) {
        world.snowmanDecide(*c);
        EXPECT_EQ(world.snowmen[0].stage(), stages[i]) << i;
    }
    EXPECT_EQ(c->activity, Activity::work);
    EXPECT_NEAR(world.snowmen[0].built, 1, 1e-12);
    world.snowmanDecide(*c);  // admires the finished snowman
    EXPECT_EQ(c->activity, Activity::react);
    EXPECT_FALSE(c->snowmanTask);
}

TEST(Snowmen, HelpersJoinAnUnfinishedSnowmanAndGiveUpOffItsLevel)
{
    World world(1);
    world.setEnvironment({screen0}, {}, {});
    world.snowDepth = 0.5;
    world.snowmen.push_back(Snowman{1, 500, 0, 0.4, 0});
    world.nextSnowmanID = 1;
    auto helper = snowStanding(world, 1, {300, 0}, OwnerRange::screenFloor.owner(0));
    std::function<void()> start;
    ASSERT_EQ(snowOffers(world, *helper, &start), std::vector<std::string>{"helpSnowman"});
    start();
    EXPECT_EQ(helper->targetX, 482);
    EXPECT_EQ(helper->facing, 1);

    helper->pos.y = 6;  // lifted off the snowman's floor
    world.snowmanDecide(*helper);
    EXPECT_FALSE(helper->snowmanTask);
    EXPECT_EQ(helper->activity, Activity::idle);

    // Two snowmen already: no third, even on request; helping still works.
    helper->pos.y = 0;
    world.snowmen.push_back(Snowman{2, 100, 0, 1, 0});
    world.snowmen[0].built = 1;
    EXPECT_FALSE(world.startSnowmanNow());
    world.snowmen[0].built = 0.2;
    EXPECT_TRUE(world.startSnowmanNow());
    EXPECT_EQ(helper->snowmanTask, 1);
}

TEST(Snowmen, MeltOnlyOnceTheSnowHasNearlyGone)
{
    World world(1);
    world.snowmen.push_back(Snowman{1, 500, 0, 0.5, 0});
    world.snowDepth = 0.1201;
    world.setWeather(LocalWeather{Sky::snow, 5, -5, "x"}, std::nullopt);
    world.updateWeather(10);
    EXPECT_EQ(world.snowmen[0].melt, 0);

    world.setWeather(std::nullopt, std::nullopt);
    world.snowDepth = 0.1;
    for (int i = 0; i < 299; ++i)
        world.updateWeather(1);
    ASSERT_EQ(world.snowmen.size(), 1u);
    world.updateWeather(1.01);
    EXPECT_TRUE(world.snowmen.empty());

    // A builder of a melting snowman gives up at its next decision.
    world.snowmen.push_back(Snowman{2, 500, 0, 0.5, 0.1});
    auto c = snowStanding(world, 1, {482, 0}, OwnerRange::screenFloor.owner(0));
    c->snowmanTask = 2;
    world.snowmanDecide(*c);
    EXPECT_FALSE(c->snowmanTask);
}
