// The quest board: where it stands, who walks up to remind the user of the
// next step, and who celebrates a finished one.

#include "Moss/MossDesk.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

// One 1440 x 900 screen (floor at y 0, the board at x 64, the reminder spot at
// x 100) and a window whose top, at y 500, spans x 300 ... 800.
struct BoardDesk : MossDesk {
    static constexpr std::int64_t floorOwner = OwnerRange::screenFloor.owner(0);

    BoardDesk() : MossDesk(60, {plain(1, {300, 100, 500, 400})})
    {
        world.clock = 1000;
        world.questBoard = QuestBoard{"Water the ferns", 1, 3, 0};
    }
    Creature& onFloor(double x) { return standing({x, 0}, floorOwner); }
    Creature& onWindow(double x) { return standing({x, 500}, 1); }
    MossTask nag(double started = 1000) { return MossTask{MossTask::Kind::QuestNag{}, false, 0, started}; }
};

}  // namespace

TEST(QuestBoard, TheSpotStandsOnlyWhileABoardIsSetOutsideCompactModeWithAScreen)
{
    struct Case {
        const char* name;
        bool board;
        bool compact;
        bool screen;
        std::optional<Vec2> spot;
    };
    const Case cases[] = {
        {"board", true, false, true, Vec2{64, 0}},
        {"no board", false, false, true, std::nullopt},
        {"compact", true, true, true, std::nullopt},
        {"no screen", true, false, false, std::nullopt},
    };
    for (const Case& k : cases) {
        BoardDesk desk;
        desk.onFloor(400);  // someone who could go
        if (!k.board)
            desk.world.questBoard.reset();
        if (k.compact)
            desk.world.setCompact(true);
        if (!k.screen)
            desk.world.screens.clear();
        EXPECT_EQ(desk.world.questBoardSpot(), k.spot) << k.name;
        EXPECT_EQ(desk.world.startQuestNag(), k.spot.has_value()) << k.name;
    }
}

TEST(QuestBoard, OnlyCreaturesFreeToDropEverythingAreCalled)
{
    struct Case {
        const char* name;
        std::function<void(Creature&)> hold;
        bool available;
    };
    const Case cases[] = {
        {"idle", [](Creature&) {}, true},
        {"on an errand and playing", [](Creature& c) { c.mossTask = MossTask{MossTask::Kind::QuestNag{}}; c.play = PlayState{}; }, true},
        {"asleep", [](Creature& c) { c.activity = Activity::sleep; }, false},
        {"yawning", [](Creature& c) { c.activity = Activity::yawn; }, false},
        {"falling", [](Creature& c) { c.activity = Activity::airborne; }, false},
        {"not standing", [](Creature& c) { c.groundOwner.reset(); }, false},
        {"staying home", [](Creature& c) { c.homeUntil = 2000; }, false},
        {"on a stair", [](Creature& c) { c.stair = 1; }, false},
        {"on a rail", [](Creature& c) { c.rail = 1; }, false},
        {"building", [](Creature& c) { c.building = 1; }, false},
        {"on a head", [](Creature& c) { c.groundOwner = OwnerRange::creatureHead.owner(7); }, false},
    };
    for (const Case& k : cases) {
        BoardDesk desk;
        Creature& c = desk.onFloor(400);
        k.hold(c);
        EXPECT_EQ(desk.world.canDropEverything(c, false), k.available) << k.name;
        EXPECT_EQ(desk.world.startQuestNag(), k.available) << k.name;
    }
    BoardDesk desk;
    Creature& sleeper = desk.onFloor(400);
    sleeper.activity = Activity::sleep;
    EXPECT_TRUE(desk.world.canDropEverything(sleeper, true));
}

TEST(QuestBoard, TheNearestCreatureOnTheBoardsFloorWalksUp)
{
    BoardDesk desk;
    World& world = desk.world;
    Creature& onTop = desk.onWindow(310);  // nearer the board, but not on its floor
    Creature& far = desk.onFloor(900);
    Creature& near = desk.onFloor(300);
    near.groveTask = GroveVisit{GroveVisit::Campfire{0}};
    near.snowmanTask = 3;
    ASSERT_TRUE(world.startQuestNag());
    EXPECT_EQ(near.mossTask, desk.nag());
    EXPECT_EQ(near.activity, Activity::walk);
    EXPECT_EQ(near.targetX, 100);
    EXPECT_EQ(near.facing, -1);
    EXPECT_FALSE(near.groveTask);
    EXPECT_FALSE(near.snowmanTask);
    EXPECT_FALSE(far.mossTask);
    EXPECT_FALSE(onTop.mossTask);
}

TEST(QuestBoard, WithNobodyOnTheFloorTheFirstAvailableFloatsDownOnALeaf)
{
    BoardDesk desk;
    World& world = desk.world;
    Creature& asleep = desk.onWindow(400);
    asleep.activity = Activity::sleep;
    Creature& c = desk.onWindow(600);
    ASSERT_TRUE(world.startQuestNag());
    EXPECT_FALSE(asleep.mossTask);
    EXPECT_EQ(c.mossTask, desk.nag());
    EXPECT_EQ(c.activity, Activity::float_);
}

TEST(QuestBoard, TheRemindingCreatureWalksOnOrWavesAtTheBoard)
{
    enum class Then { walk, wave, idle };
    struct Case {
        const char* name;
        double x;
        bool onWindow;
        double started;
        std::optional<Vec2> cursor;
        bool board;
        Then then;
        double facing;
    };
    const Case cases[] = {
        {"far, on the floor", 400, false, 1000, std::nullopt, true, Then::walk, -1},
        {"arrived", 105, false, 1000, std::nullopt, true, Then::wave, -1},
        {"arrived, pointer far right", 105, false, 1000, Vec2{700, 300}, true, Then::wave, 1},
        {"arrived, pointer near", 105, false, 1000, Vec2{250, 300}, true, Then::wave, -1},
        {"forty seconds on the way", 400, false, 960, std::nullopt, true, Then::wave, -1},
        {"board out of reach", 500, true, 1000, std::nullopt, true, Then::wave, -1},
        {"the board went away", 400, false, 1000, std::nullopt, false, Then::idle, 1},
    };
    for (const Case& k : cases) {
        BoardDesk desk;
        World& world = desk.world;
        Creature& c = k.onWindow ? desk.onWindow(k.x) : desk.onFloor(k.x);
        c.facing = 1;
        c.mossTask = desk.nag(k.started);
        world.cursor = k.cursor;
        if (!k.board)
            world.questBoard.reset();
        desk.decide(c);
        const auto events = world.drainGardenEvents();
        switch (k.then) {
        case Then::walk:
            EXPECT_EQ(c.mossTask, desk.nag(k.started)) << k.name;
            EXPECT_EQ(c.activity, Activity::walk) << k.name;
            EXPECT_EQ(c.timer, 15) << k.name;
            EXPECT_EQ(c.targetX, 100) << k.name;
            EXPECT_TRUE(events.empty()) << k.name;
            break;
        case Then::wave:
            EXPECT_FALSE(c.mossTask) << k.name;
            EXPECT_EQ(c.activity, Activity::wave) << k.name;
            EXPECT_DOUBLE_EQ(c.timer, 2.2) << k.name;
            ASSERT_EQ(events.size(), 1u) << k.name;
            EXPECT_EQ(events[0], GardenEvent(GardenEvent::QuestNag{c.id})) << k.name;
            break;
        case Then::idle:
            EXPECT_FALSE(c.mossTask) << k.name;
            EXPECT_EQ(c.activity, Activity::idle) << k.name;
            EXPECT_DOUBLE_EQ(c.timer, 0.3) << k.name;
            EXPECT_TRUE(events.empty()) << k.name;
            break;
        }
        EXPECT_EQ(c.facing, k.facing) << k.name;
    }
}

TEST(QuestBoard, UpToThreeAvailableCreaturesNearTheBoardCelebrate)
{
    BoardDesk desk;
    World& world = desk.world;
    Creature& asleep = desk.onFloor(100);
    asleep.activity = Activity::sleep;
    Creature& first = desk.onFloor(200);
    first.friendID = asleep.id;
    first.social = SocialMode::follow;
    Creature& farAway = desk.onFloor(700);  // 636 from the board
    Creature& second = desk.onWindow(400);
    Creature& third = desk.onFloor(500);
    Creature& fourth = desk.onFloor(550);
    world.celebrateQuestStep();
    EXPECT_EQ(first.activity, Activity::dance);
    EXPECT_DOUBLE_EQ(first.timer, 4);
    EXPECT_FALSE(first.friendID);
    EXPECT_EQ(first.social, SocialMode::none);
    for (Creature* c : {&second, &third}) {
        if (c->activity == Activity::react)
            EXPECT_DOUBLE_EQ(c->timer, c->animationLength(Activity::react) + 0.4);
        else
            EXPECT_EQ(c->activity, Activity::dance);  // invited by the first
    }
    EXPECT_EQ(asleep.activity, Activity::sleep);
    EXPECT_EQ(farAway.activity, Activity::idle);
    EXPECT_EQ(fourth.activity, Activity::idle);
    const auto events = world.drainGardenEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0], GardenEvent(GardenEvent::QuestStepDone{first.id}));
}

TEST(QuestBoard, ACelebrationWithNobodyNearStillTellsTheStepIsDone)
{
    BoardDesk desk;
    desk.onFloor(1200);
    desk.world.celebrateQuestStep();
    const auto events = desk.world.drainGardenEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0], GardenEvent(GardenEvent::QuestStepDone{std::nullopt}));

    desk.world.questBoard.reset();
    desk.world.celebrateQuestStep();
    EXPECT_TRUE(desk.world.drainGardenEvents().empty());
}
