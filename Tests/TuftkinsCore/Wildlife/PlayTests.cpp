#include "Engine/World.h"

#include "TestWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

struct PlayDesk {
    World world{9};
    std::shared_ptr<Creature> a;
    std::shared_ptr<Creature> b;
    PlayDesk(double ax = 200, double bx = 500)
    {
        world.setEnvironment({screen0}, {}, {});
        a = addIdleCreature(world, 1, {ax, 0});
        b = addIdleCreature(world, 2, {bx, 0});
        a->groundOwner = -1;
        b->groundOwner = -1;
    }

    // Jumping catchers land at once: only the game is stepped here.
    void land()
    {
        for (const auto& c : {a, b})
            if (c->activity == Activity::airborne) {
                c->groundOwner = -1;
                c->enter(Activity::idle, 1);
            }
    }
};

std::vector<std::string> playChoiceNames(World& world, Creature& c)
{
    std::vector<std::string> names;
    world.playChoices(c, [&](std::string_view name, double, std::function<void()>) { names.emplace_back(name); });
    return names;
}

}  // namespace

TEST(BallGames, CatchWithFourThrowsGoesBackAndForthThenBothWave)
{
    PlayDesk desk;
    desk.world.startPlay(PlayState::Kind::catchBall, *desk.a, *desk.b);
    desk.a->play->throwsLeft = 4;
    std::vector<std::pair<std::int64_t, std::int64_t>> throws;
    std::size_t seenBalls = 0;
    std::int64_t catches = 0;
    for (int i = 0; i < 800 && (desk.a->play || !desk.world.playBalls.empty()); ++i) {
        desk.world.clock += 0.02;
        desk.world.updatePlay(0.02);
        desk.land();
        if (desk.world.playBalls.size() > seenBalls)
            throws.emplace_back(desk.world.playBalls.back().from, desk.world.playBalls.back().to);
        seenBalls = desk.world.playBalls.size();
        for (const WorldEvent& e : desk.world.drainEvents())
            catches += e.as<WorldEvent::Caught>() != nullptr;
    }
    EXPECT_EQ(throws, (std::vector<std::pair<std::int64_t, std::int64_t>>{{1, 2}, {2, 1}, {1, 2}, {2, 1}}));
    EXPECT_EQ(catches, 4);
    EXPECT_FALSE(desk.a->play);
    EXPECT_FALSE(desk.b->play);
    EXPECT_EQ(desk.a->activity, Activity::wave);
    EXPECT_EQ(desk.b->activity, Activity::wave);
}

TEST(BallGames, ThrowFliesItsPlannedTimeToTheCatchersHands)
{
    PlayDesk desk(100, 550);
    desk.a->facing = 1;
    desk.world.throwBall(*desk.a, *desk.b);
    ASSERT_EQ(desk.world.playBalls.size(), 1u);
    const PlayBall ball = desk.world.playBalls[0];
    const Vec2 start = desk.a->pos + Vec2{0.3 * desk.a->size().x, 0.7 * desk.a->size().y};
    const Vec2 target = desk.b->pos + Vec2{0, 0.75 * desk.b->size().y};
    EXPECT_NEAR(ball.flight, std::abs(target.x - start.x) / 900 + 0.8, 1e-12);
    // Under the ball's own gravity it meets the target point after `flight`.
    const double g = 0.55 * desk.world.gravity;
    const double T = ball.flight;
    EXPECT_NEAR(start.x + ball.vel.x * T, target.x, 1e-9);
    EXPECT_NEAR(start.y + ball.vel.y * T - 0.5 * g * T * T, target.y, 1e-9);
    EXPECT_EQ(desk.b->facing, -1);
}

TEST(BallGames, ChoicesFollowTheDistanceToThePartner)
{
    struct Case {
        double distance;
        bool toss;
        bool catchBall;
    };
    const Case cases[] = {{100, true, false}, {140, true, false}, {141, true, true},
                          {299, true, true},  {300, false, true}, {519, false, true}};
    for (const Case& c : cases) {
        PlayDesk desk(100, 100 + c.distance);
        const auto names = playChoiceNames(desk.world, *desk.a);
        auto has = [&](const std::string& n) { return std::find(names.begin(), names.end(), n) != names.end(); };
        EXPECT_EQ(has("toss"), c.toss) << c.distance;
        EXPECT_EQ(has("catch"), c.catchBall) << c.distance;
        EXPECT_TRUE(has("highFive")) << c.distance;
    }
    PlayDesk far(100, 620);
    EXPECT_TRUE(playChoiceNames(far.world, *far.a).empty());
}

TEST(BallGames, DraggingAPlayerEndsTheGameAndDropsItsBalls)
{
    PlayDesk desk;
    desk.world.startPlay(PlayState::Kind::catchBall, *desk.a, *desk.b);
    desk.world.throwBall(*desk.a, *desk.b);
    desk.b->activity = Activity::dragged;
    desk.world.updatePlay(0.02);
    EXPECT_FALSE(desk.a->play);
    EXPECT_FALSE(desk.b->play);
    EXPECT_TRUE(desk.world.playBalls.empty());
}

TEST(BallGames, TossEndsWhenTheRiderIsNotUpAfterTwoAndAHalfSeconds)
{
    PlayDesk desk(200, 250);
    desk.world.startPlay(PlayState::Kind::toss, *desk.a, *desk.b);
    desk.a->enter(Activity::idle, 5);  // it never jumped
    desk.world.updatePlay(2.4);
    EXPECT_TRUE(desk.a->play);
    desk.world.updatePlay(0.2);
    EXPECT_FALSE(desk.a->play);
    EXPECT_FALSE(desk.b->play);
}

TEST(BallGames, RiderOnTheHeadIsFlungHigh)
{
    PlayDesk desk(200, 250);
    desk.world.startPlay(PlayState::Kind::toss, *desk.a, *desk.b);
    desk.a->groundOwner = OwnerRange::creatureHead.owner(2);
    desk.a->enter(Activity::idle, 5);
    desk.world.updatePlay(0.1);
    EXPECT_EQ(desk.a->play->stage, 1);
    desk.world.updatePlay(0.5);
    EXPECT_EQ(desk.a->activity, Activity::airborne);
    EXPECT_GE(desk.a->vel.y, 1150);
    EXPECT_FALSE(desk.a->play);
    EXPECT_EQ(desk.b->activity, Activity::wave);
    const auto events = desk.world.drainEvents();
    EXPECT_NE(std::find(events.begin(), events.end(), WorldEvent(WorldEvent::Tossed{1, 2})), events.end());
}

// ---- The cursor lift ----

TEST(CursorLift, NearestFreeCreatureLeapsOnRidesAndIsThrownWithCappedSpeed)
{
    PlayDesk desk(200, 700);
    desk.world.setLift(Vec2{260, 300});
    ASSERT_TRUE(desk.world.lift);
    EXPECT_EQ(desk.world.lift->rider, 1);
    EXPECT_EQ(desk.a->activity, Activity::airborne);
    EXPECT_EQ(desk.a->vel, (Vec2{60 * 1.6, 300 * 2.2 + 300}));

    desk.a->pos = {270, 265};  // 3 points from the deck's middle
    desk.world.updateLift(0.02);
    EXPECT_EQ(desk.a->groundOwner, OwnerRange::liftLeaf);
    EXPECT_EQ(desk.a->pos, (Vec2{268, 270}));

    // Carried with the pointer.
    desk.world.setLift(Vec2{300, 320});
    desk.world.updateLift(0.02);
    EXPECT_EQ(desk.a->pos, (Vec2{308, 290}));

    // A long fast sweep down and to the right: at most 500 across, at least 120 up.
    for (int i = 0; i < 30; ++i) {
        desk.world.setLift(Vec2{300.0 + 100 * (i + 1), 320.0 - 10 * (i + 1)});
        desk.world.updateLift(0.02);
    }
    desk.world.setLift(std::nullopt);
    EXPECT_FALSE(desk.world.lift);
    EXPECT_EQ(desk.a->activity, Activity::airborne);
    EXPECT_EQ(desk.a->vel.x, 500);
    EXPECT_EQ(desk.a->vel.y, 120);
    EXPECT_FALSE(desk.a->groundOwner);
}

TEST(CursorLift, StaysEmptyWithNobodyWithinNinehundredPoints)
{
    PlayDesk desk(100, 150);
    desk.world.setLift(Vec2{1000, 900});
    ASSERT_TRUE(desk.world.lift);
    EXPECT_FALSE(desk.world.lift->rider);
    desk.world.updateLift(0.02);
    EXPECT_FALSE(desk.world.lift->rider);
    EXPECT_EQ(desk.a->activity, Activity::idle);
}

TEST(CursorLift, RiderThatLandsElsewhereIsCalledAgain)
{
    PlayDesk desk(200, 800);
    desk.world.setLift(Vec2{260, 300});
    desk.a->groundOwner = -1;
    desk.a->enter(Activity::idle, 1);
    desk.world.drainEvents();
    desk.world.updateLift(0.02);
    EXPECT_EQ(desk.world.lift->rider, 1);
    EXPECT_EQ(desk.a->activity, Activity::airborne);
    EXPECT_EQ(desk.world.drainEvents(), (std::vector<WorldEvent>{WorldEvent::Alert{1}}));
}

TEST(CursorLift, FarRiderIsSteeredAtUpToEightHundredTenPointsASecond)
{
    PlayDesk desk(200, 800);
    desk.world.setLift(Vec2{260, 300});
    desk.a->pos = {260 + 8 - 500, 270};
    desk.a->vel = {0, 0};
    desk.world.updateLift(1);  // the full fraction: the wanted velocity itself
    EXPECT_NEAR(desk.a->vel.x, 810, 1e-9);
    EXPECT_NEAR(desk.a->vel.y, 0, 1e-9);
}

TEST(CursorLift, DeckIsASurfaceOnlyWhileTheLiftExists)
{
    PlayDesk desk(200, 800);
    auto hasDeck = [&] {
        const auto all = desk.world.allSurfaces(*desk.b);
        return std::find(all.begin(), all.end(),
                         Surface{OwnerRange::liftLeaf, Surface::Kind::plant, 270, 246, 290}) != all.end();
    };
    EXPECT_FALSE(hasDeck());
    desk.world.setLift(Vec2{260, 300});
    EXPECT_TRUE(hasDeck());
    desk.world.setLift(std::nullopt);
    EXPECT_FALSE(hasDeck());
}
