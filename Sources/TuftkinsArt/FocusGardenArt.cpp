#include "FocusGardenArt.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace FocusGardenArt {
namespace {

constexpr std::uint32_t seed = 0xC9A15A;
constexpr std::uint32_t stemGreen = 0x5E9E46;
constexpr std::uint32_t stemDrooping = 0x8A9A4A;
constexpr std::uint32_t leafGreen = 0x7FCB5A;
constexpr std::uint32_t leafDrooping = 0x9AAA5A;
constexpr std::uint32_t white = 0xFFFFFF;
constexpr std::uint32_t gold = 0xF2C230;
constexpr std::uint32_t cream = 0xF6EFDF;
constexpr std::uint32_t red = 0xE0453A;
constexpr std::uint32_t pink = 0xF27BA0;
constexpr std::uint32_t yellow = 0xF5D36A;
constexpr std::uint32_t brown = 0x7A4A1A;
constexpr std::uint32_t stalk = 0xF3E8D2;
constexpr std::uint32_t trunk = 0x6B4428;
constexpr std::uint32_t body = 0x8A5A35;
constexpr std::uint32_t plank = 0x7A4C2C;
constexpr std::uint32_t rim = 0xB07A4A;
constexpr std::uint32_t soilWatered = 0x5A3A22;
constexpr std::uint32_t soilThirsty = 0x8A6A4A;
constexpr std::uint32_t marker = 0xF2D27A;

enum Kind : std::int64_t { daisy, tulip, sunflower, fern, mushroom, littlePine };

void mushroomPlant(PixelCanvas& c, int x, int y, int s, bool droop)
{
    constexpr std::array<int, 4> capWidths{3, 3, 5, 7};
    const int h = s;
    const int w = capWidths[static_cast<std::size_t>(s - 1)];
    c.vspan(x, y, y + h - 1, stalk);
    const int b = droop ? h - 1 : h;
    c.hspan(x - w / 2, x - w / 2 + w - 1, y + b, red);
    c.hspan(x - w / 2, x - w / 2 + w - 1, y + b + 1, red);
    const int top = std::max(1, w - 2);
    c.hspan(x - w / 2 + 1, x - w / 2 + top, y + b + 2, red);
    if (s >= 3) {
        c.set(x - 1, y + b + 1, white);
        c.set(x + 1, y + b + 2, white);
    }
}

void pinePlant(PixelCanvas& c, int x, int y, int s, bool droop, std::uint32_t d, std::uint32_t l)
{
    c.vspan(x, y, y + s / 2, trunk);
    for (int t = 0; t < s; ++t) {
        const int w = std::max(1, 2 * (s - t) - 1);
        const int left = x - w / 2 + (droop && t == s - 1 ? 1 : 0);
        const std::uint32_t colour = t % 2 == 0 ? d : l;
        c.hspan(left, left + w - 1, y + 1 + 2 * t, colour);
        c.hspan(left, left + w - 1, y + 2 + 2 * t, colour);
    }
}

void flowerPlant(PixelCanvas& c, int x, int y, std::int64_t kind, int s, bool droop, std::uint32_t d,
                 std::uint32_t l)
{
    constexpr std::array<int, 4> heights{2, 4, 6, 7};
    const int n = kind == sunflower && s == 4 ? 9 : heights[static_cast<std::size_t>(s - 1)];
    for (int i = 0; i < n; ++i)
        c.set(x + (droop && i > n / 2 ? 1 : 0), y + i, d);
    c.set(x - 1, y + 1, l);
    c.set(x + 1, y + std::min(n - 1, 2), l);
    if (s >= 2) {
        c.set(x - 1, y + 3, l);
        c.set(x - 2, y + 3, l);
    }
    const int hx = x + (droop ? 1 : 0);
    const int hy = y + (droop ? n - 1 : n);
    if (kind != fern && s == 3) {
        c.set(hx, hy - 1, l);
        c.set(hx, hy, kind == daisy ? cream : kind == tulip ? red : gold);
    }
    if (s == 4 && kind == daisy) {
        c.set(hx, hy, gold);
        c.set(hx, hy - 1, white);
        c.set(hx - 1, hy, white);
        c.set(hx + 1, hy, white);
        c.set(hx, hy + 1, white);
    }
    if (s == 4 && kind == tulip) {
        c.rect(hx - 1, hy - 1, 3, 3, red);
        c.set(hx, hy + 1, pink);
    }
    if (s == 4 && kind == sunflower) {
        for (int i = -2; i <= 2; ++i)
            for (int j = -2; j <= 2; ++j) {
                if (std::abs(i) == 2 && std::abs(j) == 2)
                    continue;
                c.set(hx + i, hy + j, (i + j) % 2 != 0 ? yellow : gold);
            }
        c.set(hx - 1, hy - 1, brown);
        c.set(hx, hy - 1, brown);
        c.set(hx - 1, hy, brown);
        c.set(hx, hy, brown);
    }
    if (kind == fern && s >= 2)
        for (int r = 2; r < n; r += 2) {
            c.set(x - 1, y + r, l);
            c.set(x + 1, y + r + 1, l);
            if (s >= 3) {
                c.set(x + 2, y + r, d);
                c.set(x - 2, y + r + 1, d);
            }
        }
}

}  // namespace

void plant(PixelCanvas& canvas, int x, int y, std::int64_t kind, std::int64_t stage, bool droop)
{
    if (stage <= 0) {
        canvas.set(x, y, seed);
        return;
    }
    // Stored plants may carry any number: past the last stage is the last stage.
    const int s = static_cast<int>(std::min<std::int64_t>(stage, 4));
    const std::uint32_t d = droop ? stemDrooping : stemGreen;
    const std::uint32_t l = droop ? leafDrooping : leafGreen;
    if (kind == mushroom)
        mushroomPlant(canvas, x, y, s, droop);
    else if (kind == littlePine)
        pinePlant(canvas, x, y, s, droop, d, l);
    else if (kind >= daisy && kind <= fern)
        flowerPlant(canvas, x, y, kind, s, droop, d, l);
}

PixelCanvas planter(const std::vector<PlantLook>& plants, const std::optional<Growing>& growing,
                                    bool thirsty)
{
    PixelCanvas c(width, height);
    c.rect(1, 0, 78, 4, body);
    for (int x = 3; x <= 75; x += 6)
        c.vspan(x, 1, 2, plank);
    c.hspan(0, 79, 3, rim);
    c.hspan(1, 78, 4, thirsty ? soilThirsty : soilWatered);

    const std::size_t room = growing ? 7 : 8;
    const std::size_t first = plants.size() > room ? plants.size() - room : 0;
    int i = 0;
    for (std::size_t p = first; p < plants.size(); ++p, ++i)
        plant(c, 8 + 9 * i, 5, plants[p].kind, plants[p].stage, thirsty);
    if (growing) {
        const int baseX = 8 + 9 * i;
        plant(c, baseX, 5, growing->kind, growing->stage, growing->droop);
        c.hspan(baseX - 1, baseX + 1, 1, marker);
    }
    c.outline(0.6);
    return c;
}

}  // namespace FocusGardenArt
