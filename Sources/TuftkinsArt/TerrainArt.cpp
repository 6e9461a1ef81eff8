#include "TerrainArt.h"

#include "CanvasRows.h"
#include "PixelCanvas.h"

#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace TerrainArt {

const std::shared_ptr<const Image>& pulley()
{
    static const std::shared_ptr<const Image> image = [] {
        PixelCanvas canvas(7, 9);
        canvas.blob(3.5, 2.6, 2.3, 2.6, 0xD9A25E, 0xF0C987, 0xB07A3E);
        canvas.hspan(1, 5, 5, 0x7A5232);  // axle bar
        canvas.hspan(0, 6, 4, 0x8A5A35);  // cable, with darker strands
        for (int x : {1, 3, 5})
            canvas.set(x, 4, 0x6B4428);
        for (auto [x, y] : {std::pair{3, 6}, {3, 7}, {4, 8}, {2, 8}})
            canvas.set(x, y, 0x6B8A3A);
        canvas.outline(0.7);
        return canvas.image();
    }();
    return image;
}

const std::shared_ptr<const Image>& zipPost()
{
    static const std::shared_ptr<const Image> image = [] {
        PixelCanvas canvas(5, 10);
        canvas.rect(1, 0, 3, 9, 0x8A5A35);
        canvas.vspan(1, 0, 8, 0x5E3B22);  // the shaded left side
        for (int x : {0, 1, 2, 4})
            canvas.set(x, 9, 0x5E3B22);
        canvas.set(3, 9, 0x6CC04A);
        canvas.set(4, 8, 0x8BD66A);
        canvas.set(0, 6, 0x6CC04A);
        canvas.outline(0.7);
        return canvas.image();
    }();
    return image;
}

}  // namespace TerrainArt

namespace {

constexpr std::uint32_t blockBody = 0xC98B4A;
constexpr std::uint32_t blockShade = 0x8A5A35;
constexpr std::uint32_t blockBand = 0xA9743F;
constexpr std::uint32_t darkSpeck = 0x5E3B22;
constexpr std::uint32_t grassTop = 0x6CC04A;
constexpr std::uint32_t grassTuft = 0x8BD66A;
constexpr std::uint32_t railGreen = 0x5E9E46;

int clampCount(std::int64_t v, std::int64_t lo, std::int64_t hi)
{
    return static_cast<int>(std::clamp(v, lo, hi));
}

}  // namespace

namespace TerrainArt {

std::shared_ptr<const Image> blockStack(std::int64_t count)
{
    const int k = clampCount(count, 1, 4);
    PixelCanvas canvas(7, 5 * k);
    for (int j = 0; j < k; ++j) {
        const int y0 = 5 * j;
        canvas.rect(0, y0, 7, 5, blockBody);
        canvas.hspan(0, 6, y0 + 4, grassTop);
        canvas.set(2, y0 + 4, grassTuft);
        canvas.vspan(6, y0, y0 + 4, blockShade);
        canvas.hspan(0, 6, y0, blockShade);
        canvas.set(1, y0 + 2, darkSpeck);
    }
    canvas.outline(0.7);
    return canvas.image();
}

std::shared_ptr<const Image> stairs(std::int64_t steps, std::int64_t built, std::int64_t first, double dir)
{
    // Enough steps for any desk; a wild count must not ask for a huge canvas.
    const int s = clampCount(steps, 1, 400);
    PixelCanvas canvas(5 * s + 2, 5 * s + 7);
    const bool right = dir > 0;
    std::vector<std::pair<int, int>> rail;
    const int from = clampCount(first, 0, s);
    const int to = clampCount(built, 0, s);
    for (int b = from; b < to; ++b) {
        const int y0 = 5 * b;
        const int x0 = right ? 5 * b : 5 * (s - 1 - b);
        canvas.rect(x0, y0, 7, 5, blockBody);
        canvas.vspan(x0 + 6, y0, y0 + 4, blockShade);
        canvas.hspan(x0, x0 + 6, y0, blockShade);
        canvas.hspan(x0, x0 + 6, y0 + 2, blockBand);
        canvas.set(x0 + 1, y0 + 1, darkSpeck);
        canvas.hspan(x0, x0 + 6, y0 + 4, grassTop);
        canvas.set(x0 + 2, y0 + 4, grassTuft);
        canvas.set(x0 + 4, y0 + 4, grassTuft);
        canvas.set(right ? x0 + 6 : x0, y0 + 3, railGreen);
        if (b % 2 == 0) {
            const int px = right ? x0 : x0 + 6;
            canvas.vspan(px, y0 + 5, y0 + 10, darkSpeck);
            rail.emplace_back(px, y0 + 10);
        }
    }
    for (std::size_t i = 1; i < rail.size(); ++i)
        canvas.line(rail[i - 1].first, rail[i - 1].second, rail[i].first, rail[i].second, railGreen);
    return canvas.image();
}

std::shared_ptr<const Image> rail(std::int64_t widthPx)
{
    const int n = widthPx >= 5 ? clampCount(widthPx, 5, 1 << 14) : 4;
    PixelCanvas canvas(n, 3);
    for (int x = 0; x < n; ++x) {
        canvas.set(x, 2, x % 9 == 4 ? 0xC6CFD8 : 0x9AA3AE);
        canvas.set(x, 1, 0x6E7680);
        if (x % 4 <= 1)
            canvas.set(x, 0, 0x6B4428);
    }
    return canvas.image();
}

std::shared_ptr<const Image> cart(std::int64_t frame)
{
    constexpr std::uint32_t rim = 0xC98B4A, metal = 0x9AA3AE, body = 0x6E7680, rivet = 0xC6CFD8, edge = 0x4A5058,
                            wheel = 0x2B2620;
    PixelCanvas canvas(12, 9);
    canvas.hspan(0, 11, 8, rim);
    for (int y : {6, 7}) {
        canvas.hspan(0, 11, y, body);
        canvas.set(0, y, metal);
        canvas.set(11, y, edge);
    }
    for (int y : {4, 5}) {
        canvas.hspan(1, 10, y, body);
        canvas.set(1, y, metal);
        canvas.set(10, y, edge);
    }
    for (auto [x, y] : {std::pair{2, 7}, {9, 7}, {3, 5}, {8, 5}})
        canvas.set(x, y, rivet);
    canvas.hspan(2, 9, 3, edge);
    canvas.hspan(3, 8, 2, edge);
    for (int x : {2, 9})
        canvas.blob(x + 0.5, 1.5, 1.7, 1.7, wheel, std::nullopt, std::nullopt);
    for (int x : {2, 9}) {
        if (frame == 0)
            canvas.set(x, 1, metal);
        else
            canvas.set(x + 1, 2, metal);
    }
    canvas.outline(0.7);
    return canvas.image();
}

std::shared_ptr<const Image> chest(bool open, bool golden)
{
    static constexpr std::array<std::string_view, 10> closedRows{
        ".ABAAAAAABA.", "CCBCCCCCCBC.", "CCBCCCCCCBCC", "CCBCCCCCCBCC", "AABAADEAABAC",
        "AAFAAEEAAFAC", "ACBCCCCCCBCC", "AABAAAAAABAC", "AABAAAAAABAC", "CCBCCCCCCBCC"};
    static constexpr std::array<std::string_view, 10> goldenClosedRows{
        ".ABAAAAAABA.", "CCBCCCCCCBC.", "CCBCCCCCCBCC", "CCBCCCCCCBCC", "AABAADBAABAC",
        "AADAABBAADAC", "ACBCCCCCCBCC", "AABAAAAAABAC", "AABAAAAAABAC", "CCBCCCCCCBCC"};
    static constexpr std::array<std::string_view, 14> openRows{
        "..CCCCCCC...", "CCBCCCCCCBC.", "CCBCCCCCCBCC", "CCBCCCCCCBCC", "BBBBBBBBBBBB",
        ".GGGGGGGGGG.", ".HHIHHHHHHH.", ".HHHHHHIHHH.", "AABAAAAAABAC", "AAFAAAAAAFAC",
        "ACBCCCCCCBCC", "AABAAAAAABAC", "AABAAAAAABAC", "CCBCCCCCCBCC"};
    const std::array<PaletteEntry, 9> wood{{{"A", 0xC98B4A}, {"B", 0x5E3B22}, {"C", 0x8A5A35}, {"D", 0xFFF3A0},
                                            {"E", 0xF2C94C}, {"F", 0x9AA3AE}, {"G", 0x3A2412}, {"H", 0xFFE9A8},
                                            {"I", 0xFFFFFF}}};
    const std::array<PaletteEntry, 9> gold{{{"A", 0xF2C94C}, {"B", 0x8A5A35}, {"C", 0xD6A72A}, {"D", 0xFFF3A0},
                                            {"E", 0xF2C94C}, {"F", 0xFFF3A0}, {"G", 0x3A2412}, {"H", 0xFFF3A0},
                                            {"I", 0xFFFFFF}}};
    const std::span<const PaletteEntry> palette = golden ? std::span<const PaletteEntry>(gold)
                                                         : std::span<const PaletteEntry>(wood);
    PixelCanvas canvas = open ? CanvasRows::canvas(openRows, palette)
                              : CanvasRows::canvas(golden ? goldenClosedRows : closedRows, palette);
    canvas.outline(0.7);
    return canvas.image();
}

std::shared_ptr<const Image> summitFlag(std::uint32_t colour)
{
    const std::uint32_t c = colour & 0xFFFFFF;
    PixelCanvas canvas(10, 18);
    canvas.vspan(1, 0, 17, 0xC98B4A);
    canvas.vspan(0, 0, 16, 0x8A5A35);
    canvas.set(0, 17, 0xF2C94C);
    canvas.set(1, 17, 0xF2C94C);
    canvas.hspan(0, 2, 0, 0x5E3B22);
    constexpr std::array<int, 5> lengths{8, 7, 6, 5, 4};
    for (int m = 0; m < 5; ++m)
        canvas.hspan(2, std::min(2 + lengths[static_cast<std::size_t>(m)], 9), 16 - m,
                     m == 2 ? PixelCanvas::darken(c, 0.85) : c);
    canvas.set(3, 16, 0xFFFFFF);
    canvas.outline(0.7);
    return canvas.image();
}

}  // namespace TerrainArt
