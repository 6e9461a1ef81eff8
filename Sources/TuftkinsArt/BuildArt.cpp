#include "BuildArt.h"

#include "ArtRNG.h"
#include "HouseArt.h"

#include <algorithm>

namespace BuildArt {

Fraction chimney(Biome biome)
{
    switch (static_cast<Biome::Case>(biome)) {
    case Biome::snow:
        return {0.49, 0.88};
    case Biome::desert:
        return {0.69, 1.0};
    case Biome::jungle:
    case Biome::crystal:
        return {0.5, 1.0};
    case Biome::glowshroom:
        return {0.6, 1.0};
    case Biome::sky:
        return {0.5, 0.86};
    case Biome::meadow:
    case Biome::cherry:
    case Biome::autumn:
        break;
    }
    return {0.77, 0.93};
}

std::string spriteKey(Biome biome, bool lit)
{
    std::string key(biome.rawValue());
    key += lit ? "-true" : "-false";
    return key;
}

std::unordered_map<std::string, PixelCanvas>& spriteCache()
{
    static std::unordered_map<std::string, PixelCanvas> cache;
    return cache;
}

std::unordered_map<Biome, std::vector<Cell>>& cellCache()
{
    static std::unordered_map<Biome, std::vector<Cell>> cache;
    return cache;
}

const PixelCanvas& sprite(Biome biome, bool lit)
{
    auto& cache = spriteCache();
    const std::string key = spriteKey(biome, lit);
    if (const auto it = cache.find(key); it != cache.end())
        return it->second;
    const auto paint = [&] {
        switch (static_cast<Biome::Case>(biome)) {
        case Biome::snow:
            return HouseArt::igloo(lit);
        case Biome::desert:
            return HouseArt::adobe(lit);
        case Biome::jungle:
            return HouseArt::temple(lit);
        case Biome::glowshroom:
            return HouseArt::mushroomHouse(lit);
        case Biome::crystal:
            return HouseArt::spire(lit);
        case Biome::sky:
            return HouseArt::lighthouse(lit);
        case Biome::meadow:
        case Biome::cherry:
        case Biome::autumn:
            break;
        }
        return HouseArt::cottage(biome, lit);
    };
    return cache.emplace(key, paint()).first->second;
}

const std::vector<Cell>& cells(Biome biome)
{
    auto& cache = cellCache();
    if (const auto it = cache.find(biome); it != cache.end())
        return it->second;
    const PixelCanvas& house = sprite(biome, false);
    std::vector<Cell> list;
    const int rows = (house.h() + 4) / 5;
    const int columns = (house.w() + 4) / 5;
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column) {
            bool painted = false;
            for (int y = row * 5; y < row * 5 + 5 && !painted; ++y)
                for (int x = column * 5; x < column * 5 + 5 && !painted; ++x)
                    painted = house.get(x, y).has_value();
            if (painted)
                list.push_back({column, row, '#'});
        }
    return cache.emplace(biome, std::move(list)).first->second;
}

void overgrow(PixelCanvas& c, int stage, std::uint64_t seed)
{
    if (stage < 1)
        return;
    const int w = c.w();
    const int h = c.h();
    ArtRNG rng(seed + 404);
    const auto opaque = [&](int x, int y) { return c.get(x, y).has_value(); };

    constexpr std::uint32_t darkMoss = 0x4F8A3A;
    const long long attempts = static_cast<long long>(stage) * (static_cast<long long>(w) * h / 10);
    for (long long a = 0; a < attempts; ++a) {
        const int x = ArtMath::truncate(rng.next() * w);
        const int y = ArtMath::truncate(rng.next() * h);
        if (!opaque(x, y))
            continue;
        const bool inner = opaque(x, y + 1) && x > 0 && opaque(x - 1, y) && x + 1 < w && opaque(x + 1, y);
        if (inner)
            continue;
        c.set(x, y, rng.next() < 0.5 ? 0x5E9E46 : 0x7DBE52);
        if (opaque(x + 1, y))
            c.set(x + 1, y, darkMoss);
        if (y > 0 && opaque(x, y - 1) && rng.next() < 0.5)
            c.set(x, y - 1, darkMoss);
    }

    if (stage >= 2)
        for (int vine = 0; vine < stage * 2; ++vine) {
            int x = ArtMath::truncate(rng.next() * w);
            const int length = ArtMath::truncate(rng.next() * ((stage * 0.17 + 0.3) * h - 4) + 4);
            for (int j = 0; j < length; ++j) {
                if (j < h && opaque(x, j))
                    c.set(x, j, 0x3E7A34);
                if (j % 2 == 0) {
                    const int leafX = j % 4 == 0 ? x - 1 : x + 1;
                    if (opaque(leafX, j))
                        c.set(leafX, j, 0x7DBE52);
                }
                if (rng.next() < 0.25)
                    x += rng.next() < 0.5 ? -1 : 1;
            }
        }

    if (stage >= 3 && w > 2) {
        constexpr std::uint32_t flowers[] = {0xFF8FB1, 0xFFE45C, 0xFFFFFF, 0xB98CFF};
        for (int x = 1; x <= w - 2; ++x) {
            if (rng.next() >= 0.3)
                continue;
            int top = -1;
            for (int y = h - 1; y >= 1 && top < 0; --y)
                if (opaque(x, y))
                    top = y;
            if (top < 0 || top >= h - 1)
                continue;
            c.set(x, top + 1, flowers[ArtMath::truncate(rng.next() * 3.99)]);
            if (rng.next() < 0.5)
                c.set(x, top, 0x5E9E46);
        }
    }

    if (stage >= 4 && h >= 2) {
        const int x = w / 2 + ArtMath::truncate(rng.next() * 8 - 4);
        int top = -1;
        if (x >= 0 && x < w)
            for (int y = h - 1; y >= 1 && top < 0; --y)
                if (opaque(x, y))
                    top = y;
        if (top >= 0 && top + 5 < h) {
            c.rect(x, top + 1, 1, 3, 0x6B4428);
            c.blob(x + 0.5, top + 5, 3.2, 2.2, 0x5E9E46, 0x8BD66A, 0x3E7A34);
        }
    }
}

void dressForSeason(PixelCanvas& c, int month, std::uint64_t seed)
{
    const int w = c.w();
    const int h = c.h();
    if (w == 0 || month < 1 || month > 12 || (month >= 6 && month <= 8))
        return;
    ArtRNG rng(seed + 77);
    for (int x = 0; x < w; ++x)
        for (int y = h - 2; y >= 0; --y) {
            if (!c.get(x, y) || c.get(x, y + 1))
                continue;
            if (month >= 3 && month <= 5) {
                if (rng.next() < 0.22)
                    c.set(x, y + 1, rng.next() < 0.6 ? 0xFFB6D9 : 0xFFFFFF);
            } else if (month >= 9 && month <= 11) {
                constexpr std::uint32_t leaves[] = {0xE8862C, 0xC2562C, 0xF2C94C};
                if (rng.next() < 0.2)
                    c.set(x, y + 1, leaves[ArtMath::truncate(rng.next() * 2.99)]);
            } else {
                c.set(x, y + 1, 0xFFFFFF);
                if (rng.next() < 0.5 && y + 2 < h)
                    c.set(x, y + 2, 0xEAF4FF);
            }
        }
}

std::shared_ptr<const Image> image(Biome biome, int blocks, bool night, int overgrowth, std::uint64_t seed,
                                   std::optional<int> month)
{
    const auto& list = cells(biome);
    const auto total = static_cast<long long>(list.size());
    const long long n = std::min<long long>(total, blocks);
    if (n < 1)
        return nullptr;
    const bool complete = blocks >= total;
    PixelCanvas canvas = sprite(biome, night && complete);
    if (!complete)
        for (auto it = list.begin() + n; it != list.end(); ++it)
            for (int y = it->row * 5; y < it->row * 5 + 5; ++y)
                for (int x = it->column * 5; x < it->column * 5 + 5; ++x)
                    if (x < canvas.w() && y < canvas.h())
                        canvas.px()[static_cast<std::size_t>((canvas.h() - 1 - y) * canvas.w() + x)].reset();
    if (overgrowth > 0)
        overgrow(canvas, overgrowth, seed);
    if (month)
        dressForSeason(canvas, *month, seed);
    return canvas.image();
}

}  // namespace BuildArt
