#include "TopStructureArt.h"

#include "CanvasRows.h"
#include "PixelCanvas.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <string_view>

namespace TopStructureArt {

namespace {

constexpr std::uint32_t leafUnder = 0x4A8E36;
constexpr std::uint32_t leafBody = 0x7CC24E;
constexpr std::uint32_t leafEdge = 0xB0E37A;
constexpr std::uint32_t midrib = 0x3E7A34;

// The stage-0 hut, unlit, top row (y = 27) first; '.' is empty.
constexpr std::array<std::string_view, 28> hutRows{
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

constexpr PaletteEntry hutPalette[] = {
    {"A", 0x6CC04A}, {"B", 0x6B4428}, {"C", 0x8BD66A}, {"D", 0x8A4A2E}, {"E", 0xB0603A}, {"F", 0x9BDB6E},
    {"G", 0x3E8E3A}, {"H", 0x5E9E46}, {"I", 0x4C8A3A}, {"J", 0xE0BE78}, {"K", 0xC9A15A}, {"L", 0xB8924E},
    {"M", 0xA88445}, {"N", 0x56627E}, {"O", 0x3B4660}, {"P", 0x5E3B22}, {"Q", 0x4A3020}, {"R", 0x9C7840},
    {"S", 0xE0B04A}, {"T", 0xFF8FB1}, {"U", 0xFFE45C}, {"V", 0xFFFFFF}, {"W", 0x8A5A35}, {"X", 0xA9743F},
    {"Y", 0x553620},
};

int roundedInt(double v)
{
    return ArtMath::roundHalfAway(v);
}

void glowWindowAndLantern(PixelCanvas& c)
{
    for (auto [x, y] : {std::pair{15, 9}, {16, 9}, {14, 10}, {15, 10}, {16, 10}, {17, 10}, {15, 11}, {16, 11}, {17, 11}})
        c.set(x, y, 0xFFD36B);
    for (auto [x, y] : {std::pair{14, 11}, {15, 12}, {16, 12}})
        c.set(x, y, 0xFFF0B8);
    for (auto [x, y] : {std::pair{33, 3}, {34, 3}, {34, 4}, {33, 5}, {34, 5}})
        c.set(x, y, 0xFFC845);
    c.set(33, 4, 0xFFF0B8);
}

}  // namespace

const std::shared_ptr<const Image>& leafSwing()
{
    static const std::shared_ptr<const Image> picture = [] {
        PixelCanvas c(34, 10);
        std::array<int, 34> sag{};
        for (int x = 1; x <= 32; ++x) {
            const double t = (x - 1) / 31.0;
            const int b = roundedInt(4 * std::pow(2 * std::abs(t - 0.5), 2));
            const int d = roundedInt(2 * std::sin(std::numbers::pi * t));
            const int e = b + 1;
            sag[static_cast<std::size_t>(x)] = b;
            c.set(x, e, leafUnder);
            for (int j = 1; j <= d + 2; ++j)
                c.set(x, e + j, j == d + 2 ? leafEdge : leafBody);
            const int m = (d + 3) / 2 - 1;
            c.set(x, e + m, midrib);
        }
        for (int x : {5, 9, 13, 17, 21, 25, 29})
            c.set(x, sag[static_cast<std::size_t>(x)] + 2, leafUnder);
        // The stem curling up at the right end.
        for (auto [x, y] : {std::pair{33, 6}, {33, 7}, {32, 8}, {31, 9}})
            c.set(x, y, midrib);
        c.set(12, 4, 0xDFF4FF);
        c.set(20, 5, 0xFF8FB1);
        c.set(22, 5, 0xFFE45C);
        c.outline(0.62);
        return c.image();
    }();
    return picture;
}

std::shared_ptr<const Image> nestHut(bool lit, std::int64_t stage)
{
    const auto s = std::clamp<std::int64_t>(stage, 0, 4);
    PixelCanvas c = CanvasRows::canvas(hutRows, hutPalette);
    if (lit)
        glowWindowAndLantern(c);
    if (s >= 1) {
        // A small ladder and a potted seedling in front.
        c.vspan(1, 2, 5, 0x6B4428);
        c.vspan(3, 2, 5, 0x6B4428);
        c.set(2, 2, 0x8A5A35);
        c.set(2, 4, 0x8A5A35);
        c.set(13, 2, 0xC2643A);
        c.set(13, 3, 0x5E9E46);
        c.set(14, 4, 0x5E9E46);
        c.set(12, 4, 0x8BD66A);
    }
    if (s >= 2) {
        // Bunting.
        c.hspan(20, 34, 9, 0x6B4428);
        const std::array<std::uint32_t, 5> pennants{0xE8574A, 0xFFE45C, 0x8FD3FF, 0xFF8FB1, 0xB5F27A};
        for (int k = 0; k < 5; ++k) {
            const int x = 21 + 3 * k;
            c.set(x, 7, pennants[static_cast<std::size_t>(k)]);
            c.set(x, 8, pennants[static_cast<std::size_t>(k)]);
            c.set(x + 1, 8, 0x6B4428);
        }
    }
    if (s >= 3) {
        // Flowers on the roof.
        for (auto [x, y] : {std::pair{4, 25}, {5, 25}, {6, 25}, {5, 26}})
            c.set(x, y, 0xE0453A);
        c.set(5, 24, 0xF2E6D0);
        c.set(8, 25, 0xFFE45C);
        c.set(19, 25, 0xFF8FB1);
        c.set(8, 24, 0xF2E6D0);
        c.set(19, 24, 0xF2E6D0);
    }
    if (s >= 4) {
        // A string of lights under the roof edge, and a birdhouse on a post.
        const std::array<std::uint32_t, 4> on{0xFFE45C, 0xFF8FB1, 0x8FD3FF, 0xB5F27A};
        const std::array<std::uint32_t, 4> off{0x9A8F6A, 0x9A7F88, 0x7F96A6, 0x88A070};
        for (int k = 0; k <= 10; ++k) {
            const int x = 1 + 2 * k;
            const int y = x == 1 || x == 19 || x == 21 ? 15 : 14;
            c.set(x, y, (lit ? on : off)[static_cast<std::size_t>(k % 4)]);
        }
        c.rect(29, 10, 3, 2, 0xC2643A);
        c.set(30, 10, 0x3A2A1C);
        c.hspan(28, 32, 12, 0x8A5A35);
        c.vspan(30, 2, 9, 0x6B4428);
    }
    // The white flower stays pure white.
    CanvasRows::outlineKeepingWhite(c, 0.62);
    return c.image();
}

}  // namespace TopStructureArt
