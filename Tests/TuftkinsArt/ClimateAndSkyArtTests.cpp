// The weather and sky painters, the kite, the bridge, the path, the pennant
// and the seasonal moss sprites, pixel for pixel against their art.

#include "BridgeArt.h"
#include "ClimateArt.h"
#include "MossArt.h"
#include "OwnerArt.h"
#include "PainterPictures.h"
#include "StoryArt.h"
#include "TestPictures.h"
#include "VillageArt.h"
#include "WeatherArt.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

// The colour of pixel (x, y) counted up from the bottom row, without alpha.
std::uint32_t climatePixel(const Image& image, int x, int y)
{
    return image.pixel(x, image.height() - 1 - y) & 0xFFFFFF;
}

bool climateOpaque(const Image& image, int x, int y)
{
    return Image::alphaOf(image.pixel(x, image.height() - 1 - y)) == 255;
}

}  // namespace

TEST(ClimateArt, TheLeafUmbrellaAndTheSplashMatchTheirArt)
{
    EXPECT_EQ(hexRows(*ClimateArt::leafUmbrella()),
              hexRows(*drawn({"......glllllvdl..d.......", ".....lvlldlllllllvg..d...", "..glldlgdggddddddlll.....",
                              "..lllgdddsddgggdddddd....", ".lldddgdgsgddddddddddl...", "ldddggdddsddddddddddddg..",
                              "dddddddddsdd........ddd..", ".dddddddds............dl.", ".........s.............dl",
                              ".........s..............d", ".........ss..............", "..........s..............",
                              "..........s..............", "..........s..............", "..........s.............."},
                             {{"g", 0x5E9E46}, {"l", 0x7CC55F}, {"d", 0x3E7A34}, {"v", 0xA9DC82}, {"s", 0x6B8A3A}},
                             Rim::plain, 0.7)));
    EXPECT_EQ(hexRows(*ClimateArt::splash()),
              hexRows(*drawn({"...a...", "a..a..a", ".a...a.", "..bbb.."}, {{"a", 0xCFE6FA}, {"b", 0x9CC4EA}})));
    EXPECT_EQ(ClimateArt::splash().get(), ClimateArt::splash().get());
}

TEST(ClimateArt, ASnowCapOfDepthPointEightMatchesItsArt)
{
    const auto cap = ClimateArt::cap(24, 0.8, 42);
    EXPECT_EQ(hexRows(*cap),
              hexRows(*drawn({"........................", "........................", "........................",
                              "........................", "........................", "........................",
                              "........................", ".........abbbcb.........", ".....aaaaaaaaaabbbbb....",
                              "..aaaaaaaaaaaaaaaaaabb..", ".aaaaaaaaaaaaaaaaaaaaab.", "caaaaaaaaaaaaaaaaaaaaaab",
                              "dddddddddddddddddddddddd", "dddddddddddddddddddddddd", "e........e..............",
                              "e........e.............."},
                             {{"a", 0xF2F6FD}, {"b", 0xFFFFFF}, {"c", 0xDDF3FF}, {"d", 0xC6D4EA}, {"e", 0xBFE3F7}},
                             Rim::plain, 0.86)));
    EXPECT_EQ(hexRows(*ClimateArt::cap(24, 0.8, 42)), hexRows(*cap)) << "the same arguments paint the same cap";
}

TEST(ClimateArt, ACapIsAtLeastFourPixelsWideAndGrowsIciclesOnlyAboveDepthPointFour)
{
    for (const int length : {-3, 0, 2, 4}) {
        const auto cap = ClimateArt::cap(length, 0.5, 7);
        EXPECT_EQ(cap->width(), 4) << length;
        EXPECT_EQ(cap->height(), 16) << length;
    }
    const auto hasIcicle = [](const Image& cap) {
        for (int x = 0; x < cap.width(); ++x)
            if (climateOpaque(cap, x, 0) || climateOpaque(cap, x, 1))
                return true;
        return false;
    };
    int deepWithIcicles = 0;
    for (std::uint64_t seed = 0; seed < 40; ++seed) {
        EXPECT_FALSE(hasIcicle(*ClimateArt::cap(120, 0.4, seed))) << "seed " << seed;
        deepWithIcicles += hasIcicle(*ClimateArt::cap(120, 1.0, seed)) ? 1 : 0;
    }
    EXPECT_GT(deepWithIcicles, 30) << "deep snow hangs icicles under most caps";
    // Deeper snow stands higher.
    const auto highest = [](const Image& cap) {
        int top = 0;
        for (int x = 0; x < cap.width(); ++x)
            for (int y = 0; y < cap.height(); ++y)
                if (climateOpaque(cap, x, y))
                    top = std::max(top, y);
        return top;
    };
    EXPECT_LT(highest(*ClimateArt::cap(60, 0.1, 3)), highest(*ClimateArt::cap(60, 0.9, 3)));
}

TEST(ClimateArt, AFinishedSnowmanWithSeedOneMatchesItsArt)
{
    EXPECT_EQ(hexRows(*ClimateArt::snowman(3, 1)),
              hexRows(*drawn({"...........l.........", ".........l.q.........", "..........g..........",
                              ".......xs.g.xs.......", "......xsxxxxsss......", ".......xmxsmss.......",
                              ".......xksskss....b..", "......xpssssps.....b.", "..b....ssrrssd....b.b",
                              ".b.....ddddddd.......", "..b....xxdddss...b...", ".b.bb.xxxxkssss.b....",
                              "......bxsssssssb.....", "......sssskssss......", "......ssssssssd......",
                              ".......ddddddd.......", "......xxdddddss......", ".....xxxxxssssss.....",
                              "....xxxxsssssssss....", "....xxxsssssssess....", "....xssssssssssss....",
                              "....sssdsssssssdd....", ".....ddddddddddd.....", "......ddddddddd......",
                              "........ddddd........"},
                             {{"s", 0xF2F6FD}, {"x", 0xFFFFFF}, {"d", 0xC6D4EA}, {"e", 0xE3EBF8}, {"k", 0x3A3540},
                              {"m", 0x5A5560}, {"r", 0x8A6A7A}, {"p", 0xF4B6C4}, {"b", 0x6B4A2E}, {"g", 0x4E8B3A},
                              {"l", 0x7CC55F}, {"q", 0x8BD66A}},
                             Rim::plain, 0.8)));
}

TEST(ClimateArt, EarlierSnowmanStagesShowFewerBallsAndStageZeroIgnoresTheSeed)
{
    const auto rowsWithSnow = [](const Image& image) {
        int top = -1;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (climateOpaque(image, x, y))
                    top = y;
        return top;
    };
    EXPECT_EQ(hexRows(*ClimateArt::snowman(0, 1)), hexRows(*ClimateArt::snowman(0, 99)));
    EXPECT_LT(rowsWithSnow(*ClimateArt::snowman(0, 1)), rowsWithSnow(*ClimateArt::snowman(1, 1)));
    EXPECT_LT(rowsWithSnow(*ClimateArt::snowman(1, 1)), rowsWithSnow(*ClimateArt::snowman(2, 1)));
    EXPECT_EQ(hexRows(*ClimateArt::snowman(7, 4)), hexRows(*ClimateArt::snowman(3, 4))) << "later stages look finished";
    const auto s = ClimateArt::snowman(2, 5);
    EXPECT_EQ(s->width(), 21);
    EXPECT_EQ(s->height(), 25);
}

TEST(BridgeArt, ABridgeOfFourPlanksMatchesItsArtBothWays)
{
    const std::vector<std::string_view> rows{".......L............", "GGGGGGGGGGGGGGGGGGGG", ".W......L..W........",
                                             ".W.........W........", ".W.........W........", "AAAAWBmLBWAAAAWBmLBW",
                                             "UUUUUUUUUUUUUUUUUUUU"};
    std::vector<std::string> mirrored;
    for (const auto& r : rows)
        mirrored.emplace_back(r.rbegin(), r.rend());
    const std::vector<PaletteEntry> legend{{"L", 0x8BD66A}, {"G", 0x5E9E46}, {"W", 0x8A5A35}, {"A", 0xC98B4A},
                                           {"B", 0xB97E42}, {"m", 0x6CC04A}, {"U", 0x7A5232}};
    const auto expected = CanvasRows::canvas(rows, legend).image();
    std::vector<std::string_view> mirroredViews(mirrored.begin(), mirrored.end());
    const auto expectedMirrored = CanvasRows::canvas(mirroredViews, legend).image();
    EXPECT_EQ(hexRows(*BridgeArt::image(4, true, 6)), hexRows(*expected));
    EXPECT_EQ(hexRows(*BridgeArt::image(4, false, 6)), hexRows(*expectedMirrored));
    EXPECT_EQ(hexRows(*BridgeArt::image(9, true, 4)), hexRows(*expected)) << "more blocks than the total draw the total";
    for (const std::int64_t none : {0, -5}) {
        const auto one = BridgeArt::image(none, true, 6);
        EXPECT_EQ(one->width(), 5);
        EXPECT_EQ(one->height(), 7);
    }
}

TEST(BridgeArt, FlippingMirrorsACanvasAndTwiceGivesItBack)
{
    PixelCanvas canvas(3, 2);
    canvas.set(0, 0, 0x112233);
    canvas.set(2, 1, 0x445566);
    const PixelCanvas once = BridgeArt::flipped(canvas);
    EXPECT_EQ(once.get(2, 0), 0x112233u);
    EXPECT_EQ(once.get(0, 1), 0x445566u);
    EXPECT_FALSE(once.get(0, 0));
    EXPECT_EQ(BridgeArt::flipped(once), canvas);
    PixelCanvas thin(1, 3);
    thin.set(0, 1, 0x778899);
    EXPECT_EQ(BridgeArt::flipped(thin), thin);
}

TEST(StoryArt, KitesTakeTheirColoursFromTheSeedAndTrailAWavyTail)
{
    struct Case {
        std::uint64_t seed;
        std::uint32_t body, check, spar;
    };
    const Case cases[] = {{0, 0xE85D5D, 0xFFD45E, 0xFFF3C4},
                          {1, 0x4AA3E8, 0xB8E8FF, 0xFFFFFF},
                          {6, 0x8FD67A, 0xFFF08A, 0xF5FFE0},
                          {~0ULL, 0xB98CFF, 0xFFB6D9, 0xFFF0F8}};
    for (const Case& c : cases) {
        const auto kite = StoryArt::kite(c.seed);
        ASSERT_EQ(kite->width(), 11);
        ASSERT_EQ(kite->height(), 22);
        // Inner pixels keep their colours through the outline.
        EXPECT_EQ(climatePixel(*kite, 6, 13), c.body) << c.seed;
        EXPECT_EQ(climatePixel(*kite, 3, 14), c.body) << "odd x + y on the left is body";
        EXPECT_EQ(climatePixel(*kite, 4, 14), c.check) << "even x + y on the left is the check";
        EXPECT_EQ(climatePixel(*kite, 6, 14), c.body) << "the right half is plain";
        EXPECT_EQ(climatePixel(*kite, 5, 13), c.spar);
        EXPECT_EQ(climatePixel(*kite, 2, 15), c.spar);
    }
    EXPECT_EQ(hexRows(*StoryArt::kite(5)), hexRows(*StoryArt::kite(1)));

    const auto kite = StoryArt::kite(2);
    const int tail[] = {5, 6, 7, 6, 4, 3, 4, 5, 6, 7, 6};
    for (int l = 0; l <= 10; ++l) {
        EXPECT_TRUE(climateOpaque(*kite, tail[l], l)) << "tail row " << l;
        for (int x = 0; x < 11; ++x) {
            const bool bow = (l == 2 || l == 5 || l == 8) && (x == tail[l] - 1 || x == tail[l] + 1);
            if (x != tail[l] && !bow) {
                EXPECT_FALSE(climateOpaque(*kite, x, l)) << x << "," << l;
            }
        }
    }
    const std::uint32_t bowCheck = PixelCanvas::darken(0xFFF08A, 0.6);
    EXPECT_EQ(climatePixel(*kite, tail[5] - 1, 5), bowCheck) << "the middle bow is in the check colour";
    EXPECT_EQ(climatePixel(*kite, tail[8] + 1, 8), PixelCanvas::darken(0x8FD67A, 0.6));
    // The diamond's bottom tip is one pixel; its widest row spans the canvas.
    for (int x = 0; x < 11; ++x) {
        EXPECT_EQ(climateOpaque(*kite, x, 11), x == 5) << x;
        EXPECT_TRUE(climateOpaque(*kite, x, 15)) << x;
    }
}

TEST(VillageArt, APathIsAtLeastFourWideSolidBelowAndTheSameEveryTime)
{
    EXPECT_EQ(VillageArt::path(2)->width(), 4);
    EXPECT_EQ(VillageArt::path(-8)->width(), 4);
    EXPECT_EQ(VillageArt::path(5)->width(), 5);
    const auto path = VillageArt::path(80);
    ASSERT_EQ(path->height(), 3);
    EXPECT_EQ(hexRows(*VillageArt::path(80)), hexRows(*path));
    std::set<std::uint32_t> tops;
    for (int x = 0; x < 80; ++x) {
        EXPECT_EQ(climatePixel(*path, x, 0), 0x8A6A4Au);
        EXPECT_EQ(climatePixel(*path, x, 1), x % 7 == 3 ? 0xA8886Au : 0x9C7A58u) << x;
        if (climateOpaque(*path, x, 2))
            tops.insert(climatePixel(*path, x, 2));
    }
    for (const std::uint32_t top : tops)
        EXPECT_TRUE(top == 0xB8B6AE || top == 0x5DBB46) << std::hex << top;
}

TEST(OwnerArt, APennantKeepsItsPoleInEveryColour)
{
    for (const std::uint32_t colour : {0xFF0000u, 0x12AB34u}) {
        EXPECT_EQ(hexRows(*OwnerArt::pennant(colour)),
                  hexRows(*drawn({"kcc..", "kcccc", "kcc..", "k....", "k...."}, {{"k", 0x5E3B22}, {"c", colour}})));
    }
}

TEST(WeatherArt, AStormCloudHasTheCalmCloudsShapeInDarkerColours)
{
    const auto calm = WeatherArt::cloud(false);
    const auto storm = WeatherArt::cloud(true);
    ASSERT_EQ(calm->width(), 26);
    ASSERT_EQ(calm->height(), 12);
    const std::set<std::uint32_t> calmColours{0xDCE6F2, 0xFFFFFF, 0xB4C2D6, PixelCanvas::darken(0xDCE6F2, 0.7),
                                              PixelCanvas::darken(0xFFFFFF, 0.7), PixelCanvas::darken(0xB4C2D6, 0.7)};
    const std::set<std::uint32_t> stormColours{0x6E7790, 0x9AA3BA, 0x4A5168, PixelCanvas::darken(0x6E7790, 0.7),
                                               PixelCanvas::darken(0x9AA3BA, 0.7), PixelCanvas::darken(0x4A5168, 0.7)};
    int painted = 0;
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 26; ++x) {
            ASSERT_EQ(climateOpaque(*calm, x, y), climateOpaque(*storm, x, y)) << x << "," << y;
            if (!climateOpaque(*calm, x, y))
                continue;
            ++painted;
            EXPECT_TRUE(calmColours.contains(climatePixel(*calm, x, y))) << x << "," << y;
            EXPECT_TRUE(stormColours.contains(climatePixel(*storm, x, y))) << x << "," << y;
        }
    EXPECT_GT(painted, 150);
    // The middle of the big puff is plain body colour in both.
    EXPECT_EQ(climatePixel(*calm, 13, 7), 0xDCE6F2u);
    EXPECT_EQ(climatePixel(*storm, 13, 7), 0x6E7790u);
}

TEST(MossArt, TheSeasonalSpritesMatchTheirArtAndAreMadeOnce)
{
    EXPECT_EQ(hexRows(*MossArt::petal()),
              hexRows(*drawn({".ab", "bc."}, {{"a", 0xffd6e6}, {"b", 0xffb6d9}, {"c", 0xff8fb1}})));
    EXPECT_EQ(hexRows(*MossArt::snowflake()),
              hexRows(*drawn({".a.", "aba", ".a."}, {{"a", 0xf6faff}, {"b", 0xffffff}})));
    const auto& leaves = MossArt::autumnLeaves();
    ASSERT_EQ(leaves.size(), 3u);
    const std::uint32_t colours[] = {0xe08a2c, 0xc8402e, 0xe8c04a};
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(hexRows(*leaves[i]),
                  hexRows(*drawn({"..C.", "CCCC", ".CC.", ".s.."}, {{"C", colours[i]}, {"s", 0x7a4a24}}, Rim::plain, 0.7)));
    EXPECT_EQ(MossArt::petal().get(), MossArt::petal().get());
    EXPECT_EQ(MossArt::autumnLeaves()[0].get(), leaves[0].get());
}
