#include "NotchArt.h"

#include "ArtRNG.h"
#include "CanvasRows.h"
#include "PixelCanvas.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace NotchArt {

namespace {

constexpr std::uint32_t beam = 0x6E4428, gap = 0x8A5A35, lightPlank = 0xC99460, plank = 0xB07A47,
                        darkPlank = 0xA06C3E, darkStone = 0x6E6A62, midStone = 0x9A958B, lightStone = 0xBDB8AE,
                        frame = 0x5E3B22, shingle = 0x7A5236, soot = 0x3A2A1C, moss = 0x5E9E46,
                        lightMoss = 0x8BD66A, darkMoss = 0x3E7A34, leaf = 0x6CC04A;

bool isMoss(PixelCanvas::Cell c)
{
    return c && (*c == moss || *c == lightMoss || *c == darkMoss);
}

void dressForSeason(PixelCanvas& c, ArtRNG& rng, std::int64_t month)
{
    if (month < 1 || month > 12 || (month >= 6 && month <= 8))
        return;
    static constexpr std::array<std::uint32_t, 4> autumn{0xD9853A, 0xC2462E, 0xE8B04A, 0x9E5C34};
    for (int y = 11; y <= 17; ++y) {
        for (int x = -1; x <= 15; ++x) {
            if (!isMoss(c.get(x, y)))
                continue;
            if (month >= 3 && month <= 5) {
                if (rng.next() < 0.25)
                    c.set(x, y, rng.next() >= 0.5 ? 0xFFD6E6 : 0xFF8FB1);
            } else if (month >= 9 && month <= 11) {
                c.set(x, y, autumn[static_cast<std::size_t>(std::min(3, ArtMath::truncate(rng.next() * 4)))]);
            } else {
                c.set(x, y, rng.next() < 0.8 ? 0xF4F8FF : 0xD6E2F2);
            }
        }
    }
}

}  // namespace

std::shared_ptr<const Image> house(bool lit, std::int64_t month, bool mail, std::int64_t stage, std::int64_t daisies)
{
    const int h = 18 + (stage >= 2 ? 8 : 0) + (stage >= 3 ? 2 : 0);
    PixelCanvas c(23, h);
    const std::uint32_t glass = lit ? 0xFFD36B : 0x3B4660;
    const std::uint32_t glint = lit ? 0xFFF0B8 : 0x6A7898;
    const std::uint32_t lantern = lit ? 0xFFC845 : 0x8E7A52;

    // Platform.
    c.hspan(0, 22, 0, beam);
    for (int x = 0; x <= 22; ++x)
        c.set(x, 1, x % 4 == 3 ? gap : x % 7 == 1 ? lightPlank : plank);
    for (int x = 0; x <= 14; ++x)
        c.set(x, 2, x % 3 == 0 ? darkStone : x % 3 == 1 ? midStone : lightStone);
    // Walls.
    for (int y = 3; y <= 9; ++y)
        for (int x = 1; x <= 13; ++x)
            c.set(x, y, x % 2 == 1 ? darkPlank : plank);
    c.vspan(0, 3, 10, frame);
    c.vspan(14, 3, 10, frame);
    c.hspan(0, 14, 10, frame);
    c.set(12, 9, gap);
    // Window.
    c.hspan(3, 6, 9, frame);
    c.hspan(3, 6, 5, frame);
    c.vspan(2, 6, 8, frame);
    c.vspan(7, 6, 8, frame);
    c.rect(3, 6, 4, 3, glass);
    c.set(4, 8, glint);
    c.set(5, 7, glint);
    if (lit) {
        c.set(3, 8, 0xE89AA8);
        c.set(6, 8, 0xE89AA8);
        c.set(3, 7, 0xE89AA8);
    }
    // Window box and its daisies.
    c.hspan(2, 7, 3, beam);
    for (int k = 0; k <= 5; ++k) {
        const bool even = k % 2 == 0;
        if (daisies > k)
            c.set(2 + k, 4, even ? 0xFFFFFF : 0xFFF2B0);
        else
            c.set(2 + k, 4, even ? moss : leaf);
    }
    if (daisies >= 6) {
        c.set(2, 5, 0xFFFFFF);
        c.set(7, 5, 0xFFF2B0);
    }
    // Door, doorstep and door lantern.
    c.rect(9, 3, 4, 5, beam);
    c.set(10, 8, beam);
    c.set(11, 8, beam);
    c.vspan(10, 3, 7, frame);
    c.set(12, 5, 0xE0B04A);
    c.hspan(8, 13, 2, lightStone);
    c.set(13, 7, soot);
    c.set(13, 6, lantern);
    // Eaves and the stepped roof.
    c.hspan(0, 15, 11, frame);
    for (int row = 12; row <= 17; ++row) {
        const int from = row - 13, to = 15 - (row - 12);
        const int joint = row % 2 == 0 ? 0 : 2;
        for (int x = from; x <= to; ++x)
            c.set(x, row, ((x % 4) + 4) % 4 == joint ? frame : shingle);
    }
    // Moss on the roof and dripping from the eaves: the same on every call.
    ArtRNG rng(9137);
    for (int row = 14; row <= 17; ++row) {
        for (int x = row - 13; x <= 27 - row; ++x) {
            if (rng.next() < 0.75)
                c.set(x, row, rng.next() < 0.3 ? lightMoss : moss);
        }
    }
    for (int x = 0; x <= 14; x += 2) {
        if (rng.next() < 0.7) {
            c.set(x, 12, moss);
            c.set(x, 11, rng.next() < 0.5 ? darkMoss : moss);
        }
    }
    // Ivy and the vent.
    c.set(1, 10, darkMoss);
    c.set(1, 9, moss);
    c.set(13, 10, darkMoss);
    c.set(7, 14, soot);
    // Chimney.
    c.vspan(11, 14, 16, midStone);
    c.vspan(12, 14, 16, midStone);
    c.set(11, 15, darkStone);
    c.hspan(10, 13, 17, darkStone);
    // Beside the house: a plant, a stake and a pail.
    c.set(17, 2, 0xC2643A);
    c.set(17, 3, moss);
    c.set(16, 4, lightMoss);
    c.vspan(19, 2, 3, 0x6B4428);
    c.rect(18, 4, 3, 2, 0x8E877B);
    c.set(18, 5, 0xB8B1A4);
    // Mail flag.
    if (mail) {
        c.vspan(21, 4, 6, frame);
        c.set(20, 6, 0xE8574A);
        c.set(20, 7, 0xE8574A);
    }
    // Lantern post and its lantern.
    c.vspan(22, 2, 8, frame);
    c.set(21, 8, frame);
    c.set(21, 7, soot);
    c.set(21, 6, lantern);
    c.set(21, 5, lit ? 0xFFE9A0 : darkStone);
    // The season, continuing the moss's generator.
    dressForSeason(c, rng, month);
    if (month == 12 || month == 1 || month == 2)
        for (int x = 0; x <= 12; x += 3)
            c.set(x, 10, 0xBFE3F7);
    if (stage >= 1) {
        for (int x : {15, 17, 21})
            c.vspan(x, 2, 3, gap);
        c.hspan(15, 21, 4, lightPlank);
    }
    if (stage >= 2) {
        for (int y = 18; y <= 22; ++y) {
            c.set(2, y, frame);
            c.set(9, y, frame);
            for (int x = 3; x <= 8; ++x)
                c.set(x, y, x % 2 == 1 ? darkPlank : plank);
        }
        c.blob(5.5, 20.5, 1.5, 1.5, glass, glint, std::nullopt);
        c.hspan(4, 7, 18, beam);
        c.set(4, 19, 0xFF8FB1);
        c.set(7, 19, 0xFFE45C);
        for (int row = 23; row <= 24; ++row)
            for (int x = row - 22; x <= 33 - row; ++x)
                c.set(x, row, (x + row - 23) % 3 == 0 ? frame : moss);
        c.hspan(3, 8, 25, lightMoss);
    }
    if (stage >= 3) {
        c.set(3, 26, 0xFF8FB1);
        c.set(5, 26, 0xFFE45C);
        c.set(8, 26, 0xB98CFF);
        for (int x : {3, 5, 8})
            c.set(x, 25, moss);
        c.vspan(6, 25, 26, 0x6B4428);
        c.set(5, 27, leaf);
        c.set(6, 27, lightMoss);
        c.set(7, 27, lightMoss);
    }
    if (stage >= 4) {
        c.vspan(22, 8, 10, frame);
        c.rect(20, 11, 3, 2, 0xC2643A);
        c.set(21, 11, soot);
        c.hspan(19, 22, 13, gap);
        c.set(21, 14, gap);
        static constexpr std::array<std::uint32_t, 4> litBulbs{0xFFE45C, 0xFF8FB1, 0x8FD3FF, 0xB5F27A};
        static constexpr std::array<std::uint32_t, 4> darkBulbs{0x9A8F6A, 0x9A7F88, 0x7F96A6, 0x88A070};
        int bulb = 0;
        for (int x = 10; x <= 19; ++x) {
            const double t = (x - 10) / 9.0;
            const int y = ArtMath::roundHalfAway(22 - 9 * t - 2.2 * std::sin(std::numbers::pi * t));
            if ((x - 10) % 2 == 1) {
                c.set(x, y, 0x4A4038);
            } else {
                c.set(x, y, (lit ? litBulbs : darkBulbs)[static_cast<std::size_t>(bulb % 4)]);
                ++bulb;
            }
        }
    }
    // White daisies and snow keep their white on the edges.
    CanvasRows::outlineKeepingWhite(c, 0.6);
    return c.image();
}

std::shared_ptr<const Image> hammock(std::int64_t widthPx, bool lights)
{
    const int w = static_cast<int>(std::clamp<std::int64_t>(widthPx, 10, 4096));
    PixelCanvas c(w, 6);
    static constexpr std::array<std::uint32_t, 3> bulbs{0xFFE45C, 0xFF8FB1, 0x8FD3FF};
    for (int i = 0; i < w; ++i) {
        const int d = ArtMath::roundHalfAway(3.2 * std::sin(static_cast<double>(i) / (w - 1) * std::numbers::pi));
        const int e = 4 - d;
        const bool stripe = (i & 2) != 0;
        c.set(i, e, stripe ? 0xD9855A : 0xE8D7B0);
        c.set(i, e + 1, stripe ? 0xB8683F : 0xC9B48A);
        if (lights && i % 5 == 2)
            c.set(i, e + 2 < 6 ? e + 2 : e, bulbs[static_cast<std::size_t>((i / 5) % 3)]);
    }
    c.outline(0.7);
    return c.image();
}

}  // namespace NotchArt
