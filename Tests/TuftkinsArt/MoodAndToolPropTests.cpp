#include "MoodArt.h"
#include "PainterPictures.h"
#include "PropArt.h"
#include "ToolPropArt.h"

#include <gtest/gtest.h>

namespace {

const std::initializer_list<PaletteEntry> bubbleLegend = {
    {"x", 0xFFFFFF}, {"s", 0xE6EAF2}, {"e", 0x6E7891}, {"o", 0xC9CFDC}};

std::shared_ptr<const Image> bubbleWithDots(std::string_view dots)
{
    // Row 7 from the bottom (row 4 from the top) holds the three dots; the rest
    // of the bubble does not change with the count.
    std::string middle = "..xxx" + std::string(dots) + "xx..";
    return drawn({".......xxx.......",
                  ".....xxxxxxxxx...",
                  "...xxxxxxxxxxxx..",
                  "..xxxxxxxxxsxxx..",
                  middle,
                  "..xxxxxxxxxxxxs..",
                  "...sssssssssss...",
                  ".....ss...ss.....",
                  "..xx.............",
                  "..xx.............",
                  "...s.............",
                  ".x..............."},
                 bubbleLegend, Rim::keepWhite, 0.7);
}

TEST(MoodArt, DotsFillFromTheLeftAndWhiteKeepsNoRim)
{
    struct Case {
        int dots;
        std::string_view row;
    };
    for (const Case& c : {Case{-1, "oosoosoo"}, Case{0, "oosoosoo"}, Case{1, "eesoosoo"}, Case{2, "eeseesoo"},
                          Case{3, "eeseesee"}, Case{7, "eeseesee"}})
        EXPECT_EQ(hexRows(*MoodArt::thought(c.dots)), hexRows(*bubbleWithDots(c.row))) << c.dots;
}

TEST(MoodArt, EachCountIsItsOwnSharedEntry)
{
    auto three = MoodArt::thought(3);
    EXPECT_EQ(MoodArt::thought(3).get(), three.get());
    auto seven = MoodArt::thought(7);
    EXPECT_NE(seven.get(), three.get());
    EXPECT_EQ(*seven, *three);
    EXPECT_EQ(MoodArt::thought(7).get(), seven.get());
}

const std::initializer_list<PaletteEntry> toolLegend = {
    {"r", 0xC0503C}, {"c", 0xF6EFDF}, {"s", 0x8A2E22}, {"k", 0xB8AA8C}, {"h", 0xDFF4FF}, {"b", 0x9FD8F0},
    {"m", 0xB8B6AE}, {"w", 0x8A5A35}, {"d", 0x6B4428}, {"a", 0xB07A44}, {"j", 0xD9A066}, {"n", 0xB8C2CC},
    {"i", 0xE4ECF2}, {"l", 0x8BD66A}, {"t", 0x6CC04A}, {"g", 0x4F9A3E}, {"f", 0xC9A15A}, {"q", 0x8A7458}};

TEST(ToolPropArt, HeldPropsMatchTheirArtWithARim)
{
    struct Case {
        std::string_view name;
        std::shared_ptr<const Image> expected;
    };
    const Case cases[] = {
        {"book", drawn({"rccsccr", "rkkskkr", "rkksccr", "rccsccr", "rrrsrrr"}, toolLegend, Rim::plain, 0.6)},
        {"magnifier",
         drawn({"..hhb.", ".hhbbb", ".hbbbb", "..bbbm", ".w.b..", "d....."}, toolLegend, Rim::plain, 0.6)},
        {"telescope",
         drawn({"......ab", "...aaajb", "wwwjjj..", "aaa.....", "..d....."}, toolLegend, Rim::plain, 0.6)},
        {"trowel",
         drawn({".nn.", "nnnn", "ninn", "nnnn", ".dd.", ".ww.", ".ww.", ".ww."}, toolLegend, Rim::plain, 0.6)},
        {"clover", drawn({"lt.tl", "..g..", "lt.tl", "..g..", "..g..", "..g.."}, toolLegend, Rim::plain, 0.6)},
        {"list",
         drawn({"fffff", "ccccc", "ctqqc", "ccccc", "ctqqc", "ccccc", "fffff"}, toolLegend, Rim::plain, 0.6)},
    };
    for (const Case& c : cases) {
        auto first = ToolPropArt::image(c.name);
        ASSERT_TRUE(first) << c.name;
        EXPECT_EQ(hexRows(*first), hexRows(*c.expected)) << c.name;
        EXPECT_EQ(ToolPropArt::image(c.name).get(), first.get()) << c.name;
    }
}

TEST(ToolPropArt, TheLanternIsTheWorkPropItself)
{
    EXPECT_EQ(ToolPropArt::image("lantern").get(), PropArt::lantern().get());
}

TEST(ToolPropArt, UnknownNamesGiveNothing)
{
    // Seedlings are cached too, under "seed…" keys; a prop name must not reach them.
    ToolPropArt::seedling(0, false);
    for (std::string_view name : {"Book", "", "book ", "lanterns", "seed0false", "crown"})
        EXPECT_EQ(ToolPropArt::image(name), nullptr) << name;
}

TEST(ToolPropArt, CrownKeepsItsWhiteFlowerBright)
{
    EXPECT_EQ(hexRows(*ToolPropArt::crown()),
              hexRows(*drawn({"p.y.x.v.p", "p.y.y.v.p", "gtgtgtgtg"},
                             {{"p", 0xFF8FB1}, {"y", 0xFFE45C}, {"x", 0xFFFFFF}, {"v", 0xB98CFF}, {"g", 0x5E9E46},
                              {"t", 0x6CC04A}},
                             Rim::keepWhite, 0.6)));
    EXPECT_EQ(ToolPropArt::crown().get(), ToolPropArt::crown().get());
}

const std::initializer_list<PaletteEntry> seedlingLegend = {{"l", 0x8BD66A}, {"h", 0xB0E37A}, {"g", 0x5E9E46},
                                                           {"e", 0x2B2620}, {"s", 0x7CCF56}, {"t", 0x6CC04A},
                                                           {"d", 0x4F9A3E}};

TEST(ToolPropArt, SeedlingStepsAndCarriesItsLeaf)
{
    struct Case {
        int frame;
        bool leaf;
        std::shared_ptr<const Image> expected;
    };
    const Case cases[] = {
        {0, false,
         drawn({".......", ".......", ".ss.s..", "...g...", "..hh...", ".hele..", ".llll..", ".gggg..", ".ggg.g."},
               seedlingLegend, Rim::plain, 0.6)},
        {1, false,
         drawn({".......", ".ss.s..", "...g...", "..hh...", ".hele..", ".llll..", ".gggg..", "..gg...", "..g.g.."},
               seedlingLegend, Rim::plain, 0.6)},
        {0, true,
         drawn({"......l", ".....tt", ".ss.sd.", "...g...", "..hh...", ".hele..", ".llll..", ".gggg..", ".ggg.g."},
               seedlingLegend, Rim::plain, 0.6)},
        {1, true,
         drawn({".....tl", ".ss.sd.", "...g...", "..hh...", ".hele..", ".llll..", ".gggg..", "..gg...", "..g.g.."},
               seedlingLegend, Rim::plain, 0.6)},
        // Any frame but 0 and 1: the body of frame 0 with the feet together.
        {2, false,
         drawn({".......", ".......", ".ss.s..", "...g...", "..hh...", ".hele..", ".llll..", ".gggg..", "..ggg.."},
               seedlingLegend, Rim::plain, 0.6)},
    };
    for (const Case& c : cases) {
        auto first = ToolPropArt::seedling(c.frame, c.leaf);
        EXPECT_EQ(hexRows(*first), hexRows(*c.expected)) << c.frame << " " << c.leaf;
        EXPECT_EQ(ToolPropArt::seedling(c.frame, c.leaf).get(), first.get());
    }
    EXPECT_NE(ToolPropArt::seedling(0, true).get(), ToolPropArt::seedling(0, false).get());
}

}  // namespace
