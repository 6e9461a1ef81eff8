// The work-site painters: shelves, carpet, rides, balloons, snail, trees,
// window boxes, islands, the moss carpet and the leaf umbrella.

#include "ClimateArt.h"
#include "IslandArt.h"
#include "MossArt.h"
#include "PropArt.h"
#include "TestPictures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using PropArt::BoxPlant;
using PropArt::BoxSlots;
using PropArt::PlantKind;
using Style = PropArt::ShelfStyle;

int opaqueCount(const Image& image)
{
    int n = 0;
    for (const std::uint32_t p : image.pixels())
        n += Image::alphaOf(p) == 255 ? 1 : 0;
    return n;
}

bool sameImage(const Image& a, const Image& b)
{
    return a == b;
}

Image mirrored(const Image& image)
{
    std::vector<std::uint32_t> px(image.pixels().size());
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            px[static_cast<std::size_t>(y * image.width() + x)] = image.pixel(image.width() - 1 - x, y);
    return Image(image.width(), image.height(), std::move(px));
}

}  // namespace

TEST(ShelfArt, EveryStyleHasItsHeightAndAtLeastTwelvePixels)
{
    const struct {
        Style style;
        int height;
    } table[] = {{Style::plank, 9},  {Style::stone, 7},  {Style::leaf, 7},   {Style::cloud, 6},
                 {Style::mushroom, 6}, {Style::branch, 5}, {Style::swing, 3}, {Style::basket, 10},
                 {Style::carpet, 9}, {Style::treehouse, 9}, {Style::snail, 2}};
    for (const auto& row : table) {
        const auto narrow = PropArt::shelf(row.style, 5);
        EXPECT_EQ(narrow->width(), 12) << static_cast<int>(row.style);
        EXPECT_EQ(narrow->height(), row.height) << static_cast<int>(row.style);
        EXPECT_EQ(PropArt::shelf(row.style, 61)->width(), 61);
    }
    EXPECT_EQ(PropArt::shelf(5)->width(), 8);
}

TEST(ShelfArt, PlankNailsBracketsAndVine)
{
    const auto plank = PropArt::shelf(Style::plank, 30);
    const Legend legend{{0x4A4A4A, 'n'}, {0x7A5230, 'k'}, {0x6CC04A, 'v'}};
    const auto rows = picture(*plank, legend);
    EXPECT_EQ(rows[1][2], 'n');
    EXPECT_EQ(rows[1][27], 'n');
    // Uprights at w / 5 and 4w / 5 on the bottom bracket row.
    EXPECT_EQ(rows[8][6], 'k');
    EXPECT_EQ(rows[8][24], 'k');
    EXPECT_EQ(rows[8][5], '.');
    EXPECT_EQ(rows[7][27], 'v');
}

TEST(ShelfArt, StoneRowsShortenAndLeafKeepsAnEmptyTipRow)
{
    const auto stone = picture(*PropArt::shelf(Style::stone, 20), {});
    for (int i = 0; i < 4; ++i) {
        EXPECT_NE(stone[static_cast<std::size_t>(1 + i)][static_cast<std::size_t>(18 - i)], '.');
        EXPECT_EQ(stone[static_cast<std::size_t>(1 + i)][static_cast<std::size_t>(19 - i)], '.');
    }
    EXPECT_EQ(stone[5], stone[6]);
    const auto leaf = picture(*PropArt::shelf(Style::leaf, 12), {});
    EXPECT_EQ(leaf[5], std::string(12, '.'));
    const auto cloud = picture(*PropArt::shelf(Style::cloud, 40), {});
    EXPECT_EQ(cloud[5], "?" + std::string(39, '.'));
}

TEST(CarpetArt, WidthThirtyPhaseZeroMatchesItsGrid)
{
    const Legend legend{{0xF2C14E, 'g'}, {0xC0393B, 'r'}, {0x8A2430, 'd'}, {0x3FA7A0, 't'}};
    const std::vector<std::string> expected{
        "..............................", ".....................ggggggggg", "ggg..............ggggdddrrrddd",
        "rrrggggggggggggggdrrrrrrrrrttr", "rrrdddrrrdddrrrddrrttggggggggg", "gggttrrrrrrttrrrrgggg........g",
        "g..gggggggggggggg............g", "g.............................", ".............................."};
    EXPECT_EQ(picture(*PropArt::carpet(30, 0), legend), expected);
    EXPECT_EQ(PropArt::carpet(1, 0)->width(), 1);
    EXPECT_EQ(PropArt::carpet(30, 0), PropArt::carpet(30, 0));  // cached
    EXPECT_TRUE(sameImage(*PropArt::carpet(30, 8), *PropArt::carpet(30, 0)));
}

TEST(RideArt, LooksAndSizes)
{
    const auto bubble = PropArt::ride(PropArt::Ride::bubble, 3);
    EXPECT_EQ(bubble->width(), 1);
    EXPECT_EQ(bubble->height(), 2);
    EXPECT_EQ(opaqueCount(*bubble), 0);
    for (const auto r : {PropArt::Ride::balloon, PropArt::Ride::seed, PropArt::Ride::bounce})
        EXPECT_EQ(PropArt::ride(r, 7), PropArt::mapleSeed());
    EXPECT_EQ(PropArt::ride(PropArt::Ride::dandelion, 0)->width(), 9);
    EXPECT_EQ(PropArt::ride(PropArt::Ride::dandelion, 0)->height(), 13);
    EXPECT_EQ(PropArt::ride(PropArt::Ride::leaf, 0)->width(), 13);
    EXPECT_EQ(PropArt::ride(PropArt::Ride::umbrella, 0)->width(), 25);
    EXPECT_EQ(PropArt::ride(PropArt::Ride::umbrella, 0)->height(), 15);
}

TEST(BalloonArt, EnvelopeSizesSeedsAndFlameClamp)
{
    const auto bare = PropArt::balloonEnvelope(0, 2, 0);
    EXPECT_EQ(bare->width(), 44);
    EXPECT_EQ(bare->height(), 40);
    EXPECT_EQ(bare->pixel(21, 39) & 0xFFFFFF, 0xFF9A3Cu);  // the big flame's lowest cell, clamped
    EXPECT_EQ(PropArt::balloonEnvelope(0, 0, 6)->height(), 46);
    EXPECT_TRUE(sameImage(*PropArt::balloonEnvelope(2, 1, 34), *PropArt::balloonEnvelope(6, 1, 34)));
    const auto top = picture(*PropArt::balloonEnvelope(0, 2, 6),
                             {{0xFFFFFF, 'x'}, {0xFF6F7E, 'r'}, {0xFFE066, 'y'}, {0xD0D0D0, 's'}, {0xD8455A, 'd'}});
    EXPECT_EQ(top[0], ".....................xd.....................");
    EXPECT_EQ(top[1], "...............xxxxyrryyrrdss...............");
    const auto swing = picture(*PropArt::swingBalloons(), {{0xFF6F7E, 'r'}, {0xFFD84A, 'y'}, {0x6FB8F0, 'b'}, {0xFFFFFF, 'x'}});
    EXPECT_EQ(swing[3], "..rrrrryyyyyyybbbbb..");
    EXPECT_EQ(swing[4], "..rxrrr.yyyyy.bxbbb..");
}

TEST(SnailArt, FrameZeroMatchesItsGridAndTuckedStalksAreShort)
{
    const Legend legend{{0x6E4426, 'r'}, {0xE8B26A, 'l'}, {0x8A5A35, 's'}, {0xC98B4A, 'm'}, {0xF4CC8A, 'h'},
                        {0xA36B3A, 'd'}, {0xB9C98A, 'b'}, {0x8FA36A, 'g'}, {0xD3E0A8, 't'}, {0x74874F, 'n'},
                        {0x2B2620, 'k'}, {0xFFFFFF, 'x'}, {0xF2A39A, 'p'}};
    const auto rows = picture(*PropArt::snailBody(0, 2, 2, false), legend);
    ASSERT_EQ(rows.size(), 24u);
    EXPECT_EQ(rows[0], "............rlllllllssslllllllllllllllssllllmmmmmmssmmmmr...........................");
    EXPECT_EQ(rows[1], "...........rllllllshhhhhllllllllllllllllsslmmmmmmmmsmmmmmr............kx............");
    EXPECT_EQ(rows[15], ".........rrsmmmmmmmmsmmmmmmmddssddddddddddddddssddddddddddrrbbbbbbbbbbbbppbbbbbbbb..");
    EXPECT_EQ(rows[23], "..ngggggggggggggggggggnnngggggggggggggggggggnnngggggggggggggggggggnnnggggggg........");
    const auto tucked = picture(*PropArt::snailBody(0, 2, 2, true), legend);
    EXPECT_EQ(tucked[1].substr(66), std::string(18, '.'));
    EXPECT_EQ(tucked[8][70], 'k');
    EXPECT_EQ(tucked[8][75], 'k');
    EXPECT_EQ(PropArt::snailBody(0, 2, 2, false), PropArt::snailBody(0, 2, 2, false));
    EXPECT_EQ(picture(*PropArt::snailBody(-1, 0, 9, false), legend)[9],
              picture(*PropArt::snailBody(-1, -5, 4, false), legend)[9]);  // poses clamp
}

TEST(TreeArt, DeterministicSizedAndMirrored)
{
    const auto a = PropArt::tree(40, 26, 5, 5, false);
    EXPECT_EQ(a->width(), 132);
    EXPECT_EQ(a->height(), 52);
    EXPECT_TRUE(sameImage(*a, *PropArt::tree(40, 26, 5, 5, false)));
    EXPECT_FALSE(sameImage(*a, *PropArt::tree(40, 26, 6, 5, false)));
    EXPECT_TRUE(sameImage(mirrored(*a), *PropArt::tree(40, 26, 5, 5, true)));
    EXPECT_TRUE(sameImage(*PropArt::tree(10, 8, 3, 7, false), *PropArt::tree(30, 8, 3, 7, false)));
    EXPECT_EQ(PropArt::tree(10, 8, 3, 7, false)->height(), 42);
}

TEST(WindowBoxArt, LooksFollowStagesBugsGoldAndWater)
{
    using PropArt::BoxPlantLook;
    BoxSlots box;
    EXPECT_EQ(PropArt::boxLook(box), PropArt::BoxLook{});
    box[0] = BoxPlant{PlantKind::tulip, 1, 0.4, false, false};
    box[2] = BoxPlant{PlantKind::daisy, 0.7, 0.1, true, true};
    EXPECT_EQ(PropArt::boxLook(box), (PropArt::BoxLook{BoxPlantLook{PlantKind::tulip, 4, 1, false, false}, std::nullopt,
                                                       BoxPlantLook{PlantKind::daisy, 3, 0, true, true}}));
    const struct {
        double water;
        int soil;
    } water[] = {{0.56, 2}, {0.55, 1}, {0.21, 1}, {0.2, 0}};
    for (const auto& w : water) {
        BoxSlots one;
        one[1] = BoxPlant{PlantKind::carrot, 0.05, w.water, false, false};
        EXPECT_EQ(PropArt::boxLook(one)[1], (BoxPlantLook{PlantKind::carrot, 0, w.soil, false, false})) << w.water;
    }
    const struct {
        double growth;
        int stage;
    } growth[] = {{0.09, 0}, {0.1, 1}, {0.32, 1}, {0.33, 2}, {0.6, 3}, {0.99, 3}, {1, 4}};
    for (const auto& g : growth) {
        BoxSlots one;
        one[0] = BoxPlant{PlantKind::starLily, g.growth, 0.6, false, false};
        EXPECT_EQ(PropArt::boxLook(one)[0]->stage, g.stage) << g.growth;
    }
}

TEST(WindowBoxArt, EmptyBoxSoilAndSeedRow)
{
    const auto empty = PropArt::windowBox(PropArt::BoxLook{});
    ASSERT_EQ(empty->width(), 38);
    ASSERT_EQ(empty->height(), 32);
    const auto rows = picture(*empty, {{0x8A5A35, 's'}});
    EXPECT_EQ(rows[26], ".." + std::string(34, 's') + "..");
    for (int r = 0; r < 26; ++r)
        EXPECT_EQ(rows[static_cast<std::size_t>(r)], std::string(38, '.'));
    BoxSlots seed;
    seed[0] = BoxPlant{PlantKind::tulip, 0.05, 0.55, false, false};
    const auto seeded = picture(*PropArt::windowBox(PropArt::boxLook(seed)), {{0x6B4428, 'm'}});
    EXPECT_EQ(seeded[26][6], 'm');
    EXPECT_NE(seeded[25], std::string(38, '.'));
    EXPECT_EQ(seeded[24], std::string(38, '.'));
}

TEST(WindowBoxArt, GoldenPlantsTurnGoldAndGiantsFillTheBox)
{
    BoxSlots gold;
    gold[1] = BoxPlant{PlantKind::daisy, 1, 0.6, false, true};
    const auto image = PropArt::windowBox(PropArt::boxLook(gold));
    for (int y = 0; y < 26; ++y)
        for (int x = 0; x < 38; ++x) {
            const std::uint32_t p = image->pixel(x, y);
            if (p == 0)
                continue;
            const std::uint32_t c = p & 0xFFFFFF;
            EXPECT_TRUE(c == 0x6E4E10 || c == 0xA8781E || c == 0xD9A72E || c == 0xF2CB52 || c == 0xFFE58A ||
                        c == 0xFFF6CF)
                << std::hex << c;
        }
    BoxSlots giant;
    giant[0] = BoxPlant{PlantKind::tulip, 1, 0.1, false, false};
    giant[1] = BoxPlant{PlantKind::giantPumpkin, 1, 0.7, false, false};
    const auto rows = picture(*PropArt::windowBox(PropArt::boxLook(giant)), {{0x4A2E1A, 'w'}});
    EXPECT_EQ(rows[26].substr(2, 34), std::string(34, 'w'));  // the giant's water, every slot
}

TEST(WindowBoxArt, TheCacheEmptiesWholeBeyondFourHundred)
{
    // Distinct keys: every plant kind at every stage, bug, gold and water.
    int painted = 0;
    const double growths[] = {0, 0.2, 0.4, 0.7, 1};
    const double waters[] = {0.1, 0.4, 0.8};
    for (int k = 0; k < PropArt::plantKindCount && painted < 450; ++k)
        for (const double g : growths)
            for (const double w : waters)
                for (int flags = 0; flags < 4 && painted < 450; ++flags) {
                    BoxSlots box;
                    box[0] = BoxPlant{static_cast<PlantKind>(k), g, w, (flags & 1) != 0, (flags & 2) != 0};
                    const std::size_t before = PropArt::boxCacheSize();
                    PropArt::windowBox(PropArt::boxLook(box));
                    ++painted;
                    if (before > 400) {
                        EXPECT_EQ(PropArt::boxCacheSize(), 1u);
                        return;
                    }
                    EXPECT_LE(PropArt::boxCacheSize(), 401u);
                }
    FAIL() << "the cache never passed 400 entries";
}

TEST(IslandArt, BodySizesSurfaceAndDeterminism)
{
    const auto small = IslandArt::body(Biome::meadow, 20, 4);
    EXPECT_EQ(small->width(), 20);
    EXPECT_EQ(small->height(), 17);
    const auto big = IslandArt::body(Biome::meadow, 100, 4);
    EXPECT_EQ(big->height(), 30);
    EXPECT_EQ(IslandArt::body(Biome::snow, 0, 1)->width(), 1);
    EXPECT_EQ(opaqueCount(*IslandArt::body(Biome::snow, 0, 1)), 0);
    for (const Biome b : Biome::allCases()) {
        const auto body = IslandArt::body(b, 40, 9);
        EXPECT_TRUE(sameImage(*body, *IslandArt::body(b, 40, 9)));
        for (int x = 0; x < 40; ++x) {
            int n = 0;
            for (int y = 0; y < body->height(); ++y)
                n += Image::alphaOf(body->pixel(x, y)) == 255 ? 1 : 0;
            EXPECT_GE(n, 2) << b.rawValue() << " column " << x;
        }
    }
}

TEST(IslandArt, DecorAndCritters)
{
    EXPECT_EQ(IslandArt::decor(Biome::crystal, 27, 3, false)->height(), 24);
    for (const Biome b : Biome::allCases()) {
        const bool same = sameImage(*IslandArt::decor(b, 40, 2, false), *IslandArt::decor(b, 40, 2, true));
        EXPECT_EQ(same, b != Biome::glowshroom) << b.rawValue();
    }
    const auto snow3 = picture(*IslandArt::critter(Biome::snow, 3), {{0xF2A33A, 'o'}});
    EXPECT_EQ(snow3[3], "o..o");
    for (const int f : {0, 2, -1})
        EXPECT_EQ(picture(*IslandArt::critter(Biome::snow, f), {{0xF2A33A, 'o'}})[3], ".oo.");
}

TEST(MossCarpetArt, SizesDecorationsAndSnow)
{
    const auto tiny = MossArt::carpet(1, 0.5, 3, false, false, false);
    EXPECT_EQ(tiny->width(), 4);
    EXPECT_EQ(tiny->height(), 14);
    EXPECT_TRUE(sameImage(*MossArt::carpet(40, 0.6, 7, false, false, false),
                          *MossArt::carpet(40, 0.6, 7, false, false, false)));
    // Dry moss is at most 0.3 thick, so 0.9 and 0.3 paint alike.
    EXPECT_TRUE(sameImage(*MossArt::carpet(40, 0.9, 7, false, true, false),
                          *MossArt::carpet(40, 0.3, 7, false, true, false)));
    // Snow frosts the top of the moss; the rows under the base line are the same moss.
    const auto plain = picture(*MossArt::carpet(40, 0.6, 7, false, false, false), {});
    const auto snowy = picture(*MossArt::carpet(40, 0.6, 7, false, false, true), {});
    EXPECT_NE(plain, snowy);
    EXPECT_EQ(plain[13], snowy[13]);
    // Glowing caps only at night.
    bool glow = false;
    for (std::uint64_t seed = 0; seed < 20 && !glow; ++seed) {
        const auto night = MossArt::carpet(60, 1, seed, true, false, false);
        for (const std::uint32_t p : night->pixels())
            glow = glow || (p & 0xFFFFFF) == 0x5fe8ff;
        const auto day = MossArt::carpet(60, 1, seed, false, false, false);
        for (const std::uint32_t p : day->pixels())
            EXPECT_NE(p & 0xFFFFFF, 0x5fe8ffu);
    }
    EXPECT_TRUE(glow);
}

TEST(ClimateArt, LeafUmbrellaIsMadeOnce)
{
    EXPECT_EQ(ClimateArt::leafUmbrella()->width(), 25);
    EXPECT_EQ(ClimateArt::leafUmbrella()->height(), 15);
    EXPECT_EQ(ClimateArt::leafUmbrella(), ClimateArt::leafUmbrella());
}
