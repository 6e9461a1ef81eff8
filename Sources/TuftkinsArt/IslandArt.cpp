#include "IslandArt.h"

#include "ArtRNG.h"
#include "Effects.h"
#include "PixelCanvas.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace IslandArt {

namespace {

struct IslandPalette {
    std::uint32_t soil, darkSoil, rock, darkRock, grass, lightGrass, accent;
};

const IslandPalette& islandPalette(Biome biome)
{
    static constexpr IslandPalette table[9] = {
        {0x8A5A35, 0x6B4428, 0x7D7A74, 0x5A5752, 0x5DBB46, 0x9BE36A, 0xF2C94C},  // meadow
        {0x7B6A62, 0x5C4F49, 0x8C9BB0, 0x66738A, 0xF4FAFF, 0xFFFFFF, 0x8FE3FF},  // snow
        {0xD9B26A, 0xB98E4E, 0xC98E5A, 0x9E6B40, 0xF0D58C, 0xFFEDB3, 0xE85D5D},  // desert
        {0x5B4434, 0x433226, 0x5E6B4C, 0x434E36, 0x3E9E3A, 0x6BD15A, 0xB6F05C},  // jungle
        {0x3B3A5A, 0x2A2944, 0x4A4A66, 0x33334D, 0x3F7FE0, 0x7FB8FF, 0x6FF2FF},  // glowshroom
        {0x6E6A78, 0x524E5C, 0x5D5870, 0x423E52, 0x7BA889, 0xA9D3B2, 0xD58CFF},  // crystal
        {0x8A5A35, 0x6B4428, 0x7D7A74, 0x5A5752, 0x7CCB6A, 0xF7B6D2, 0xFF9EC7},  // cherry
        {0x7A5232, 0x5C3D24, 0x7D7A74, 0x5A5752, 0xD98A3A, 0xF2B45C, 0xF2C94C},  // autumn
        {0x8A5A35, 0x6B4428, 0xA9BCD6, 0x7E93B3, 0x6CC04A, 0x9BE36A, 0xFFE45C},  // sky
    };
    return table[static_cast<Biome::Case>(biome)];
}

std::uint32_t islandSurfaceColour(const IslandPalette& p, int x, std::uint64_t seed)
{
    return (static_cast<std::uint64_t>(x) + seed) % 7 == 0 ? p.lightGrass : p.grass;
}

}  // namespace

std::shared_ptr<const Image> body(Biome biome, int widthPx, std::uint64_t seed)
{
    const int w = std::max(widthPx, 0);
    const int D = std::min(std::max(ArtMath::truncate(0.3 * w), 9), 22);
    const int top = D + 7;
    PixelCanvas c(std::max(w, 1), D + 8);
    const IslandPalette& p = islandPalette(biome);
    ArtRNG rng(seed + 11);
    const double phase = static_cast<double>(seed % 7);

    std::vector<int> depth(static_cast<std::size_t>(w));
    for (int x = 0; x < w; ++x) {
        const double u = (x + 0.5) / w * 2 - 1;
        const double shape = std::pow(std::max(1 - u * u, 0.0), 0.65);
        const double noise = rng.next() * 2.8 - 1.4;
        int d = ArtMath::truncate(shape * D + (std::sin(x * 0.9 + phase) * 0.8 + noise));
        if (d < 3)
            d = 2;
        depth[static_cast<std::size_t>(x)] = d;
    }

    const bool flatGrass = biome == Biome::snow || biome == Biome::desert;
    for (int x = 0; x < w; ++x)
        for (int j = 0; j < depth[static_cast<std::size_t>(x)]; ++j) {
            std::uint32_t colour;
            if (j == 0) {
                colour = islandSurfaceColour(p, x, seed);
            } else if (j == 1) {
                colour = flatGrass || x % 3 == 0 ? p.grass : p.soil;
            } else {
                const int n = ArtMath::truncate(rng.next() * 2);
                if (j < n + 4)
                    colour = (7 * x + 3 * j) % 11 == 0 ? p.darkSoil : p.soil;
                else if (rng.next() < 0.045)
                    colour = p.accent;
                else
                    colour = (5 * x + 7 * j) % 13 == 0 ? p.darkRock : p.rock;
                if (biome == Biome::desert && j % 3 == 0)
                    colour = p.darkSoil;
            }
            c.set(x, top - j, colour);
        }

    c.outline(0.62);
    for (int x = 0; x < w; ++x)
        if (c.get(x, top))
            c.set(x, top, islandSurfaceColour(p, x, seed));

    if (w >= 5)
        for (int x = 2; x <= w - 3; ++x) {
            if (rng.next() >= 0.16)
                continue;
            const int length = ArtMath::truncate(rng.next() * 5 + 1);
            for (int i = 0; i < length; ++i) {
                const bool last = i == length - 1;
                std::optional<std::uint32_t> colour;
                switch (static_cast<Biome::Case>(biome)) {
                case Biome::snow: colour = last ? 0xFFFFFF : 0xBFE6FF; break;
                case Biome::desert: colour = 0xB98E4E; break;
                case Biome::glowshroom: colour = last ? 0x6FF2FF : 0x3B5A8A; break;
                case Biome::crystal: colour = last ? 0xE6B8FF : 0xA06BD6; break;
                case Biome::sky: break;
                default: colour = i % 2 == 0 ? 0x4F8A3A : 0x3E7030; break;
                }
                if (colour)
                    c.set(x, top - depth[static_cast<std::size_t>(x)] - i, *colour);
            }
        }

    if (biome == Biome::sky) {
        if (w - 1 > 1) {
            ArtRNG clouds(seed + 21);
            double cx = 1;
            while (cx < w - 1) {
                const int k = std::min(std::max(ArtMath::truncate(cx), 0), w - 1);
                const double r = 2.4 + clouds.next() * (4.2 - 2.4);
                c.blob(cx, top - depth[static_cast<std::size_t>(k)] + 0.5, r, 0.7 * r, 0xF5FAFF, 0xFFFFFF, 0xC6D6EA);
                cx += 1.3 * r;
            }
        }
        if (w >= 1) {
            c.blob(-1, top - depth.front() + 3, 3.5, 2.5, 0xF5FAFF, 0xFFFFFF, 0xC6D6EA);
            c.blob(w, top - depth.back() + 3, 3.5, 2.5, 0xF5FAFF, 0xFFFFFF, 0xC6D6EA);
        }
    }
    return c.image();
}

std::shared_ptr<const Image> decor(Biome biome, int widthPx, std::uint64_t seed, bool night)
{
    const int w = std::max(widthPx, 0);
    PixelCanvas c(std::max(w, 1), 24);
    const IslandPalette& p = islandPalette(biome);
    ArtRNG rng(seed + 99);
    const auto b = static_cast<Biome::Case>(biome);

    for (int x = 0; x < w; ++x) {
        if (rng.next() >= 0.45)
            continue;
        std::uint32_t tuft = p.grass;
        switch (b) {
        case Biome::snow: tuft = 0xE8F4FF; break;
        case Biome::desert: tuft = rng.next() < 0.3 ? 0x9CB45A : p.lightGrass; break;
        case Biome::glowshroom: tuft = 0x5FA0FF; break;
        case Biome::crystal: tuft = 0x7BA889; break;
        case Biome::autumn: tuft = rng.next() < 0.5 ? 0xE0A04A : 0xC77A30; break;
        default: tuft = rng.next() < 0.5 ? p.lightGrass : p.grass; break;
        }
        c.set(x, 0, tuft);
        if (rng.next() < 0.35)
            c.set(x, 1, tuft);
    }

    if (w >= 9)
        for (int i = 0; i < w / 9; ++i) {
            const int x = ArtMath::truncate(1 + rng.next() * (w - 3));
            switch (b) {
            case Biome::meadow: {
                static constexpr std::uint32_t flowers[4] = {0xFF6B6B, 0xFFD45E, 0xFFFFFF, 0xB98CFF};
                c.set(x, 2, flowers[ArtMath::truncate(rng.next() * 3.99)]);
                c.set(x, 1, 0x3E8E3A);
                break;
            }
            case Biome::snow: c.set(x, 0, 0xFFFFFF); break;
            case Biome::desert: c.set(x, 0, 0xC9A36A); break;
            case Biome::jungle:
                c.set(x, 2, 0xFF5FA2);
                c.set(x, 1, 0x2F7A2C);
                break;
            case Biome::glowshroom:
                c.set(x, 1, night ? 0x9FFFFF : 0x6FD2FF);
                c.set(x, 0, 0xCFE6FF);
                break;
            case Biome::crystal:
                c.set(x, 1, p.accent);
                c.set(x, 2, 0xF3D9FF);
                break;
            case Biome::cherry: c.set(x, 1, 0xFFB6D9); break;
            case Biome::autumn: c.blob(x, 1.5, 1.6, 1.3, 0xE8862C, 0xFFB45C, std::nullopt); break;
            case Biome::sky: c.set(x, 1, 0xFFE45C); break;
            }
        }

    const double g = w - 7;
    const int h = ArtMath::truncate(g);
    switch (b) {
    case Biome::meadow:
        c.rect(h, 0, 2, 9, 0x7A5232);
        c.blob(g + 1, 13, 6, 5, 0x4FA83A, 0x8BD66A, 0x2F7A2C);
        break;
    case Biome::snow:
        c.rect(h, 0, 2, 3, 0x6B4428);
        for (int t = 0; t <= 5; ++t) {
            const int m = 6 - t;
            c.rect(h + 1 - m, 3 * t + 3, 2 * m, 3, 0x2F6B4A);
            c.hspan(h + 1 - m, h + m, 3 * t + 5, 0xF4FAFF);
        }
        break;
    case Biome::desert:
        c.rect(h, 0, 3, 12, 0x5E9E4A);
        c.vspan(h, 0, 11, 0x3E7A34);
        c.rect(h + 3, 5, 2, 2, 0x5E9E4A);
        c.rect(h + 4, 5, 2, 5, 0x5E9E4A);
        c.set(h + 1, 12, 0xFF6B9A);
        break;
    case Biome::jungle:
        c.vspan(h, 0, 9, 0x2F7A2C);
        c.blob(g - 3, 9, 4.5, 2, 0x3EA83A, 0x7FD66A, std::nullopt);
        c.blob(g + 4, 11, 4.5, 2, 0x3EA83A, 0x7FD66A, std::nullopt);
        c.blob(g, 13, 3, 2, 0x4FB84A, 0x8FE07A, std::nullopt);
        break;
    case Biome::glowshroom:
        for (const auto& [offset, height, cap] : {std::tuple{0.0, 9, 4.5}, {-6.0, 5, 3.0}, {5.0, 6, 2.6}}) {
            const int x = ArtMath::truncate(g + offset);
            c.vspan(x, 0, height - 1, 0xCFE6FF);
            c.blob(g + offset, height, cap, 0.6 * cap, night ? 0x5FE8FF : 0x3FA8E0, 0xBFFFFF, std::nullopt);
        }
        break;
    case Biome::crystal:
        for (const auto& [offset, rows] : {std::pair{0.0, 11}, {-3.0, 7}, {3.0, 8}}) {
            const int x = ArtMath::truncate(g + offset);
            for (int j = 0; j < rows; ++j) {
                const int u = std::max(0, (rows - j) / 3);
                c.hspan(x - u, x + u, j, j > rows - 3 ? 0xF3D9FF : 0xB57AF2);
            }
        }
        break;
    case Biome::cherry:
        c.rect(h, 0, 2, 9, 0x6B4428);
        c.blob(g + 1, 13, 6.5, 5, 0xF7A6CB, 0xFFD6E8, 0xD6789F);
        break;
    case Biome::autumn:
        c.rect(h, 0, 2, 8, 0x6B4428);
        c.blob(g + 1, 12, 6, 5, 0xE0782C, 0xF7B45C, 0xB5521F);
        break;
    case Biome::sky:
        for (const int x : {h - 6, h - 3, h, h + 3})
            c.vspan(x, 0, 3, 0xE8C25A);
        c.hspan(h - 6, h + 4, 3, 0xE8C25A);
        c.set(h + 3, 9, 0xFFE45C);
        c.set(h + 2, 9, 0xFFF3A0);
        c.set(h + 3, 10, 0xFFF3A0);
        break;
    }
    return c.image();
}

std::shared_ptr<const Image> critter(Biome biome, int frame)
{
    const bool second = frame > 0 && frame % 2 == 1;
    switch (static_cast<Biome::Case>(biome)) {
    case Biome::snow:
        return second ? Effects::pixels({".kk.", "kwwk", "kwwk", "o..o"}, {{"k", 0x2A2E3A}, {"w", 0xFFFFFF}, {"o", 0xF2A33A}})
                      : Effects::pixels({".kk.", "kwwk", "kwwk", ".oo."}, {{"k", 0x2A2E3A}, {"w", 0xFFFFFF}, {"o", 0xF2A33A}});
    case Biome::desert:
        return second ? Effects::pixels({"....gg", "ggggg.", ".g.g.."}, {{"g", 0x9CB45A}})
                      : Effects::pixels({"....gg", "ggggg.", "g...g."}, {{"g", 0x9CB45A}});
    case Biome::jungle:
        return second ? Effects::pixels({"g.g.", "gggg", "g..g"}, {{"g", 0x4FC24A}})
                      : Effects::pixels({"g.g.", "gggg", ".gg."}, {{"g", 0x4FC24A}});
    case Biome::glowshroom:
    case Biome::crystal:
    case Biome::sky: {
        const std::uint32_t cap = biome == Biome::crystal ? 0xD58CFF : 0x6FF2FF;
        return second ? Effects::pixels({".cc.", "cssc", "ssss"}, {{"c", cap}, {"s", 0xCFE6FF}})
                      : Effects::pixels({".cc.", "cssc", ".sss"}, {{"c", cap}, {"s", 0xCFE6FF}});
    }
    default:
        return second ? Effects::pixels({"w.w.", "www.", "wwww", "w..w"}, {{"w", 0xF4EFE6}})
                      : Effects::pixels({"w.w.", "www.", "wwww", ".ww."}, {{"w", 0xF4EFE6}});
    }
}

}  // namespace IslandArt
