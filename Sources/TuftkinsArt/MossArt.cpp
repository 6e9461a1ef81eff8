#include "MossArt.h"

#include "ArtRNG.h"
#include "CanvasRows.h"
#include "PixelCanvas.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace MossArt {

namespace {

struct MossColours {
    std::uint32_t body, light, shade, speck;
};

constexpr MossColours freshMoss{0x5e9e46, 0x8bd66a, 0x3e7a34, 0xb6e28a};
constexpr MossColours dryMoss{0x8e8a48, 0xb4ac62, 0x6a6434, 0xcbbe7a};

// A lump: shade below and on the lower right, light on the upper left.
void mossBlob(PixelCanvas& c, double cx, double cy, double rx, double ry, const MossColours& m)
{
    for (int y = ArtMath::truncate(cy - ry - 1); y <= ArtMath::truncate(cy + ry + 1); ++y)
        for (int x = ArtMath::truncate(cx - rx - 1); x <= ArtMath::truncate(cx + rx + 1); ++x) {
            const double u = (x + 0.5 - cx) / rx;
            const double v = (y + 0.5 - cy) / ry;
            if (u * u + v * v > 1)
                continue;
            std::uint32_t colour = m.body;
            if (v < -0.45 || 0.5 * u - 0.85 * v > 0.62)
                colour = m.shade;
            else if (-0.6 * u + 0.8 * v > 0.45)
                colour = m.light;
            c.set(x, y, colour);
        }
}

constexpr std::uint32_t mossBark = 0x6b4428;
constexpr std::uint32_t mossBarkLight = 0x8a5a35;
constexpr std::uint32_t mossStalk = 0xebddc3;
constexpr std::uint32_t mossGlowCap = 0x5fe8ff;
constexpr std::uint32_t mossPink = 0xff8fb1;
constexpr std::uint32_t mossPalePink = 0xffd6e6;

// Planks three pixels wide, dark and light in turn, along row y.
void mossPlanks(PixelCanvas& c, int w, int y)
{
    for (int j = 0; j < w; ++j)
        c.set(j, y, (j / 3) % 2 == 0 ? mossBark : mossBarkLight);
}

// The topmost painted row of column x between rows `top` and `bottom`, or none.
std::optional<int> mossTopmost(const PixelCanvas& c, int x, int top, int bottom)
{
    for (int y = top; y >= bottom; --y)
        if (c.get(x, y))
            return y;
    return std::nullopt;
}

}  // namespace

std::shared_ptr<const Image> carpet(int lengthPx, double density, std::uint64_t seed, bool night, bool dry, bool snow)
{
    const int w = std::max(lengthPx, 4);
    PixelCanvas c(w, 14);
    ArtRNG rng(seed * 2654435761ULL + 11);
    const MossColours& m = dry ? dryMoss : freshMoss;
    if (dry)
        density = std::min(density, 0.3);

    // 1. Lumps along the strip.
    const double e = 1.6 + 4.2 * density;
    double x = 0;
    do {
        const double a = rng.next();
        const double b = rng.next();
        const double rx = 1.6 + a + density * (0.5 + 1.5 * b);
        const double size = e * (0.6 + 0.5 * rng.next());
        mossBlob(c, x, 3 + 0.45 * size, rx, 0.62 * size, m);
        x += rx * (0.9 + 0.6 * rng.next());
    } while (x < w);

    // 2. The base line.
    c.hspan(0, w - 1, 3, m.shade);

    // 3. Hanging tufts and specks.
    for (int col = 0; col < w; ++col) {
        if (rng.next() < 0.1 + 0.25 * density) {
            const int n = ArtMath::truncate(rng.next() * (1 + 3.5 * density)) + 1;
            for (int i = 0; i < n; ++i) {
                const int row = 2 - i;
                if (row < 0)
                    break;
                c.set(col, row, i == n - 1 ? m.light : m.body);
            }
        }
        if (rng.next() < 0.18)
            if (const auto top = mossTopmost(c, col, 13, 3))
                c.set(col, *top, rng.next() < 0.5 ? m.speck : m.light);
    }

    // 4. Flowers, mushrooms, ferns and sprigs on thick moss.
    if (density > 0.35) {
        const int gap = std::max(ArtMath::truncate(22 - 14 * density), 5);
        for (int p = ArtMath::truncate(3 + 6 * rng.next()); p < w - 3; p += gap) {
            const auto found = mossTopmost(c, p, 13, 3);
            if (!found || *found >= 11)
                continue;
            const int t = *found;
            const int kind = ArtMath::truncate(4.99 * rng.next());
            if (kind <= 1) {
                static constexpr std::uint32_t petals[5] = {0xff8fb1, 0xffe45c, 0xffffff, 0xb98cff, 0x8fd3ff};
                const std::uint32_t colour = petals[ArtMath::truncate(4.99 * rng.next())];
                c.set(p, t + 1, m.shade);
                c.set(p, t + 2, colour);
                if (p >= 1)
                    c.set(p - 1, t + 2, colour);
                c.set(p + 1, t + 2, colour);
                c.set(p, t + 3, colour);
                c.set(p, t + 2, 0xfff3a0);
            } else if (kind == 2) {
                c.set(p, t + 1, 0xebddc3);
                c.set(p, t + 2, 0xebddc3);
                const std::uint32_t cap = night ? 0x5fe8ff : (rng.next() < 0.5 ? 0xc4467a : 0xd9855a);
                c.hspan(p - 1, p + 1, t + 3, cap);
                c.set(p, t == 10 ? 13 : t + 4, cap);
            } else if (kind == 3) {
                c.line(p, t, p + 2, std::min(t + 5, 13), m.shade, 1);
                c.set(p + 1, t + 2, m.light);
                c.set(p + 2, t + 3, m.light);
                c.set(p, t + 1, m.light);
            } else {
                c.set(p, t + 1, m.light);
                if (p >= 1)
                    c.set(p - 1, t + 2, m.body);
                c.set(p + 1, t + 2, m.light);
            }
        }
    }

    // 5. Snow on the top of every column.
    if (snow)
        for (int col = 0; col < w; ++col) {
            const auto top = mossTopmost(c, col, 13, 0);
            if (!top)
                continue;
            c.set(col, *top, col % 5 == 2 ? 0xdce8f6 : 0xf6faff);
            if (rng.next() < 0.55 && *top < 13)
                c.set(col, *top + 1, 0xf6faff);
        }

    c.outline(0.8);
    return c.image();
}

std::shared_ptr<const Image> strand(int lengthPx, std::uint64_t seed, bool bloom)
{
    const int length = std::max(lengthPx, 4);
    PixelCanvas c(7, length);
    ArtRNG rng(seed * 40503ULL + 5);

    // The stem wanders a little, column 2 to 4, with a leaf every third row.
    double x = 3.0;
    for (int y = length - 1; y >= 0; --y) {
        const int d = length - y;
        if (d % 4 == 0)
            x = std::clamp(rng.next() < 0.5 ? x - 0.6 : x + 0.6, 2.0, 4.0);
        const int stem = ArtMath::roundHalfAway(x);
        c.set(stem, y, freshMoss.shade);
        if (d % 3 == 1) {
            const int side = d % 6 == 1 ? -1 : 1;
            c.set(stem + side, y, rng.next() < 0.5 ? freshMoss.body : freshMoss.light);
            c.set(stem + 2 * side, std::min(y + 1, length - 1), freshMoss.light);
        }
    }
    // The clump it hangs from.
    mossBlob(c, 3, length - 1.5, 3, 1.8, freshMoss);

    if (bloom)
        for (int y = 0; y <= 3; ++y)
            for (int px = ArtMath::truncate(x - 2.4); px <= ArtMath::truncate(x + 2.4); ++px) {
                const double u = (px + 0.5 - x) / 1.4;
                const double v = (y + 0.5 - 1.2) / 1.2;
                if (u * u + v * v <= 1)
                    c.set(px, y, -0.6 * u + 0.8 * v > 0.45 ? mossPalePink : mossPink);
            }

    c.outline(0.85);
    return c.image();
}

std::shared_ptr<const Image> bridge(int lengthPx, std::uint64_t seed, bool night)
{
    const int w = std::max(lengthPx, 8);
    PixelCanvas c(w, 12);
    ArtRNG rng(seed * 31ULL + 5);

    mossPlanks(c, w, 2);
    double x = 0;
    do {
        const double rx = 1.6 + rng.next();
        mossBlob(c, x, 3.6, rx, 1.3, freshMoss);
        x += 1.2 * rx;
    } while (x < w);
    c.hspan(0, w - 1, 3, freshMoss.body);

    // The rail sags three pixels in the middle; leaves on it, hangers down to the deck.
    for (int k = 0; k < w; ++k) {
        const int f = ArtMath::roundHalfAway(3 * std::sin(std::numbers::pi * k / (w - 1)));
        c.set(k, 9 - f, freshMoss.shade);
        if (k % 5 == 2)
            c.set(k, 10 - f, freshMoss.light);
        if (k % 9 == 4)
            c.vspan(k, 4, 9 - f, freshMoss.shade);
    }

    for (int p = 3; p < w - 2; p += 6)
        if (rng.next() < 0.7) {
            const int n = ArtMath::truncate(1 + 2.9 * rng.next());
            c.set(p, 1, freshMoss.body);
            if (n >= 2)
                c.set(p, 0, freshMoss.light);
        }

    const int mid = w / 2;
    if (night) {
        c.set(mid, 5, mossStalk);
        c.hspan(mid - 1, mid + 1, 6, mossGlowCap);
    } else {
        c.set(mid, 5, mossPink);
        c.set(mid - 1, 5, mossPalePink);
    }

    c.outline(0.75);
    return c.image();
}

std::shared_ptr<const Image> pad(std::uint64_t seed, bool night)
{
    PixelCanvas c(19, 9);
    ArtRNG rng(seed * 7ULL + 3);

    mossPlanks(c, 19, 4);
    for (int i = 1; i < 19; i += 4)
        c.set(i, 3, mossBark);
    double x = 0;
    do {
        const double rx = 1.8 + rng.next();
        mossBlob(c, x, 6, rx, 1.8, freshMoss);
        x += 1.2 * rx;
    } while (x < 19);
    c.hspan(0, 18, 5, freshMoss.body);

    for (int k = 1; k < 19; k += 3)
        if (rng.next() < 0.6) {
            const int n = ArtMath::truncate(1 + 2.9 * rng.next());
            c.set(k, 2, freshMoss.body);
            if (n >= 2)
                c.set(k, 1, freshMoss.light);
            if (n >= 3)
                c.set(k, 0, freshMoss.body);
        }

    const int f = ArtMath::truncate(3 + 13 * rng.next());
    if (rng.next() < 0.5) {
        c.hspan(f - 1, f + 1, 8, mossPink);
    } else {
        c.set(f, 7, mossStalk);
        c.hspan(f - 1, f + 1, 8, night ? mossGlowCap : 0xc4467a);
    }

    c.outline(0.75);
    return c.image();
}

const std::shared_ptr<const Image>& petal()
{
    static const std::shared_ptr<const Image> picture = [] {
        const std::array<std::string_view, 2> rows{".ab", "bc."};
        const std::array<PaletteEntry, 3> palette{{{"a", mossPalePink}, {"b", 0xffb6d9}, {"c", mossPink}}};
        return CanvasRows::canvas(rows, palette).image();
    }();
    return picture;
}

const std::vector<std::shared_ptr<const Image>>& autumnLeaves()
{
    static const std::vector<std::shared_ptr<const Image>> leaves = [] {
        std::vector<std::shared_ptr<const Image>> out;
        for (const std::uint32_t colour : {0xe08a2cu, 0xc8402eu, 0xe8c04au}) {
            const std::array<std::string_view, 4> rows{"..C.", "CCCC", ".CC.", ".s.."};
            const std::array<PaletteEntry, 2> palette{{{"C", colour}, {"s", 0x7a4a24}}};
            PixelCanvas leaf = CanvasRows::canvas(rows, palette);
            leaf.outline(0.7);
            out.push_back(leaf.image());
        }
        return out;
    }();
    return leaves;
}

const std::shared_ptr<const Image>& snowflake()
{
    static const std::shared_ptr<const Image> picture = [] {
        const std::array<std::string_view, 3> rows{".a.", "awa", ".a."};
        const std::array<PaletteEntry, 2> palette{{{"a", 0xf6faff}, {"w", 0xffffff}}};
        return CanvasRows::canvas(rows, palette).image();
    }();
    return picture;
}

}  // namespace MossArt
