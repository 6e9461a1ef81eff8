#include "Path.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace stage;

TEST(Path, RoundedRectBoundsAndLength)
{
    Path p;
    p.addRoundedRect({1, 8, 100, 40}, 9, 9);
    EXPECT_EQ(p.bounds(), (Rect{1, 8, 100, 40}));
    // Straight sides plus a circle of radius 9.
    EXPECT_NEAR(p.length(), 2 * (100 - 18) + 2 * (40 - 18) + 2 * std::numbers::pi * 9, 0.2);
}

TEST(Path, CornerRadiiAreClampedToHalfTheSides)
{
    Path p;
    p.addRoundedRect({0, 0, 10, 4}, 20, 20);
    EXPECT_EQ(p.bounds(), (Rect{0, 0, 10, 4}));
}

TEST(Path, TrimmedKeepsThePartBetweenTheFractions)
{
    Path line;
    line.moveTo({0, 0}).lineTo({100, 0}).lineTo({100, 100});
    const Path mid = line.trimmed(0.25, 0.75);
    EXPECT_NEAR(mid.length(), 100, 1e-9);
    EXPECT_EQ(mid.elements().front().p[0], (Point{50, 0}));
    EXPECT_EQ(mid.elements().back().p[0], (Point{100, 50}));
    EXPECT_TRUE(line.trimmed(0.6, 0.4).isEmpty());
    EXPECT_EQ(line.trimmed(0, 1), line);
}

TEST(PathSampler, EqualTimePerElementOrPacedByLength)
{
    // A short first leg and a long second one.
    Path p;
    p.moveTo({0, 0}).lineTo({10, 0}).lineTo({10, 90});
    const PathSampler s(p);
    const Point byElement = s.at(0.5, false);
    EXPECT_NEAR(byElement.x, 10, 1e-9);
    EXPECT_NEAR(byElement.y, 0, 1e-9);
    const Point paced = s.at(0.5, true);
    EXPECT_NEAR(paced.x, 10, 1e-9);
    EXPECT_NEAR(paced.y, 40, 1e-9);
    EXPECT_EQ(s.at(1, true), (Point{10, 90}));
    EXPECT_EQ(s.at(-1, false), (Point{0, 0}));
}

TEST(PathSampler, PacedEllipseOrbitsEvenly)
{
    // The orbit of the dizzy stars: 44 × 12 points.
    Path p;
    p.addEllipse({-22, -6, 44, 12});
    const PathSampler s(p);
    const Point start = s.at(0, true), half = s.at(0.5, true), top = s.at(0.25, false);
    EXPECT_NEAR(start.x, 22, 1e-9);
    EXPECT_NEAR(half.x, -22, 0.05);
    EXPECT_NEAR(half.y, 0, 0.3);
    EXPECT_NEAR(top.x, 0, 1e-6);
    EXPECT_NEAR(top.y, 6, 1e-6);
}
