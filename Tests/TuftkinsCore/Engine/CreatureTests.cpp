#include "Engine/Creature.h"
#include "TestSpecies.h"

#include <gtest/gtest.h>

TEST(Creature, NewCreatureFallsFacingRight)
{
    const Creature c(3, TestSpecies::basic(), {10, 20});
    EXPECT_EQ(c.activity, Activity::airborne);
    EXPECT_FALSE(c.isGrounded());
    EXPECT_EQ(c.animationName(), "jump");  // vertical speed 0 is above -600
    EXPECT_EQ(c.facing, 1);
    EXPECT_EQ(c.energy, 1);
    EXPECT_EQ(c.idleVariant, "idle");
    EXPECT_EQ(c.workPose, "crouch");
    EXPECT_EQ(c.ride, Ride::dandelion);
    EXPECT_EQ(c.arrivedAt, -100);
    EXPECT_EQ(c.lastSnap, -100);
    EXPECT_EQ(c.lastPoke, -10);
    EXPECT_EQ(c.animSpeed, 1);
    EXPECT_FALSE(c.job.has_value());
}

TEST(Creature, AnimationNames)
{
    Creature c(1, TestSpecies::basic(), {});
    struct Case {
        Activity activity;
        std::string_view name;
    };
    c.idleVariant = "look";
    c.workPose = "sleep";
    const Case cases[] = {
        {Activity::idle, "look"},   {Activity::work, "sleep"},     {Activity::walk, "walk"},
        {Activity::chase, "walk"},  {Activity::follow, "walk"},    {Activity::peek, "walk"},
        {Activity::dragged, "drag"}, {Activity::float_, "drag"},   {Activity::crouch, "crouch"},
        {Activity::yawn, "yawn"},   {Activity::run, "run"},        {Activity::special, "special"},
    };
    for (const Case& k : cases)
        EXPECT_EQ(c.animationName(k.activity), k.name) << name(k.activity);
    c.vel.y = -600;
    EXPECT_EQ(c.animationName(Activity::airborne), "fall");
    c.vel.y = -599;
    EXPECT_EQ(c.animationName(Activity::airborne), "jump");
}

TEST(Creature, OnceActivitiesHoldTheirLastFrame)
{
    Creature c(1, TestSpecies::basic(), {});
    c.enter(Activity::react, 1);
    c.animTime = 5;
    EXPECT_EQ(c.currentFrame(), 7);  // react plays once: last frame
    c.enter(Activity::walk, 1);
    EXPECT_EQ(c.animTime, 0);
    c.animTime = 0.45;  // walk loops: 0.45 mod 0.4 = 0.05
    EXPECT_EQ(c.currentFrame(), 2);
    c.workPose = "crouch";
    c.enter(Activity::work, 1);
    c.animTime = 5;
    EXPECT_EQ(c.currentFrame(), 11);  // working in a crouch plays once
}

TEST(Creature, EnteringTheSameActivityKeepsTheAnimationRunning)
{
    Creature c(1, TestSpecies::basic(), {});
    c.enter(Activity::walk, 2);
    c.animTime = 0.3;
    c.enter(Activity::walk, 5);
    EXPECT_EQ(c.animTime, 0.3);
    EXPECT_EQ(c.timer, 5);
}

TEST(Creature, AnimationLengthUsesFallbacksAndLeavesTheActivity)
{
    Creature c(1, TestSpecies::basic(), {});
    c.enter(Activity::walk, 1);
    EXPECT_DOUBLE_EQ(c.animationLength(Activity::wake), 0.4);  // no "wake": falls back to "react"
    EXPECT_DOUBLE_EQ(c.animationLength(Activity::sleep), 1.0); // no "sleep": "idle"
    EXPECT_EQ(c.activity, Activity::walk);
}

TEST(Creature, PredicatesAndBounds)
{
    Creature c(1, TestSpecies::basic(), {100, 50});
    c.groundOwner = -1;
    c.enter(Activity::idle, 1);
    EXPECT_TRUE(c.isGrounded());
    for (Activity a : {Activity::airborne, Activity::dragged, Activity::fly, Activity::float_}) {
        c.activity = a;
        EXPECT_FALSE(c.isGrounded()) << name(a);
    }
    c.activity = Activity::sleep;
    EXPECT_TRUE(c.isAsleep());
    EXPECT_FALSE(c.isDozingAtWork());
    c.activity = Activity::work;
    c.workPose = "sleep";
    EXPECT_TRUE(c.isDozingAtWork());
    EXPECT_EQ(c.bounds(), (Rect{100 - 43.2, 50, 86.4, 86.4}));
}

TEST(Creature, HitTestUsesTheMaskWithAOnePixelMargin)
{
    // A single opaque pixel at column 10, row 5 of every frame, drawn at scale 2.
    SpeciesInfo::Mask mask(32 * 32, false);
    mask[5 * 32 + 10] = true;
    SpeciesInfo::Animations a;
    a["idle"] = {{0}, {1}};
    Creature c(1, TestSpecies::make(a, {mask}, 32, 32, 2), {32, 0});  // box x 0..64, y 0..64
    c.enter(Activity::idle, 1);
    auto at = [](double col, double row) { return Vec2{col * 2 + 1, 64 - (row * 2 + 1)}; };
    EXPECT_TRUE(c.hitTest(at(10, 5)));
    EXPECT_TRUE(c.hitTest(at(11, 6)));   // diagonal neighbour
    EXPECT_FALSE(c.hitTest(at(12, 5)));  // two pixels away
    EXPECT_FALSE(c.hitTest({64, 30}));   // right edge of the box is outside
    EXPECT_FALSE(c.hitTest({10, 64}));   // top edge too

    c.facing = -1;  // mirrored: column 10 is drawn at column 21
    EXPECT_FALSE(c.hitTest(at(10, 5)));
    EXPECT_TRUE(c.hitTest(at(21, 5)));
    mask.assign(32 * 32, false);
    mask[0 * 32 + 31] = true;  // rightmost column, drawn leftmost when mirrored
    Creature edge(2, TestSpecies::make(a, {mask}, 32, 32, 2), {32, 0});
    edge.enter(Activity::idle, 1);
    edge.facing = -1;
    EXPECT_TRUE(edge.hitTest({0.5, 63.5}));
}

TEST(Creature, FramesWithoutAMaskAreHitAnywhereInTheBox)
{
    SpeciesInfo::Animations a;
    a["idle"] = {{4}, {1}};
    Creature c(1, TestSpecies::make(a, {SpeciesInfo::Mask(32 * 32, false)}, 32, 32, 2), {32, 0});
    c.enter(Activity::idle, 1);
    EXPECT_TRUE(c.hitTest({2, 2}));
    EXPECT_FALSE(c.hitTest({-1, 2}));
}
