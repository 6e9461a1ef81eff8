// The work shelves by style, the flying carpet, the ride sprites, the balloons
// and the giant snail of PropArt.

#include "ClimateArt.h"
#include "PixelCanvas.h"
#include "PropArt.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <string>

namespace PropArt {

namespace {

using ShelfGrid = std::vector<PixelRow>;

ShelfGrid shelfGrid(int width, int height)
{
    return ShelfGrid(static_cast<std::size_t>(std::max(height, 0)), PixelRow(static_cast<std::size_t>(std::max(width, 0))));
}

void shelfCell(ShelfGrid& g, int x, int row, std::uint32_t colour)
{
    if (row < 0 || row >= static_cast<int>(g.size()) || x < 0 || x >= static_cast<int>(g[0].size()))
        return;
    g[static_cast<std::size_t>(row)][static_cast<std::size_t>(x)] = colour;
}

// The right end of the leaf and mushroom rows: 1, 3, 5, 9, 13 pixels in.
int shelfTaperInset(int v)
{
    return v * v / 2 + 1;
}

ShelfGrid plankRows(int a)
{
    ShelfGrid g = shelfGrid(a, 9);
    for (int x = 0; x < a; ++x) {
        shelfCell(g, x, 0, 0xD9A066);
        std::uint32_t c = 0xB07A44;
        if (x == 2 || x == a - 3)
            c = 0x4A4A4A;
        else if (x % 9 == 4)
            c = 0x7A5230;
        else if (x % 13 == 7)
            c = 0x9A6A3C;
        shelfCell(g, x, 1, c);
        shelfCell(g, x, 2, (x % 11 == 5 || x % 11 == 6) ? 0x9A6A3C : 0xB07A44);
        shelfCell(g, x, 3, 0x7A5230);
    }
    for (const int p : {a / 5, 4 * a / 5})
        for (int l = 0; l <= 4; ++l)
            for (int x = std::max(0, p - 4 + l); x <= std::min(p, a - 1); ++x)
                shelfCell(g, x, 4 + l, x == p ? 0x7A5230 : 0xB07A44);
    const int vine[6][2] = {{a - 3, 3}, {a - 3, 4}, {a - 2, 4}, {a - 3, 5}, {a - 4, 6}, {a - 3, 7}};
    for (const auto& v : vine)
        shelfCell(g, v[0], v[1], 0x6CC04A);
    return g;
}

ShelfGrid styledRows(ShelfStyle style, int w)
{
    ShelfGrid g;
    switch (style) {
    case ShelfStyle::plank:
    case ShelfStyle::carpet:
        return plankRows(w);
    case ShelfStyle::stone:
        g = shelfGrid(w, 7);
        for (int x = 0; x < w; ++x) {
            shelfCell(g, x, 0, (x % 5 == 1 || x % 7 == 3) ? 0x6CC04A : 0x8FA88A);
            for (int i = 0; i < 4; ++i) {
                if (x >= w - 1 - i)
                    continue;
                const std::uint32_t base = i == 0 ? 0xB8B6AE : i == 3 ? 0x5E5B55 : 0x8E8B83;
                shelfCell(g, x, 1 + i, (x + 3 * i) % 11 == 0 ? 0x5E5B55 : base);
            }
            if (x % 9 == 4 && x < w - 6) {
                shelfCell(g, x, 5, 0x6CC04A);
                shelfCell(g, x, 6, 0x6CC04A);
            }
        }
        return g;
    case ShelfStyle::leaf:
        g = shelfGrid(w, 7);
        for (int x = 0; x <= w - 3; ++x)
            shelfCell(g, x, 0, 0x8FD67A);
        for (int v = 1; v <= 5; ++v)
            for (int x = 0; x < w - shelfTaperInset(v); ++x) {
                std::uint32_t c = 0x6CC04A;
                if (v == 3)
                    c = 0x3E8E3A;
                else if (v != 1) {
                    if ((x + v) % 8 == 0 || (x - v) % 8 == 0)
                        c = 0x3E8E3A;
                    else if (x % 5 == 0)
                        c = 0x8FD67A;
                }
                shelfCell(g, x, v, c);
            }
        for (int x = 0; x < 3; ++x)
            shelfCell(g, x, 6, 0x3E8E3A);
        return g;
    case ShelfStyle::cloud:
        g = shelfGrid(w, 6);
        for (int x = 0; x < w; ++x) {
            shelfCell(g, x, 0, 0xFFFFFF);
            for (int r = 1; r <= 5; ++r) {
                const std::uint32_t c = r <= 2 ? 0xFFFFFF : r == 4 ? 0xB9CCE0 : 0xDCE9F5;
                if (r <= 5 - 2 * std::abs(std::sin(x / 4.5)))
                    shelfCell(g, x, r, c);
            }
        }
        return g;
    case ShelfStyle::mushroom: {
        g = shelfGrid(w, 6);
        for (int x = 0; x <= w - 2; ++x)
            shelfCell(g, x, 0, 0xF2CF92);
        const std::uint32_t shades[5] = {0xE8B26A, 0xD9935A, 0xC27A45, 0x9E5C34, 0x7A4628};
        for (int r = 1; r <= 5; ++r)
            for (int x = 0; x < w - shelfTaperInset(r); ++x)
                shelfCell(g, x, r, shades[r - 1]);
        return g;
    }
    case ShelfStyle::branch:
        g = shelfGrid(w, 5);
        for (int x = 0; x < w; ++x) {
            shelfCell(g, x, 0, x % 6 == 2 ? 0x5E3B22 : 0x8A5A35);
            shelfCell(g, x, 1, x % 6 == 5 ? 0x5E3B22 : 0x8A5A35);
            if (x < w - 2)
                shelfCell(g, x, 2, 0x5E3B22);
        }
        shelfCell(g, w / 4, 3, 0x6CC04A);
        shelfCell(g, w / 2 + 3, 3, 0x6CC04A);
        shelfCell(g, w / 4, 4, 0x6CC04A);
        shelfCell(g, w / 4 + 1, 4, 0x6CC04A);
        shelfCell(g, w / 2 + 3, 4, 0x6CC04A);
        return g;
    case ShelfStyle::swing:
        g = shelfGrid(w, 3);
        for (int x = 0; x < w; ++x) {
            shelfCell(g, x, 0, 0xD9A066);
            shelfCell(g, x, 1, x % 10 == 4 ? 0x7A5230 : 0xB07A44);
            shelfCell(g, x, 2, 0x7A5230);
        }
        return g;
    case ShelfStyle::basket:
        g = shelfGrid(w, 10);
        for (int x = 0; x < w; ++x) {
            shelfCell(g, x, 0, 0xC98B4A);
            shelfCell(g, x, 1, x % 4 == 0 ? 0x7A5230 : 0xC98B4A);
            for (int v = 0; v <= 5; ++v)
                shelfCell(g, x, 2 + v, (x + v) % 4 <= 1 ? 0xD9A066 : 0xB07A44);
            if (x >= 1 && x <= w - 2)
                shelfCell(g, x, 8, 0x7A5230);
            if (x >= 2 && x <= w - 3)
                shelfCell(g, x, 9, 0x7A5230);
        }
        return g;
    case ShelfStyle::treehouse:
        g = shelfGrid(w, 9);
        for (int x = 0; x < w; ++x) {
            shelfCell(g, x, 0, x % 7 == 6 ? 0x8A5A35 : 0xC98B4A);
            shelfCell(g, x, 1, x % 7 == 6 ? 0x8A5A35 : 0xB07A44);
            shelfCell(g, x, 2, 0x5E3B22);
        }
        for (int k = 0; k <= 5; ++k) {
            shelfCell(g, w - 8, 3 + k, 0x5E3B22);
            shelfCell(g, w - 3, 3 + k, 0x5E3B22);
            if (k % 3 == 1)
                for (int x = w - 7; x < w - 3; ++x)
                    shelfCell(g, x, 3 + k, 0xB07A44);
        }
        return g;
    case ShelfStyle::snail:
        g = shelfGrid(w, 2);
        for (int x = 0; x < w; ++x) {
            shelfCell(g, x, 0, x % 6 == 2 ? 0x4F9A44 : 0x7DC45E);
            shelfCell(g, x, 1, x % 5 == 1 ? 0x7DC45E : 0xC98B4A);
        }
        return g;
    }
    return plankRows(w);
}

int shelfRound(double v)
{
    return ArtMath::roundHalfAway(v);
}

}  // namespace

std::shared_ptr<const Image> shelf(int widthPx)
{
    const ShelfGrid g = plankRows(std::max(widthPx, 8));
    return image(g);
}

std::shared_ptr<const Image> shelf(ShelfStyle style, int widthPx)
{
    const int w = std::max(widthPx, 12);
    if (style == ShelfStyle::carpet)
        return carpet(w, 0);
    const ShelfGrid g = styledRows(style, w);
    return image(g);
}

std::shared_ptr<const Image> carpet(int widthPx, int phase)
{
    static std::map<std::string, std::shared_ptr<const Image>> cache;
    const std::string key = std::to_string(widthPx) + "-" + std::to_string(phase);
    if (const auto it = cache.find(key); it != cache.end())
        return it->second;
    const int w = std::max(widthPx, 1);
    ShelfGrid g = shelfGrid(w, 9);
    for (int d = 0; d < w; ++d) {
        const int o = shelfRound(1.5 * std::sin(d / 6.0 + phase * 0.125 * 2 * std::numbers::pi));
        shelfCell(g, d, o + 2, 0xF2C14E);
        shelfCell(g, d, o + 3, d % 6 < 3 ? 0xC0393B : 0x8A2430);
        shelfCell(g, d, o + 4, ((d - 3) % 8 + 8) % 8 < 2 ? 0x3FA7A0 : 0xC0393B);
        shelfCell(g, d, o + 5, 0xF2C14E);
        if (d == 0 || d == w - 1) {
            shelfCell(g, d, o + 6, 0xF2C14E);
            shelfCell(g, d, o + 7, 0xF2C14E);
        }
    }
    auto out = image(g);
    cache.emplace(key, out);
    return out;
}

std::shared_ptr<const Image> ride(Ride which, int /*frame*/)
{
    switch (which) {
    case Ride::bubble:
        return image({".", "."}, {});
    case Ride::dandelion:
        return image({"..x.x.x..", ".x.xxx.x.", "x.xxWxx.x", ".xxWWWxx.", "xxWWyWWxx", ".xxWWWxx.", "x.xxWxx.x",
                      ".x.xxx.x.", "..x.x.x..", "....g....", "....g....", "....g....", "....g...."},
                     {{"x", 0xFFFFFF}, {"W", 0xEDEDED}, {"y", 0xC9B79C}, {"g", 0x6CC04A}});
    case Ride::umbrella:
        return ClimateArt::leafUmbrella();
    case Ride::leaf:
        return image({"....gggg.....", "..gggGgggg...", ".ggGggGggggg.", "gggggGgggGggg", ".gGggggGggg..",
                      "....GG.......", ".....G.......", ".....G......."},
                     {{"g", 0x8FD67A}, {"G", 0x3E8E3A}});
    case Ride::balloon:
    case Ride::seed:
    case Ride::bounce:
        return mapleSeed();
    }
    return mapleSeed();
}

std::shared_ptr<const Image> swingBalloons()
{
    ShelfGrid g = shelfGrid(21, 12);
    struct Ball {
        int cx, cy;
        std::uint32_t colour;
    };
    for (const Ball b : {Ball{4, 5, 0xFF6F7E}, Ball{10, 3, 0xFFD84A}, Ball{16, 5, 0x6FB8F0}}) {
        for (int row = 0; row < 12; ++row)
            for (int x = 0; x < 21; ++x) {
                const double dy = 1.2 * (row - b.cy);
                if ((x - b.cx) * (x - b.cx) + dy * dy <= 10)
                    shelfCell(g, x, row, b.colour);
            }
        shelfCell(g, b.cx - 1, b.cy - 1, 0xFFFFFF);
    }
    return image(g);
}

std::shared_ptr<const Image> balloonEnvelope(std::uint64_t seed, int flame, int ropeLength)
{
    const int ropes = std::max(ropeLength, 0);
    const int rows = 40 + ropes;
    ShelfGrid g = shelfGrid(44, rows);
    static constexpr std::uint32_t pairs[4][2] = {
        {0xFF6F7E, 0xFFE066}, {0x6FB8F0, 0xFFFFFF}, {0xA98BEA, 0xFFB35C}, {0x8FD6A2, 0xFF8FBF}};
    const auto& pair = pairs[seed % 4];
    for (int row = 0; row < 40; ++row) {
        const double t = row / 40.0;
        double e = t < 0.62 ? 21 * std::sqrt(std::max(0.0, 1 - std::pow((t - 0.42) / 0.42, 2)))
                            : 4 + 14 * (1 - (t - 0.62) / 0.38);
        const double L = -0.45 * e;
        const double S = 0.6 * e;
        for (int x = 0; x < 44; ++x) {
            const double f = x - 21.5;
            double ee = e;
            if (e >= 1) {
                if (std::abs(f) > e)
                    continue;
            } else {
                if (std::abs(f) > 1)
                    continue;
                ee = 1;
            }
            const int k = ((static_cast<int>((f / ee + 1) * 3)) % 2 + 2) % 2;
            std::uint32_t c = pair[k];
            if (t < 0.5 && f < L)
                c = 0xFFFFFF;
            else if (f > S)
                c = k == 1 ? 0xD0D0D0 : 0xD8455A;
            if (t > 0.9)
                c = 0x7A5230;
            shelfCell(g, x, row, c);
        }
    }
    if (flame >= 1) {
        std::vector<std::pair<int, int>> cells{{0, 0}, {-1, 1}, {1, 1}, {0, 1}, {0, 2}};
        if (flame >= 2)
            cells.insert(cells.end(), {{-1, 2}, {1, 2}, {0, 3}});
        for (const auto& [dx, dy] : cells)
            shelfCell(g, 21 + dx, std::min(37 + dy, rows - 1), dy < 2 ? 0xFFE066 : 0xFF9A3C);
    }
    for (int i = 0; i < ropes; ++i) {
        const double gg = 9.0 * i / std::max(ropes, 1);
        shelfCell(g, std::clamp(static_cast<int>(12.5 - gg), 0, 43), 40 + i, 0x5E3B22);
        shelfCell(g, std::clamp(static_cast<int>(gg + 30.5), 0, 43), 40 + i, 0x5E3B22);
    }
    return image(g);
}

std::shared_ptr<const Image> snailBody(int frame, int eyeL, int eyeR, bool tucked)
{
    static std::map<std::string, std::shared_ptr<const Image>> cache;
    const std::string key = std::to_string(frame) + "-" + std::to_string(eyeL) + "-" + std::to_string(eyeR) + "-" +
                            (tucked ? "true" : "false");
    if (const auto it = cache.find(key); it != cache.end())
        return it->second;
    ShelfGrid g = shelfGrid(84, 24);
    const auto put = [&g](int x, int row, std::uint32_t c) { shelfCell(g, x, row, c); };
    static constexpr int shift[6] = {2, 2, 1, 0, 0, 1};
    static constexpr int bob[6] = {0, 0, 0, 1, 1, 0};
    const int f6 = ((frame % 6) + 6) % 6;
    const int s = shift[f6];
    const int b = bob[f6];
    const int H = 70 + s;
    // Foot.
    for (int k = 0; k <= 5; ++k) {
        const int row = 18 + k;
        for (int x = 2 + std::max(9 - 2 * k, 0); x <= s + 73; ++x) {
            std::uint32_t c = row == 18 ? 0xD3E0A8 : 0xB9C98A;
            if (row == 23)
                c = 0x8FA36A;
            if (row >= 21 && ((x + 4 * frame) % 22 + 22) % 22 < 3)
                c = row == 23 ? 0x74874F : 0x8FA36A;
            put(x, row, c);
        }
    }
    // Head.
    for (int row = 9; row <= 20; ++row)
        for (int x = H - 14; x <= H + 10; ++x) {
            const double u = (x - H) / 9.5;
            const double v = (row - 15) / 5.6;
            if (u * u + v * v < 1 || (row >= 14 && x < H))
                put(x, row, v < -0.45 ? 0xD3E0A8 : 0xB9C98A);
        }
    // Face.
    for (const auto& [x, row] : {std::pair{H + 3, 16}, {H + 4, 17}, {H + 5, 17}, {H + 6, 16}})
        put(x, row, 0x2B2620);
    put(H, 15, 0xF2A39A);
    put(H + 1, 15, 0xF2A39A);
    put(H + 10, 18, 0x8FA36A);
    put(H + 11, 18, 0x8FA36A);
    put(H + 10, 19, 0x8FA36A);
    // Eye stalks.
    static constexpr int lean[5] = {-3, -1, 0, 1, 3};
    const auto stalk = [&](int x0, int n, int pose) {
        const int l = lean[std::clamp(pose, 0, 4)];
        int lx = x0, lr = 10;
        for (int i = 0; i < n; ++i) {
            const int x = x0 + (i * l) / n;
            const int r = 10 - i;
            put(x, r, 0x8FA36A);
            put(x + 1, r, 0xB9C98A);
            lx = x;
            lr = r;
        }
        if (tucked) {
            put(lx, lr - 1, 0x2B2620);
        } else {
            put(lx, lr - 1, 0x2B2620);
            put(lx + 1, lr - 1, 0x2B2620);
            put(lx, lr - 2, 0x2B2620);
            put(lx + 1, lr - 2, 0xFFFFFF);
        }
    };
    stalk(H - 2, tucked ? 2 : 8, eyeL);
    stalk(H + 3, tucked ? 2 : 7, eyeR);
    // Shell.
    for (int row = 0; row <= 18; ++row)
        for (int x = 5; x <= 62; ++x) {
            const double N = x - 34;
            const double K = (row - (9 + b)) * 1.6;
            const double d = std::sqrt(N * N + K * K);
            if (d >= 27)
                continue;
            const double v = std::fmod(4.3 * std::atan2(K, N) + d, 9);
            double q = -0.6 * N - 0.8 * K;
            if (d >= 1)
                q /= d;
            std::uint32_t c = 0xC98B4A;
            if (d > 25.6)
                c = 0x6E4426;
            else if (std::abs(v) < 1.3)
                c = 0x8A5A35;
            else if (q > 0.35)
                c = 0xE8B26A;
            else if (q < -0.35)
                c = 0xA36B3A;
            if (N > -16 && N < -10 && K > -14 && K < -8)
                c = 0xF4CC8A;
            put(x, row, c);
        }
    auto out = image(g);
    cache.emplace(key, out);
    return out;
}

}  // namespace PropArt
