// The overlay's arithmetic: screens for points, squash and stretch, ground
// shadows and the bubble's size and place.

#include "Overlay/OverlayGeometry.h"
#include "TestWorld.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace OverlayGeometry;

TEST(OverlayGeometry, APointGoesToTheScreenThatHoldsItElseTheNearestWithTheLowerIndexOnATie)
{
    // An L: a wide screen and a smaller one above its right half, with a gap.
    const std::vector<Rect> frames{{0, 0, 1000, 800}, {600, 800, 400, 300}, {-500, 900, 300, 200}};
    struct Case {
        Vec2 p;
        std::size_t screen;
    } cases[] = {
        {{10, 10}, 0},
        {{999.9, 799.9}, 0},
        {{1000, 100}, 0},   // right edge is open: nearest is still screen 0
        {{700, 800}, 1},    // the shared edge belongs to the screen above (bottom closed)
        {{300, 950}, 0},    // in the gap: 150 above screen 0, 300 left of screen 1
        {{-100, 850}, 0},   // 100 and 50 away from both screen 0 and screen 2: the lower index
        {{-200, 850}, 2},   // 50 below screen 2, farther from screen 0
    };
    for (const Case& c : cases)
        EXPECT_EQ(screenIndex(frames, c.p), c.screen) << c.p.x << "," << c.p.y;
    // Equal distances: the lower index wins.
    const std::vector<Rect> twins{{0, 0, 100, 100}, {300, 0, 100, 100}};
    EXPECT_EQ(screenIndex(twins, {200, 50}), 0u);
    EXPECT_EQ(screenIndex({}, {5, 5}), 0u);
}

TEST(OverlayGeometry, RoundingTakesHalvesAwayFromZero)
{
    EXPECT_EQ(roundPoint(10.5), 11);
    EXPECT_EQ(roundPoint(-10.5), -11);
    EXPECT_EQ(roundPoint(10.49), 10);
    EXPECT_EQ(roundPoint(-0.4), 0);
}

TEST(OverlayGeometry, SquashAndStretchKeepTheAreaAndMirrorLeftFacers)
{
    auto c = std::make_shared<Creature>(1, TestSpecies::basic(), Vec2{0, 0});
    struct Case {
        Activity activity;
        double vy;
        double g;
    } cases[] = {
        {Activity::crouch, 0, 0.9},      {Activity::land, 0, 0.84},       {Activity::airborne, 0, 1},
        {Activity::airborne, 560, 1.08}, {Activity::airborne, -1120, 1.16}, {Activity::airborne, 5000, 1.16},
        {Activity::walk, 900, 1},
    };
    for (const Case& k : cases) {
        c->activity = k.activity;
        c->vel = {0, k.vy};
        c->facing = -1;
        const SpriteTurn t = spriteTurn(*c, std::nullopt);
        EXPECT_NEAR(t.scaleY, k.g, 1e-12);
        EXPECT_NEAR(t.scaleX, -1 / std::sqrt(k.g), 1e-12);
        EXPECT_NEAR(t.scaleX * t.scaleX * t.scaleY, 1, 1e-12);  // narrowed to 1/√g
    }
    // A thrown creature spins at 11 rad/s the way it faces.
    c->activity = Activity::airborne;
    c->facing = 1;
    EXPECT_NEAR(spriteTurn(*c, 0.5).rotation, 5.5, 1e-12);
    c->facing = -1;
    EXPECT_NEAR(spriteTurn(*c, 0.5).rotation, -5.5, 1e-12);
}

TEST(OverlayGeometry, TheShadowShrinksWithHeightAndGoesWhenFloatingOrHeldHigh)
{
    const std::vector<Surface> surfaces{{0, Surface::Kind::floor, 0, 0, 1000}, {5, Surface::Kind::windowTop, 300, 100, 400}};
    auto c = std::make_shared<Creature>(1, TestSpecies::basic(), Vec2{200.4, 0});
    c->groundOwner = 0;
    c->activity = Activity::idle;
    const auto onGround = shadow(*c, surfaces, {0, 0});
    ASSERT_TRUE(onGround);
    EXPECT_NEAR(onGround->width, 32 * 2.7 * 0.46, 1e-9);
    EXPECT_NEAR(onGround->height, 6, 1e-12);
    EXPECT_NEAR(onGround->opacity, 0.2, 1e-12);
    EXPECT_EQ(onGround->position, (Vec2{200, 1}));

    // In the air over the window top: the highest surface under the feet counts.
    c->groundOwner.reset();
    c->activity = Activity::airborne;
    c->pos = {150, 550};
    auto high = shadow(*c, surfaces, {0, 0});
    ASSERT_TRUE(high);
    EXPECT_NEAR(high->opacity, 0.2 * 0.5, 1e-12);
    EXPECT_EQ(high->position, (Vec2{150, 301}));
    // A surface 1 point above the feet still holds the shadow; 2 points do not.
    c->pos = {150, 299};
    EXPECT_EQ(shadow(*c, surfaces, {0, 0})->position.y, 301);
    c->pos = {150, 298};
    EXPECT_EQ(shadow(*c, surfaces, {0, 0})->position.y, 1);
    // Far above: never below 35 %.
    c->pos = {150, 5000};
    EXPECT_NEAR(shadow(*c, surfaces, {0, 0})->opacity, 0.2 * 0.35, 1e-12);

    c->activity = Activity::float_;
    EXPECT_FALSE(shadow(*c, surfaces, {0, 0}));
    c->activity = Activity::dragged;
    c->pos = {50, 399.9};
    EXPECT_TRUE(shadow(*c, surfaces, {0, 0}));
    c->pos = {50, 400};
    EXPECT_FALSE(shadow(*c, surfaces, {0, 0}));
    c->pos = {5000, 10};
    EXPECT_FALSE(shadow(*c, surfaces, {0, 0}));  // nothing under it
}

TEST(OverlayGeometry, BubblesStayFourPointsInsideTheScreen)
{
    const Rect frame{1000, 0, 800, 600};
    const BubbleBox box = bubbleBox(99.2, 15.5);
    EXPECT_EQ(box.width, 126);
    EXPECT_EQ(box.bodyHeight, 30);
    EXPECT_EQ(box.height(), 37);
    const double sprite = 86.4;
    // Middle of the screen: above 95 % of the sprite plus 26 points.
    EXPECT_EQ(bubblePlace(frame, {1400, 100}, sprite, box).position, (Vec2{400, std::round(100 + 0.95 * sprite + 26)}));
    // Near the left edge its left side stays 4 points in.
    EXPECT_EQ(bubblePlace(frame, {1003, 100}, sprite, box).position.x, 4 + 63);
    // Near the right edge likewise.
    EXPECT_EQ(bubblePlace(frame, {1799, 100}, sprite, box).position.x, 800 - 63 - 4);
    // A screen narrower than the bubble: the right edge wins.
    EXPECT_EQ(bubblePlace({0, 0, 100, 600}, {50, 0}, sprite, box).position.x, 100 - 63 - 4);
}

// Near the top the bubble is pushed down only while it stays clear of the
// sprite's head; with no room for that (a creature hanging at the top edge)
// it goes under the creature's feet with its tail up, on its own screen and
// inside its sides. Two screens side by side, the second with a top panel.
TEST(OverlayGeometry, WithNoRoomAboveABubbleGoesUnderItsCreature)
{
    const BubbleBox box = bubbleBox(99.2, 15.5);  // 126 x 37
    const double sprite = 86.4;                   // the head 82.08 above the feet
    const Rect left{0, 0, 800, 600};
    const Rect right{800, 0, 1000, 700};
    const Rect rightUsable{0, 0, 1000, 670};  // a 30-point panel at the top
    struct Case {
        const char* what;
        Rect frame;
        std::optional<Rect> usable;
        Vec2 creature;
        BubblePlace expected;
    } cases[] = {
        {"room above", left, std::nullopt, {400, 300}, {{400, std::round(300 + 82.08 + 26)}, false}},
        {"pushed down, clear of the head", left, std::nullopt, {400, 470}, {{400, 600 - 37 - 4}, false}},
        {"hanging at the top centre", left, std::nullopt, {400, 560}, {{400, 560 - 4 - 37}, true}},
        {"head just under the highest bubble", left, std::nullopt, {400, 476}, {{400, 559}, false}},
        {"head just over it", left, std::nullopt, {400, 477}, {{400, 477 - 4 - 37}, true}},
        {"top left corner", left, std::nullopt, {10, 590}, {{4 + 63, 590 - 4 - 37}, true}},
        {"top right corner", left, std::nullopt, {795, 590}, {{800 - 63 - 4, 590 - 4 - 37}, true}},
        {"second screen, room above", right, rightUsable, {1300, 400}, {{500, std::round(400 + 82.08 + 26)}, false}},
        {"second screen, under its panel", right, rightUsable, {1300, 640}, {{500, 640 - 4 - 37}, true}},
        {"second screen's left edge", right, rightUsable, {801, 660}, {{4 + 63, 660 - 4 - 37}, true}},
        {"a screen too low for either: kept above its bottom",
         {0, 0, 800, 100},
         std::nullopt,
         {400, 20},
         {{400, 4}, true}},
    };
    for (const Case& c : cases) {
        const BubblePlace place = bubblePlace(c.frame, c.creature, sprite, box, c.usable);
        EXPECT_EQ(place.position, c.expected.position) << c.what;
        EXPECT_EQ(place.below, c.expected.below) << c.what;
    }
}

// Panels at the screen's edges leave a usable area (the root's points): the
// whole bubble stays 4 points inside it, so no panel cuts its text off.
TEST(OverlayGeometry, BubblesStayFourPointsInsideTheUsableArea)
{
    const Rect frame{1000, 0, 800, 600};
    const BubbleBox box = bubbleBox(99.2, 15.5);  // 126 x 37
    const double sprite = 86.4;
    const Rect usable{48, 0, 800 - 48, 570};  // a dock on the left, a 30-point panel at the top
    struct Case {
        Vec2 creature;
        Vec2 expected;
    } cases[] = {
        {{1400, 100}, {400, std::round(100 + 0.95 * sprite + 26)}},          // in the middle: as on a bare screen
        {{1400, 440}, {400, 570 - 37 - 4}},                                  // near the top: below the panel
        {{1010, 100}, {48 + 4 + 63, std::round(100 + 0.95 * sprite + 26)}},  // right of the dock
        {{1799, 440}, {800 - 63 - 4, 570 - 37 - 4}},                         // top right
    };
    for (const Case& c : cases)
        EXPECT_EQ(bubblePlace(frame, c.creature, sprite, box, usable).position, c.expected)
            << c.creature.x << ", " << c.creature.y;
}
