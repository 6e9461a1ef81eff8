#include "ArtRNG.h"
#include "PixelCanvas.h"
#include "TestPictures.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr std::uint32_t C = 0x123456;
const Legend legend{{C, '#'}};

using Rows = std::vector<std::string>;

TEST(ArtRNG, FollowsItsExactSequence)
{
    struct Case {
        std::uint64_t seed;
        std::vector<double> expected;
    };
    const Case cases[] = {
        {0, {0.07820865487829387, 0.10169876029679303, 0.6053233226252335}},
        {1, {0.42320917087271326, 0.5094074428837206, 0.6483593939634306}},
        {42, {0.5682303266439076, 0.2254634289477513, 0.41283831882951183}},
        {991, {0.9737200053478958, 0.14100320394202237, 0.2540700187785633}},
    };
    for (const Case& c : cases) {
        ArtRNG rng(c.seed);
        for (double expected : c.expected)
            EXPECT_EQ(rng.next(), expected) << "seed " << c.seed;
    }
}

TEST(ArtRNG, StateAdvancesByTheFixedStepAndWraps)
{
    ArtRNG rng(0xFFFFFFFFFFFFFFFFULL);
    rng.next();
    EXPECT_EQ(rng.s, 0xBBB38751AAD20222ULL);
    // The top 53 bits of the state make the real.
    ArtRNG copy(rng.s);
    double r = copy.next();
    EXPECT_EQ(r, static_cast<double>(copy.s >> 11) / 9007199254740992.0);
    EXPECT_GE(r, 0.0);
    EXPECT_LT(r, 1.0);
}

TEST(PixelCanvas, StoresRowsTopFirstAndCountsYUpward)
{
    PixelCanvas c(4, 3);
    c.set(0, 0, C);
    c.set(3, 2, 0xABCDEF);
    EXPECT_EQ(c.px()[8], C);
    EXPECT_EQ(c.px()[3], 0xABCDEFu);
    int painted = 0;
    for (const auto& cell : c.px())
        painted += cell.has_value();
    EXPECT_EQ(painted, 2);
    EXPECT_EQ(c.get(0, 0), C);
    EXPECT_EQ(c.get(0, 3), std::nullopt);
    EXPECT_EQ(c.get(-1, 0), std::nullopt);
    EXPECT_EQ(c.get(1, 1), std::nullopt);
}

TEST(PixelCanvas, SkipsWritesOutsideEveryEdge)
{
    PixelCanvas c(4, 3);
    PixelCanvas blank = c;
    c.set(4, 0, C);
    c.set(0, -1, C);
    c.set(-1, 1, C);
    c.set(1, 3, C);
    EXPECT_EQ(c, blank);
}

TEST(PixelCanvas, ClampsSizesBelowOne)
{
    PixelCanvas c(0, -3);
    EXPECT_EQ(c.w(), 1);
    EXPECT_EQ(c.h(), 1);
    EXPECT_EQ(c.image()->width(), 1);
}

TEST(PixelCanvas, RectFillsFromTheLowerLeftAndClips)
{
    PixelCanvas c(5, 4);
    PixelCanvas blank = c;
    c.rect(1, 1, 0, 5, C);
    c.rect(1, 1, 5, 0, C);
    EXPECT_EQ(c, blank);

    c.rect(-2, -2, 4, 4, C);
    EXPECT_EQ(picture(c, legend), (Rows{".....", ".....", "##...", "##..."}));

    PixelCanvas d(5, 4);
    d.rect(3, 2, 10, 10, C);  // past the right and top edges
    EXPECT_EQ(picture(d, legend), (Rows{"...##", "...##", ".....", "....."}));

    PixelCanvas e(5, 4);
    e.rect(-10, -10, 30, 30, C);
    EXPECT_EQ(picture(e, legend), (Rows{"#####", "#####", "#####", "#####"}));
}

TEST(PixelCanvas, SpansIncludeBothEndsInEitherOrder)
{
    PixelCanvas c(7, 3);
    c.hspan(5, 2, 0, C);
    c.hspan(3, 3, 2, C);
    c.vspan(6, 2, -4, C);
    c.hspan(-3, 20, 1, 0xFF0000);
    EXPECT_EQ(picture(c, {{C, '#'}, {0xFF0000, 'r'}}), (Rows{"...#..#", "rrrrrrr", "..#####"}));

    PixelCanvas d(3, 3);
    d.vspan(-1, 0, 2, C);
    d.vspan(3, 0, 2, C);
    d.hspan(0, 2, 3, C);
    d.hspan(0, 2, -1, C);
    EXPECT_EQ(d, PixelCanvas(3, 3));
}

TEST(PixelCanvas, LineStampsRunsAtEvenlySpacedSamples)
{
    PixelCanvas a(6, 2);
    a.line(0, 0, 0, 0, C);
    EXPECT_EQ(picture(a, legend), (Rows{"......", "#....."}));

    PixelCanvas b(6, 2);
    b.line(0, 0, 3, 0, C, 3);  // runs -1…1, 0…2, 1…3, 2…4
    EXPECT_EQ(picture(b, legend), (Rows{"......", "#####."}));

    PixelCanvas c(6, 2);
    c.line(-0.5, 0, -0.5, 0, C);  // −0.5 truncates toward zero
    EXPECT_EQ(picture(c, legend), (Rows{"......", "#....."}));

    PixelCanvas d(6, 2);
    d.line(0, 0, 3, 0, C, 0);
    EXPECT_EQ(d, PixelCanvas(6, 2));

    // A diagonal of width 2 starts one column left of each sample.
    PixelCanvas e(5, 4);
    e.line(1, 0, 4, 3, C, 2);
    EXPECT_EQ(picture(e, legend), (Rows{"...##", "..##.", ".##..", "##..."}));
}

TEST(PixelCanvas, LineClipsAtEveryEdge)
{
    PixelCanvas c(4, 4);
    c.line(-2, -2, 5, 5, C);
    EXPECT_EQ(picture(c, legend), (Rows{"...#", "..#.", ".#..", "#..."}));
    PixelCanvas d(4, 4);
    d.line(5, 1, -3, 1, C);
    EXPECT_EQ(picture(d, legend), (Rows{"....", "....", "####", "...."}));
}

TEST(PixelCanvas, TriangleFillsRowCentres)
{
    PixelCanvas c(6, 6);
    c.triangle({0, 0}, {4, 0}, {0, 4}, C);
    EXPECT_EQ(picture(c, legend), (Rows{"......", "......", "#.....", "##....", "###...", "####.."}));

    PixelCanvas flat(6, 6);
    flat.triangle({0, 2}, {4, 2}, {2, 2}, C);
    EXPECT_EQ(flat, PixelCanvas(6, 6));

    // Where the edges meet a row still gets two cells.
    PixelCanvas thin(4, 5);
    thin.triangle({2, 0}, {2, 0}, {2, 4}, C);
    EXPECT_EQ(picture(thin, legend), (Rows{"....", ".##.", ".##.", ".##.", ".##."}));
}

TEST(PixelCanvas, TriangleClipsAndKeepsPassedOrderForEqualHeights)
{
    PixelCanvas c(4, 4);
    c.triangle({-4, -1}, {8, -1}, {2, 5}, C);
    EXPECT_EQ(picture(c, legend), (Rows{".###", "####", "####", "####"}));
    // The same points in another order paint the same triangle.
    PixelCanvas d(4, 4);
    d.triangle({2, 5}, {8, -1}, {-4, -1}, C);
    EXPECT_EQ(c, d);
}

TEST(PixelCanvas, DomeStandsOnItsBaseRow)
{
    PixelCanvas c(8, 5);
    c.dome(4, 0, 3, 3, C);
    EXPECT_EQ(picture(c, legend), (Rows{"........", "........", "..####..", ".######.", ".######."}));

    PixelCanvas lifted(8, 5);
    lifted.dome(4, 1, 3, 3, C);
    EXPECT_EQ(picture(lifted, legend), (Rows{"........", "..####..", ".######.", ".######.", "........"}));

    PixelCanvas clipped(4, 2);
    clipped.dome(0, -1, 3, 3, C);
    EXPECT_EQ(picture(clipped, legend), (Rows{"##..", "###."}));
}

TEST(PixelCanvas, BlobLightsUpperLeftAndShadesLowerRight)
{
    PixelCanvas plain(5, 5);
    plain.blob(2.5, 2.5, 2.3, 2.3, C, std::nullopt, std::nullopt);
    EXPECT_EQ(picture(plain, legend), (Rows{".###.", "#####", "#####", "#####", ".###."}));

    PixelCanvas lit(5, 5);
    lit.blob(2.5, 2.5, 2.3, 2.3, 0xB00000, 0x00B000, 0x0000B0);
    const Legend colours{{0xB00000, 'b'}, {0x00B000, 'L'}, {0x0000B0, 's'}};
    EXPECT_EQ(picture(lit, colours), (Rows{".LLb.", "LLbbb", "Lbbbb", "bbbbs", ".sss."}));

    PixelCanvas shadeOnly(5, 5);
    shadeOnly.blob(2.5, 2.5, 2.3, 2.3, 0xB00000, std::nullopt, 0x0000B0);
    EXPECT_EQ(picture(shadeOnly, colours), (Rows{".bbb.", "bbbbb", "bbbbb", "bbbbs", ".sss."}));
}

TEST(PixelCanvas, BlobClipsAtEveryEdge)
{
    PixelCanvas c(3, 3);
    c.blob(0, 0, 2, 2, C, std::nullopt, std::nullopt);
    c.blob(3, 3, 1.2, 1.2, 0xFF0000, std::nullopt, std::nullopt);
    EXPECT_EQ(picture(c, {{C, '#'}, {0xFF0000, 'r'}}), (Rows{"..r", "#..", "##."}));
}

TEST(PixelCanvas, OutlineDarkensRimCellsOnly)
{
    PixelCanvas c(5, 5);
    c.rect(1, 1, 3, 3, 0x808080);
    c.outline(0.5);
    const std::uint32_t rim = 64 * 65536 + 64 * 256 + 80;
    EXPECT_EQ(picture(c, {{0x808080, 'g'}, {rim, 'd'}}), (Rows{".....", ".ddd.", ".dgd.", ".ddd.", "....."}));

    // The canvas edge counts as an empty neighbour.
    PixelCanvas edge(4, 3);
    edge.rect(0, 0, 4, 3, 0x808080);
    edge.outline(0.5);
    EXPECT_EQ(picture(edge, {{0x808080, 'g'}, {rim, 'd'}}), (Rows{"dddd", "dggd", "dddd"}));

    // A full canvas with an inner cell keeps the inner cell; diagonal holes do not count.
    PixelCanvas full(3, 3);
    full.rect(0, 0, 3, 3, 0x808080);
    full.outline(0.5);
    EXPECT_EQ(full.get(1, 1), 0x808080u);
}

TEST(PixelCanvas, DarkenKeepsAQuarterOfTheBlueItRemoves)
{
    EXPECT_EQ(PixelCanvas::darken(0xFFFFFF, 0.6), (153u << 16) | (153u << 8) | 178u);
    EXPECT_EQ(PixelCanvas::darken(0x808080, 0.5), (64u << 16) | (64u << 8) | 80u);
    EXPECT_EQ(PixelCanvas::darken(0x000000, 0.55), 0u);
    EXPECT_EQ(PixelCanvas::darken(0xFF0000, 1.0), 0xFF0000u);
}

TEST(PixelCanvas, ImageIsOpaqueColoursAndClearEmptyCells)
{
    PixelCanvas c(2, 2);
    c.set(0, 1, 0x000000);
    c.set(1, 0, 0xAB123456);  // only the low 24 bits are a colour
    auto image = c.image();
    ASSERT_EQ(image->width(), 2);
    ASSERT_EQ(image->height(), 2);
    EXPECT_EQ(image->pixel(0, 0), 0xFF000000u);
    EXPECT_EQ(image->pixel(1, 0), 0u);
    EXPECT_EQ(image->pixel(0, 1), 0u);
    EXPECT_EQ(image->pixel(1, 1), 0xFF123456u);
}

TEST(PixelCanvas, CopiesAreIndependent)
{
    PixelCanvas a(2, 2);
    PixelCanvas b = a;
    b.set(0, 0, C);
    EXPECT_EQ(a.get(0, 0), std::nullopt);
    EXPECT_EQ(b.get(0, 0), C);
}

}  // namespace
