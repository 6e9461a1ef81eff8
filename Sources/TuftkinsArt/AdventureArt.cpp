#include "AdventureArt.h"

#include "Effects.h"
#include "PixelCanvas.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace AdventureArt {

const std::shared_ptr<const Image>& pebble()
{
    static const std::shared_ptr<const Image> image =
        Effects::pixels({".gg.", "gGgg", ".gg."}, {{"g", 0x9C9488}, {"G", 0xC9C2B4}});
    return image;
}

const std::shared_ptr<const Image>& lantern()
{
    static const std::shared_ptr<const Image> image = [] {
        PixelCanvas canvas(7, 9);
        canvas.blob(3.5, 5, 3.3, 3.8, 0xFF9A4A, 0xFFE09A, 0xE0703A);
        canvas.hspan(2, 4, 0, 0x8A5A35);
        canvas.hspan(2, 4, 8, 0x8A5A35);
        return canvas.image();
    }();
    return image;
}

std::shared_ptr<const Image> mine(bool night)
{
    PixelCanvas canvas(40, 22);
    for (int k = 0; k < 40; ++k) {
        const double u = (k + 0.5) / 40 * 2 - 1;
        const int e = static_cast<int>(std::trunc(20 * std::pow(std::max(1 - u * u, 0.0), 0.6)));
        for (int y = 0; y < std::max(e, 1); ++y) {
            std::uint32_t c = 0x8A5A35;
            if (y >= e - 1)
                c = 0x5DBB46;
            else if (y == e - 2)
                c = k % 3 == 0 ? 0x5DBB46 : 0x8A5A35;
            else if ((7 * k + 3 * y) % 11 == 0)
                c = 0x6B4428;
            else if (y <= 4 && (k + y) % 9 == 0)
                c = 0xF2C94C;
            canvas.set(k, y, c);
        }
    }
    canvas.outline(0.62);
    canvas.rect(15, 0, 10, 11, 0x1E1A22);
    canvas.rect(14, 0, 2, 12, 0x7A5232);
    canvas.rect(24, 0, 2, 12, 0x7A5232);
    canvas.rect(13, 11, 14, 2, 0x8A5A35);
    canvas.hspan(4, 37, 0, 0x6E6A78);
    canvas.rect(28, 1, 7, 3, 0x7A5232);
    for (int x : {29, 31, 33})
        canvas.set(x, 4, 0x9C9488);
    canvas.set(30, 4, 0xD58CFF);
    canvas.set(32, 4, 0x8FE3FF);
    canvas.set(27, 8, 0x5E3B22);
    canvas.set(27, 9, 0x5E3B22);
    const std::uint32_t light = night ? 0xFFF3A0 : 0xFFC845;
    for (auto [x, y] : {std::pair{27, 10}, {26, 11}, {27, 11}, {28, 11}, {27, 12}})
        canvas.set(x, y, light);
    return canvas.image();
}

std::shared_ptr<const Image> ferry(std::int64_t frame)
{
    PixelCanvas canvas(44, 34);
    const bool odd = (frame & 1) != 0;
    for (int i = 0; i < 26; ++i) {
        const double a = i / 26.0 * 2 * std::numbers::pi + (odd ? 0.12 : 0.0);
        const double length = i % 2 == 0 ? 8.6 : 7.4;
        const double px = 22 + length * std::cos(a);
        const double py = 25 + 0.9 * length * std::sin(a);
        canvas.line(22, 25, px, py, 0xEDEDE4);
        canvas.set(ArtMath::truncate(px), ArtMath::truncate(py), 0xFFFFFF);
    }
    canvas.blob(22, 25, 2, 2, 0xC9B79C, 0xE0D2B8, std::nullopt);
    canvas.line(22, 23, 22, 10, 0x6CC04A);
    canvas.line(21, 16, 7, 9, 0xD8D4C8);
    canvas.line(23, 16, 37, 9, 0xD8D4C8);
    for (int x = 2; x <= 41; ++x) {
        const double t = (x - 2) / 39.0;
        const int u = ArtMath::roundHalfAway(std::pow(std::abs(2 * t - 1), 3) * 5);
        const int v = ArtMath::roundHalfAway(std::sin(std::numbers::pi * t) * 5);
        const int a = std::max(v - 1, 1);
        canvas.set(x, u + 6 - a, 0x3E7A34);
        for (int y = u + 7 - a; y <= u + 6; ++y)
            canvas.set(x, y, y == u + 6 ? 0x8BD66A : 0x5E9E46);
    }
    canvas.hspan(5, 38, 8, 0x8BD66A);
    for (auto [x, y] : {std::pair{8, 6}, {9, 5}, {14, 6}, {15, 5}, {20, 6}, {21, 5}, {26, 6}, {27, 5}, {32, 6}, {33, 5}})
        canvas.set(x, y, 0x3E7A34);
    canvas.hspan(6, 37, 7, 0x6CC04A);
    canvas.outline(0.6);
    return canvas.image();
}

std::shared_ptr<const Image> gem(Gem kind)
{
    struct Colours {
        std::uint32_t body;
        std::uint32_t highlight;
    };
    static constexpr std::array<Colours, 5> colours{{{0xF2A33A, 0xFFE09A},
                                                     {0x3FBF6A, 0xA6F0BF},
                                                     {0x3F7FE0, 0xA9D0FF},
                                                     {0x9A5AE0, 0xE0C2FF},
                                                     {0xFFD84A, 0xFFFFFF}}};
    const auto& c = colours[std::min<std::size_t>(static_cast<std::size_t>(kind), colours.size() - 1)];
    return Effects::pixels({".bb.", "baab", "aaaa", ".aa."}, {{"a", c.body}, {"b", c.highlight}});
}

}  // namespace AdventureArt
