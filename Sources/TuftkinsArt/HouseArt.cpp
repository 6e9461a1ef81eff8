#include "HouseArt.h"

#include "ArtRNG.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <optional>
#include <string_view>

std::uint32_t PixelCanvas::scale(std::uint32_t colour, double factor)
{
    const auto channel = [&](int shift) {
        const double v = static_cast<double>((colour >> shift) & 0xFF) * factor;
        return static_cast<std::uint32_t>(std::clamp(v, 0.0, 255.0));
    };
    return (channel(16) << 16) | (channel(8) << 8) | channel(0);
}

namespace {

using ArtMath::roundHalfAway;
using ArtMath::truncate;

struct Glass {
    std::uint32_t glass;
    std::uint32_t glint;
};

Glass houseGlass(bool lit)
{
    return lit ? Glass{0xFFE08A, 0xFFF3C4} : Glass{0x9FD8F0, 0xD6F2FF};
}

// A rectangle with its four corners rounded off.
void roundedBlock(PixelCanvas& c, int x0, int y0, int x1, int y1, std::uint32_t colour)
{
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const int dx = std::max({0, (x0 + 2) - x, x - (x1 - 2)});
            const int dy = std::max({0, (y0 + 2) - y, y - (y1 - 2)});
            if (dx * dx + dy * dy < 7)
                c.set(x, y, colour);
        }
}

// Jitters the brightness of the painted pixels (of the target colours only,
// when given). Every skipped pixel still moves the generator, so a shape
// painted before the pass changes the jitter of every later pixel.
void texture(PixelCanvas& c, std::uint64_t seed, double spread, std::initializer_list<std::uint32_t> targets = {})
{
    ArtRNG rng(seed);
    for (auto& cell : c.px()) {
        const bool hit = cell && (targets.size() == 0 || std::find(targets.begin(), targets.end(), *cell) != targets.end());
        if (!hit) {
            rng.s += 1;
            continue;
        }
        cell = PixelCanvas::scale(*cell, 1 + (rng.next() - 0.5) * spread);
    }
}

void disc(PixelCanvas& c, double cx, double cy, double r, std::uint32_t colour)
{
    c.blob(cx, cy, r, r, colour, std::nullopt, std::nullopt);
}

// A round window: a frame disc, then glass with its glint.
void roundWindow(PixelCanvas& c, double cx, double cy, double frameR, double glassR, std::uint32_t frame, Glass g)
{
    disc(c, cx, cy, frameR, frame);
    c.blob(cx, cy, glassR, glassR, g.glass, g.glint, std::nullopt);
}

}  // namespace

namespace HouseArt {

PixelCanvas cottage(Biome biome, bool lit)
{
    PixelCanvas c(35, 45);
    const std::string_view raw = biome.rawValue();
    struct Roof {
        std::uint32_t dark, light, mid;
    };
    const Roof roof = raw == "cherry"   ? Roof{0xA84E7A, 0xF7B6D2, 0xE07AA8}
                      : raw == "autumn" ? Roof{0x8A3A1E, 0xE07A44, 0xC2562C}
                                        : Roof{0x8A2626, 0xE06060, 0xC23B3B};
    const Glass g = houseGlass(lit);

    for (int y = 0; y <= 3; ++y)
        for (int x = 3; x <= 31; ++x)
            c.set(x, y, (x + 2 * (y % 2)) % 4 == 0 ? 0x5E5B55 : (y + x / 4) % 3 == 0 ? 0xB8B6AE : 0x8E8B83);
    c.rect(4, 4, 27, 20, 0xF1E4C8);
    c.rect(4, 21, 27, 3, 0xD9C9A8);
    texture(c, 11, 0.06, {0xF1E4C8, 0xD9C9A8});

    constexpr std::uint32_t timber = 0x6B4428;
    for (const int x : {4, 17, 30})
        c.vspan(x, 4, 23, timber);
    for (const int y : {4, 13, 23})
        c.hspan(4, 30, y, timber);
    c.line(18, 14, 23.5, 22, timber);
    c.line(29, 14, 23.5, 22, timber);
    c.line(5, 14, 10, 22, timber);

    c.hspan(6, 13, 3, 0xB8B6AE);
    c.rect(7, 4, 6, 9, 0x7A4A24);
    c.hspan(8, 11, 13, 0x7A4A24);
    c.hspan(9, 10, 14, 0x7A4A24);
    c.vspan(9, 4, 12, 0x5A3418);
    c.vspan(11, 4, 12, 0x5A3418);
    c.vspan(6, 4, 13, 0xC98B4A);
    c.vspan(13, 4, 13, 0xC98B4A);
    c.hspan(7, 12, 14, 0xC98B4A);
    c.hspan(8, 11, 15, 0xC98B4A);
    c.set(11, 8, 0xF2C94C);

    c.rect(19, 9, 9, 9, timber);
    for (const auto& [px, py] : std::array<std::array<int, 2>, 4>{{{20, 10}, {24, 10}, {20, 14}, {24, 14}}}) {
        c.rect(px, py, 3, 3, g.glass);
        c.set(px, py + 2, g.glint);
    }
    for (const int x : {17, 18, 28, 29}) {
        for (const int y : {10, 11, 13, 14, 16})
            c.set(x, y, 0x4F8A3A);
        for (const int y : {12, 15})
            c.set(x, y, 0x3E7A34);
    }
    c.rect(18, 7, 11, 2, 0x8A5A35);
    c.hspan(18, 28, 8, 0xC98B4A);
    constexpr std::array<std::uint32_t, 5> blossoms{0xFF8FB1, 0xFFE45C, 0xFFFFFF, 0xFF8FB1, 0xB98CFF};
    for (std::size_t k = 0; k < blossoms.size(); ++k) {
        const int x = 19 + 2 * static_cast<int>(k);
        c.set(x, 9, blossoms[k]);
        c.set(x, 8, 0x5E9E46);
    }

    c.set(15, 15, 0x5E3B22);
    c.vspan(15, 11, 14, lit ? 0xFFE066 : 0xFFB43A);
    c.set(15, 10, 0x5E3B22);
    if (lit) {
        c.set(14, 12, 0xFFF3A0);
        c.set(16, 12, 0xFFF3A0);
    }
    c.hspan(0, 34, 24, 0x5E3B22);

    for (int y = 25; y <= 43; ++y) {
        const int h = y - 25;
        const double half = 17.5 * (1 - h / 18.0);
        const int left = roundHalfAway(17.5 - half);
        const int right = roundHalfAway(17.5 + half) - 1;
        for (int x = left; x <= right; ++x) {
            std::uint32_t colour = roof.mid;
            if (x <= left + 1 || y >= 42)
                colour = roof.light;
            else if (h % 3 == 0 || (x + 2 * (h / 3)) % 5 == 0)
                colour = roof.dark;
            c.set(x, y, colour);
        }
    }
    disc(c, 17.5, 31.5, 2.8, timber);
    c.blob(17.5, 31.5, 1.6, 1.6, g.glass, g.glint, std::nullopt);

    for (int y = 31; y <= 40; ++y)
        for (int x = 25; x <= 28; ++x)
            c.set(x, y, (x + y) % 3 == 0 ? 0x5E5B55 : y % 2 == 1 ? 0xB8B6AE : 0x8E8B83);
    c.hspan(24, 29, 41, 0x5E5B55);
    c.hspan(26, 27, 40, 0x3A3A3A);

    c.blob(1.8, 2.6, 2.4, 2.2, 0x5E9E46, 0x8BD66A, 0x3E7A34);
    c.set(1, 3, raw == "cherry" ? 0xFF9EC7 : 0xFFE45C);
    c.set(33, 0, 0xEBDDC3);
    c.hspan(32, 34, 1, 0xC23B3B);
    c.set(33, 1, 0xFFF4E8);
    c.outline(0.7);
    return c;
}

PixelCanvas igloo(bool lit)
{
    PixelCanvas c(35, 30);
    const auto mortar = [](int x, int y) { return y % 4 == 3 || (3 * (y / 4) + x) % 7 == 0; };
    for (int y = 0; y <= 25; ++y) {
        const double t = std::max(y - 1, 0) / 25.0;
        const double r = 16.5 * std::sqrt(1 - t * t);
        for (int x = roundHalfAway(17.5 - r); x <= roundHalfAway(17.5 + r) - 1; ++x) {
            std::uint32_t colour = 0xDDF2FF;
            if (mortar(x, y))
                colour = 0xA9CFEA;
            else if (x > 17.5 + 0.55 * r)
                colour = 0xBFD9EE;
            else if (x < 17.5 - 0.25 * r && y >= 13)
                colour = 0xFFFFFF;
            c.set(x, y, colour);
        }
    }
    for (const int y : {24, 25})
        for (int x = 10; x <= 25; ++x)
            if (c.get(x, y))
                c.set(x, y, 0xFFFFFF);
    for (int y = 0; y <= 9; ++y) {
        const double t = y / 10.0;
        const double r = 7.5 * std::sqrt(1 - t * t);
        for (int x = roundHalfAway(27.5 - r); x <= roundHalfAway(27.5 + r) - 1; ++x)
            c.set(x, y, mortar(x, y) ? 0xA9CFEA : x > 27.5 + 0.55 * r ? 0xBFD9EE : 0xDDF2FF);
    }
    for (int y = 0; y <= 6; ++y) {
        const double t = y / 7.0;
        const double r = 4.2 * std::sqrt(1 - t * t);
        for (int x = roundHalfAway(27.5 - r); x <= roundHalfAway(27.5 + r) - 1; ++x)
            c.set(x, y, lit ? (y < 3 ? 0xFFC26B : 0x8A5A35) : 0x2F4A66);
    }
    if (lit)
        c.set(27, 1, 0xFFF3A0);
    for (const auto& [x, top, length] : std::array<std::array<int, 3>, 3>{{{21, 7, 2}, {33, 5, 2}, {24, 9, 1}}})
        for (int k = 0; k < length; ++k)
            c.set(x, top - k, 0xBFE8FF);
    c.set(17, 25, 0x3A4A5A);
    c.set(18, 25, 0x3A4A5A);
    c.set(2, 0, 0xBFD9EE);
    c.set(3, 0, 0xBFD9EE);
    c.rect(1, 1, 4, 2, 0xFFFFFF);
    c.set(2, 3, 0xBFD9EE);
    c.set(3, 3, 0xBFD9EE);
    c.rect(2, 4, 2, 2, 0xFFFFFF);
    c.vspan(2, 6, 9, 0x5E3B22);
    c.set(3, 8, 0x8FE3FF);
    c.set(4, 8, 0x6FB8F0);
    c.outline(0.78);
    return c;
}

PixelCanvas adobe(bool lit)
{
    PixelCanvas c(35, 35);
    const Glass g = houseGlass(lit);
    roundedBlock(c, 3, 3, 31, 24, 0xE8C98A);
    roundedBlock(c, 10, 24, 26, 31, 0xE8C98A);
    texture(c, 23, 0.05);
    constexpr std::uint32_t shade = 0xD0A866;
    c.vspan(29, 3, 24, shade);
    c.vspan(30, 3, 24, shade);
    c.vspan(31, 3, 22, shade);
    c.vspan(25, 24, 30, shade);
    c.vspan(26, 24, 30, shade);
    c.hspan(4, 8, 24, 0xF7E2B0);
    c.hspan(3, 31, 25, shade);
    c.hspan(10, 26, 32, shade);
    for (const int x : {5, 10, 15, 20, 25}) {
        c.set(x, 21, 0x5E3B22);
        c.set(x, 22, 0x8A5A35);
    }
    for (const int x : {13, 18, 23}) {
        c.set(x, 29, 0x5E3B22);
        c.set(x, 30, 0x8A5A35);
    }
    c.hspan(3, 31, 3, shade);
    c.rect(14, 3, 6, 9, 0x4A2E1A);
    c.hspan(15, 18, 12, 0x4A2E1A);
    c.hspan(16, 17, 13, 0x4A2E1A);
    constexpr std::uint32_t teal = 0x3FA8A0;
    c.vspan(13, 3, 12, teal);
    c.vspan(20, 3, 12, teal);
    for (const auto& [x, y] : std::array<std::array<int, 2>, 6>{{{14, 13}, {19, 13}, {15, 14}, {18, 14}, {16, 15}, {17, 15}}})
        c.set(x, y, teal);
    c.set(18, 8, 0xF2C94C);
    for (const int x0 : {5, 23}) {
        c.rect(x0, 13, 6, 6, teal);
        c.rect(x0 + 1, 14, 4, 4, g.glass);
        c.set(x0 + 1, 17, g.glint);
    }
    c.rect(15, 26, 6, 4, teal);
    c.rect(16, 27, 4, 2, g.glass);
    for (int x = 11; x <= 22; ++x)
        for (const int y : {16, 17})
            c.set(x, y, (x & 2) == 0 ? 0xC23B3B : 0xFFF6DA);
    for (const int x : {11, 13, 15, 17, 19, 21})
        c.set(x, 15, 0xC23B3B);
    c.vspan(28, 4, 31, 0xA9743F);
    c.vspan(30, 4, 31, 0xA9743F);
    for (int y = 6; y <= 30; y += 3)
        c.set(29, y, 0xC98B4A);
    c.rect(23, 32, 2, 3, 0x8E8B83);
    c.set(23, 34, 0x5E5B55);
    c.hspan(0, 2, 0, 0xB8463E);
    c.hspan(0, 2, 1, 0xD8645A);
    c.vspan(1, 2, 7, 0x4F8A3A);
    c.set(0, 5, 0x4F8A3A);
    c.set(0, 6, 0x4F8A3A);
    c.set(1, 8, 0xFF8FB1);
    for (const auto& [x, y] : std::array<std::array<int, 2>, 4>{{{7, 19}, {8, 18}, {7, 17}, {8, 16}}})
        c.set(x, y, 0xC23B3B);
    c.outline(0.72);
    return c;
}

PixelCanvas temple(bool lit)
{
    PixelCanvas c(35, 40);
    ArtRNG rng(404);
    for (const auto& [x0, x1, y0, y1] :
         std::array<std::array<int, 4>, 3>{{{1, 33, 0, 11}, {6, 28, 12, 23}, {11, 23, 24, 32}}}) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                std::uint32_t colour = 0x7D8A6A;
                if (x == x0 || y == y1)
                    colour = 0x9FB088;
                else if (y % 3 == 2 || (x + 4 * (y / 3)) % 6 == 0)
                    colour = 0x55604A;
                c.set(x, y, colour);
            }
        for (int x = x0; x <= x1; ++x)
            if (rng.next() < 0.35)
                c.set(x, y1, 0x5FB84A);
        for (int x = x0; x <= x0 + 2; ++x)
            if (rng.next() < 0.5) {
                const double d = rng.next();
                c.set(x, truncate(y0 + d * (y1 - y0)), 0x5FB84A);
            }
    }
    c.rect(14, 33, 7, 5, 0x7D8A6A);
    c.hspan(13, 21, 38, 0x9FB088);
    c.hspan(13, 21, 33, 0x55604A);
    c.blob(17.5, 35.5, 1.8, 1.8, 0xD6B050, lit ? 0xFFF3A0 : 0xF2D97A, std::nullopt);
    for (int y = 12; y <= 32; ++y)
        c.hspan(15, 19, y, y % 2 == 0 ? 0x55604A : 0x9FB088);
    c.rect(14, 0, 7, 10, lit ? 0x3E4A32 : 0x2E3A2C);
    c.hspan(13, 21, 10, 0x9FB088);
    c.hspan(13, 21, 11, 0x55604A);
    if (lit) {
        c.set(17, 4, 0xFFB43A);
        c.set(17, 5, 0xFFE066);
    }
    for (const auto& [x, y] : std::array<std::array<int, 2>, 4>{{{5, 5}, {8, 5}, {26, 5}, {29, 5}}}) {
        c.rect(x, y, 2, 2, 0xD6B050);
        c.set(x, y + 3, 0x55604A);
        c.set(x + 1, y - 1, 0x55604A);
    }
    for (const int x : {3, 31}) {
        c.set(x, 12, 0x6B4428);
        c.set(x, 13, 0x6B4428);
        c.set(x, 14, 0xFFB43A);
        c.set(x, 15, lit ? 0xFFE066 : 0xFF9A3C);
        if (lit) {
            c.set(x - 1, 14, 0xFFE066);
            c.set(x + 1, 14, 0xFFE066);
        }
    }
    for (const auto& [x, top, length] :
         std::array<std::array<int, 3>, 5>{{{2, 11, 6}, {9, 23, 8}, {27, 23, 6}, {33, 11, 5}, {23, 32, 5}}})
        for (int k = 0; k < length; ++k)
            c.set(k % 3 == 2 ? x + 1 : x, top - k, k % 2 == 0 ? 0x4FA03A : 0x6BD15A);
    c.blob(1.5, 1.5, 1.8, 1.6, 0x4FA03A, 0x6BD15A, std::nullopt);
    c.outline(0.72);
    return c;
}

PixelCanvas mushroomHouse(bool lit)
{
    PixelCanvas c(35, 40);
    const std::uint32_t capBase = lit ? 0x5FE8FF : 0x3FA8E0;
    const std::uint32_t capLight = lit ? 0xBFFFFF : 0x7FD0F0;
    const std::uint32_t capShade = lit ? 0x2E9AC8 : 0x2A6FA8;
    roundedBlock(c, 10, 0, 24, 21, 0xEBDDC3);
    texture(c, 7, 0.05);
    for (int y = 0; y <= 21; ++y) {
        c.set(23, y, 0xC8B596);
        c.set(24, y, 0xC8B596);
        c.set(10, y, 0xF7EEDC);
    }
    c.rect(14, 0, 7, 8, 0x6E4A26);
    c.hspan(15, 19, 8, 0x6E4A26);
    c.hspan(16, 18, 9, 0x6E4A26);
    c.vspan(13, 0, 8, 0xA9743F);
    c.vspan(21, 0, 8, 0xA9743F);
    c.set(14, 9, 0xA9743F);
    c.set(20, 9, 0xA9743F);
    c.hspan(15, 19, 10, 0xA9743F);
    c.vspan(17, 0, 7, 0x5A3418);
    c.set(19, 4, 0xF2C94C);
    for (const double cx : {12.5, 22.5})
        roundWindow(c, cx, 15.5, 2.7, 1.7, 0x6E4A26, houseGlass(lit));
    for (int y = 20; y <= 22; ++y)
        for (int x = 6; x <= 28; ++x)
            c.set(x, y, x % 2 == 0 ? 0xB8A585 : 0xD7C7A4);
    c.blob(17.5, 27, 17.5, 6.5, capBase, capLight, capShade);
    c.dome(17.5, 26, 13, 13, capBase);
    for (int y = 26; y <= 39; ++y)
        for (int x = 0; x < c.w(); ++x) {
            if (c.get(x, y) != capBase)
                continue;
            const double dx = x - 17.5;
            if (dx < -4 && y >= 29 && y <= 36)
                c.set(x, y, capLight);
            if (dx > 8 || (y >= 38 && dx > 2))
                c.set(x, y, capShade);
        }
    ArtRNG rng(99);
    for (int spot = 0; spot < 9; ++spot) {
        const double cx = 3 + 29 * rng.next();
        const double cy = 23 + 14 * rng.next();
        const double r = 1.2 + 1.1 * rng.next();
        const auto centre = c.get(truncate(cx), truncate(cy));
        if (!centre || (*centre != capBase && *centre != capLight && *centre != capShade))
            continue;
        for (int y = truncate(cy - 0.85 * r - 1); y <= truncate(cy + 0.85 * r + 1); ++y)
            for (int x = truncate(cx - r - 1); x <= truncate(cx + r + 1); ++x) {
                const double u = (x + 0.5 - cx) / r;
                const double v = (y + 0.5 - cy) / (0.85 * r);
                if (u * u + v * v <= 1)
                    c.set(x, y, 0xEAFBFF);
            }
    }
    if (lit)
        for (const auto& [x, y] : std::array<std::array<int, 2>, 3>{{{6, 30}, {28, 31}, {17, 38}}})
            c.set(x, y, 0xFFFFFF);
    c.vspan(6, 0, 2, 0xEBDDC3);
    c.blob(6.5, 3.2, 2.2, 1.4, 0xC4467A, 0xF07AA6, std::nullopt);
    c.set(6, 3, 0xFFF4E8);
    c.vspan(29, 0, 1, 0xEBDDC3);
    c.blob(29.5, 2.2, 1.6, 1.1, 0xC4467A, 0xF07AA6, std::nullopt);
    c.outline(0.72);
    return c;
}

PixelCanvas spire(bool lit)
{
    PixelCanvas c(30, 50);
    c.blob(14.5, 2.5, 13.5, 3.2, 0x6E6A78, 0x8F8A9E, 0x524E5C);
    for (int y = 4; y <= 47; ++y) {
        const double wd = y < 10 ? 16 : y < 38 ? 16 - 0.15 * (y - 10) : 11.8 - 1.15 * (y - 38);
        if (!(y < 10 || wd > 0.6))
            continue;
        const double left = 14.5 - wd / 2;
        const int x0 = roundHalfAway(left);
        const int x1 = roundHalfAway(14.5 + wd / 2) - 1;
        for (int x = x0; x <= x1; ++x) {
            const double u = (x + 0.5 - left) / wd;
            std::uint32_t colour = u < 0.3 ? 0xF3D9FF : u < 0.62 ? 0xB57AF2 : 0x7E4AB8;
            if (x == x0 + 1 && y >= 9 && y <= 43)
                colour = 0xFFFFFF;
            if (std::abs(u - 0.3) < 0.04 || std::abs(u - 0.62) < 0.04)
                colour = 0x5A2F8E;
            if (lit && u > 0.42 && u < 0.52 && y % 2 == 0)
                colour = 0xE6CCFF;
            c.set(x, y, colour);
        }
    }
    c.rect(12, 4, 6, 8, 0x3A2A52);
    c.hspan(13, 16, 12, 0x3A2A52);
    c.hspan(14, 15, 13, 0x3A2A52);
    c.vspan(11, 4, 12, 0x7E4AB8);
    c.vspan(18, 4, 12, 0x7E4AB8);
    c.hspan(12, 17, 14, 0x7E4AB8);
    if (lit)
        c.set(14, 8, 0xFFB43A);
    for (int u = -3; u <= 3; ++u)
        c.hspan(11 + std::abs(u), 18 - std::abs(u), 26 + u,
                std::abs(u) == 3 ? 0x5A2F8E : lit ? 0xFFF3A0 : 0xD6F2FF);
    c.set(14, 26, 0xFFFFFF);
    c.triangle({1, 2}, {7, 2}, {5.5, 18}, 0xF3D9FF);
    c.triangle({4.5, 2}, {7, 2}, {5.5, 18}, 0x7E4AB8);
    c.triangle({22, 2}, {29, 2}, {26, 14}, 0xF3D9FF);
    c.triangle({25.5, 2}, {29, 2}, {26, 14}, 0x7E4AB8);
    c.triangle({8, 2}, {12, 2}, {10.5, 9}, 0xB57AF2);
    if (lit)
        for (const auto& [x, y] : std::array<std::array<int, 2>, 3>{{{5, 14}, {26, 11}, {14, 40}}})
            c.set(x, y, 0xFFFFFF);
    c.outline(0.72);
    return c;
}

PixelCanvas lighthouse(bool lit)
{
    PixelCanvas c(30, 50);
    for (const auto& [cx, cy, r] :
         std::array<std::array<double, 3>, 5>{{{6, 3, 5.5}, {14.5, 4, 7}, {23, 3, 5.5}, {10, 1.8, 5}, {19, 1.8, 5}}})
        c.blob(cx, cy, r, 0.75 * r, 0xF5FAFF, 0xFFFFFF, 0xC6D6EA);
    for (int y = 7; y <= 35; ++y) {
        const int k = y - 7;
        const double half = (16 - k / 7.0) / 2;
        const int left = roundHalfAway(14.5 - half);
        const int right = roundHalfAway(14.5 + half) - 1;
        const bool white = (k / 5) % 2 == 0;
        for (int x = left; x <= right; ++x) {
            const bool first = x == left;
            const bool last = x >= right - 1;
            c.set(x, y, white ? (first ? 0xFFFFFF : last ? 0xC9CCD6 : 0xF2F2F2)
                              : (first ? 0xE86A7A : last ? 0xA83040 : 0xD8455A));
        }
    }
    c.rect(12, 7, 6, 7, 0x5A2E3A);
    c.hspan(13, 16, 14, 0x5A2E3A);
    c.hspan(14, 15, 15, 0x5A2E3A);
    c.vspan(11, 7, 14, 0x8A4A5A);
    c.vspan(18, 7, 14, 0x8A4A5A);
    c.hspan(12, 17, 16, 0x8A4A5A);
    c.set(16, 10, 0xF2C94C);
    for (const double cy : {21.5, 29.5})
        roundWindow(c, 14.5, cy, 2.5, 1.5, 0x4A4A4A, houseGlass(lit));
    c.hspan(5, 24, 36, 0x5E5B55);
    c.hspan(5, 24, 37, 0x8E8B83);
    for (const int x : {5, 8, 11, 18, 21, 24}) {
        c.set(x, 38, 0x5E5B55);
        c.set(x, 39, 0x5E5B55);
    }
    c.hspan(5, 24, 40, 0x5E5B55);
    c.rect(9, 38, 12, 7, lit ? 0xFFE98A : 0x9FD8F0);
    for (const int x : {9, 14, 15, 20})
        c.vspan(x, 38, 44, 0x4A4A4A);
    c.hspan(9, 20, 38, 0x4A4A4A);
    c.hspan(8, 21, 45, 0x4A4A4A);
    c.blob(14.5, 41.5, 1.7, 1.7, lit ? 0xFFFFFF : 0xFFD45E, 0xFFFFFF, std::nullopt);
    if (lit)
        for (const int x : {10, 12, 17, 19})
            c.set(x, 41, 0xFFF3A0);
    c.dome(14.5, 46, 6.5, 2.6, 0xD8455A);
    c.hspan(12, 16, 46, 0xE86A7A);
    c.set(14, 48, 0x5E5B55);
    c.set(14, 49, 0x5E5B55);
    c.outline(0.72);
    return c;
}

}  // namespace HouseArt
