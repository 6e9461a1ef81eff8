#include "EcoArt.h"

#include "PropArt.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace EcoArt {

namespace {

// A keepsake painter may ask for a sprite from its worker while the overlay
// draws: the cache is locked, the painting itself is not (painting the same
// key twice gives the same picture; the first one stored is kept).
struct EcoCache {
    std::mutex lock;
    std::unordered_map<std::string, std::shared_ptr<const Image>> pictures;
};

EcoCache& ecoCache()
{
    static EcoCache cache;
    return cache;
}

std::shared_ptr<const Image> cached(const std::string& key, const auto& paint)
{
    auto& cache = ecoCache();
    {
        const std::lock_guard guard(cache.lock);
        if (const auto it = cache.pictures.find(key); it != cache.pictures.end())
            return it->second;
    }
    std::shared_ptr<const Image> picture = paint();
    const std::lock_guard guard(cache.lock);
    return cache.pictures.emplace(key, std::move(picture)).first->second;
}

std::shared_ptr<const Image> fromRows(const std::vector<std::string>& rows, std::span<const PaletteEntry> palette)
{
    std::vector<std::string_view> views(rows.begin(), rows.end());
    return PropArt::image(std::span<const std::string_view>(views), palette);
}

}  // namespace

std::shared_ptr<const Image> critter(CritterKind kind, std::int64_t frame)
{
    const char* const names[] = {"ladybug", "bee", "snail"};
    return cached(names[static_cast<int>(kind)] + std::to_string(frame), [&] {
        std::vector<std::string> rows;
        switch (kind) {
        case CritterKind::ladybug: {
            rows = {frame == 2 ? ".ww..ww.." : frame >= 3 ? "..ww.ww.." : ".........", "..rrrr...", ".rhrkrkk.",
                    "rrkrrrkwk", ".rrrkrkk.", frame % 2 == 0 ? ".k.k.k..." : "k.k.k...."};
            static constexpr PaletteEntry palette[] = {
                {"r", 0xE0453A}, {"h", 0xFF8A7A}, {"k", 0x2B2620}, {"w", 0xEAF4FF}};
            return fromRows(rows, palette);
        }
        case CritterKind::bee: {
            rows = {frame == 0 ? "...ww.ww." : "..www.ww.", "....wwww.", ".yykyykyk", "kyykyykwk", ".yykyyky.",
                    "..k...k.."};
            static constexpr PaletteEntry palette[] = {{"y", 0xFFD84A}, {"k", 0x3A2E22}, {"w", 0xEAF4FF}};
            return fromRows(rows, palette);
        }
        case CritterKind::snail:
            break;
        }
        // The snail: mid-crawl its foot stretches to 11 and the shell and
        // head step one pixel ahead; resting, it leans its eye stalks back.
        const int stretch = frame == 1 || frame == 2 ? 1 : 0;
        const bool leaning = frame >= 5;
        rows = {leaning ? "......k..k" : ".......k.k", leaning ? "......b..b" : ".......b.b", "..sss...bb",
                ".sSSss..bb", "sSsSsss.bb", "sSSSss.bbb", std::string(static_cast<std::size_t>(10 + stretch), 'b')};
        if (stretch > 0)
            for (auto& row : rows)
                if (row.front() != 'b')
                    row.insert(row.begin(), '.');
        static constexpr PaletteEntry palette[] = {{"s", 0xC98B4A}, {"S", 0x8A5A35}, {"b", 0xB9C98A}, {"k", 0x2B2620}};
        return fromRows(rows, palette);
    });
}

std::shared_ptr<const Image> bird(std::int64_t frame)
{
    return cached("bird" + std::to_string(frame), [&] {
        static const std::array<std::array<const char*, 7>, 4> frames{{
            {"...BB......", "...BBB.bbb.", "bb..BBbbkbo", ".bbbbbbrrr.", "...bbbrrr..", "...........", "..........."},
            {"...........", ".......bbb.", "bb..bbbbkbo", ".bbbbbbrrr.", "...BBBrrr..", "...BBB.....", "....B......"},
            {"......bbb..", ".....bbkbbo", "bb..bbbbbb.", ".bbbbbbrrr.", "..bBBBbrrr.", "...bBBrrr..", "....l..l..."},
            {"...........", "......bbb..", "bb..bbbkbbo", ".bbbbbbrrr.", "..bBBBbrrr.", "...bBBrrr..", "....l..l..."},
        }};
        const auto& chosen = frames[static_cast<std::size_t>(std::clamp<std::int64_t>(frame, 0, 3))];
        const std::vector<std::string> rows(chosen.begin(), chosen.end());
        static constexpr PaletteEntry palette[] = {{"b", 0x8A6A4A}, {"B", 0x5E4630}, {"r", 0xE07A4A},
                                                   {"k", 0x1E1A16}, {"o", 0xF2B640}, {"l", 0x6B4A2A}};
        return fromRows(rows, palette);
    });
}

const std::shared_ptr<const Image>& feather()
{
    static const auto picture = PropArt::image({".b", "bB", "bB", "b."}, {{"b", 0xA88664}, {"B", 0x6B4A2A}});
    return picture;
}

const std::shared_ptr<const Image>& basket()
{
    static const auto picture = PropArt::image(
        {"w..........w", "Wc........cW", "wWwWwWwWwWwW", "WwWwWwWwWwWw", "wWwWwWwWwWwW", ".WwWwWwWwWw."},
        {{"w", 0xC9A15A}, {"W", 0x9C7840}, {"c", 0x6B4428}});
    return picture;
}

std::shared_ptr<const Image> pantry(std::int64_t fill)
{
    return cached("pantry" + std::to_string(fill), [&] {
        std::vector<std::string> rows{"....s....", "..ccccc..", ".cCcCcCc.", "ccccccccc", ".wWwWwWw.", ".wWoooWw.",
                                      ".wooooow.", ".wooooow.", "..wWwWw..", "...wWw...", "....w...."};
        static constexpr std::array<std::array<int, 2>, 13> slots{{{7, 2}, {7, 3}, {7, 4}, {7, 5}, {7, 6},
                                                                   {6, 2}, {6, 3}, {6, 4}, {6, 5}, {6, 6},
                                                                   {5, 3}, {5, 4}, {5, 5}}};
        static constexpr std::array<char, 6> items{'r', 'y', 'a', 'p', 'r', 'm'};
        const double portions = static_cast<double>(std::clamp<std::int64_t>(fill, 0, 6));
        const auto n = static_cast<int>(std::round(portions * 13 / 6));
        for (int k = 0; k < n; ++k) {
            const auto [r, c] = slots[static_cast<std::size_t>(k)];
            rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] = items[static_cast<std::size_t>((r + 5 * k) % 6)];
        }
        static constexpr PaletteEntry palette[] = {{"s", 0x6B4428}, {"c", 0x8A5A35}, {"C", 0xA9743F}, {"w", 0xC9A15A},
                                                   {"W", 0x9C7840}, {"o", 0x3A2614}, {"r", 0xD9443A}, {"y", 0xF2D27A},
                                                   {"a", 0x9E6A3A}, {"p", 0x7B4FB0}, {"m", 0xF2E6D0}};
        return fromRows(rows, palette);
    });
}

std::shared_ptr<const Image> barrel(std::int64_t level, bool night)
{
    return cached("barrel" + std::to_string(level) + (night ? "true" : "false"), [&] {
        std::vector<std::string> rows;
        if (level == 3)
            rows.push_back("..L..L..");
        rows.push_back(".hhhhhh.");
        if (level == 1)
            rows.push_back("hoqqqqoh");
        else
            rows.push_back("h" + std::string(6, level == 0 ? 'o' : level == 3 ? 'L' : 'q') + "h");
        for (const char* r : {"bBbBbBbB", "HHHHHHHH", "bBbBbBbB", "bBbBbBbB", "HHHHHHHH", ".bBbBbB."})
            rows.emplace_back(r);
        const PaletteEntry palette[] = {{"h", 0x4A3220}, {"H", 0x5E5A52}, {"b", 0x8A5A35}, {"B", 0x9E6A3A},
                                        {"o", 0x2A1A10}, {"q", night ? 0x3E6A8Cu : 0x5BA7D9u},
                                        {"L", night ? 0x6E9CC0u : 0x9FD8F5u}};
        return fromRows(rows, palette);
    });
}

std::shared_ptr<const Image> log(std::int64_t month)
{
    return cached("log" + std::to_string(month), [&] {
        std::vector<PropArt::PixelRow> grid(19, PropArt::PixelRow(32));
        const auto set = [&grid](int row, int col, std::uint32_t colour) {
            grid[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)] = colour;
        };
        // Bark with its grain.
        for (int c = 0; c <= 14; ++c) {
            const std::uint32_t base = c <= 2 ? 0xA27A55 : c <= 7 ? 0x84603F : c <= 11 ? 0x654630 : 0x4A3222;
            const std::uint32_t grain = c < 8 ? 0x654630 : 0x4A3222;
            for (int i = 0; i <= 27; ++i) {
                const bool plain = c == 0 || c == 1 || c == 14;
                const bool grained = !plain && c % 3 != 0 && (i + 4 + (7 * c % 11)) % 12 <= 3;
                set(c + 4, i + 4, grained ? grain : base);
            }
        }
        // The cut end, with its hollow.
        for (int d = 0; d <= 14; ++d) {
            const double e = std::pow((d + 0.5 - 7.5) / 7.5, 2);
            for (int i = 0; i <= 10; ++i) {
                const double f = std::pow((i + 0.5 - 5) / 5.2, 2) + e;
                if (f > 1)
                    continue;
                set(d + 4, i,
                    f < 0.38   ? 0x24170C
                    : f < 0.55 ? 0x3B2715
                    : f < 0.7  ? 0x9E7146
                    : f < 0.86 ? 0xC99C66
                               : 0xE2BE8A);
            }
        }
        // Moss along the top, with a strand hanging here and there.
        std::uint32_t x = 0x9E3779B9u;
        const auto advance = [&x] {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            return x;
        };
        for (int col = 3; col <= 31; ++col) {
            advance();
            const int start = 4 - static_cast<int>(x % 3);
            for (int row = start; row <= 5; ++row) {
                if (row == 5) {
                    set(row, col, 0x3E8A3A);
                } else {
                    advance();
                    set(row, col, x % 5 == 0 ? 0x9BDB6E : 0x6CC04A);
                }
            }
            advance();
            if (x % 6 == 0) {
                advance();
                const int last = 7 + static_cast<int>(x % 4);
                for (int row = 6; row <= last; ++row)
                    set(row, col, row == last ? 0x3E8A3A : 0x6CC04A);
            }
        }
        // Mushrooms.
        const bool autumn = month >= 9 && month <= 11;
        const std::uint32_t cap = autumn ? 0xC8642E : 0xE0453A;
        set(2, 19, 0xEFE3C8);
        for (int col = 17; col <= 21; ++col)
            set(1, col, cap);
        for (int col = 18; col <= 20; ++col)
            set(0, col, cap);
        set(1, 18, 0xFFF4E0);
        set(0, 20, 0xFFF4E0);
        set(2, 26, 0xEFE3C8);
        for (int col = 25; col <= 27; ++col)
            set(1, col, cap);
        set(0, 26, cap);
        return PropArt::image(std::span<const PropArt::PixelRow>(grid));
    });
}

}  // namespace EcoArt
