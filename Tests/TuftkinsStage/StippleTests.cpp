// The ordered dither that turns a translucent layer into opaque dots where
// only whole pixels can show.

#include "Stipple.h"

#include <gtest/gtest.h>

#include <cmath>

using stage::stippleKeeps;

namespace {

int keptInBlock(int alpha, int x0, int y0)
{
    int n = 0;
    for (int y = y0; y < y0 + 8; ++y)
        for (int x = x0; x < x0 + 8; ++x)
            n += stippleKeeps(alpha, x, y);
    return n;
}

}  // namespace

TEST(Stipple, EveryBlockKeepsTheShareOfItsAlpha)
{
    struct Case {
        int alpha;
        int kept;  // of 64
    };
    for (const Case c : {Case{0, 0}, {1, 0}, {2, 1}, {3, 1}, {64, 16}, {128, 32}, {140, 35}, {200, 50}, {254, 64},
                         {255, 64}}) {
        // Any 8 × 8 block, also one reaching into negative coordinates.
        EXPECT_EQ(keptInBlock(c.alpha, 0, 0), c.kept) << c.alpha;
        EXPECT_EQ(keptInBlock(c.alpha, -5, -3), c.kept) << c.alpha;
    }
    for (int alpha = 0; alpha <= 255; ++alpha)
        EXPECT_EQ(keptInBlock(alpha, 3, 11), std::lround(alpha * 64 / 255.0)) << alpha;
}

TEST(Stipple, DotsSpreadEvenlyAndOnlyGrowWithAlpha)
{
    // A quarter keeps one pixel of every 2 × 2 square, never a clump.
    for (int y = -4; y < 12; y += 2)
        for (int x = -4; x < 12; x += 2)
            EXPECT_EQ(stippleKeeps(64, x, y) + stippleKeeps(64, x + 1, y) + stippleKeeps(64, x, y + 1) +
                          stippleKeeps(64, x + 1, y + 1),
                      1)
                << x << "," << y;
    // A pulsing glow only adds and removes dots: a pixel kept at some alpha
    // is kept at every higher one.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            for (int alpha = 1; alpha <= 255; ++alpha)
                EXPECT_LE(stippleKeeps(alpha - 1, x, y), stippleKeeps(alpha, x, y)) << x << "," << y << " " << alpha;
}

TEST(Stipple, AFadeKeepsWholeRowsInTheShareOfItsAlphaAndOnlyAddsRowsAsItGrows)
{
    for (int alpha = 0; alpha <= 255; ++alpha) {
        // Any eight rows in a row, also ones reaching into negative coordinates.
        for (const int first : {0, -5, 11}) {
            int kept = 0;
            for (int y = first; y < first + 8; ++y)
                kept += fadeKeeps(alpha, y);
            EXPECT_EQ(kept, std::lround(alpha * 8 / 255.0)) << alpha << " from " << first;
        }
        for (int y = 0; y < 8; ++y)
            if (alpha > 0)
                EXPECT_LE(fadeKeeps(alpha - 1, y), fadeKeeps(alpha, y)) << y << " " << alpha;
    }
    // Half keeps every other row: no two kept rows touch.
    for (int y = -4; y < 12; ++y)
        EXPECT_NE(fadeKeeps(128, y), fadeKeeps(128, y + 1)) << y;
}
