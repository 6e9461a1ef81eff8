// The home's painters against their grids: the hanging home and hammock, the
// porch props and vegetable bed, the home's sprites and the splash.

#include "ClimateArt.h"
#include "EcoArt.h"
#include "NotchArt.h"
#include "PainterPictures.h"
#include "PorchArt.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace {

std::uint32_t rgb(const Image& image, int x, int yUp)
{
    return image.pixel(x, image.height() - 1 - yUp) & 0xFFFFFF;
}

// Every opaque colour in rows y0…y1 (counted from the bottom), columns x0…x1.
std::set<std::uint32_t> coloursIn(const Image& image, int x0, int x1, int y0, int y1)
{
    std::set<std::uint32_t> out;
    for (int y = y0; y <= y1; ++y)
        for (int x = std::max(0, x0); x <= x1 && x < image.width(); ++x)
            if (image.pixel(x, image.height() - 1 - y) != 0)
                out.insert(rgb(image, x, y));
    return out;
}

}  // namespace

TEST(NotchArt, TheHouseGrowsWithItsStage)
{
    struct Case {
        std::int64_t stage;
        int height;
    };
    for (const Case c : {Case{0, 18}, {1, 18}, {2, 26}, {3, 28}, {4, 28}}) {
        const auto img = NotchArt::house(true, 7, false, c.stage, 3);
        EXPECT_EQ(img->width(), 23) << c.stage;
        EXPECT_EQ(img->height(), c.height) << c.stage;
    }
    // Stage 1 adds only the fence: posts in columns 15, 17 and 21 and the rail in row 4.
    const auto a = NotchArt::house(false, 7, false, 0, 3), b = NotchArt::house(false, 7, false, 1, 3);
    std::set<std::pair<int, int>> differ;
    for (int y = 0; y < 18; ++y)
        for (int x = 0; x < 23; ++x)
            if (a->pixel(x, 17 - y) != b->pixel(x, 17 - y))
                differ.insert({x, y});
    for (const auto& [x, y] : differ)
        EXPECT_TRUE((y == 4 && x >= 14 && x <= 22) || ((x == 15 || x == 17 || x == 21) && (y == 2 || y == 3)) ||
                    y <= 5)
            << x << "," << y;
    EXPECT_TRUE(differ.contains({17, 3}));
    // Stage 4 carries the birdhouse with its hole on the grown post.
    EXPECT_TRUE(coloursIn(*NotchArt::house(true, 7, false, 3, 3), 19, 22, 11, 14).empty());
    EXPECT_FALSE(coloursIn(*NotchArt::house(true, 7, false, 4, 3), 19, 22, 11, 14).empty());
}

TEST(NotchArt, WindowsAndLanternsFollowTheLights)
{
    const auto lit = NotchArt::house(true, 7, false, 0, 3), dark = NotchArt::house(false, 7, false, 0, 3);
    EXPECT_EQ(rgb(*lit, 4, 7), 0xFFD36Bu);  // glass
    EXPECT_EQ(rgb(*dark, 4, 7), 0x3B4660u);
    EXPECT_EQ(rgb(*lit, 5, 7), 0xFFF0B8u);  // glint
    EXPECT_EQ(rgb(*dark, 5, 7), 0x6A7898u);
    EXPECT_EQ(rgb(*lit, 3, 7), 0xE89AA8u);  // curtain, only when lit
    EXPECT_EQ(rgb(*dark, 3, 7), 0x3B4660u);
    EXPECT_EQ(rgb(*lit, 13, 6), 0xFFC845u);  // door lantern
    EXPECT_EQ(rgb(*dark, 13, 6), 0x8E7A52u);
}

TEST(NotchArt, DaisiesFillTheWindowBoxAndStayWhite)
{
    const auto none = NotchArt::house(false, 7, false, 0, 0);
    const auto three = NotchArt::house(false, 7, false, 0, 3);
    const auto six = NotchArt::house(false, 7, false, 0, 6);
    // Column 2 sits on the box's open left end; its white survives the outline.
    EXPECT_EQ(rgb(*three, 2, 4), 0xFFFFFFu);
    EXPECT_EQ(rgb(*three, 3, 4), 0xFFF2B0u);
    EXPECT_EQ(rgb(*three, 4, 4), 0xFFFFFFu);
    EXPECT_EQ(rgb(*three, 5, 4), 0x6CC04Au);
    EXPECT_EQ(rgb(*three, 6, 4), 0x5E9E46u);
    for (int k = 1; k <= 4; ++k)
        EXPECT_EQ(rgb(*none, 2 + k, 4), k % 2 == 0 ? 0x5E9E46u : 0x6CC04Au) << k;
    EXPECT_EQ(rgb(*six, 2, 5), 0xFFFFFFu);
    EXPECT_NE(rgb(*three, 2, 5), 0xFFFFFFu);
}

TEST(NotchArt, TheSeasonDressesTheMossOnly)
{
    const std::set<std::uint32_t> moss{0x5E9E46, 0x8BD66A, 0x3E7A34};
    const auto roofColours = [&](std::int64_t month) {
        return coloursIn(*NotchArt::house(false, month, false, 0, 3), 1, 13, 13, 17);
    };
    const auto july = roofColours(7);
    EXPECT_TRUE(july.contains(0x5E9E46u) || july.contains(0x8BD66Au));
    for (std::int64_t month : {10, 1}) {
        for (std::uint32_t c : roofColours(month))
            EXPECT_FALSE(moss.contains(c)) << month << " " << std::hex << c;
    }
    const auto january = NotchArt::house(false, 1, false, 0, 3);
    EXPECT_TRUE(roofColours(1).contains(0xF4F8FFu));
    for (int x : {3, 6, 9, 12})
        EXPECT_EQ(rgb(*january, x, 10), 0xBFE3F7u) << x;
    EXPECT_EQ(hexRows(*NotchArt::house(true, 4, true, 3, 5)), hexRows(*NotchArt::house(true, 4, true, 3, 5)));
}

TEST(NotchArt, MailRaisesTheRedFlag)
{
    const auto mail = NotchArt::house(false, 7, true, 0, 3), none = NotchArt::house(false, 7, false, 0, 3);
    EXPECT_NE(mail->pixel(20, 17 - 7), 0u);
    EXPECT_EQ(none->pixel(20, 17 - 7), 0u);
    EXPECT_GT(rgb(*mail, 20, 7) >> 16, (rgb(*mail, 20, 7) >> 8) & 0xFF);  // red, if darkened by the rim
    EXPECT_NE(none->pixel(21, 17 - 6), 0u);  // the post's lantern is always there
}

TEST(NotchArt, TheHammockSagsInStripesWithBulbsAtNight)
{
    const std::initializer_list<PaletteEntry> legend{{"a", 0xE8D7B0}, {"c", 0xC9B48A}, {"A", 0xD9855A},
                                                     {"B", 0xB8683F}, {"Y", 0xFFE45C}, {"P", 0xFF8FB1}};
    EXPECT_EQ(hexRows(*NotchArt::hammock(4, false)),
              hexRows(*drawn({"c........c", "ac......ca", ".aB....Ba.", "..ABccBA..", "...AaaA...", ".........."}, legend,
                             Rim::plain, 0.7)));
    EXPECT_EQ(hexRows(*NotchArt::hammock(10, true)),
              hexRows(*drawn({"c........c", "acY....Pca", ".aB....Ba.", "..ABccBA..", "...AaaA...", ".........."}, legend,
                             Rim::plain, 0.7)));
    EXPECT_EQ(NotchArt::hammock(20, true)->width(), 20);
}

TEST(PorchArt, TextRowSpritesMatchTheirGrids)
{
    EXPECT_EQ(hexRows(*PorchArt::cake()),
              hexRows(*drawn({"...f...", "...c...", ".PpPpP.", ".wwwww.", ".PpPpP.", "ddddddd"},
                             {{"f", 0xFFC845}, {"c", 0xF6EFDF}, {"P", 0xFF8FB1}, {"p", 0xFFB6D9}, {"w", 0xF2E6D0},
                              {"d", 0xB8C2CC}})));
    EXPECT_EQ(hexRows(*PorchArt::hive()),
              hexRows(*drawn({"..s..", ".yyy.", "yYyYy", "yyyyy", "YyYyY", "yykyy", ".yyy."},
                             {{"s", 0x6B4428}, {"y", 0xE0B45A}, {"Y", 0xB8923E}, {"k", 0x3A2614}})));
    const std::initializer_list<PaletteEntry> mail{{"h", 0x6B4428}, {"H", 0x8A5A35}, {"b", 0xA9743F}, {"B", 0x8A5A35},
                                                   {"k", 0x2A1A10}, {"w", 0xF6EFDF}, {"R", 0xE0453A}, {"p", 0x553620}};
    EXPECT_EQ(hexRows(*PorchArt::mailbox(false, true)),
              hexRows(*drawn({"..hhhh...", ".hHHHHh..", "hHHHHHHh.", "bbbbbbbb.", "bkwwkkkbR", "bBbBbBbBR", "bbbbbbbb.",
                              ".bbbbbb.."},
                             mail)));
    EXPECT_EQ(hexRows(*PorchArt::mailbox(true, false)),
              hexRows(*drawn({"..hhhh.RR", ".hHHHHhRR", "hHHHHHHhp", "bbbbbbbbp", "bkkkkkkbp", "bBbBbBbB.", "bbbbbbbb.",
                              ".bbbbbb.."},
                             mail)));
    const auto lantern = [](bool lit) {
        return drawn({".ppppp.", ".p...k.", ".p..ccc", ".p..gLg", ".p..gLg", ".p..ccc", ".p.....", ".p.....", ".p.....",
                      "ppp...."},
                     {{"p", 0x6B4428},
                      {"k", 0x3A2A1C},
                      {"c", 0x553620},
                      {"g", lit ? 0xFFC845u : 0x8A7A58u},
                      {"L", lit ? 0xFFF0B8u : 0x9A8A68u}});
    };
    EXPECT_EQ(hexRows(*PorchArt::lantern(true)), hexRows(*lantern(true)));
    EXPECT_EQ(hexRows(*PorchArt::lantern(false)), hexRows(*lantern(false)));
    const std::initializer_list<PaletteEntry> pin{{"r", 0xE0453A}, {"R", 0xF06A5A}, {"y", 0xF5B82E}, {"Y", 0xFFE45C},
                                                  {"b", 0x3F8CC9}, {"B", 0x6FB8F0}, {"g", 0x4C8A3A}, {"G", 0x6CC04A},
                                                  {"o", 0x6B4428}, {"s", 0x6B4428}};
    EXPECT_EQ(hexRows(*PorchArt::pinwheel(0)),
              hexRows(*drawn({"...r...", "..rR...", "y..R..b", "yyYoBbb", "y..G..b", "...Gg..", "...g...", "...s...",
                              "...s..."},
                             pin)));
    EXPECT_EQ(hexRows(*PorchArt::pinwheel(7)),
              hexRows(*drawn({"r.....b", "rR...Bb", ".R...B.", "...o...", ".Y...G.", "yY...Gg", "y.....g", "...s...",
                              "...s..."},
                             pin)));
    EXPECT_NE(PorchArt::pinwheel(1), PorchArt::pinwheel(7));  // cached apart
    EXPECT_EQ(PorchArt::crop("broom")->width(), 3);
    EXPECT_EQ(PorchArt::crop("apple"), nullptr);
}

TEST(PorchArt, TheJarGlowsInTurnAtNightAndKeepsItsNumbersApart)
{
    const std::initializer_list<PaletteEntry> glass{{"l", 0x9C7840}, {"g", 0xA9C8D8}, {"i", 0x5A7A8A},
                                                    {"f", 0xB8C46A}, {"F", 0xF2FF8A}};
    EXPECT_EQ(hexRows(*PorchArt::jar(0, 0, true)),
              hexRows(*drawn({".lll.", "giiig", "giiig", "giiig", "giiig", "ggggg"}, glass)));
    // Fireflies at (1,1), (3,2), (2,3), (1,4), (3,4); frame 1 at night dims i = 2.
    EXPECT_EQ(hexRows(*PorchArt::jar(5, 1, true)),
              hexRows(*drawn({".lll.", "gFiFg", "gifig", "giiFg", "gFiig", "ggggg"}, glass)));
    EXPECT_EQ(hexRows(*PorchArt::jar(9, 2, false)),
              hexRows(*drawn({".lll.", "gfifg", "gifig", "giifg", "gfiig", "ggggg"}, glass)));
    EXPECT_NE(hexRows(*PorchArt::jar(11, 2, true)), hexRows(*PorchArt::jar(1, 12, true)));
}

TEST(PorchArt, SeasonLeavesAndSnow)
{
    EXPECT_EQ(PorchArt::season(0, 0), nullptr);
    const auto leaves = PorchArt::season(1, 0);
    ASSERT_TRUE(leaves);
    EXPECT_EQ(leaves->width(), 36);
    EXPECT_EQ(leaves->height(), 28);
    const std::set<std::uint32_t> leafColours{0xE8862E, 0xD9443A, 0xF2C04A, 0xA9643A};
    const auto inLeaves = coloursIn(*leaves, 0, 35, 0, 27);
    for (std::uint32_t c : inLeaves)
        EXPECT_TRUE(leafColours.contains(c)) << std::hex << c;
    EXPECT_EQ(hexRows(*leaves), hexRows(*PorchArt::season(1, 0)));

    // Light snow: the roof line top(x) + 1 with every third column shaded, and the chimney cap.
    const auto light = PorchArt::season(0, 1);
    const auto top = [](int x) {
        const double e = (x + 0.5 - 11) / 12;
        return static_cast<int>(std::floor(4.6 * std::sqrt(1 - e * e) + 19));
    };
    for (int x = 0; x <= 22; ++x)
        EXPECT_EQ(rgb(*light, x, top(x) + 1), x % 3 == 0 ? 0xC8D4E6u : 0xF4F8FFu) << x;
    EXPECT_EQ(rgb(*light, 15, 26), 0xF4F8FFu);
    EXPECT_TRUE(coloursIn(*light, 20, 35, 2, 2).empty());
    // Deep snow covers the floor row whole; level 2 leaves x mod 4 = 3 bare.
    const auto deep = PorchArt::season(0, 3), mid = PorchArt::season(0, 2);
    EXPECT_EQ(rgb(*deep, 23, 2), 0xF4F8FFu);
    EXPECT_EQ(rgb(*deep, 25, 2), 0xC8D4E6u);
    EXPECT_EQ(mid->pixel(23, 27 - 2), 0u);
    EXPECT_EQ(rgb(*deep, 22, 13), 0xC8D4E6u);
}

TEST(PorchArt, BedKeysAndPlantsAtTheirThresholds)
{
    using P = PorchArt::BedPlot;
    // Base and soil rows only.
    const auto empty = PorchArt::bed({});
    const std::initializer_list<PaletteEntry> soil{{"b", 0x6B4428}, {"B", 0x553620}, {"o", 0x8A6A48}, {"e", 0x7A5A3A}};
    EXPECT_EQ(hexRows(*empty), hexRows(*drawn({"...........", "...........", "...........", "...........", "...........",
                                               "...........", "boeoeoeoeob", "bBbbBbbBbbB"},
                                              soil, Rim::plain, 0.7)));
    // Water 0.25 is not dry, growth 0.3 is growing, growth 1 is ripe whatever the water.
    const std::vector<P> a{{"carrot", 0.3, 0.25}}, b{{"carrot", 0.29, 0.25}}, dry{{"carrot", 0.3, 0.24}};
    EXPECT_NE(PorchArt::bed(a), PorchArt::bed(b));
    EXPECT_NE(PorchArt::bed(a), PorchArt::bed(dry));
    EXPECT_EQ(PorchArt::bed(std::vector<P>{{"carrot", 1, 0.1}}), PorchArt::bed(std::vector<P>{{"carrot", 1, 0.3}}));
    // A fourth plot changes the key, not the picture.
    const std::vector<P> three{{"peas", 0.5, 0.3}, {"", 0, 0}, {"tomato", 1, 0.3}};
    auto four = three;
    four.push_back({"radish", 1, 0.3});
    EXPECT_NE(PorchArt::bed(three), PorchArt::bed(four));
    EXPECT_EQ(hexRows(*PorchArt::bed(three)), hexRows(*PorchArt::bed(four)));
    // An empty plot with water 0.9 leaves the soil dry-coloured; its hole replaces the soil.
    const auto hole = PorchArt::bed(std::vector<P>{{"", 0, 0.9}});
    EXPECT_EQ(rgb(*hole, 2, 1), PixelCanvas::darken(0x2A1A10, 0.7));
    EXPECT_EQ(rgb(*hole, 4, 1), PixelCanvas::darken(0x7A5A3A, 0.7));
    // A ripe carrot's root replaces the soil pixel; wet soil darkens.
    const auto ripe = PorchArt::bed(std::vector<P>{{"carrot", 1, 0.9}});
    EXPECT_EQ(rgb(*ripe, 2, 1), 0xF28A2Eu);
    EXPECT_EQ(rgb(*ripe, 4, 1), PixelCanvas::darken(0x3A2614, 0.7));
    // A sprout: stem and two leaves.
    PixelCanvas c(5, 8);
    PorchArt::plant(c, 2, {"pumpkin", 0.1, 0.5});
    EXPECT_EQ(c.get(2, 2), 0x5E9E46u);
    EXPECT_EQ(c.get(1, 3), 0x8BD66Au);
    EXPECT_EQ(c.get(3, 3), 0x8BD66Au);
}

TEST(PorchArt, AgoAtItsEdges)
{
    struct Case {
        double s;
        const char* text;
    };
    for (const Case c : {Case{-5, "just now"}, {89, "just now"}, {90, "1m ago"}, {3599, "59m ago"}, {3600, "1h ago"},
                         {86399, "23h ago"}, {86400, "1d ago"}, {200000, "2d ago"}})
        EXPECT_EQ(PorchArt::ago(c.s), c.text) << c.s;
}

TEST(EcoArt, HomeSpritesMatchTheirGrids)
{
    EXPECT_EQ(hexRows(*EcoArt::feather()), hexRows(*drawn({".b", "bB", "bB", "b."}, {{"b", 0xA88664}, {"B", 0x6B4A2A}})));
    EXPECT_EQ(hexRows(*EcoArt::basket()),
              hexRows(*drawn({"w..........w", "Wc........cW", "wWwWwWwWwWwW", "WwWwWwWwWwWw", "wWwWwWwWwWwW",
                              ".WwWwWwWwWw."},
                             {{"w", 0xC9A15A}, {"W", 0x9C7840}, {"c", 0x6B4428}})));
    const std::initializer_list<PaletteEntry> pantry{{"s", 0x6B4428}, {"c", 0x8A5A35}, {"C", 0xA9743F}, {"w", 0xC9A15A},
                                                     {"W", 0x9C7840}, {"o", 0x3A2614}, {"r", 0xD9443A}, {"y", 0xF2D27A},
                                                     {"a", 0x9E6A3A}, {"p", 0x7B4FB0}, {"m", 0xF2E6D0}};
    EXPECT_EQ(hexRows(*EcoArt::pantry(-2)),
              hexRows(*drawn({"....s....", "..ccccc..", ".cCcCcCc.", "ccccccccc", ".wWwWwWw.", ".wWoooWw.", ".wooooow.",
                              ".wooooow.", "..wWwWw..", "...wWw...", "....w...."},
                             pantry)));
    // Fill 1 fills two slots: row 7 columns 2 and 3 with items[(7 + 5k) mod 6].
    EXPECT_EQ(hexRows(*EcoArt::pantry(1)),
              hexRows(*drawn({"....s....", "..ccccc..", ".cCcCcCc.", "ccccccccc", ".wWwWwWw.", ".wWoooWw.", ".wooooow.",
                              ".wyrooow.", "..wWwWw..", "...wWw...", "....w...."},
                             pantry)));
    // Fill 6 and above: all thirteen.
    EXPECT_EQ(hexRows(*EcoArt::pantry(9)),
              hexRows(*drawn({"....s....", "..ccccc..", ".cCcCcCc.", "ccccccccc", ".wWwWwWw.", ".wWyrmWw.", ".wyrmrpw.",
                              ".wyrmrpw.", "..wWwWw..", "...wWw...", "....w...."},
                             pantry)));
    const auto barrel = [](std::initializer_list<std::string_view> rows, bool night) {
        return drawn(rows, {{"h", 0x4A3220},
                            {"H", 0x5E5A52},
                            {"b", 0x8A5A35},
                            {"B", 0x9E6A3A},
                            {"o", 0x2A1A10},
                            {"q", night ? 0x3E6A8Cu : 0x5BA7D9u},
                            {"L", night ? 0x6E9CC0u : 0x9FD8F5u}});
    };
    EXPECT_EQ(hexRows(*EcoArt::barrel(3, true)),
              hexRows(*barrel({"..L..L..", ".hhhhhh.", "hLLLLLLh", "bBbBbBbB", "HHHHHHHH", "bBbBbBbB", "bBbBbBbB",
                               "HHHHHHHH", ".bBbBbB."},
                              true)));
    EXPECT_EQ(hexRows(*EcoArt::barrel(1, false)),
              hexRows(*barrel({".hhhhhh.", "hoqqqqoh", "bBbBbBbB", "HHHHHHHH", "bBbBbBbB", "bBbBbBbB", "HHHHHHHH",
                               ".bBbBbB."},
                              false)));
    EXPECT_EQ(hexRows(*ClimateArt::splash()),
              hexRows(*drawn({"...a...", "a..a..a", ".a...a.", "..bbb.."}, {{"a", 0xCFE6FA}, {"b", 0x9CC4EA}})));
}

TEST(EcoArt, TheDoorLogHasItsHollowMossAndSeasonalCaps)
{
    const auto april = EcoArt::log(4), october = EcoArt::log(10);
    EXPECT_EQ(april->width(), 32);
    EXPECT_EQ(april->height(), 19);
    const auto at = [](const Image& i, int col, int row) { return i.pixel(col, row) & 0xFFFFFF; };
    EXPECT_EQ(at(*april, 5, 11), 0x24170Cu);  // the hollow at the cut end's centre
    EXPECT_EQ(at(*april, 19, 2), 0xEFE3C8u);  // the big mushroom's stem
    EXPECT_EQ(at(*april, 19, 1), 0xE0453Au);
    EXPECT_EQ(at(*october, 19, 1), 0xC8642Eu);
    EXPECT_EQ(at(*april, 18, 1), 0xFFF4E0u);
    for (int col = 3; col <= 31; ++col)
        EXPECT_EQ(at(*april, col, 5), 0x3E8A3Au) << col;  // moss over the whole top from column 3
    EXPECT_EQ(at(*april, 20, 12), 0x654630u);  // bark row c = 8 at column 20: no grain ((16 + 1) mod 12 > 3)
    int differ = 0;
    for (int row = 0; row < 19; ++row)
        for (int col = 0; col < 32; ++col)
            differ += april->pixel(col, row) != october->pixel(col, row);
    EXPECT_EQ(differ, 5 + 3 + 3 + 1 - 2);  // the caps without their two spots
}
