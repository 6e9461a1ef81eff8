// The window-box plants of PropArt: the garden palette, the rows of every kind
// at every stage, and the giants, whose rows are drawn from simple shapes.

#include "PropArt.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <string>
#include <utility>

namespace PropArt {

std::span<const PaletteEntry> G()
{
    static constexpr PaletteEntry palette[] = {
        {"g", 0x6CC04A}, {"G", 0x3E8E3A}, {"r", 0xFF6F7E}, {"R", 0xD8455A}, {"w", 0xFFFFFF}, {"W", 0xF4F1E8},
        {"y", 0xFFD84A}, {"Y", 0xE0A92E}, {"o", 0xFF9A3C}, {"O", 0xD8701E}, {"d", 0x8A5A35}, {"c", 0x5FA84A},
        {"C", 0x3E7D33}, {"p", 0xFF8FBF}, {"b", 0x7A4E2A}, {"m", 0x7A4E2A}, {"k", 0x2B2620}, {"a", 0x9ACD32},
        {"s", 0x4A3424}, {"v", 0xA98BEA}, {"V", 0x7A5FC9}, {"B", 0x6F8FF0}, {"i", 0xD8F0FF}, {"I", 0x9FD3F5},
        {"l", 0xC9B8FF}, {"L", 0xF2EEFF}, {"x", 0x7FE3F0}, {"X", 0xC6F7FF}, {"z", 0xA98BEA}, {"P", 0xE0588F}};
    return palette;
}

const std::array<TextSprite, 3>& earlyStages()
{
    static const std::array<TextSprite, 3> stages = {
        TextSprite{".....mm....."},
        TextSprite{"....g.g.....", ".....G......", ".....G......"},
        TextSprite{"..gg...gg...", "...gg.gg....", ".....G......", "..gg.G......", "...ggG......", ".....G......"}};
    return stages;
}

namespace {


TextSprite bloomRows(PlantKind kind)
{
    switch (kind) {
    case PlantKind::tulip:
        return {"....r.r.r...", "....rrrrr...", "....rRrRr...", ".....rrr....", ".....G......",
                "..gg.G......", ".gggGG......", ".....G.gg...", ".....Ggggg..", ".....G......"};
    case PlantKind::daisy:
        return {"...w.w.w....", "....wyw.....", "...wyyyw....", "....wyw.....", "...w.w.w....",
                ".....G......", "..gg.G......", "...gGG......", ".....G.gg...", ".....G......"};
    case PlantKind::carrot:
        return {"..g..g..g...", "...g.g.g....", "..gggggg....", "...gGGGg....", "....gGg.....", "....oOo.....",
                "....ooo....."};
    case PlantKind::lavender:
        return {"..v...v.....", ".vV..vV.....", "..v.v.v.v...", "..vV.vVvV...", "...v.v.v....",
                "...g.G.g....", "..gg.G.gg...", ".....G......", "....gGg.....", ".....G......"};
    case PlantKind::strawberry:
        return {"...w...w....", "..wyw.wyw...", "...w.g.w....", "..gggggggg..", ".ggGggGgggg.",
                "..r.gGg.r...", ".rrr.G.rrr..", ".rWr.G.rWr..", "..r..G..r..."};
    case PlantKind::tomato:
        return {"....s.......", "...gsg.g....", "..ggsggg....", ".rrgsg.rr...", ".rRgsg.Rr...",
                "..ggsgg.....", ".g.rsr.g....", "...rsR......", "....s.......", "....s......."};
    case PlantKind::cactus:
        return {".....p......", "....pyp.....", ".....p......", "....ccc.....", ".c..cCc.....",
                ".cc.cCc..c..", "..cccCc.cc..", "....cCccc...", "....cCc.....", "....cCc....."};
    case PlantKind::bluebell:
        return {"....GGG.....", "...G.G.G....", "..B..G..B...", ".BBB.G.BBB..", ".B.B.G.B.B..",
                ".....G......", "..gg.G......", "...gGG.gg...", ".....GGg....", ".....G......"};
    case PlantKind::sunflower:
        return {"...y.y.y....", "..yyyyyyy...", ".yyybbbyyy..", "..yybbbyy...", ".yyybbbyyy..",
                "..yyyyyyy...", "...y.G.y....", ".....G......", "..ggGG......", ".gggGG......",
                ".....G.gg...", ".....GGggg..", ".....G......", ".....G......"};
    case PlantKind::mushroom:
        return {"...rrrrr....", "..rWrrrWr...", ".rrrrWrrrr..", ".rrWrrrrWr..", "....WWWW....", "....WWWW....",
                "....WWWW....", ".gg.WWWW.gg."};
    case PlantKind::cherryBlossom:
        return {"..p.pp..p...", ".pPpppp.pp..", "..pp.sppPp..", ".pP.s.ss....", "....s.s.....",
                ".....ss.....", ".....s......", ".....s......", "....ss......", ".....s......"};
    case PlantKind::frostbell:
        return {"....i.i.....", "...iIiIi....", "....iii.....", "..i..G..i...", ".iIi.G.iIi..",
                "..i..G..i...", ".....G......", "..gg.G.gg...", "...gGGGg....", ".....G......"};
    case PlantKind::flytrap:
        return {"..G......G..", ".gRg....gRg.", "gRRRg..gRRRg", "gRwRg..gRwRg", ".gRg.GG.gRg.",
                "...G.G.G....", "....GGG.....", ".....G......", "..gg.G.gg...", ".....G......"};
    case PlantKind::moonflower:
        return {"....lllll...", "...lLLLLLl..", "..lLLyyLLl..", "..lLyyyyLl..", "..lLLyyLLl..",
                "...lLLLLl...", "....lllll...", ".....G......", "..gg.G.gg...", ".ggg.G.ggg..",
                ".....G......", "....gGg.....", ".....G......"};
    case PlantKind::crystalRose:
        return {".....x......", "....xXx.....", "...xXzXx....", "..xXzzzXx...", "...xXzXx....", "....xXx.....",
                ".....G......", "..g..G..g...", "...gGG......", ".....G.gg...", ".....G......"};
    case PlantKind::starLily:
        return {"....p.p.....", "...pLpLp....", ".pLLLyLLLp..", "..pLyYyLp...", ".pLLLyLLLp..", "...pLpLp....",
                "....p.p.....", ".....G......", "..gg.G.gg...", "...gGG......", ".....G......"};
    case PlantKind::giantPumpkin:
    case PlantKind::wishingTree:
    case PlantKind::bonsai: break;
    }
    return giantRows(kind, false);
}

char budColour(PlantKind kind)
{
    switch (kind) {
    case PlantKind::tulip: return 'r';
    case PlantKind::daisy: return 'w';
    case PlantKind::carrot: return 'g';
    case PlantKind::lavender: return 'v';
    case PlantKind::strawberry: return 'w';
    case PlantKind::tomato: return 'y';
    case PlantKind::bluebell: return 'B';
    case PlantKind::sunflower: return 'y';
    case PlantKind::cherryBlossom: return 'p';
    case PlantKind::frostbell: return 'i';
    case PlantKind::flytrap: return 'R';
    case PlantKind::moonflower: return 'l';
    case PlantKind::crystalRose: return 'x';
    case PlantKind::starLily: return 'L';
    default: return 'g';
    }
}

// A grid of "." with writes outside it skipped, as the giants are drawn.
class RowGrid {
public:
    RowGrid(int width, int height) : rows_(static_cast<std::size_t>(height), std::string(static_cast<std::size_t>(width), '.')) {}
    int width() const { return rows_.empty() ? 0 : static_cast<int>(rows_.front().size()); }
    int height() const { return static_cast<int>(rows_.size()); }
    void put(int col, int row, char mark)
    {
        if (col >= 0 && col < width() && row >= 0 && row < height())
            rows_[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)] = mark;
    }
    TextSprite take() { return std::move(rows_); }

private:
    TextSprite rows_;
};

int toInt(double v) { return static_cast<int>(v); }  // toward zero; the giants' values are small

void drawPumpkin(RowGrid& grid, bool half)
{
    const int width = grid.width();
    const int height = grid.height();
    const int c = toInt(width * 0.5 - 0.5);
    const double ry = 0.38 * height;
    const double cy = height - ry;
    const double rx = width * 0.5 - 1.5;
    const double cx = width * 0.5 - 0.5;
    const int ribEvery = half ? 4 : 6;
    for (int row = 0; row < height; ++row)
        for (int col = 0; col < width; ++col) {
            const double u = (col - cx) / rx;
            const double v = (row - cy) / ry;
            if (u * u + v * v > 1)
                continue;
            // Offset by 100 so the ribs fall on the same columns on both sides of the centre.
            if (toInt(col - cx + 100) % ribEvery == 0)
                grid.put(col, row, 'O');
            else if (v < -0.2 && u < -0.3)
                grid.put(col, row, 'y');
            else
                grid.put(col, row, 'o');
        }
    const int e = toInt(cy - ry);
    for (int row = std::max(e - 4, 0); row <= std::max(e, 0); ++row) {
        grid.put(c, row, 'G');
        grid.put(c + 1, row, 'G');
    }
    const int end = std::min(c + 12, width - 1);
    for (int m = 0; m <= end - c - 3; ++m) {
        grid.put(c + 2 + m, std::max(e - 3 + (m % 4 == 0 ? 1 : 0), 0), 'g');
        if (m % 4 == 2) {
            grid.put(c + 2 + m, std::max(e - 4, 0), 'g');
            grid.put(c + 3 + m, std::max(e - 4, 0), 'g');
            grid.put(c + 2 + m, e - 2, 'g');
        }
    }
}

void drawWishingTree(RowGrid& grid, bool half)
{
    struct Circle {
        double x, y, r;
    };
    static constexpr Circle fullCrown[] = {{11, 8, 7.5}, {24, 8, 7.5}, {17.5, 5, 7}, {17.5, 11, 6.5}};
    static constexpr Circle halfCrown[] = {{6, 4, 4.5}, {13, 4, 4.5}, {9.5, 2.5, 4}};
    static constexpr std::pair<int, int> fullWishes[] = {{8, 7}, {15, 3}, {22, 9}, {27, 6}, {18, 12}, {12, 12}, {25, 13}};
    static constexpr std::pair<int, int> halfWishes[] = {{5, 3}, {12, 2}, {9, 6}, {15, 5}};
    const std::span<const Circle> crown = half ? std::span<const Circle>(halfCrown) : std::span<const Circle>(fullCrown);
    const std::span<const std::pair<int, int>> wishes =
        half ? std::span<const std::pair<int, int>>(halfWishes) : std::span<const std::pair<int, int>>(fullWishes);
    const int width = grid.width();
    const int height = grid.height();
    const int c = toInt(width * 0.5 - 0.5);
    for (const Circle& circle : crown)
        for (int row = 0; row < height; ++row)
            for (int col = 0; col < width; ++col) {
                const double dx = col - circle.x;
                const double dy = row - circle.y;
                if (dx * dx + dy * dy <= circle.r * circle.r)
                    grid.put(col, row, dx <= 0.35 * circle.r && dy <= 0.45 * circle.r ? 'g' : 'G');
            }
    for (auto [col, row] : wishes) {
        grid.put(col, row, 'y');
        grid.put(col + 1, row, 'Y');
        grid.put(col, row + 1, 'Y');
    }
    for (int row = half ? 8 : 14; row < height; ++row)
        for (int col = c - 1; col <= c + 2; ++col)
            grid.put(col, row, (col + row) % 3 == 0 ? 'b' : 's');
    for (int col = c - 4; col <= c + 5; ++col)
        grid.put(col, height - 1, 's');
}

void drawBonsai(RowGrid& grid)
{
    const int width = grid.width();
    const int height = grid.height();
    const int c = toInt(width * 0.5 - 0.5);
    // The shapes are laid out for the full 36 × 22 size and scaled to the grid.
    const double sx = width / 36.0;
    const double sy = height / 22.0;
    static constexpr std::pair<double, double> trunk[] = {{18, 21}, {19, 19}, {19, 17}, {18, 15}, {16, 13},
                                                          {14, 11}, {12, 10}, {11, 8},  {16, 12}, {20, 11},
                                                          {23, 10}, {25, 9},  {17, 9},  {17, 7},  {17, 5}};
    for (auto [x, y] : trunk) {
        const int col = toInt(x * sx);
        const int row = toInt(y * sy);
        grid.put(col, row, 's');
        grid.put(col + 1, row, 'b');
        grid.put(col, row + 1, 's');
    }
    struct Pad {
        double x, y, rx, ry;
    };
    static constexpr Pad pads[] = {{9, 6, 6, 2.6}, {26, 7, 6.5, 2.6}, {17, 3, 7, 2.8}, {13, 13, 4, 1.8}};
    for (const Pad& pad : pads) {
        const double cx = pad.x * sx, cy = pad.y * sy, rx = pad.rx * sx, ry = pad.ry * sy;
        for (int row = 0; row < height; ++row)
            for (int col = 0; col < width; ++col) {
                const double u = (col - cx) / rx;
                const double v = (row - cy) / ry;
                if (u * u + v * v <= 1)
                    grid.put(col, row, v < -0.2 ? 'g' : 'G');
            }
    }
    for (int col = c - 3; col <= c + 3; ++col)
        grid.put(col, height - 1, 's');
}

}  // namespace

TextSprite bud(PlantKind kind)
{
    if (kind == PlantKind::cactus)
        return {".....p......", "....ccc.....", "....cCc.....", "..c.cCc.....", "..cccCc.c...", "....cCccc...",
                "....cCc....."};
    if (kind == PlantKind::mushroom)
        return {"....WWW.....", "...WWWWW....", ".....W......", ".....W......", "..g..W..g..."};
    TextSprite rows = {".....*......", "....***.....", ".....G......", "..gg.G.gg...", ".gggGG.Ggg..",
                       ".....G......", "...ggG......", "..gggG......", ".....G......"};
    const char colour = budColour(kind);
    for (std::string& row : rows)
        std::replace(row.begin(), row.end(), '*', colour);
    return rows;
}

TextSprite giantRows(PlantKind kind, bool half)
{
    int height = 0;
    switch (kind) {
    case PlantKind::giantPumpkin: height = half ? 9 : 16; break;
    case PlantKind::wishingTree: height = half ? 14 : 26; break;
    case PlantKind::bonsai: height = half ? 12 : 22; break;
    default: return {};
    }
    RowGrid grid(half ? 20 : 36, height);
    if (kind == PlantKind::giantPumpkin)
        drawPumpkin(grid, half);
    else if (kind == PlantKind::wishingTree)
        drawWishingTree(grid, half);
    else
        drawBonsai(grid);
    return grid.take();
}

TextSprite plantRows(PlantKind kind, double growth)
{
    const auto& early = earlyStages();
    if (isGiant(kind)) {
        if (growth >= 1)
            return giantRows(kind, false);
        if (growth >= 0.6)
            return giantRows(kind, true);
        if (growth >= 0.33)
            return {"..gg...gg...", ".gggg.gggg..", "..ggGGGgg...", "....gGg.....", "...ggGgg....", ".....G......",
                    ".....G......"};
        return growth >= 0.1 ? early[1] : early[0];
    }
    if (growth >= 1)
        return bloomRows(kind);
    if (growth >= 0.6)
        return bud(kind);
    if (growth >= 0.33)
        return early[2];
    return growth >= 0.1 ? early[1] : early[0];
}

}  // namespace PropArt
