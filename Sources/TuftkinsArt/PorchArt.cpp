#include "PorchArt.h"

#include "PropArt.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <unordered_map>

namespace PorchArt {

namespace {

// Every parameterised porch picture, by a key that starts with its painter's name.
std::unordered_map<std::string, std::shared_ptr<const Image>>& porchCache()
{
    static std::unordered_map<std::string, std::shared_ptr<const Image>> cache;
    return cache;
}

std::shared_ptr<const Image> porchCropPicture(std::string_view name)
{
    static constexpr PaletteEntry crops[] = {
        {"l", 0x8BD66A}, {"o", 0xF28A2E}, {"O", 0xF2B060}, {"r", 0xD9443A}, {"R", 0xF07A6A},
        {"w", 0xF2E6D0}, {"p", 0x6CC04A}, {"P", 0xB5F27A}, {"s", 0x3E7A34},
    };
    const auto rows = [&](std::initializer_list<std::string_view> r) {
        return PropArt::image(std::span(r.begin(), r.size()), crops);
    };
    if (name == "carrot")
        return rows({".l.l", "..l.", ".oo.", ".oO.", "..o.", "..o."});
    if (name == "radish")
        return rows({".l.l", "..l.", ".rr.", "rrRr", ".rr.", "..w."});
    if (name == "peas")
        return rows({"...s", ".pps", "pPPp", ".pp."});
    if (name == "strawberry")
        return rows({".ll.", "rrrr", "rRrr", ".rr.", "..r."});
    if (name == "pumpkin")
        return rows({"..s.", ".ooo.", "oOoOo", "oOoOo", ".ooo."});
    if (name == "tomato")
        return rows({".ll.", "rrrr", "rRrr", "rrrr", ".rr."});
    if (name == "broom")
        return PropArt::image({"..s", "..s", ".s.", ".s.", "yyy", "yYy", "y.y"},
                              {{"s", 0x8A5A35}, {"y", 0xD9B45A}, {"Y", 0xB8923E}});
    return nullptr;
}

}  // namespace

std::shared_ptr<const Image> crop(std::string_view name)
{
    std::string key = "crop";
    key += name;
    auto& cache = porchCache();
    if (const auto it = cache.find(key); it != cache.end())
        return it->second;
    auto picture = porchCropPicture(name);
    // A name that is no crop leaves no entry, so unknown names cannot grow the cache.
    if (picture)
        cache.emplace(std::move(key), picture);
    return picture;
}


namespace {

std::shared_ptr<const Image> cached(const std::string& key, const auto& paint)
{
    auto& cache = porchCache();
    if (const auto it = cache.find(key); it != cache.end())
        return it->second;
    auto picture = paint();
    if (picture)
        cache.emplace(key, picture);
    return picture;
}

std::string flagText(bool b)
{
    return b ? "true" : "false";
}

// The roof line of the home's dome at column x.
int roofTop(int x)
{
    const double e = (x + 0.5 - 11) / 12;
    return static_cast<int>(std::floor(4.6 * std::sqrt(1 - e * e) + 19));
}

constexpr std::uint32_t snowWhite = 0xF4F8FF, snowShade = 0xC8D4E6;

void paintSnow(PixelCanvas& c, std::int64_t snow)
{
    for (int x = 0; x <= 22; ++x) {
        const bool shaded = (snow == 1 || snow == 2) && x % 3 == 0;
        c.set(x, roofTop(x) + 1, shaded ? snowShade : snowWhite);
        if (snow >= 2) {
            c.set(x, roofTop(x) + 2, snowWhite);
            c.set(x, roofTop(x), snowWhite);
        }
    }
    c.hspan(14, 17, 26, snowWhite);
    if (snow >= 2) {
        for (int x = 21; x <= 35; ++x) {
            if (snow != 3 && x % 4 == 3)
                continue;
            c.set(x, 2, x % 5 == 0 ? snowShade : snowWhite);
        }
    }
    if (snow >= 3) {
        c.set(1, 14, snowWhite);
        c.set(21, 15, snowWhite);
        c.set(22, 14, snowShade);
        c.set(22, 13, snowShade);
    }
}

void paintLeaves(PixelCanvas& c, std::int64_t leaves)
{
    static constexpr std::array<std::uint32_t, 4> colours{0xE8862E, 0xD9443A, 0xF2C04A, 0xA9643A};
    std::uint32_t s = 795548986u;
    const auto step = [&s] {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return s;
    };
    const auto count = std::clamp<std::int64_t>(leaves, 0, 1000);
    for (std::int64_t i = 0; i < 6 * count; ++i) {
        const int x = static_cast<int>(step() % 23);
        c.set(x, roofTop(x) + 1, colours[step() % 4]);
    }
    for (std::int64_t i = 0; i < 4 * count; ++i) {
        const int x = 20 + static_cast<int>(step() % 15);
        c.set(x, 2, colours[step() % 4]);
    }
    if (leaves > 2)
        for (int x : {23, 24, 30, 31})
            c.set(x, 3, colours[step() % 4]);
}

std::string bedKey(std::span<const BedPlot> plots)
{
    std::string key;
    for (const BedPlot& p : plots) {
        const PlotLook look = plotLook(!p.crop.empty(), p.growth, p.water);
        if (p.crop.empty()) {
            key += "--1";
        } else {
            key += p.crop + std::to_string(look.stage);
            if (look.dry)
                key += "d";
        }
        if (look.wet)
            key += "w";
    }
    return key + "bed";
}

}  // namespace

PlotLook plotLook(bool planted, double growth, double water)
{
    if (!planted)
        return {0, false, water > 0.5};
    return {growth < 0.3 ? 1 : growth < 1 ? 2 : 3, growth < 1 && water < 0.25, water > 0.5};
}

const std::shared_ptr<const Image>& cake()
{
    static const auto picture = PropArt::image({"...f...", "...c...", ".PpPpP.", ".wwwww.", ".PpPpP.", "ddddddd"},
                                               {{"f", 0xFFC845}, {"c", 0xF6EFDF}, {"P", 0xFF8FB1},
                                                {"p", 0xFFB6D9}, {"w", 0xF2E6D0}, {"d", 0xB8C2CC}});
    return picture;
}

const std::shared_ptr<const Image>& hive()
{
    static const auto picture = PropArt::image({"..s..", ".yyy.", "yYyYy", "yyyyy", "YyYyY", "yykyy", ".yyy."},
                                               {{"s", 0x6B4428}, {"y", 0xE0B45A}, {"Y", 0xB8923E}, {"k", 0x3A2614}});
    return picture;
}

std::shared_ptr<const Image> mailbox(bool flag, bool card)
{
    return cached("mail" + flagText(flag) + flagText(card), [&] {
        const std::string slot = card ? "bkwwkkkb" : "bkkkkkkb";
        const std::array<std::string, 8> rows = flag ? std::array<std::string, 8>{"..hhhh.RR", ".hHHHHhRR", "hHHHHHHhp",
                                                                                    "bbbbbbbbp", slot + "p", "bBbBbBbB.",
                                                                                    "bbbbbbbb.", ".bbbbbb.."}
                                                     : std::array<std::string, 8>{"..hhhh...", ".hHHHHh..", "hHHHHHHh.",
                                                                                    "bbbbbbbb.", slot + "R", "bBbBbBbBR",
                                                                                    "bbbbbbbb.", ".bbbbbb.."};
        std::array<std::string_view, 8> views;
        std::transform(rows.begin(), rows.end(), views.begin(), [](const std::string& r) { return std::string_view(r); });
        static constexpr PaletteEntry palette[] = {{"h", 0x6B4428}, {"H", 0x8A5A35}, {"b", 0xA9743F}, {"B", 0x8A5A35},
                                                   {"k", 0x2A1A10}, {"w", 0xF6EFDF}, {"R", 0xE0453A}, {"p", 0x553620}};
        return PropArt::image(std::span<const std::string_view>(views), palette);
    });
}

std::shared_ptr<const Image> season(std::int64_t leaves, std::int64_t snow)
{
    if (leaves < 1 && snow < 1)
        return nullptr;
    return cached("season" + std::to_string(leaves) + "-" + std::to_string(snow), [&] {
        PixelCanvas c(36, 28);
        if (snow >= 1)
            paintSnow(c, snow);
        if (leaves >= 1)
            paintLeaves(c, leaves);
        return c.image();
    });
}

std::shared_ptr<const Image> jar(std::int64_t count, std::int64_t frame, bool night)
{
    // The numbers are kept apart: jar(11, 2) and jar(1, 12) are different pictures.
    return cached("jar" + std::to_string(count) + "-" + std::to_string(frame) + "-" + flagText(night), [&] {
        PixelCanvas c(5, 6);
        c.hspan(1, 3, 5, 0x9C7840);
        c.vspan(0, 1, 4, 0xA9C8D8);
        c.vspan(4, 1, 4, 0xA9C8D8);
        c.hspan(0, 4, 0, 0xA9C8D8);
        c.rect(1, 1, 3, 4, 0x5A7A8A);
        static constexpr std::array<std::array<int, 2>, 5> spots{{{1, 1}, {3, 2}, {2, 3}, {1, 4}, {3, 4}}};
        const auto n = std::clamp<std::int64_t>(count, 0, 5);
        for (std::int64_t i = 0; i < n; ++i) {
            const bool glows = night && (((i + frame) % 3) + 3) % 3 != 0;
            const auto& at = spots[static_cast<std::size_t>(i)];
            c.set(at[0], at[1], glows ? 0xF2FF8A : 0xB8C46A);
        }
        return c.image();
    });
}

std::shared_ptr<const Image> lantern(bool lit)
{
    return cached("lantern" + flagText(lit), [&] {
        return PropArt::image({".ppppp.", ".p...k.", ".p..ccc", ".p..gLg", ".p..gLg", ".p..ccc", ".p.....", ".p.....",
                               ".p.....", "ppp...."},
                              {{"p", 0x6B4428},
                               {"k", 0x3A2A1C},
                               {"c", 0x553620},
                               {"g", lit ? 0xFFC845u : 0x8A7A58u},
                               {"L", lit ? 0xFFF0B8u : 0x9A8A68u}});
    });
}

std::shared_ptr<const Image> pinwheel(std::int64_t frame)
{
    return cached("pin" + std::to_string(frame), [&] {
        static constexpr PaletteEntry palette[] = {{"r", 0xE0453A}, {"R", 0xF06A5A}, {"y", 0xF5B82E}, {"Y", 0xFFE45C},
                                                   {"b", 0x3F8CC9}, {"B", 0x6FB8F0}, {"g", 0x4C8A3A}, {"G", 0x6CC04A},
                                                   {"o", 0x6B4428}, {"s", 0x6B4428}};
        static constexpr std::string_view upright[] = {"...r...", "..rR...", "y..R..b", "yyYoBbb", "y..G..b",
                                                       "...Gg..", "...g...", "...s...", "...s..."};
        static constexpr std::string_view turned[] = {"r.....b", "rR...Bb", ".R...B.", "...o...", ".Y...G.",
                                                      "yY...Gg", "y.....g", "...s...", "...s..."};
        return PropArt::image(frame == 0 ? std::span<const std::string_view>(upright)
                                         : std::span<const std::string_view>(turned),
                              palette);
    });
}

void plant(PixelCanvas& c, int cx, const BedPlot& p)
{
    constexpr std::uint32_t leaf = 0x8BD66A, stem = 0x5E9E46, dryLeaf = 0xB5A04A, dryStem = 0x8A7A3A, pole = 0x8A5A35;
    if (p.crop.empty()) {
        c.set(cx, 1, 0x2A1A10);
        return;
    }
    const bool ripe = p.growth >= 1;
    const bool dry = !ripe && p.water < 0.25;
    if (!ripe && p.growth < 0.3) {
        if (dry) {
            c.set(cx - 1, 2, dryLeaf);
            c.set(cx + 1, 2, dryLeaf);
            c.set(cx, 2, dryStem);
        } else {
            c.set(cx, 2, stem);
            c.set(cx - 1, 3, leaf);
            c.set(cx + 1, 3, leaf);
        }
        return;
    }
    const std::string& k = p.crop;
    const bool poled = k == "peas" || k == "tomato";
    if (dry) {
        if (k == "carrot") {
            c.vspan(cx, 2, 3, dryStem);
            c.set(cx - 1, 3, dryLeaf);
            c.set(cx, 4, dryLeaf);
            c.set(cx + 1, 4, dryLeaf);
        } else if (k == "radish") {
            c.set(cx, 2, dryStem);
            c.set(cx - 1, 3, dryStem);
            c.set(cx + 1, 3, dryLeaf);
        } else if (poled) {
            c.vspan(cx + 1, 2, 6, pole);
            c.vspan(cx, 2, 4, dryStem);
            c.set(cx - 1, 3, dryLeaf);
        } else if (k == "strawberry") {
            c.set(cx - 1, 2, dryLeaf);
            c.set(cx, 2, dryLeaf);
            c.set(cx + 1, 2, dryStem);
        } else if (k == "pumpkin") {
            c.set(cx - 1, 2, dryLeaf);
            c.set(cx + 1, 2, dryLeaf);
            c.set(cx, 3, dryLeaf);
            c.set(cx, 2, dryStem);
        }
        return;
    }
    if (!ripe) {
        if (k == "carrot") {
            c.vspan(cx, 2, 4, stem);
            c.set(cx - 1, 4, leaf);
            c.set(cx, 5, leaf);
            c.set(cx + 1, 5, leaf);
        } else if (k == "radish") {
            c.set(cx, 2, stem);
            c.set(cx - 1, 3, leaf);
            c.set(cx + 1, 3, leaf);
            c.set(cx - 1, 4, stem);
            c.set(cx + 1, 4, leaf);
        } else if (poled) {
            c.vspan(cx + 1, 2, 6, pole);
            c.vspan(cx, 2, 5, stem);
            c.set(cx - 1, 4, leaf);
        } else if (k == "strawberry") {
            c.set(cx - 1, 2, stem);
            c.set(cx + 1, 2, stem);
            c.set(cx, 2, leaf);
            c.set(cx - 1, 3, leaf);
            c.set(cx, 3, leaf);
        } else if (k == "pumpkin") {
            c.hspan(cx - 1, cx + 1, 2, stem);
            c.set(cx - 1, 3, leaf);
            c.set(cx + 1, 3, leaf);
            c.set(cx, 4, leaf);
        }
        return;
    }
    if (k == "carrot") {
        c.set(cx, 1, 0xF28A2E);
        c.set(cx, 2, 0xF2A04A);
        c.vspan(cx, 3, 5, stem);
        c.set(cx - 1, 5, leaf);
        c.set(cx, 6, leaf);
        c.set(cx + 1, 6, leaf);
        c.set(cx - 1, 7, leaf);
    } else if (k == "radish") {
        c.set(cx, 1, 0xF2E6D0);
        c.set(cx - 1, 2, 0xD9443A);
        c.set(cx, 2, 0xE8574A);
        c.set(cx + 1, 2, 0xC0303A);
        c.set(cx, 3, stem);
        c.set(cx - 1, 4, leaf);
        c.set(cx + 1, 4, leaf);
        c.set(cx - 1, 5, stem);
        c.set(cx + 1, 5, leaf);
    } else if (k == "peas") {
        c.vspan(cx + 1, 2, 7, pole);
        c.vspan(cx, 2, 6, stem);
        c.set(cx, 7, leaf);
        c.set(cx - 1, 6, 0xFFFFFF);
        c.set(cx - 1, 3, 0x9BDB6E);
        c.set(cx - 1, 4, 0x9BDB6E);
    } else if (k == "strawberry") {
        c.set(cx - 1, 2, stem);
        c.set(cx + 1, 2, stem);
        c.set(cx, 2, 0xD9343A);
        c.set(cx + 1, 3, 0xE0453A);
        c.set(cx + 1, 4, 0xF06A6A);
        c.set(cx - 1, 3, leaf);
        c.set(cx, 3, leaf);
    } else if (k == "pumpkin") {
        c.hspan(cx - 1, cx + 1, 2, 0xE8862E);
        c.set(cx - 1, 3, 0xF2A04A);
        c.set(cx + 1, 3, 0xF2A04A);
        c.set(cx, 3, 0xD9741E);
        c.set(cx, 4, 0x6B4428);
        c.set(cx - 1, 4, stem);
        c.set(cx + 1, 4, leaf);
    } else if (k == "tomato") {
        c.vspan(cx + 1, 2, 7, pole);
        for (int y : {2, 3, 5, 6})
            c.set(cx, y, stem);
        c.set(cx, 7, leaf);
        c.set(cx - 1, 5, leaf);
        c.set(cx - 1, 4, 0xF06A50);
        c.set(cx, 4, 0xC0303A);
        c.set(cx - 1, 3, 0xE0453A);
    }
}

std::shared_ptr<const Image> bed(std::span<const BedPlot> plots)
{
    return cached(bedKey(plots), [&] {
        PixelCanvas c(11, 8);
        const bool wet = std::any_of(plots.begin(), plots.end(),
                                     [](const BedPlot& p) { return !p.crop.empty() && p.water > 0.5; });
        for (int x = 0; x <= 10; ++x)
            c.set(x, 0, x % 3 == 1 ? 0x553620 : 0x6B4428);
        c.set(0, 1, 0x6B4428);
        c.set(10, 1, 0x6B4428);
        for (int x = 1; x <= 9; ++x)
            c.set(x, 1, x % 2 == 1 ? (wet ? 0x4A3020u : 0x8A6A48u) : (wet ? 0x3A2614u : 0x7A5A3Au));
        const std::size_t drawn = std::min<std::size_t>(plots.size(), 3);
        for (std::size_t i = 0; i < drawn; ++i)
            plant(c, 2 + 3 * static_cast<int>(i), plots[i]);
        c.outline(0.7);
        return c.image();
    });
}

std::string ago(double seconds)
{
    if (!(seconds >= 90))
        return "just now";
    if (seconds < 3600)
        return std::to_string(static_cast<long long>(std::floor(seconds / 60))) + "m ago";
    if (seconds < 86400)
        return std::to_string(static_cast<long long>(std::floor(seconds / 3600))) + "h ago";
    const double days = std::min(std::floor(seconds / 86400), 1e15);
    return std::to_string(static_cast<long long>(days)) + "d ago";
}

}  // namespace PorchArt
