#include "ShellFixture.h"

#include <gtest/gtest.h>

using namespace ShellTest;

TEST(FullScreen, AFullScreenWindowInFrontMovesTheTroupeIntoTheCompactRoomAndOut)
{
    Desk desk;
    AppServices services;
    auto w = std::make_unique<StubWindows>();
    StubWindows* windows = w.get();
    services.windows = std::move(w);
    auto app = desk.launch(std::move(services));
    World& world = app->world;
    ASSERT_FALSE(world.creatures.empty());
    for (const auto& c : world.creatures) {
        c->pos = {200 + 100 * static_cast<double>(c->id), 0};
        c->groundOwner = OwnerRange::screenFloor.owner(0);
        c->enter(Activity::idle, 0.5);
    }

    windows->fullScreen = true;
    desk.clocks.advance(1);
    app->refreshEnvironment();
    ASSERT_TRUE(world.compact());
    EXPECT_EQ(world.notchHome(), (NotchHome{1234, 1428, 900}));

    // Each creature takes a perch of the room at its next decision.
    const auto perched = [&](const Creature& c) {
        if (World::isNotchOwner(c.groundOwner))
            return true;
        if (c.activity == Activity::float_)
            return c.floatTarget && c.floatTarget->y > 500;
        // Mid-hop between two perches.
        return (c.activity == Activity::airborne || c.activity == Activity::crouch) && c.pos.y > 500;
    };
    for (int i = 0; i < 60; ++i)
        world.step(0.05);
    for (const auto& c : world.creatures)
        if (!c->homeUntil) {
            EXPECT_TRUE(perched(*c)) << c->species.id << " at " << c->pos.x << "," << c->pos.y;
        }

    windows->fullScreen = false;
    desk.clocks.advance(1);
    app->refreshEnvironment();
    EXPECT_FALSE(world.compact());
    EXPECT_EQ(world.notchHome(), (NotchHome{625, 815, 875}));
    // Everybody comes down to the floor on a leaf.
    for (const auto& c : world.creatures) {
        if (c->homeUntil)
            continue;
        EXPECT_EQ(c->activity, Activity::float_) << c->species.id;
        ASSERT_TRUE(c->floatTarget);
        EXPECT_EQ(c->floatTarget->y, 0);
        EXPECT_EQ(c->ride, Ride::leaf);
    }
}
