// The fixtures around the project trees: ivy, terminal ledges, nursery
// brackets, the nest and the carried pot.
#include "BonsaiArt.h"

#include "ArtRNG.h"
#include "Effects.h"
#include "PixelCanvas.h"

#include <algorithm>
#include <cmath>

namespace BonsaiArt {

std::shared_ptr<const Image> ivy(int lengthPx, std::uint64_t seed)
{
    const int w = std::clamp(lengthPx, 3, 8192);
    PixelCanvas c(w, 7);
    ArtRNG g(seed + 3);
    const double phase = static_cast<double>(seed % 7);
    for (int i = 0; i < w; ++i) {
        const int s = ArtMath::truncate((std::sin(i / 5.0 + phase) + 1) * 0.6) + 1;
        c.set(i, s, 0x3e7a34);
        if (i % 4 == 2) {
            const double u = g.next();
            const bool up = u < 0.7;
            const int row = up ? s + 1 : std::max(s - 1, 0);
            const std::uint32_t leaf = g.next() < 0.5 ? 0x5dbb46 : 0x7dbe52;
            c.set(i, row, leaf);
            c.set(i + 1, row, leaf);
            c.set(i, up ? row + 1 : row - 1, 0x9be36a);
        }
        if (i % 23 == 11 && i + 3 < w) {
            for (int y = 0; y < 3; ++y)
                c.set(i + 1, y, 0xebddc3);
            const std::uint32_t cap = g.next() < 0.5 ? 0xc4467a : 0xd9855a;
            c.hspan(i, i + 2, 3, cap);
            c.set(i + 1, 4, 0xf07aa6);
        }
        if (i % 31 == 25 && i + 2 < w) {
            c.line(i, 0, i + 2, 5, 0x4f8a3a, 1);
            c.set(i + 1, 2, 0x8bd66a);
            c.set(i + 2, 3, 0x8bd66a);
            c.set(i, 1, 0x8bd66a);
        }
    }
    return c.image();
}

std::shared_ptr<const Image> ledge(int index)
{
    PixelCanvas c(25, 10);
    for (int x = 1; x <= 23; ++x) {
        c.vspan(x, 3, 6, x % 7 == 0 ? 0x6e6b65 : 0x8e8b83);
        c.set(x, 6, 0xb8b6ae);
        c.set(x, 3, 0x5e5b55);
    }
    c.vspan(0, 3, 6, 0x5e5b55);
    c.vspan(24, 4, 5, 0x6e6b65);

    ArtRNG g((static_cast<std::uint64_t>(std::max(index, 0)) + 1) * 7919);
    for (int x = 1; x <= 23; ++x) {
        if (g.next() >= 0.85)
            continue;
        const double p = g.next();
        const double q = g.next();
        c.set(x, 7, p < 0.5 ? 0x5dbb46 : 0x7dbe52);
        if (q < 0.35)
            c.set(x, 8, 0x9be36a);
        if (g.next() < 0.2)
            c.set(x, 5, 0x4f8a3a);
    }

    for (const double centre : {5.0, 13.0, 20.0}) {
        for (int y = 0; y <= 4; ++y) {
            const double v = (y + 0.5 - 2.2) / 1.4;
            for (int x = ArtMath::truncate(centre - 3.6); x <= ArtMath::truncate(centre + 3.6); ++x) {
                const double u = (x + 0.5 - centre) / 2.6;
                if (u * u + v * v > 1)
                    continue;
                std::uint32_t colour = 0xd9855a;
                if (-0.6 * u + 0.8 * v > 0.45)
                    colour = 0xf2b48a;
                if (v < -0.45 || 0.5 * u - 0.85 * v > 0.62)
                    colour = 0xa8582e;
                c.set(x, y, colour);
            }
        }
    }

    c.set(22, 7, 0x4f8a3a);
    c.set(23, 8, 0x4f8a3a);
    c.set(24, 9, 0x4f8a3a);
    c.set(23, 9, 0x8bd66a);
    c.set(21, 8, 0x8bd66a);
    c.set(9, 9, 0xff6b6b);
    c.set(16, 9, 0xffd45e);
    c.outline(0.65);
    return c.image();
}

std::shared_ptr<const Image> bracket(int widthPx, bool hanging)
{
    const int w = std::clamp(widthPx, 10, 8192);
    PixelCanvas c(w, 14);
    c.hspan(0, w - 1, 13, 0xe0a866);
    c.hspan(0, w - 1, 12, 0xc98b4a);
    c.hspan(0, w - 1, 11, 0xc98b4a);
    c.hspan(0, w - 1, 10, 0x8a5a35);
    for (int x = 3; x < w; x += 9)
        c.set(x, 12, 0x5e3b22);
    c.line(1, 9, 0.42 * w, 2, 0x8a5a35, 2);
    c.rect(0, 0, 2, 11, 0x7a5232);
    if (hanging)
        for (int x = 6; x < w - 2; x += 11)
            for (int y = 9; y >= 3 + x % 3; --y)
                c.set(x, y, y % 2 == 1 ? 0x3e7a34 : 0x5dbb46);
    c.outline(0.7);
    return c.image();
}

const std::shared_ptr<const Image>& nest()
{
    static const std::shared_ptr<const Image> image = Effects::pixels(
        {"..b...b...", ".bbb.bbb..", "..y...y...", "tttttttttt", ".ttttttt..", "..ttttt..."},
        {{"b", 0x5fb8ff}, {"y", 0xffc845}, {"t", 0x8a5a35}});
    return image;
}

const std::shared_ptr<const Image>& carriedPot()
{
    static const std::shared_ptr<const Image> image = Effects::pixels(
        {"...g...", "..ggg..", "...k...", ".LmLmL.", "mmLmmLm", "mdmmdmm", ".ddmdd."},
        {{"g", 0x6cc04a}, {"k", 0x6b4428}, {"m", 0x5e9e46}, {"L", 0x8bd66a}, {"d", 0x3e7a34}});
    return image;
}

}  // namespace BonsaiArt
