#include "ClimateArt.h"

#include "ArtRNG.h"
#include "Effects.h"
#include "PixelCanvas.h"
#include "TextRows.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>
#include <vector>

namespace ClimateArt {

const std::shared_ptr<const Image>& leafUmbrella()
{
    static const std::shared_ptr<const Image> sprite = [] {
        // The blade arches over the left and drops at the tip; dark underside
        // edges, pale vein flecks and the stalk are part of the rows.
        static constexpr std::array<std::string_view, 15> rows{
            "......glllllvdl..d.......", ".....lvlldlllllllvg..d...", "..glldlgdggddddddlll.....",
            "..lllgdddsddgggdddddd....", ".lldddgdgsgddddddddddl...", "ldddggdddsddddddddddddg..",
            "dddddddddsdd........ddd..", ".dddddddds............dl.", ".........s.............dl",
            ".........s..............d", ".........ss..............", "..........s..............",
            "..........s..............", "..........s..............", "..........s..............",
        };
        static constexpr std::array<std::pair<char, std::uint32_t>, 5> colours{
            {{'g', 0x5E9E46}, {'l', 0x7CC55F}, {'d', 0x3E7A34}, {'v', 0xA9DC82}, {'s', 0x6B8A3A}}};
        PixelCanvas canvas(25, 15);
        for (std::size_t r = 0; r < rows.size(); ++r)
            for (std::size_t x = 0; x < rows[r].size(); ++x)
                for (const auto& [ch, colour] : colours)
                    if (rows[r][x] == ch)
                        canvas.set(static_cast<int>(x), static_cast<int>(rows.size() - 1 - r), colour);
        canvas.outline(0.7);
        return canvas.image();
    }();
    return sprite;
}

const std::shared_ptr<const Image>& splash()
{
    static const std::shared_ptr<const Image> sprite =
        Effects::pixels({"...a...", "a..a..a", ".a...a.", "..bbb.."}, {{"a", 0xCFE6FA}, {"b", 0x9CC4EA}});
    return sprite;
}

std::shared_ptr<const Image> cap(int lengthPx, double depth, std::uint64_t seed)
{
    const int w = std::max(lengthPx, 4);
    PixelCanvas canvas(w, 16);
    ArtRNG rng(seed * 1103515245ULL + 12345ULL);

    // Three waves make the top uneven; each is drawn as frequency, phase, amplitude.
    struct Wave {
        double frequency, phase, amplitude;
    };
    std::array<Wave, 3> waves{};
    for (Wave& wave : waves) {
        wave.frequency = rng.next() * 0.08 + 0.04;
        wave.phase = rng.next() * 6.3;
        wave.amplitude = rng.next() * 0.2 + 0.15;
    }

    // Column heights; the taper rounds the cap off at both ends.
    const double o = 8.5 * depth + 1;
    std::vector<double> height(static_cast<std::size_t>(w));
    for (int i = 0; i < w; ++i) {
        const double t = i;
        double u = 1;
        for (const Wave& wave : waves)
            u += wave.amplitude * std::sin(wave.frequency * t + wave.phase);
        const double e = std::min(w - t - 0.5, t + 0.5);
        const double taper = std::min(std::sqrt(e / std::max(1.4 * o, 3.0)), 1.0);
        const double v = taper * u * o * 0.72;
        height[static_cast<std::size_t>(i)] = v >= 0.6 ? v + 3 : 3.6;
    }

    // Rows 0 and 1 stay free for icicles; rows 2 and 3 are the shaded base.
    std::vector<int> top(static_cast<std::size_t>(w));
    for (int j = 0; j < w; ++j) {
        const double hj = height[static_cast<std::size_t>(j)];
        const int n = ArtMath::roundHalfAway(hj);
        top[static_cast<std::size_t>(j)] = n;
        for (int y = 2; y <= std::min(std::max(n, 3), 15); ++y) {
            std::uint32_t colour;
            if (y < n) {
                colour = y <= 3 ? 0xC6D4EA : 0xF2F6FD;
                // Deep snow shows a faint diagonal pattern, above the shaded base only.
                if (y > 3 && n - y > 0.55 * o && (j / 2 + y) % 3 == 0)
                    colour = 0xE3EBF8;
            } else {
                const bool risingNext = j + 1 < w && height[static_cast<std::size_t>(j + 1)] > hj + 0.15;
                colour = risingNext ? 0xF2F6FD : 0xFFFFFF;
            }
            canvas.set(j, y, colour);
        }
    }

    for (int k = 0; k < w; ++k) {
        if (depth > 0.4 && rng.next() < 0.07 * depth + 0.03) {
            const int length = ArtMath::truncate(rng.next() * (2 * depth + 1.5));
            canvas.set(k, 1, length >= 1 ? 0xBFE3F7 : 0xFFFFFF);
            if (length >= 1)
                canvas.set(k, 0, length == 1 ? 0xFFFFFF : 0xBFE3F7);
        }
        const int n = top[static_cast<std::size_t>(k)];
        if (rng.next() < 0.05 && n < 16)
            canvas.set(k, n, 0xDDF3FF);
    }
    canvas.outline(0.86);
    return canvas.image();
}

std::shared_ptr<const Image> snowman(int stage, std::uint64_t seed)
{
    PixelCanvas canvas(21, 25);
    const auto ball = [&canvas](double cx, double cy, double rx, double ry) {
        canvas.blob(cx, cy, rx, ry, 0xF2F6FD, 0xFFFFFF, 0xC6D4EA);
    };
    ball(10.5, 5, 6.4, 5);
    canvas.set(7, 3, 0xC6D4EA);
    canvas.set(12, 2, 0xC6D4EA);
    canvas.set(14, 5, 0xE3EBF8);

    if (stage >= 1) {
        ArtRNG rng(seed * 7919ULL + 1ULL);
        const double j = rng.next() - 0.5;
        ball(10.5 + 0.5 * j, 11.8, 4.8, 3.9);
        const double h = 10.5 + j;
        if (stage >= 2) {
            ball(h - 2.7, 20.6, 1.5, 1.4);
            ball(h + 2.7, 20.6, 1.5, 1.4);
            ball(h, 17.6, 4, 3.4);
        }
        if (stage >= 3) {
            const int e = ArtMath::roundHalfAway(h);
            for (const int x : {e - 2, e + 1}) {
                canvas.set(x, 18, 0x3A3540);
                canvas.set(x, 19, 0x5A5560);
            }
            canvas.set(e - 1, 16, 0x8A6A7A);
            canvas.set(e, 16, 0x8A6A7A);
            canvas.set(e - 3, 17, 0xF4B6C4);
            canvas.set(e + 2, 17, 0xF4B6C4);
            constexpr std::uint32_t stick = 0x6B4A2E;
            canvas.line(6, 12.2, 2.2, 14.6, stick);
            canvas.set(1, 15, stick);
            canvas.set(2, 16, stick);
            canvas.set(1, 13, stick);
            canvas.line(15, 12.4, 18.6, 16.2, stick);
            canvas.set(19, 17, stick);
            canvas.set(18, 18, stick);
            canvas.set(20, 16, stick);
            canvas.set(e, 21, 0x4E8B3A);
            canvas.set(e, 22, 0x4E8B3A);
            canvas.set(e - 1, 23, 0x7CC55F);
            canvas.set(e + 1, 24, 0x7CC55F);
            canvas.set(e + 1, 23, 0x8BD66A);
            const int button = ArtMath::roundHalfAway(10.5 + 0.5 * j);
            canvas.set(button, 13, 0x3A3540);
            canvas.set(button, 11, 0x3A3540);
        }
    }
    canvas.outline(0.8);
    return canvas.image();
}

}  // namespace ClimateArt
