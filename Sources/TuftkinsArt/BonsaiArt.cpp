#include "BonsaiArt.h"

#include "ArtRNG.h"
#include "PixelCanvas.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace BonsaiArt {

namespace {

using ArtMath::roundHalfAway;
using ArtMath::truncate;

constexpr std::uint32_t white = 0xffffff;
constexpr std::uint32_t deadwood = 0xe8e4da;
constexpr std::uint32_t barkMossLight = 0x7fb85a;
constexpr std::uint32_t barkMossDark = 0x5e9e46;
constexpr std::uint32_t moundBody = 0x5e9e46;
constexpr std::uint32_t moundLight = 0x8bd66a;
constexpr std::uint32_t moundShade = 0x3e7a34;
constexpr std::uint32_t moundFlowers[5] = {0xff8fb1, 0xffe45c, 0x8fd3ff, 0xb98cff, 0xffffff};

bool isSpring(int month) { return month >= 3 && month <= 5; }
bool isAutumn(int month) { return month >= 9 && month <= 11; }

bool bareInWinter(Species s) { return s == Species::maple || s == Species::cherry || s == Species::wisteria; }

bool cellIs(const PixelCanvas& canvas, int x, int y, std::uint32_t colour)
{
    const auto cell = canvas.get(x, y);
    return cell && *cell == colour;
}

// The highest painted row of a column among rows top down to bottom.
std::optional<int> topmostPainted(const PixelCanvas& canvas, int x, int top, int bottom)
{
    for (int y = top; y >= bottom; --y)
        if (canvas.get(x, y))
            return y;
    return std::nullopt;
}

struct MoundArgs {
    double width = 0;
    double ox = 0, oy = 0;
    std::uint64_t seed = 0;
    int flowers = 0;
    bool night = false;
    bool winter = false;
};

// The moss mound the tree stands in: lumps, speckles, milestone flowers, a
// glowing mushroom at night and snow in winter, from its own generator.
void drawMossMound(PixelCanvas& canvas, const MoundArgs& m)
{
    const double w = std::max(m.width, 8.0);
    const double half = w / 2;
    const double left = m.ox - half;
    const double right = m.ox + half;
    ArtRNG g(m.seed * 131 + 7);

    for (double x = left; x < right;) {
        const double t = 1 - std::abs(x - m.ox) / half;
        const double a = 1.4 * t + (1.8 + g.next() * 1.0);
        const double cy = m.oy + 0.6 + 1.6 * t;
        const double b = 1.4 + 1.6 * t;
        canvas.blob(x, cy, a, b, moundBody, moundLight, moundShade);
        x += a * (0.8 + g.next() * 0.3);
    }

    const int base = truncate(m.oy);
    for (int x = truncate(left); x <= truncate(right); ++x) {
        if (g.next() >= 0.16)
            continue;
        if (const auto y = topmostPainted(canvas, x, base + 5, base))
            canvas.set(x, *y, g.next() < 0.5 ? 0xb6e28a : 0x8bd66a);
    }

    if (m.flowers > 0) {
        const double s = std::max((w - 4) / m.flowers, 2.0);
        for (int i = 0; i < m.flowers; ++i) {
            const int x = truncate(left + 2 + i * s) + (i % 2 == 1 ? 1 : 0);
            if (const auto y = topmostPainted(canvas, x, base + 6, base)) {
                canvas.set(x, *y, moundShade);
                canvas.set(x, *y + 1, moundFlowers[i]);
            }
        }
    }

    if (m.night) {
        const int x = truncate(m.ox + 0.6 * half);
        canvas.set(x, base + 1, 0xebddc3);
        canvas.set(x, base + 2, 0x5fe8ff);
        canvas.set(x - 1, base + 2, 0x5fe8ff);
    }

    if (m.winter)
        for (int x = truncate(left); x <= truncate(right); ++x)
            if (x % 3 != 0)
                if (const auto y = topmostPainted(canvas, x, base + 5, base))
                    canvas.set(x, *y, white);
}

// The species' texture on one pad layer; only cells of exactly `leaf` change.
void texture(PixelCanvas& layer, Species species, double cx, double cy, double rx, double ry, const Palette& pal,
             ArtRNG& r)
{
    const int x0 = truncate(cx - rx);
    const int x1 = truncate(cx + rx);
    const int y0 = truncate(cy - ry);
    const int y1 = truncate(cy + ry);
    if (x0 >= x1 || y0 >= y1)
        return;
    auto tries = [&](double per, auto&& each) {
        const int n = truncate(rx * ry / per);
        for (int i = 0; i < n; ++i) {
            const int x = truncate(x0 + r.next() * (x1 - x0));
            const int y = truncate(y0 + r.next() * (y1 - y0));
            if (cellIs(layer, x, y, pal.leaf))
                each(x, y);
        }
    };
    switch (species) {
    case Species::pine:
        for (int y = y0; y <= truncate(cy); ++y)
            for (int x = x0; x <= x1; ++x)
                if ((x + y) % 2 == 0 && cellIs(layer, x, y, pal.leaf))
                    layer.set(x, y, pal.leafDark);
        break;
    case Species::juniper:
        for (int y = y0; y <= y1; y += 2)
            for (int x = x0; x <= x1; ++x)
                if (cellIs(layer, x, y, pal.leaf) && r.next() < 0.6)
                    layer.set(x, y, pal.leafDark);
        break;
    case Species::olive:
        tries(3, [&](int x, int y) { layer.set(x, y, pal.leafLight); });
        break;
    case Species::maple:
    case Species::cherry:
    case Species::wisteria:
        tries(5, [&](int x, int y) { layer.set(x, y, r.next() < 0.5 ? pal.leafLight : pal.leafDark); });
        break;
    }
}

// A cloud of two or three lobes with a flat dark underside, textured.
void drawPad(PixelCanvas& canvas, Species species, double cx, double cy, double rx, double ry, const Palette& pal,
             ArtRNG& r)
{
    PixelCanvas layer(canvas.w(), canvas.h());
    const int n = rx > 9 ? 3 : 2;
    for (int j = 0; j < n; ++j) {
        const double lx = cx - 0.6 * rx + (j + 0.5) / n * 1.2 * rx;
        const double ly = j == 1 ? cy + 0.28 * ry : cy;
        const double hr = rx * (n == 2 ? 0.64 : 0.52);
        const double vr = j == 1 ? ry : 0.85 * ry;
        for (int y = truncate(ly - vr - 1); y <= truncate(ly + vr + 1); ++y) {
            const double v = (y + 0.5 - ly) / vr;
            for (int x = truncate(lx - hr - 1); x <= truncate(lx + hr + 1); ++x) {
                const double u = (x + 0.5 - lx) / hr;
                if (!(u * u + v * v <= 1))
                    continue;
                const bool lit = v >= -0.45 && -0.6 * u + 0.8 * v > 0.45 && 0.5 * u - 0.85 * v <= 0.62;
                layer.set(x, y, lit ? pal.leafLight : pal.leaf);
            }
        }
    }
    texture(layer, species, cx, cy, rx, ry, pal, r);
    const int cut = roundHalfAway(cy - 0.55 * ry);
    for (int y = std::max(cut, 0); y < canvas.h(); ++y)
        for (int x = 0; x < canvas.w(); ++x)
            if (const auto cell = layer.get(x, y))
                canvas.set(x, y, y <= cut + 1 ? pal.leafDark : *cell);
}

}  // namespace

Palette palette(Species species, int month)
{
    switch (species) {
    case Species::pine:
        return {0x7a5a44, 0x9a7656, 0x4e3828, 0x3a8448, 0x62b85a, 0x235a30, 0xc9a24a, 0xf2d37a};
    case Species::maple:
        if (isAutumn(month))
            return {0x8a6448, 0xa8805e, 0x5a3e2c, 0xe0582c, 0xf7b45c, 0xa83a1e, 0xe8574a, 0xff9a8a};
        return {0x8a6448, 0xa8805e, 0x5a3e2c, 0x5dbb46, 0x9be36a, 0x2f7a2c, 0xe8574a, 0xff9a8a};
    case Species::cherry:
        if (isSpring(month))
            return {0x5a3a2a, 0x7a5232, 0x3a2418, 0xf7b6d2, 0xffe0ef, 0xd6789f, 0xff8fb1, 0xffe0ef};
        return {0x5a3a2a, 0x7a5232, 0x3a2418, 0x4fa83a, 0x8bd66a, 0x2f7a2c, 0xff8fb1, 0xffe0ef};
    case Species::juniper:
        return {0x8a4a3a, 0xa8685a, 0x5e2e22, 0x4e9a62, 0x86cc90, 0x2e6444, 0xf2d37a, 0xfff3c4};
    case Species::wisteria:
        return {0x7a5a44, 0x9a7656, 0x4e3828, 0x5ea846, 0x92dc6e, 0x3a7a30, 0xb98cff, 0xe0c2ff};
    case Species::olive:
        return {0x8a6c4e, 0xaa8a68, 0x584432, 0x7aaa56, 0xb2d88a, 0x4c7a3a, 0xf2e6b0, 0xfff6d8};
    }
    return {};
}

Painted image(const Tree& tree, const Layout& layout, double scale, int month, bool night, double ageDays)
{
    ageDays = std::max(ageDays, 0.0);
    const double k = scale / 3;
    const int W = std::max(4, static_cast<int>(std::min(std::ceil(layout.bw * k), 4096.0)));
    const int H = std::max(4, static_cast<int>(std::min(std::ceil(layout.bh * k), 4096.0)));
    PixelCanvas canvas(W, H);
    const Palette pal = palette(tree.species, month);
    const bool winter = month == 12 || month < 3;
    ArtRNG r(tree.seed + 9);
    auto mx = [&](double x) { return (x - layout.bx) * k; };
    auto my = [&](double y) { return (y - layout.by) * k; };
    auto segment = [&](Point a, Point b, std::uint32_t colour, int width, double shift = 0) {
        canvas.line(mx(a.x + shift), my(a.y), mx(b.x + shift), my(b.y), colour, width);
    };

    drawMossMound(canvas, {layout.potWidth * k * 1.7, mx(0), my(0), tree.seed, std::min(tree.milestones, 5), night,
                           winter});

    const std::size_t trunkSegments = layout.trunk.size() > 1 ? layout.trunk.size() - 1 : 0;
    for (std::size_t i = 0; i < trunkSegments; ++i) {
        const double f = 1 - 0.62 * static_cast<double>(i) / static_cast<double>(trunkSegments);
        segment(layout.trunk[i], layout.trunk[i + 1], pal.bark, std::max(1, roundHalfAway(f * layout.thickness * k)));
    }

    // Only the trunk is shaded this way: roots and limbs come after.
    std::vector<std::pair<int, int>> barkCells;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            if (!cellIs(canvas, x, y, pal.bark))
                continue;
            barkCells.emplace_back(x, y);
            if (x == 0 || !canvas.get(x - 1, y))
                canvas.set(x, y, pal.barkLight);
            else if (x == W - 1 || !canvas.get(x + 1, y))
                canvas.set(x, y, pal.barkDark);
        }

    for (const auto& root : layout.roots)
        for (std::size_t j = 0; j + 1 < root.size(); ++j)
            segment(root[j], root[j + 1], j == 0 ? pal.bark : pal.barkDark, j == 0 ? 2 : 1);

    for (const auto& limb : layout.limbs) {
        const std::size_t m = limb.points.size() > 1 ? limb.points.size() - 1 : 0;
        for (std::size_t j = 0; j < m; ++j) {
            const double f = 1 - 0.5 * static_cast<double>(j) / static_cast<double>(m);
            segment(limb.points[j], limb.points[j + 1], j == 0 ? pal.bark : pal.barkDark,
                    std::max(1, roundHalfAway(f * limb.thickness * k)));
        }
    }

    if (tree.species == Species::juniper && ageDays > 14)
        for (std::size_t i = 0; i < trunkSegments; ++i)
            segment(layout.trunk[i], layout.trunk[i + 1], deadwood, 1, 2);

    if (ageDays > 7 && !barkCells.empty()) {
        const double chance = std::min(ageDays / 300, 0.07);
        for (const auto& [x, y] : barkCells)
            if (r.next() < chance)
                canvas.set(x, y, r.next() < 0.5 ? barkMossLight : barkMossDark);
    }

    for (const auto& pad : layout.pads) {
        const double cx = mx(pad.center.x);
        const double cy = my(pad.center.y);
        const double rx = pad.rx * k;
        const double ry = pad.ry * k;
        if (winter && bareInWinter(tree.species)) {
            for (int j = 0; j < 5; ++j) {
                const double a = 0.25 + 0.65 * j;
                const double tx = cx + 0.9 * rx * std::cos(a);
                const double ty = cy + 1.6 * ry * std::sin(a);
                canvas.line(cx, cy, tx, ty, pal.bark, 1);
                canvas.set(truncate(tx), truncate(ty) + 1, white);
            }
            continue;
        }
        drawPad(canvas, tree.species, cx, cy, rx, ry, pal, r);
        if (winter)
            for (int x = truncate(cx - rx); x <= truncate(cx + rx); ++x) {
                const double u = (x + 0.5 - cx) / rx;
                if (!(std::abs(u) < 1))
                    continue;
                const int y = truncate(cy + ry * std::sqrt(1 - u * u)) - 1;
                if (canvas.get(x, y))
                    canvas.set(x, y, white);
            }
    }

    for (const auto& pad : layout.pads) {
        for (const Point& b : pad.blooms) {
            const double bx = mx(b.x);
            const double by = my(b.y);
            const int ix = truncate(bx);
            const int iy = truncate(by);
            if (tree.species == Species::wisteria) {
                const int length = 3 + truncate(3 * r.next());
                canvas.set(ix, iy - 2, pal.bloomLight);
                for (int i = 1; i < length; ++i)
                    canvas.set(ix, iy - 2 - i, pal.bloom);
            } else if (tree.species == Species::pine) {
                canvas.rect(ix, iy - 1, 2, 3, pal.bloom);
                canvas.set(ix, iy + 1, pal.bloomLight);
            } else {
                canvas.blob(bx, by, 1.3, 1.3, pal.bloom, pal.bloomLight, std::nullopt);
            }
        }
        for (const Point& f : pad.fruit) {
            const double fx = mx(f.x);
            const double fy = my(f.y);
            canvas.blob(fx, fy, 1.7, 1.7, night ? 0xffd84a : 0xf2b33a, 0xfff3a0, 0xb8761a);
            canvas.set(truncate(fx), truncate(fy) + 2, pal.barkDark);
        }
    }

    // Snow, white flowers and twig tips stay white under the outline.
    std::vector<std::size_t> whites;
    const auto cells = canvas.px();
    for (std::size_t i = 0; i < cells.size(); ++i)
        if (cells[i] && *cells[i] == white)
            whites.push_back(i);
    canvas.outline(0.66);
    for (const std::size_t i : whites)
        canvas.px()[i] = white;

    return {canvas.image(), {(-layout.bx * k) / W, (-layout.by * k) / H}};
}

}  // namespace BonsaiArt
