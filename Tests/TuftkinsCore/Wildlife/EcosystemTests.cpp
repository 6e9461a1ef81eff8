#include "Engine/World.h"

#include "TestWorld.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct EcoChoice {
    std::string name;
    double weight;
};

std::vector<EcoChoice> ecoChoicesOf(World& world, Creature& c)
{
    std::vector<EcoChoice> out;
    world.ecoChoices(c, [&](std::string_view name, double weight, std::function<void()>) {
        out.push_back({std::string(name), weight});
    });
    return out;
}

std::size_t ecoCount(const std::vector<EcoChoice>& choices, const std::string& name)
{
    std::size_t n = 0;
    for (const EcoChoice& c : choices)
        n += c.name == name;
    return n;
}

double ecoFloorY(const World& world)
{
    for (const Surface& s : world.builtSurfaces)
        if (s.kind == Surface::Kind::floor && s.ownerID == -1)
            return s.y;
    return 0;
}

}  // namespace

TEST(Ecosystem, SuppersResetOutsideFiveToTenInTheEveningLocalTime)
{
    struct Case {
        int hour;
        int minute;
        bool kept;
    };
    const Case cases[] = {{16, 59, false}, {17, 0, true}, {21, 59, true}, {22, 0, false}, {3, 0, false}};
    for (const Case& c : cases) {
        World world(3);
        // Two hours ahead of UTC: the local hour is the UTC hour plus two.
        world.utcOffset = 7200;
        world.wallClock = 1700006400 + ((c.hour + 22) % 24) * 3600.0 + c.minute * 60.0;  // 1700006400 is 00:00 UTC
        world.suppersTonight = 2;
        world.updateEcosystem(0.01);
        EXPECT_EQ(world.suppersTonight, c.kept ? 2 : 0) << c.hour << ":" << c.minute;
    }
}

TEST(Ecosystem, BounceMarkAtTheClockSurvivesOneStep)
{
    World world(3);
    world.clock = 50;
    world.dockBouncing = {{"Mail", 50}, {"Notes", 49.99}};
    world.updateEcosystem(0.01);
    EXPECT_EQ(world.dockBouncing, (std::map<std::string, double>{{"Mail", 50}}));
    world.clock = 50.01;
    world.updateEcosystem(0.01);
    EXPECT_TRUE(world.dockBouncing.empty());
}

TEST(Ecosystem, CrittersStillOutKeepMovingAfterTheSwitchGoesOff)
{
    World world(3);
    world.setEnvironment({screen0}, {window(1, Rect{100, 200, 400, 300})}, {});
    ASSERT_TRUE(world.spawnCritter(Critter::Kind::bee));
    world.crittersOn = false;
    const Critter before = world.critters[0];
    world.updateEcosystem(0.1);
    ASSERT_EQ(world.critters.size(), 1u);
    EXPECT_NE(world.critters[0].age, before.age);
}

TEST(Ecosystem, EachCritterInReachIsItsOwnMeetingChoice)
{
    World world(3);
    world.setEnvironment({screen0}, {window(1, Rect{100, 200, 600, 300})}, {});
    ASSERT_TRUE(world.spawnCritter(Critter::Kind::ladybug));
    ASSERT_TRUE(world.spawnCritter(Critter::Kind::snail));
    world.critters[0].local.x = 100;
    world.critters[1].local.x = 300;
    auto c = addIdleCreature(world, 1, {300, 500});
    c->groundOwner = 1;
    auto choices = ecoChoicesOf(world, *c);
    ASSERT_EQ(ecoCount(choices, "meetCritter"), 2u);
    EXPECT_EQ(choices[0].weight, 0.9);
    // A free day makes meetings likelier; a leaving critter cannot be met.
    world.dayFollowsClaude = true;
    world.claudeAround = false;
    world.critters[1].leaving = true;
    choices = ecoChoicesOf(world, *c);
    ASSERT_EQ(ecoCount(choices, "meetCritter"), 1u);
    EXPECT_EQ(choices[0].weight, 1.4);
    // Never a Dock choice on a window top.
    world.dockIcons.push_back(DockIcon{"Trash", 280, 320, 40, std::nullopt, false, true});
    world.clock = 100;
    c->energy = 0.1;
    EXPECT_EQ(ecoCount(ecoChoicesOf(world, *c), "dockNap"), 0u);
    EXPECT_EQ(ecoCount(ecoChoicesOf(world, *c), "dockHop"), 0u);
}

TEST(Ecosystem, DockNapByEnergyAndNightHopOnlyAfterItsTime)
{
    World world(3);
    world.setEnvironment({screen0}, {}, {});
    const double y = ecoFloorY(world);
    world.dockIcons = {DockIcon{"Files", 280, 320, y + 40, std::nullopt, true, false},
                       DockIcon{"Trash", 380, 420, y + 40, std::nullopt, false, true}};
    auto c = addIdleCreature(world, 1, {350, y});
    c->groundOwner = -1;
    c->energy = 0.4;
    auto choices = ecoChoicesOf(world, *c);
    EXPECT_EQ(ecoCount(choices, "dockNap"), 1u);
    EXPECT_EQ(ecoCount(choices, "dockHop"), 0u);  // not before 40 s
    c->energy = 0.6;
    EXPECT_EQ(ecoCount(ecoChoicesOf(world, *c), "dockNap"), 0u);
    world.isNight = true;
    EXPECT_EQ(ecoCount(ecoChoicesOf(world, *c), "dockNap"), 1u);
    // Someone already sleeps on the Trash.
    auto sleeper = addIdleCreature(world, 2, {405, y});
    sleeper->activity = Activity::sleep;
    EXPECT_EQ(ecoCount(ecoChoicesOf(world, *c), "dockNap"), 0u);

    world.clock = 40;
    choices = ecoChoicesOf(world, *c);
    ASSERT_EQ(ecoCount(choices, "dockHop"), 1u);
    for (const EcoChoice& choice : choices)
        if (choice.name == "dockHop") {
            EXPECT_EQ(choice.weight, 0.9);
        }
}

TEST(Ecosystem, DrainKeepsTheOrderAndEmptiesTheQueue)
{
    World world(3);
    EXPECT_TRUE(world.drainEcoEvents().empty());
    world.ecoEvents.push_back(EcoEvent::DockNap{2});
    world.ecoEvents.push_back(EcoEvent::DockCheer{1, "Mail"});
    EXPECT_EQ(world.drainEcoEvents(),
              (std::vector<EcoEvent>{EcoEvent::DockNap{2}, EcoEvent::DockCheer{1, "Mail"}}));
    EXPECT_TRUE(world.ecoEvents.empty());
}
