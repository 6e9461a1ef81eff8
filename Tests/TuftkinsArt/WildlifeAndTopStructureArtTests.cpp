// The wildlife sprites (critters and the bird, frame by frame) and the two
// top structures (leaf swing, nest hut by stage and light) against their grids.

#include "EcoArt.h"
#include "PainterPictures.h"
#include "TopStructureArt.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

using Kind = EcoArt::CritterKind;

const std::initializer_list<PaletteEntry> ladybugColours{
    {"r", 0xE0453A}, {"h", 0xFF8A7A}, {"k", 0x2B2620}, {"w", 0xEAF4FF}};
const std::initializer_list<PaletteEntry> beeColours{{"y", 0xFFD84A}, {"k", 0x3A2E22}, {"w", 0xEAF4FF}};
const std::initializer_list<PaletteEntry> snailColours{
    {"s", 0xC98B4A}, {"S", 0x8A5A35}, {"b", 0xB9C98A}, {"k", 0x2B2620}};
const std::initializer_list<PaletteEntry> birdColours{{"b", 0x8A6A4A}, {"B", 0x5E4630}, {"r", 0xE07A4A},
                                                      {"k", 0x1E1A16}, {"o", 0xF2B640}, {"l", 0x6B4A2A}};

// The rows laid on a canvas, for grids held in containers.
std::shared_ptr<const Image> rowsImage(const std::vector<std::string_view>& rows, std::initializer_list<PaletteEntry> colours)
{
    return CanvasRows::canvas(rows, std::span(colours.begin(), colours.size())).image();
}

std::uint32_t rgbUp(const Image& image, int x, int yUp)
{
    return image.pixel(x, image.height() - 1 - yUp) & 0xFFFFFF;
}

}  // namespace

TEST(EcoArt, CritterFramesMatchTheirGrids)
{
    struct Case {
        Kind kind;
        std::int64_t frame;
        std::vector<std::string_view> rows;
        std::initializer_list<PaletteEntry> colours;
    };
    const std::vector<Case> cases{
        {Kind::ladybug, 0, {".........", "..rrrr...", ".rhrkrkk.", "rrkrrrkwk", ".rrrkrkk.", ".k.k.k..."}, ladybugColours},
        {Kind::ladybug, 1, {".........", "..rrrr...", ".rhrkrkk.", "rrkrrrkwk", ".rrrkrkk.", "k.k.k...."}, ladybugColours},
        {Kind::ladybug, 2, {".ww..ww..", "..rrrr...", ".rhrkrkk.", "rrkrrrkwk", ".rrrkrkk.", ".k.k.k..."}, ladybugColours},
        {Kind::ladybug, 3, {"..ww.ww..", "..rrrr...", ".rhrkrkk.", "rrkrrrkwk", ".rrrkrkk.", "k.k.k...."}, ladybugColours},
        {Kind::bee, 0, {"...ww.ww.", "....wwww.", ".yykyykyk", "kyykyykwk", ".yykyyky.", "..k...k.."}, beeColours},
        {Kind::bee, 1, {"..www.ww.", "....wwww.", ".yykyykyk", "kyykyykwk", ".yykyyky.", "..k...k.."}, beeColours},
        {Kind::bee, 6, {"..www.ww.", "....wwww.", ".yykyykyk", "kyykyykwk", ".yykyyky.", "..k...k.."}, beeColours},
        {Kind::snail, 0,
         {".......k.k", ".......b.b", "..sss...bb", ".sSSss..bb", "sSsSsss.bb", "sSSSss.bbb", "bbbbbbbbbb"},
         snailColours},
        // Mid-crawl the foot is 11 long and everything above it steps ahead.
        {Kind::snail, 2,
         {"........k.k", "........b.b", "...sss...bb", "..sSSss..bb", ".sSsSsss.bb", ".sSSSss.bbb", "bbbbbbbbbbb"},
         snailColours},
        {Kind::snail, 4,
         {".......k.k", ".......b.b", "..sss...bb", ".sSSss..bb", "sSsSsss.bb", "sSSSss.bbb", "bbbbbbbbbb"},
         snailColours},
        // Resting with the eye stalks leaning back, also past the last frame.
        {Kind::snail, 9,
         {"......k..k", "......b..b", "..sss...bb", ".sSSss..bb", "sSsSsss.bb", "sSSSss.bbb", "bbbbbbbbbb"},
         snailColours},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hexRows(*EcoArt::critter(c.kind, c.frame)), hexRows(*rowsImage(c.rows, c.colours)))
            << static_cast<int>(c.kind) << " frame " << c.frame;
}

TEST(EcoArt, BirdFramesMatchTheirGridsAndClampOutsideThem)
{
    const std::vector<std::vector<std::string_view>> frames{
        {"...BB......", "...BBB.bbb.", "bb..BBbbkbo", ".bbbbbbrrr.", "...bbbrrr..", "...........", "..........."},
        {"...........", ".......bbb.", "bb..bbbbkbo", ".bbbbbbrrr.", "...BBBrrr..", "...BBB.....", "....B......"},
        {"......bbb..", ".....bbkbbo", "bb..bbbbbb.", ".bbbbbbrrr.", "..bBBBbrrr.", "...bBBrrr..", "....l..l..."},
        {"...........", "......bbb..", "bb..bbbkbbo", ".bbbbbbrrr.", "..bBBBbrrr.", "...bBBrrr..", "....l..l..."},
    };
    for (std::int64_t f = 0; f < 4; ++f)
        EXPECT_EQ(hexRows(*EcoArt::bird(f)), hexRows(*rowsImage(frames[static_cast<std::size_t>(f)], birdColours))) << f;
    EXPECT_EQ(hexRows(*EcoArt::bird(7)), hexRows(*EcoArt::bird(3)));
    EXPECT_EQ(hexRows(*EcoArt::bird(-2)), hexRows(*EcoArt::bird(0)));
    // Each key is painted once and then shared.
    EXPECT_EQ(EcoArt::bird(2), EcoArt::bird(2));
    EXPECT_EQ(EcoArt::critter(Kind::snail, 5), EcoArt::critter(Kind::snail, 5));
}

TEST(EcoArt, TheCacheHandsEveryThreadTheSamePicture)
{
    // A keepsake worker and the overlay may ask for the same new key at once.
    std::vector<std::shared_ptr<const Image>> got(8);
    std::vector<std::thread> workers;
    std::atomic<bool> go{false};
    for (std::size_t i = 0; i < got.size(); ++i)
        workers.emplace_back([&, i] {
            while (!go)
                std::this_thread::yield();
            got[i] = EcoArt::pantry(40 + static_cast<std::int64_t>(i % 2));
        });
    go = true;
    for (auto& w : workers)
        w.join();
    for (std::size_t i = 2; i < got.size(); ++i)
        EXPECT_EQ(got[i], got[i % 2]) << i;
    EXPECT_EQ(got[0], EcoArt::pantry(40));
}

TEST(TopStructureArt, TheLeafSwingSagsWithVeinsDewAndAFlower)
{
    const auto& swing = TopStructureArt::leafSwing();
    EXPECT_EQ(hexRows(*swing),
              hexRows(*drawn({"...............................m..", "................................m.",
                              ".ee.e........................e.eem", ".bbebeee..ee..........ee..eeebebbm",
                              ".mmbmbbbeebbeeeeeeeefecbeebbbubmm.", "...muummbbbbdbbbbbbbbbbbbbmmmum...",
                              ".....uuumummbbbbbbbbbbmmmuuuu.....", "........uuuumummmummmuuuuu........",
                              "............uuuuuuuuuu............", ".................................."},
                             {{"u", 0x4A8E36},
                              {"b", 0x7CC24E},
                              {"e", 0xB0E37A},
                              {"m", 0x3E7A34},
                              {"d", 0xDFF4FF},
                              {"f", 0xFF8FB1},
                              {"c", 0xFFE45C}},
                             Rim::plain, 0.62)));
    EXPECT_EQ(&TopStructureArt::leafSwing(), &swing);
}

namespace {

// The stage-0 unlit hut as the art reads, top row first.
const std::initializer_list<std::string_view> hutBase{
    ".............A......................", "...........BC.......................",
    "...........B..DDDD..................", "...........B...EE...................",
    ".....FFFFFFFFFFEE...................", "..FFFFFFFFFFAAAEEAAA................",
    "FFFFFFFFFAAAAAAEEAAAAA..............", "FFFFFAAAAAAAAAAAAAAAAAA.............",
    "FFAAAAAAAAAAAAAAAAAAAAA.............", "AAAAAAAAAAAAAAAAAAAAAGG.............",
    "AAAAAAAAAAAAAAAAAGGGGG..............", "H.GHGGHGGHGGHGGHGGHG.H..............",
    ".I.JIGGIGGIGGIGGIKKI..I.............", "..JLJJJLJJKLKKKLKKKL................",
    "..MJMMMJMMMKMMMKMMMK................", ".JJLJJJLKKKLKKKNNKKLK...............",
    ".JJJJKKKKKKKKKNOOOKKK...............", ".JJLMMKLMMKLMMOOOOKLM...............",
    ".JKKKKPPPQKKKKKOOKKKK...............", ".KKLKPPPQQQLKKKLKKKLR...............",
    "..MMMPPQQQQMMKMMMRMM..............B.", "..RLRPQQQQSLRRRLRRRL...............B",
    "...RRQQQQQQRRRRRRRR..............KKB", "....RMQQQQMLRMMLRM...............JKB",
    ".....RQQQQRRRRRRR......T.U..V....KKB", ".......RRRRRRRR........H.H..H......B",
    "WWXWWWYXWWWWXWYWWXWWWWXWWWWXWWWWXYWW", "BYBBBYYBBYBBBYYBBYBBBYBBBYBBBYBBBYBB",
};
const std::initializer_list<PaletteEntry> hutColours{
    {"A", 0x6CC04A}, {"B", 0x6B4428}, {"C", 0x8BD66A}, {"D", 0x8A4A2E}, {"E", 0xB0603A}, {"F", 0x9BDB6E},
    {"G", 0x3E8E3A}, {"H", 0x5E9E46}, {"I", 0x4C8A3A}, {"J", 0xE0BE78}, {"K", 0xC9A15A}, {"L", 0xB8924E},
    {"M", 0xA88445}, {"N", 0x56627E}, {"O", 0x3B4660}, {"P", 0x5E3B22}, {"Q", 0x4A3020}, {"R", 0x9C7840},
    {"S", 0xE0B04A}, {"T", 0xFF8FB1}, {"U", 0xFFE45C}, {"V", 0xFFFFFF}, {"W", 0x8A5A35}, {"X", 0xA9743F},
    {"Y", 0x553620},
};

}  // namespace

TEST(TopStructureArt, TheBareHutIsItsBaseTableWithTheWhiteFlowerKept)
{
    const auto hut = TopStructureArt::nestHut(false, 0);
    EXPECT_EQ(hexRows(*hut), hexRows(*drawn(hutBase, hutColours, Rim::keepWhite, 0.62)));
    EXPECT_EQ(rgbUp(*hut, 28, 3), 0xFFFFFFu);
    EXPECT_EQ(rgbUp(*hut, 28, 2), PixelCanvas::darken(0x5E9E46, 0.62));  // its stem is darkened
    EXPECT_EQ(hexRows(*TopStructureArt::nestHut(false, -1)), hexRows(*hut));
    EXPECT_EQ(hexRows(*TopStructureArt::nestHut(true, 5)), hexRows(*TopStructureArt::nestHut(true, 4)));
    EXPECT_EQ(hexRows(*TopStructureArt::nestHut(false, 9)), hexRows(*TopStructureArt::nestHut(false, 4)));
}

TEST(TopStructureArt, TheHutGrowsByStageAndGlowsWhenLit)
{
    const auto at = [](std::int64_t stage, bool lit, int x, int y) {
        return rgbUp(*TopStructureArt::nestHut(lit, stage), x, y);
    };
    // Lights: the window and the lantern glass.
    EXPECT_EQ(at(0, true, 15, 10), 0xFFD36Bu);
    EXPECT_EQ(at(0, true, 15, 12), 0xFFF0B8u);
    EXPECT_EQ(at(0, true, 33, 4), PixelCanvas::darken(0xFFF0B8, 0.62));  // beside the empty hook side
    EXPECT_EQ(at(0, false, 15, 10), 0x3B4660u);
    // Stage 1: the ladder and the seedling.
    EXPECT_EQ(at(0, false, 2, 4), 0u);
    EXPECT_EQ(at(1, false, 2, 4), PixelCanvas::darken(0x8A5A35, 0.62));
    EXPECT_EQ(at(1, false, 12, 4), 0x8BD66Au);
    // Stage 2: bunting, with the pink pennant at x = 30 …
    EXPECT_EQ(at(1, false, 21, 8), 0u);
    EXPECT_EQ(at(2, false, 30, 7), PixelCanvas::darken(0xFF8FB1, 0.62));
    // … which the birdhouse post covers from stage 4.
    EXPECT_EQ(at(4, false, 30, 7), PixelCanvas::darken(0x6B4428, 0.62));
    // Stage 3: the red roof flower.
    EXPECT_EQ(at(2, false, 5, 26), 0u);
    EXPECT_NE(at(3, false, 5, 26), 0u);
    // Stage 4: the string of lights glows only when lit.
    EXPECT_EQ(at(4, true, 3, 14), 0xFF8FB1u);
    EXPECT_EQ(at(4, false, 3, 14), 0x9A7F88u);
}
