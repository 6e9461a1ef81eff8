#include "VillageArt.h"

#include "ArtRNG.h"
#include "PixelCanvas.h"

#include <array>
#include <cmath>
#include <numbers>

namespace VillageArt {

std::shared_ptr<const Image> path(int widthPx)
{
    const int n = widthPx >= 5 ? widthPx : 4;
    PixelCanvas canvas(n, 3);
    // A negative width seeds as its two's complement: any seed will do, and
    // the picture is the 4-pixel path either way.
    ArtRNG rng(static_cast<std::uint64_t>(static_cast<std::int64_t>(widthPx)) + 5);
    for (int x = 0; x < n; ++x) {
        canvas.set(x, 0, 0x8A6A4A);
        canvas.set(x, 1, x % 7 == 3 ? 0xA8886A : 0x9C7A58);
        // One or two draws per column, always in this order.
        if (rng.next() < 0.08)
            canvas.set(x, 2, 0xB8B6AE);
        else if (rng.next() < 0.06)
            canvas.set(x, 2, 0x5DBB46);
    }
    return canvas.image();
}

std::shared_ptr<const Image> merchant(int frame)
{
    PixelCanvas c(18, 26);
    // The pack, its pot and its lamp, behind the cloak.
    c.rect(2, 8, 10, 14, 0x8A5A35);
    c.rect(3, 9, 8, 12, 0xA9743F);
    c.rect(2, 21, 10, 3, 0xD9C08A);
    constexpr std::uint32_t pot = 0x6E6A78;
    c.set(2, 12, pot);
    c.set(3, 12, pot);
    c.rect(1, 13, 4, 2, pot);
    c.set(2, 15, pot);
    c.set(3, 15, pot);
    c.vspan(11, 15, 17, 0x5E3B22);
    c.rect(10, 13, 3, 2, 0xFFC845);
    // Cloak and hood.
    c.blob(13, 9, 4.2, 6, 0x5A6E8A, 0x7F95B3, 0x3E4E66);
    c.blob(14, 13.5, 3.2, 3, 0x5A6E8A, 0x7F95B3, 0x3E4E66);
    for (const auto& [x, y] : std::array<std::array<int, 2>, 4>{{{14, 12}, {15, 12}, {16, 12}, {14, 13}}})
        c.set(x, y, 0x1E1A22);
    c.set(15, 13, 0xFFE45C);
    c.set(16, 13, 0xFFE45C);
    c.vspan(17, 0, 14, 0x7A5232);
    // Feet: two apart, then one forward.
    constexpr std::uint32_t feet = 0x3E4E66;
    if ((frame & 1) == 0) {
        c.rect(11, 0, 2, 2, feet);
        c.rect(14, 0, 2, 2, feet);
    } else {
        c.rect(12, 0, 2, 2, feet);
        c.set(14, 1, feet);
    }
    c.outline(0.6);
    return c.image();
}

namespace {

std::shared_ptr<const Image> lamps(bool night)
{
    PixelCanvas c(50, 20);
    constexpr std::uint32_t iron = 0x3A3A44;
    for (const int x : {4, 24, 44}) {
        c.vspan(x, 0, 14, iron);
        c.hspan(x - 1, x + 1, 0, iron);
        c.blob(x + 0.5, 16, 2, 2.2, night ? 0xFFF3A0 : 0xE8D7A0, 0xFFFFFF, std::nullopt);
        c.hspan(x - 2, x + 2, 18, iron);
    }
    // The string of lights sags lowest midway between the posts.
    for (int x = 4; x <= 44; ++x) {
        const int y = 13 - ArtMath::truncate(2 * std::abs(std::sin((x - 4) * std::numbers::pi / 20)));
        c.set(x, y, x % 4 == 0 ? (night ? 0xFFB45C : 0xC23B3B) : 0x6B4428);
    }
    return c.image();
}

std::shared_ptr<const Image> well()
{
    PixelCanvas c(22, 24);
    c.rect(2, 0, 18, 8, 0x8E8B83);
    for (const int x : {2, 6, 10, 14, 18})
        c.vspan(x, 0, 7, 0x6E6B65);
    c.hspan(2, 19, 4, 0x6E6B65);
    c.vspan(4, 8, 17, 0x7A5232);
    c.vspan(17, 8, 17, 0x7A5232);
    for (int step = 0; step < 4; ++step)
        c.hspan(1 + step, 20 - step, 18 + step, 0xC23B3B);
    c.rect(10, 10, 2, 3, 0x8A5A35);
    c.line(11, 13, 11, 17, 0xD9C08A);
    c.hspan(3, 18, 7, 0x3F7FE0);
    c.outline(0.6);
    return c.image();
}

std::shared_ptr<const Image> spring(bool night)
{
    PixelCanvas c(40, 12);
    c.blob(20, 4, 19, 4.5, 0x8E8B83, 0xB8B6AE, 0x5E5B55);
    c.blob(20, 5, 16, 3, night ? 0x3F8FD0 : 0x6FC8E8, 0xBFF0FF, std::nullopt);
    for (const auto& [x, y] : std::array<std::array<double, 2>, 3>{{{6, 8}, {34, 8}, {12, 9}}})
        c.blob(x, y, 2.5, 2, 0x9C9488, 0xC9C2B4, std::nullopt);
    c.outline(0.7);
    return c.image();
}

std::shared_ptr<const Image> windmill(bool night, int frame)
{
    PixelCanvas c(26, 50);
    for (int y = 0; y <= 29; ++y) {
        const int i = y / 8;
        c.hspan(6 + i, 6 + i + 14 - 2 * i - 1, y, y % 6 == 0 ? 0xB8B6AE : 0xE8DCC4);
    }
    c.rect(9, 0, 4, 7, 0x6B4428);
    c.rect(14, 14, 3, 4, night ? 0xFFE08A : 0x9FD8F0);
    for (int step = 0; step < 4; ++step)
        c.hspan(5 + step, 20 - step, 30 + step, 0xC23B3B);
    // The sails turn an eighth of a turn from frame to frame.
    using Arm = std::array<double, 2>;
    const std::array<Arm, 4> arms = (frame & 1) == 0 ? std::array<Arm, 4>{{{1, 1}, {-1, -1}, {1, -1}, {-1, 1}}}
                                                     : std::array<Arm, 4>{{{1.4, 0}, {-1.4, 0}, {0, 1.4}, {0, -1.4}}};
    for (const auto& [dx, dy] : arms)
        c.line(13, 31, 13 + 11 * dx, 31 + 11 * dy, 0xF4EFE6, 2);
    c.blob(13, 31, 1.6, 1.6, 0x6B4428, std::nullopt, std::nullopt);
    c.outline(0.6);
    return c.image();
}

std::shared_ptr<const Image> arch(bool night)
{
    PixelCanvas c(30, 32);
    c.rect(2, 0, 3, 24, 0x7A5232);
    c.rect(25, 0, 3, 24, 0x7A5232);
    constexpr std::array<std::uint32_t, 3> flowers{0xFF8FB1, 0xFFE45C, 0xFFFFFF};
    const auto along = [](int e) { return static_cast<double>(e) / 27 * std::numbers::pi; };
    for (int e = 0; e <= 27; ++e) {
        const double a = along(e);
        c.blob(15 - 12 * std::cos(a), 22 + 8 * std::sin(a), 2.2, 2, 0x5E9E46, 0x8BD66A, std::nullopt);
        if (e % 3 == 0)
            c.set(ArtMath::truncate(15 - 12 * std::cos(a)), ArtMath::truncate(22 + 8 * std::sin(a)) + 1,
                  flowers[static_cast<std::size_t>((e / 3) % 3)]);
    }
    if (night)
        for (const int k : {2, 7, 12, 17, 22, 27}) {
            const double a = along(k);
            c.set(ArtMath::truncate(15 - 12 * std::cos(a)), ArtMath::truncate(22 + 8 * std::sin(a)) - 2, 0xFFF3A0);
        }
    c.outline(0.7);
    return c.image();
}

}  // namespace

std::shared_ptr<const Image> item(Item item, bool night, int frame)
{
    switch (item) {
    case Item::lamps:
        return lamps(night);
    case Item::well:
        return well();
    case Item::spring:
        return spring(night);
    case Item::windmill:
        return windmill(night, frame);
    case Item::arch:
        return arch(night);
    }
    return lamps(night);
}

}  // namespace VillageArt
