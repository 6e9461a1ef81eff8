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

// The called rider is steered to the deck through whole world steps, with the
// pointer held still: it must come to rest on the deck within a few seconds
// (about one at most), not hang below it where the steering and its weight
// balance, nor settle on a surface it crosses on the way. Both the 60 Hz step
// and the longest step the world takes are run.
TEST(CursorLift, TheCalledRiderReachesTheDeckFromEverySide)
{
    struct Start {
        const char* what;
        Vec2 pointer;
        Vec2 rider;  // a window top is laid under it when it is above the floor
    };
    const std::vector<Start> starts{
        {"left, near", {400, 160}, {300, 0}},
        {"left, far", {900, 160}, {60, 0}},
        {"right, near", {400, 160}, {520, 0}},
        {"right, far", {100, 160}, {950, 0}},
        {"below, near", {500, 200}, {508, 0}},
        {"below, far", {500, 760}, {508, 0}},
        {"above, near", {500, 420}, {508, 520}},
        {"above, far, over the window it stands on", {500, 120}, {508, 700}},
        {"above and to the side", {150, 100}, {800, 600}},
    };
    for (const double dt : {1.0 / 60, 0.05})
        for (const Start& s : starts) {
            const std::string what = std::string(s.what) + " at " + std::to_string(dt);
            World world(9);
            std::vector<WindowInfo> windows;
            if (s.rider.y > 0)
                windows.push_back(window(5, {s.rider.x - 100, 0, 200, s.rider.y}));
            world.setEnvironment({screen0}, windows, {});
            auto rider = addIdleCreature(world, 1, s.rider);
            rider->groundOwner = s.rider.y > 0 ? 5 : -1;

            world.setLift(s.pointer);
            ASSERT_EQ(world.lift->rider, 1) << what;
            world.drainEvents();
            const Vec2 deckMiddle{s.pointer.x + 8, s.pointer.y - CursorLift::drop};
            bool aboard = false;
            while (world.clock < 3 && !aboard) {
                world.setLift(s.pointer);
                world.step(dt);
                aboard = rider->groundOwner == OwnerRange::liftLeaf;
            }
            ASSERT_TRUE(aboard) << what << ": still at " << rider->pos.x << ", " << rider->pos.y;
            EXPECT_EQ(rider->activity, Activity::idle) << what;
            const auto events = world.drainEvents();
            EXPECT_EQ(std::count(events.begin(), events.end(), WorldEvent(WorldEvent::Alert{1})), 0)
                << what << ": missed the deck and was called again";
            EXPECT_NEAR(rider->pos.x, deckMiddle.x, 1e-9) << what;
            EXPECT_NEAR(rider->pos.y, deckMiddle.y, 1e-9) << what;

            // It rides on while the chord is held.
            for (int i = 0; i < 20; ++i) {
                world.setLift(s.pointer);
                world.step(dt);
            }
            EXPECT_EQ(rider->groundOwner, OwnerRange::liftLeaf) << what;
        }
}
