// The painters of what creatures build and find on their expeditions, the
// held signs, the mine, the ferry, gems and owner colours, cell for cell.

#include "AdventureArt.h"
#include "BridgeArt.h"
#include "OwnerArt.h"
#include "PainterPictures.h"
#include "SignArt.h"
#include "TerrainArt.h"
#include "TestPictures.h"

#include <gtest/gtest.h>

#include <set>

namespace {

const Legend terrainLegend{{0xC98B4A, 'A'}, {0x8A5A35, 'd'}, {0xA9743F, 'm'}, {0x5E3B22, 'k'},
                           {0x6CC04A, 'g'}, {0x8BD66A, 'G'}, {0x5E9E46, 'r'}};

// The cells where two pictures of one size differ.
std::set<std::pair<int, int>> differences(const Image& a, const Image& b)
{
    std::set<std::pair<int, int>> out;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                out.insert({x, y});
    return out;
}

// The 0xRRGGBB of a cell counted as the painters count: y up from the bottom row.
std::uint32_t at(const Image& image, int x, int yUp) { return image.pixel(x, image.height() - 1 - yUp) & 0xFFFFFF; }

}  // namespace

TEST(TerrainArt, BlockStacksClampTheirCountAndPaintEachBlock)
{
    EXPECT_EQ(hexRows(*TerrainArt::blockStack(0)), hexRows(*TerrainArt::blockStack(1)));
    EXPECT_EQ(hexRows(*TerrainArt::blockStack(9)), hexRows(*TerrainArt::blockStack(4)));
    // Grass with a tuft, body with a speck, shaded right and bottom; the
    // shade's top cell replaces the grass.
    const auto expected = drawn({"ggGgggd", "AAAAAAd", "AkAAAAd", "AAAAAAd", "ddddddd", "ggGgggd", "AAAAAAd",
                                 "AkAAAAd", "AAAAAAd", "ddddddd"},
                                {{"A", 0xC98B4A}, {"d", 0x8A5A35}, {"k", 0x5E3B22}, {"g", 0x6CC04A}, {"G", 0x8BD66A}},
                                Rim::plain);
    EXPECT_EQ(hexRows(*TerrainArt::blockStack(2)), hexRows(*expected));
}

TEST(TerrainArt, StairsRiseEitherWayWithPostsAndAHandrail)
{
    const auto right = TerrainArt::stairs(4, 4, 0, 1);
    ASSERT_EQ(right->width(), 22);
    ASSERT_EQ(right->height(), 27);
    // Posts on steps 0 and 2; the handrail joins their tops.
    for (int y = 5; y <= 9; ++y)
        EXPECT_EQ(at(*right, 0, y), 0x5E3B22u) << y;
    for (int y = 15; y <= 19; ++y)
        EXPECT_EQ(at(*right, 10, y), 0x5E3B22u) << y;
    for (int k = 0; k <= 10; ++k)
        EXPECT_EQ(at(*right, k, 10 + k), 0x5E9E46u) << k;
    EXPECT_EQ(at(*right, 6, 3), 0x5E9E46u);  // moss on the right edge of step 0
    EXPECT_EQ(at(*right, 1, 1), 0x5E3B22u);
    EXPECT_EQ(picture(*right, terrainLegend)[27 - 1 - 19].substr(15, 7), "ggGgGgg");
    EXPECT_EQ(picture(*right, terrainLegend)[27 - 1 - 2].substr(0, 7), "mmmmmmm");

    const auto left = TerrainArt::stairs(4, 4, 0, -1);
    for (int y = 5; y <= 9; ++y)
        EXPECT_EQ(at(*left, 21, y), 0x5E3B22u) << y;
    for (int y = 15; y <= 19; ++y)
        EXPECT_EQ(at(*left, 11, y), 0x5E3B22u) << y;
    for (int k = 0; k <= 10; ++k)
        EXPECT_EQ(at(*left, 21 - k, 10 + k), 0x5E9E46u) << k;
    EXPECT_EQ(at(*left, 15, 3), 0x5E9E46u);  // step 0 now at x 15: moss on its left edge
    EXPECT_EQ(picture(*left, terrainLegend)[27 - 1 - 19].substr(0, 7), "ggGgGgg");
}

TEST(TerrainArt, StairsDrawOnlyTheStandingSteps)
{
    struct Case {
        std::int64_t steps, built, first;
        int opaqueRows;  // the highest opaque row plus one
    };
    // An empty range is transparent at full size; a negative first counts as 0
    // and built beyond the steps as the steps (the top post reaches row 20).
    for (const Case& c : {Case{4, 2, 3, 0}, Case{4, 0, 0, 0}, Case{3, 9, -2, 21}}) {
        const auto image = TerrainArt::stairs(c.steps, c.built, c.first, 1);
        const std::int64_t s = std::max<std::int64_t>(c.steps, 1);
        EXPECT_EQ(image->width(), 5 * s + 2);
        EXPECT_EQ(image->height(), 5 * s + 7);
        int rows = 0;
        for (int y = 0; y < image->height(); ++y)
            for (int x = 0; x < image->width(); ++x)
                if (image->pixel(x, image->height() - 1 - y) != 0)
                    rows = std::max(rows, y + 1);
        EXPECT_EQ(rows, c.opaqueRows) << c.steps << ' ' << c.built << ' ' << c.first;
    }
    // Steps 1 and 2 stand: one post, on step 2, and no handrail to join it to.
    const auto one = TerrainArt::stairs(3, 3, 1, 1);
    EXPECT_EQ(at(*one, 10, 20), 0x5E3B22u);
    EXPECT_EQ(one->pixel(0, one->height() - 1 - 5), 0u);
}

TEST(TerrainArt, RailTracksHaveGlintsAndTies)
{
    EXPECT_EQ(TerrainArt::rail(3)->width(), 4);
    EXPECT_EQ(TerrainArt::rail(5)->width(), 5);
    const auto track = TerrainArt::rail(20);
    ASSERT_EQ(track->height(), 3);
    const auto rows = picture(*track, {{0x9AA3AE, 'r'}, {0xC6CFD8, 'G'}, {0x6E7680, 'm'}, {0x6B4428, 't'}});
    EXPECT_EQ(rows[0], "rrrrGrrrrrrrrGrrrrrr");
    EXPECT_EQ(rows[1], "mmmmmmmmmmmmmmmmmmmm");
    EXPECT_EQ(rows[2], "tt..tt..tt..tt..tt..");
}

TEST(TerrainArt, CartFramesTurnTheWheelHubs)
{
    const std::initializer_list<PaletteEntry> legend{{"A", 0xC98B4A}, {"B", 0x9AA3AE}, {"C", 0x6E7680},
                                                     {"D", 0xC6CFD8}, {"E", 0x4A5058}, {"F", 0x2B2620}};
    const auto still = drawn({"AAAAAAAAAAAA", "BCDCCCCCCDCE", "BCCCCCCCCCCE", ".BCDCCCCDCE.", ".BCCCCCCCCE.",
                              "..EEEEEEEE..", ".FFFEEEEFFF.", ".FBF....FBF.", ".FFF....FFF."},
                             legend, Rim::plain);
    const auto rolled = drawn({"AAAAAAAAAAAA", "BCDCCCCCCDCE", "BCCCCCCCCCCE", ".BCDCCCCDCE.", ".BCCCCCCCCE.",
                               "..EEEEEEEE..", ".FFBEEEEFFB.", ".FFF....FFF.", ".FFF....FFF."},
                              legend, Rim::plain);
    EXPECT_EQ(hexRows(*TerrainArt::cart(0)), hexRows(*still));
    EXPECT_EQ(hexRows(*TerrainArt::cart(1)), hexRows(*rolled));
    EXPECT_EQ(hexRows(*TerrainArt::cart(2)), hexRows(*rolled));
    EXPECT_EQ(hexRows(*TerrainArt::cart(5)), hexRows(*TerrainArt::cart(1)));
}

TEST(TerrainArt, ChestsWoodenAndGoldenOpenAndClosed)
{
    const std::initializer_list<std::string_view> closedRows{
        ".ABAAAAAABA.", "CCBCCCCCCBC.", "CCBCCCCCCBCC", "CCBCCCCCCBCC", "AABAADEAABAC",
        "AAFAAEEAAFAC", "ACBCCCCCCBCC", "AABAAAAAABAC", "AABAAAAAABAC", "CCBCCCCCCBCC"};
    const std::initializer_list<std::string_view> goldenClosedRows{
        ".ABAAAAAABA.", "CCBCCCCCCBC.", "CCBCCCCCCBCC", "CCBCCCCCCBCC", "AABAADBAABAC",
        "AADAABBAADAC", "ACBCCCCCCBCC", "AABAAAAAABAC", "AABAAAAAABAC", "CCBCCCCCCBCC"};
    const std::initializer_list<std::string_view> openRows{
        "..CCCCCCC...", "CCBCCCCCCBC.", "CCBCCCCCCBCC", "CCBCCCCCCBCC", "BBBBBBBBBBBB",
        ".GGGGGGGGGG.", ".HHIHHHHHHH.", ".HHHHHHIHHH.", "AABAAAAAABAC", "AAFAAAAAAFAC",
        "ACBCCCCCCBCC", "AABAAAAAABAC", "AABAAAAAABAC", "CCBCCCCCCBCC"};
    const std::initializer_list<PaletteEntry> wood{{"A", 0xC98B4A}, {"B", 0x5E3B22}, {"C", 0x8A5A35},
                                                   {"D", 0xFFF3A0}, {"E", 0xF2C94C}, {"F", 0x9AA3AE},
                                                   {"G", 0x3A2412}, {"H", 0xFFE9A8}, {"I", 0xFFFFFF}};
    const std::initializer_list<PaletteEntry> gold{{"A", 0xF2C94C}, {"B", 0x8A5A35}, {"C", 0xD6A72A},
                                                   {"D", 0xFFF3A0}, {"F", 0xFFF3A0}, {"G", 0x3A2412},
                                                   {"H", 0xFFF3A0}, {"I", 0xFFFFFF}};
    EXPECT_EQ(hexRows(*TerrainArt::chest(false, false)), hexRows(*drawn(closedRows, wood, Rim::plain)));
    EXPECT_EQ(hexRows(*TerrainArt::chest(true, false)), hexRows(*drawn(openRows, wood, Rim::plain)));
    EXPECT_EQ(hexRows(*TerrainArt::chest(false, true)), hexRows(*drawn(goldenClosedRows, gold, Rim::plain)));
    EXPECT_EQ(hexRows(*TerrainArt::chest(true, true)), hexRows(*drawn(openRows, gold, Rim::plain)));
}

TEST(TerrainArt, SummitFlagsChangeOnlyTheirCloth)
{
    const std::uint32_t blue = 0x3F7FE0;
    const auto expected = drawn({"YY........", "dAcWcccccc", "dAcccccccc", "dAeeeeeee.", "dAcccccc..", "dAccccc...",
                                 "dA........", "dA........", "dA........", "dA........", "dA........", "dA........",
                                 "dA........", "dA........", "dA........", "dA........", "dA........", "kkk......."},
                                {{"Y", 0xF2C94C}, {"d", 0x8A5A35}, {"A", 0xC98B4A}, {"c", blue}, {"W", 0xFFFFFF},
                                 {"e", PixelCanvas::darken(blue, 0.85)}, {"k", 0x5E3B22}},
                                Rim::plain);
    EXPECT_EQ(hexRows(*TerrainArt::summitFlag(blue)), hexRows(*expected));
    const auto red = TerrainArt::summitFlag(0xE8574A);
    for (const auto& [x, y] : differences(*red, *TerrainArt::summitFlag(blue)))
        EXPECT_TRUE(x >= 2 && y <= 6) << x << ',' << y;  // the cloth rows, counted from the top
}

TEST(OwnerArt, NamesPickTheirColourByTheirScalars)
{
    EXPECT_EQ(OwnerArt::color(""), 0xE8574Au);
    EXPECT_EQ(OwnerArt::color("a"), 0x3F7FE0u);
    EXPECT_EQ(OwnerArt::color("ab"), 0x3F7FE0u);
    EXPECT_EQ(OwnerArt::color("b"), 0x5DBB46u);
    // U+00E9 counts once as 233 (entry 1), not as its two UTF-8 bytes (entry 6).
    EXPECT_EQ(OwnerArt::color("\u00E9"), 0x3F7FE0u);
    EXPECT_EQ(OwnerArt::color("kindlet"), OwnerArt::color(std::string("kind") + "let"));
}

TEST(SignArt, EverySignSharesTheOutlinedBoard)
{
    using SignArt::Sign;
    for (const Sign sign : {Sign::battery, Sign::noSignal, Sign::meeting, Sign::bedtime, Sign::hungry, Sign::waiting}) {
        const auto image = SignArt::image(sign);
        ASSERT_EQ(image->width(), 15);
        ASSERT_EQ(image->height(), 17);
        EXPECT_EQ(hexRows(*image), hexRows(*SignArt::image(sign)));
        EXPECT_EQ(at(*image, 0, 10), 0x603E29u);  // the frame's outer ring, darkened
        EXPECT_EQ(at(*image, 14, 6), 0x603E29u);
        EXPECT_EQ(at(*image, 7, 3), 0x4A2F1Eu);   // the stick
        EXPECT_EQ(at(*image, 7, 6), 0x8A5A35u);   // where the stick meets the frame
    }
}

TEST(SignArt, TheBatterySignCellForCell)
{
    const auto expected = drawn({"fffffffffffffff", "fwwwwwwwwwwwwwf", "fwwwwwwwwwwwwwf", "fwwbbbbbbbbwwwf",
                                 "fwwbrrwwwwbbwwf", "fwwbrrwwwwbbwwf", "fwwbrrwwwwbbwwf", "fwwbbbbbbbbwwwf",
                                 "fwwwwwwwwwwwwwf", "fwwwwwwwwwwwwwf", "fffffffffffffff", ".......s.......",
                                 ".......s.......", ".......s.......", ".......s.......", ".......s.......",
                                 ".......s......."},
                                {{"f", 0x8A5A35}, {"w", 0xF1E4C8}, {"b", 0x3A3A3A}, {"r", 0xE8574A}, {"s", 0x6B4428}},
                                Rim::plain);
    EXPECT_EQ(hexRows(*SignArt::image(SignArt::Sign::battery)), hexRows(*expected));
}

TEST(SignArt, SymbolsKeepTheirDrawingOrder)
{
    // The slash wins where it crosses the arcs; the clock's two top rim dots
    // sit on the frame's top row, darkened with it.
    const auto noSignal = SignArt::image(SignArt::Sign::noSignal);
    EXPECT_EQ(at(*noSignal, 3, 14), 0xE8574Au);
    EXPECT_EQ(at(*noSignal, 11, 8), 0xE8574Au);
    EXPECT_EQ(at(*noSignal, 7, 8), 0x9AA3AEu);
    const auto meeting = SignArt::image(SignArt::Sign::meeting);
    EXPECT_EQ(at(*meeting, 6, 16), PixelCanvas::darken(0x5A6A7A, 0.7));
    EXPECT_EQ(at(*meeting, 7, 16), PixelCanvas::darken(0x5A6A7A, 0.7));
    EXPECT_EQ(at(*meeting, 7, 14), 0x2A3440u);
    EXPECT_EQ(at(*meeting, 9, 11), 0xE8574Au);
    const auto bedtime = SignArt::image(SignArt::Sign::bedtime);
    EXPECT_EQ(at(*bedtime, 11, 13), 0x6A7AB8u);
    EXPECT_EQ(at(*bedtime, 7, 13), 0xF1E4C8u);  // the bite leaves the face showing
    const auto hungry = SignArt::image(SignArt::Sign::hungry);
    EXPECT_EQ(at(*hungry, 10, 14), 0xF27BA0u);
    EXPECT_EQ(at(*hungry, 10, 13), 0xD9446Au);
    EXPECT_EQ(at(*hungry, 10, 15), 0x5E9E46u);
    const auto waiting = SignArt::image(SignArt::Sign::waiting);
    EXPECT_EQ(at(*waiting, 7, 11), 0xE8C050u);
    EXPECT_EQ(at(*waiting, 7, 10), 0xBFE3F2u);
    EXPECT_EQ(at(*waiting, 5, 14), 0xBFE3F2u);
}

TEST(AdventureArt, TheMineLampIsTheOnlyThingNightChanges)
{
    const auto day = AdventureArt::mine(false);
    const auto night = AdventureArt::mine(true);
    ASSERT_EQ(day->width(), 40);
    ASSERT_EQ(day->height(), 22);
    const std::set<std::pair<int, int>> lamp{{27, 22 - 1 - 10}, {26, 22 - 1 - 11}, {27, 22 - 1 - 11},
                                             {28, 22 - 1 - 11}, {27, 22 - 1 - 12}};
    EXPECT_EQ(differences(*day, *night), lamp);
    EXPECT_EQ(at(*night, 27, 11), 0xFFF3A0u);
    EXPECT_EQ(at(*day, 27, 11), 0xFFC845u);
    EXPECT_EQ(at(*day, 20, 5), 0x1E1A22u);   // the tunnel
    EXPECT_EQ(at(*day, 14, 11), 0x8A5A35u);  // the lintel over the posts
    EXPECT_EQ(at(*day, 30, 4), 0xD58CFFu);   // a gem in the cart
    EXPECT_EQ(at(*day, 4, 0), 0x6E6A78u);    // the rail
}

TEST(AdventureArt, FerryFramesDifferOnlyInTheSail)
{
    const auto even = AdventureArt::ferry(0);
    ASSERT_EQ(even->width(), 44);
    ASSERT_EQ(even->height(), 34);
    EXPECT_EQ(hexRows(*even), hexRows(*AdventureArt::ferry(2)));
    const auto odd = AdventureArt::ferry(1);
    const auto changed = differences(*even, *odd);
    EXPECT_FALSE(changed.empty());
    for (const auto& [x, row] : changed) {
        const int y = 34 - 1 - row;
        EXPECT_TRUE(std::abs(x - 22) <= 10 && y >= 16) << x << ',' << y;
    }
    EXPECT_EQ(at(*even, 20, 6), 0x3E7A34u);  // a vein on the hull
}

TEST(AdventureArt, GemsShareOneShapeInTheirKindsColours)
{
    using AdventureArt::Gem;
    const auto amber = AdventureArt::gem(Gem::amber);
    EXPECT_EQ(hexRows(*amber), hexRows(*drawn({".bb.", "baab", "aaaa", ".aa."}, {{"a", 0xF2A33A}, {"b", 0xFFE09A}})));
    const auto starstone = AdventureArt::gem(Gem::starstone);
    EXPECT_EQ(hexRows(*starstone),
              hexRows(*drawn({".bb.", "baab", "aaaa", ".aa."}, {{"a", 0xFFD84A}, {"b", 0xFFFFFF}})));
    for (const Gem kind : {Gem::emerald, Gem::sapphire, Gem::amethyst})
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                EXPECT_EQ(AdventureArt::gem(kind)->pixel(x, y) == 0, amber->pixel(x, y) == 0);
    EXPECT_EQ(at(*AdventureArt::gem(Gem::sapphire), 1, 2), 0x3F7FE0u);
}

TEST(BridgeArt, FlippedMirrorsAndFlippingTwiceGivesTheSource)
{
    PixelCanvas canvas(3, 2);
    canvas.set(0, 0, 0x112233);
    canvas.set(2, 1, 0x445566);
    const PixelCanvas once = BridgeArt::flipped(canvas);
    EXPECT_EQ(once.get(2, 0), PixelCanvas::Cell{0x112233});
    EXPECT_EQ(once.get(0, 1), PixelCanvas::Cell{0x445566});
    EXPECT_EQ(once.get(0, 0), std::nullopt);
    EXPECT_EQ(BridgeArt::flipped(once), canvas);
    PixelCanvas thin(1, 3);
    thin.set(0, 1, 0x778899);
    EXPECT_EQ(BridgeArt::flipped(thin), thin);
}
