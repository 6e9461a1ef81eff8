#include "Engine/World.h"

#include "TestWorld.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Six 50-point icons in a row along the first screen's floor, Trash last.
struct DockDesk {
    World world{11};
    double floorY = 0;
    DockDesk()
    {
        world.setEnvironment({screen0}, {}, {});
        for (const Surface& s : world.builtSurfaces)
            if (s.kind == Surface::Kind::floor && s.ownerID == -1)
                floorY = s.y;
        const char* apps[] = {"Files", "Mail", "Notes", "Music", "Photos", "Trash"};
        for (int i = 0; i < 6; ++i)
            world.dockIcons.push_back(DockIcon{apps[i], 300.0 + 60 * i, 350.0 + 60 * i, floorY + 40, std::nullopt,
                                               true, i == 5});
    }

    std::shared_ptr<Creature> onFloor(std::int64_t id, double x)
    {
        auto c = addIdleCreature(world, id, {x, floorY});
        c->groundOwner = -1;
        return c;
    }

    Surface floor() { return *world.supportingSurface(*world.creatures.front()); }
};

std::vector<std::string> dockHopApps(const World& world)
{
    std::vector<std::string> apps;
    for (const EcoEvent& e : world.ecoEvents)
        if (const auto* hop = e.as<EcoEvent::DockHop>())
            for (const DockIcon& icon : world.dockIcons)
                if (icon.midX() == hop->at.x)
                    apps.push_back(icon.app);
    return apps;
}

// Lets the creature land where its hop aims and decides again, until the errand ends.
void dockRunChain(DockDesk& desk, Creature& c)
{
    for (int i = 0; i < 10 && c.mossTask; ++i) {
        const auto* dock = c.mossTask->kind.as<MossTask::Kind::Dock>();
        ASSERT_TRUE(dock);
        for (const DockIcon& icon : desk.world.dockIcons)
            if (icon.app == dock->app)
                c.pos.x = icon.midX();
        MossTask task = *c.mossTask;
        desk.world.dockDecide(c, task, dock->app, dock->why, desk.floor());
    }
}

}  // namespace

TEST(DockPlay, HopNowJumpsOverFiveIconsAndEndsWithAStraightJump)
{
    DockDesk desk;
    auto c = desk.onFloor(1, 320);
    ASSERT_TRUE(desk.world.dockHopNow());
    ASSERT_TRUE(c->mossTask);
    EXPECT_EQ(c->mossTask->kind, MossTask::Kind(MossTask::Kind::Dock{"Files", DockWhy::Hop{5}}));
    c->facing = 1;
    dockRunChain(desk, *c);
    EXPECT_FALSE(c->mossTask);
    EXPECT_EQ(dockHopApps(desk.world), (std::vector<std::string>{"Files", "Mail", "Notes", "Music", "Photos"}));
    EXPECT_EQ(c->activity, Activity::crouch);
    EXPECT_EQ(c->pendingLaunch, (Vec2{0, std::sqrt(2 * desk.world.gravity * 40)}));
}

TEST(DockPlay, ChainTurnsBackAtTheLastIcon)
{
    DockDesk desk;
    auto c = desk.onFloor(1, 620);
    c->mossTask = MossTask{MossTask::Kind::Dock{"Trash", DockWhy::Hop{3}}, false, 0, 0};
    c->facing = 1;
    dockRunChain(desk, *c);
    EXPECT_EQ(dockHopApps(desk.world), (std::vector<std::string>{"Trash", "Photos", "Music"}));
}

TEST(DockPlay, HopAimsItsArcAtTheNeighbour)
{
    DockDesk desk;
    auto c = desk.onFloor(1, 325);
    c->facing = 1;
    MossTask task{MossTask::Kind::Dock{"Files", DockWhy::Hop{4}}, false, 0, 0};
    c->mossTask = task;
    desk.world.dockDecide(*c, task, "Files", DockWhy::Hop{4}, desk.floor());
    // Ballistic: the launch carries it the 60 points to the next icon's middle.
    const double g = desk.world.gravity;
    const Vec2 v = c->pendingLaunch;
    const double t = 2 * v.y / g;
    EXPECT_NEAR(325 + v.x * t, 385, 1e-6);
    EXPECT_GE(v.y, std::sqrt(2 * g * 22) - 1e-9);
    EXPECT_LE(v.y, std::sqrt(2 * g * 36) + 1e-9);
    EXPECT_EQ(c->mossTask->kind, MossTask::Kind(MossTask::Kind::Dock{"Mail", DockWhy::Hop{3}}));
}

TEST(DockPlay, LaunchThrowsRidersUpAndSendsNobodyToCheer)
{
    DockDesk desk;
    auto rider = desk.onFloor(1, 385);
    auto nearby = desk.onFloor(2, 450);
    desk.world.dockAppOpened("Mail");
    EXPECT_EQ(desk.world.dockBouncing.at("Mail"), desk.world.clock + 2.2);
    EXPECT_EQ(rider->activity, Activity::crouch);
    const double vy = rider->pendingLaunch.y;
    EXPECT_GE(vy, std::sqrt(2 * desk.world.gravity * 130) - 1e-9);
    EXPECT_LE(vy, std::sqrt(2 * desk.world.gravity * 190) + 1e-9);
    EXPECT_FALSE(nearby->mossTask);
    ASSERT_EQ(desk.world.ecoEvents.size(), 1u);
    EXPECT_EQ(desk.world.ecoEvents[0], EcoEvent(EcoEvent::DockBounce{{385, desk.floorY + 40}, 1, "Mail"}));
}

TEST(DockPlay, CheerArrivingWhileTheIconBouncesIsThrownUpInstead)
{
    DockDesk desk;
    auto c = desk.onFloor(1, 385);
    desk.world.dockBouncing["Mail"] = desk.world.clock + 1;
    MossTask task{MossTask::Kind::Dock{"Mail", DockWhy::Cheer{}}, false, 0, 0};
    c->mossTask = task;
    desk.world.dockDecide(*c, task, "Mail", DockWhy::Cheer{}, desk.floor());
    EXPECT_EQ(c->activity, Activity::crouch);
    ASSERT_EQ(desk.world.ecoEvents.size(), 1u);
    EXPECT_TRUE(desk.world.ecoEvents[0].as<EcoEvent::DockBounce>());

    desk.world.dockBouncing["Mail"] = desk.world.clock;  // stopped bouncing
    c->mossTask = task;
    desk.world.dockDecide(*c, task, "Mail", DockWhy::Cheer{}, desk.floor());
    EXPECT_EQ(c->activity, Activity::react);
    EXPECT_EQ(desk.world.ecoEvents.back(), EcoEvent(EcoEvent::DockCheer{1, "Mail"}));
}

TEST(DockPlay, MailTakesTheBadgeReadWhenFetched)
{
    DockDesk desk;
    auto c = desk.onFloor(1, 200);
    desk.world.dockIcons[1].badge = "2";
    desk.world.dockBadgeAppeared("Mail");
    ASSERT_TRUE(c->mossTask);
    c->pos.x = 385;
    MossTask task = *c->mossTask;
    desk.world.dockDecide(*c, task, "Mail", DockWhy::Mail{}, desk.floor());
    EXPECT_EQ(c->activity, Activity::work);
    desk.world.dockIcons[1].badge.reset();
    task = *c->mossTask;
    desk.world.dockDecide(*c, task, "Mail", DockWhy::Mail{}, desk.floor());
    EXPECT_FALSE(c->mossTask);
    EXPECT_EQ(desk.world.ecoEvents.back(), EcoEvent(EcoEvent::DockMail{{385, desk.floorY + 40}, 1, "Mail", ""}));
}

TEST(DockPlay, QuitOfAnUnlistedAppIsIgnoredAListedOneGetsAWave)
{
    DockDesk desk;
    auto c = desk.onFloor(1, 400);
    desk.world.dockAppQuit("Browser");
    EXPECT_TRUE(desk.world.ecoEvents.empty());
    desk.world.dockAppQuit("Notes");
    EXPECT_EQ(c->activity, Activity::wave);
    EXPECT_EQ(c->facing, 1);
    EXPECT_EQ(desk.world.ecoEvents.back(), EcoEvent(EcoEvent::DockWave{1, "Notes"}));
}

TEST(DockPlay, VanishedIconEndsTheErrand)
{
    DockDesk desk;
    auto c = desk.onFloor(1, 385);
    MossTask task{MossTask::Kind::Dock{"Mail", DockWhy::Hop{3}}, false, 0, 0};
    c->mossTask = task;
    desk.world.dockIcons.erase(desk.world.dockIcons.begin() + 1);
    desk.world.dockDecide(*c, task, "Mail", DockWhy::Hop{3}, desk.floor());
    EXPECT_FALSE(c->mossTask);
    EXPECT_EQ(c->activity, Activity::idle);
    EXPECT_EQ(c->timer, 0.4);
}

TEST(DockPlay, HopNowNeedsIconsAndIsRefusedInCompactMode)
{
    DockDesk desk;
    desk.onFloor(1, 385);
    desk.world.setCompact(true);
    EXPECT_FALSE(desk.world.dockHopNow());
    desk.world.setCompact(false);
    desk.world.dockIcons.clear();
    EXPECT_FALSE(desk.world.dockHopNow());
}
