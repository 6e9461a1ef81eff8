#include "SproutArt.h"

#include "CanvasRows.h"

#include <array>
#include <string>
#include <unordered_map>
#include <vector>

namespace SproutArt {

namespace {

constexpr std::uint32_t sproutStem = 0x5E9E46;
constexpr std::uint32_t sproutLeaf = 0x8BD66A;
constexpr std::uint32_t sproutDarkLeaf = 0x3F7A34;
constexpr std::uint32_t sproutWhite = 0xFFFFFF;

using SproutRows = std::array<std::string_view, 11>;

constexpr SproutRows sproutSeedling{".........", ".........", ".........", ".........", ".........", ".........",
                                    ".........", ".........", "...lgl...", "....g....", "....g...."};

struct SproutForms {
    SproutRows growing;
    SproutRows ripe;
};

const SproutForms& sproutForms(Kind kind)
{
    static const std::array<SproutForms, 5> forms{{
        {{".........", ".........", ".........", "....b....", "...glg...", "....g....", "....g.l..", "..l.gl...",
          "...lg....", "....g....", "....g...."},
         {".........", "...xxx...", "..xyoyx..", "..xxkxx..", "....x....", "....g....", "....g.l..", "..l.gl...",
          "...lg....", "....g....", "....g...."}},
        {{".........", ".........", ".........", ".........", ".........", ".........", ".........", "....p....",
          "...rrr...", "....s....", "..l.s.l.."},
         {".........", ".........", ".........", ".........", "...ppp...", "..rrrxr..", ".rxrrrrr.", ".rrrrrxr.",
          "...sss...", "...sst..l", "l..sss.l."}},
        {{".........", ".........", ".........", "..l...l..", ".lg.l.gl.", "...glg...", "..u.gvu..", "..v.g.v..",
          "...vg....", "....g....", "....g...."},
         {".........", ".........", ".........", "..l...l..", ".lg.l.gl.", "...glg...", "..m.gnm..", "..nrg.n..",
          "...ngr...", "....g....", "....g...."}},
        {{".........", "....h....", "..fffff..", "...fff...", "....g....", "....g....", "....g....", "....g....",
          "....gl...", "..llg.l..", ".d..g..d."},
         {"...xxx...", "..xeeex..", ".x.ece.x.", ".xxeeexx.", "....x....", "....g....", "....g....", "....g....",
          "....gl...", "..llg.l..", ".d..g..d."}},
        {{".........", "....T....", "...TTT...", "...TTT...", "....g....", "....g.l..", "....gl...", "..l.g....",
          "...lg....", "....g....", "....g...."},
         {"....T....", "..T.T.T..", ".T.TxT.T.", "...T.T...", "....g....", "....g.l..", "....gl...", "..l.g....",
          "...lg....", "....g....", "....g...."}},
    }};
    return forms[static_cast<std::size_t>(kind)];
}

void sproutLay(PixelCanvas& canvas, const SproutRows& rows, std::span<const PaletteEntry> palette)
{
    const PixelCanvas laid = CanvasRows::canvas(std::span(rows.data(), rows.size()), palette);
    for (int y = 0; y < laid.h(); ++y)
        for (int x = 0; x < laid.w(); ++x)
            if (const auto cell = laid.get(x, y))
                canvas.set(x, y, *cell);
}

// One kind's growing or ripe plant on a 9 × 11 canvas.
void draw(Kind kind, bool ripe, std::uint32_t tint, PixelCanvas& canvas)
{
    const std::array<PaletteEntry, 21> palette{{
        {"g", sproutStem},  {"l", sproutLeaf},  {"d", sproutDarkLeaf}, {"x", sproutWhite}, {"b", 0xF2E6B0},
        {"y", 0xF2C94C},    {"o", 0xF5B82E},    {"k", 0xE0A030},       {"p", 0xEE7A6A},    {"r", 0xD9534F},
        {"s", 0xF2E6D0},    {"t", 0xD8C8AE},    {"u", 0xC4E39A},       {"v", 0x9CCB6A},    {"m", 0x9A84E8},
        {"n", 0x6A4FC8},    {"h", 0xF5D75A},    {"f", 0xF5C431},       {"e", 0xE8E4DA},    {"c", 0xC9C2B0},
        {"T", tint},
    }};
    const SproutForms& forms = sproutForms(kind);
    sproutLay(canvas, ripe ? forms.ripe : forms.growing, palette);
}

// The night colour of a pixel: red, green and blue dimmed unevenly, toward blue.
std::uint32_t dimmed(std::uint32_t c)
{
    const auto r = static_cast<std::uint32_t>(static_cast<double>((c >> 16) & 0xFF) * 0.72);
    const auto g = static_cast<std::uint32_t>(static_cast<double>((c >> 8) & 0xFF) * 0.74);
    const auto b = static_cast<std::uint32_t>(static_cast<double>(c & 0xFF) * 0.85);
    return (r << 16) | (g << 8) | b;
}

std::unordered_map<std::string, std::shared_ptr<const Image>>& sproutCache()
{
    static std::unordered_map<std::string, std::shared_ptr<const Image>> cache;
    return cache;
}

std::shared_ptr<const Image> sproutRowsImage(std::initializer_list<std::string_view> rows,
                                            std::initializer_list<PaletteEntry> palette, std::optional<double> outline)
{
    PixelCanvas canvas = CanvasRows::canvas(std::span(rows.begin(), rows.size()), std::span(palette.begin(), palette.size()));
    if (outline)
        canvas.outline(*outline);
    return canvas.image();
}

}  // namespace

std::string_view name(Kind kind)
{
    switch (kind) {
    case Kind::daisy: return "daisy";
    case Kind::mushroom: return "mushroom";
    case Kind::berries: return "berries";
    case Kind::dandelion: return "dandelion";
    case Kind::friendBloom: return "friendBloom";
    }
    return "daisy";
}

std::optional<Kind> parseKind(std::string_view raw)
{
    for (Kind k : {Kind::daisy, Kind::mushroom, Kind::berries, Kind::dandelion, Kind::friendBloom})
        if (name(k) == raw)
            return k;
    return std::nullopt;
}

std::shared_ptr<const Image> image(Kind kind, int stage, bool night, std::optional<std::uint32_t> tint)
{
    std::string key{name(kind)};
    key += std::to_string(stage);
    key += night ? "true" : "false";
    key += tint ? std::to_string(*tint) : "0";
    auto& cache = sproutCache();
    if (const auto it = cache.find(key); it != cache.end())
        return it->second;

    PixelCanvas canvas(9, 11);
    if (stage == 0) {
        const std::array<PaletteEntry, 2> seedling{{{"g", sproutStem}, {"l", sproutLeaf}}};
        sproutLay(canvas, sproutSeedling, seedling);
    } else {
        draw(kind, stage == 2, tint.value_or(0xFF8FB1), canvas);
    }
    // White petals and spots would turn grey under a dark rim.
    CanvasRows::outlineKeepingWhite(canvas, 0.66);
    if (night)
        for (auto& cell : canvas.px())
            if (cell)
                cell = *cell == sproutWhite ? 0xD8DCE8 : dimmed(*cell);
    auto picture = canvas.image();
    cache.emplace(std::move(key), picture);
    return picture;
}

std::shared_ptr<const Image> winFlag(int n)
{
    const std::string key = "flag" + std::to_string(n);
    auto& cache = sproutCache();
    if (const auto it = cache.find(key); it != cache.end())
        return it->second;
    static constexpr std::array<std::uint32_t, 5> cloths{0xE8574A, 0xF5B82E, 0x5FB8FF, 0xB98CFF, 0xFF8FB1};
    const std::uint32_t cloth = cloths[static_cast<std::size_t>(((n % 5) + 5) % 5)];
    PixelCanvas canvas(5, 7);
    canvas.vspan(0, 0, 6, 0x6B4428);
    canvas.hspan(1, 4, 5, cloth);
    canvas.hspan(1, 3, 4, cloth);
    canvas.set(1, 3, PixelCanvas::darken(cloth, 0.8));
    canvas.outline(0.6);
    auto picture = canvas.image();
    cache.emplace(key, picture);
    return picture;
}

const std::shared_ptr<const Image>& duck()
{
    static const auto picture = sproutRowsImage({"...yy.", "...yeb", ".yyyy.", "yyyyy.", "sssss."},
                                                {{"y", 0xFFD94A}, {"e", 0x2B2620}, {"b", 0xF29A2E}, {"s", 0xE8B830}}, 0.6);
    return picture;
}

const std::shared_ptr<const Image>& picnic()
{
    static const auto picture = sproutRowsImage(
        {".................hhh....", "................h...h...", "................mmmmm...", ".....oa..g......kkkkk...",
         "ccrrccrrccrrccrrccrrccrr", "rrccrrccrrccrrccrrccrrcc"},
        {{"c", 0xF6EFDF},
         {"r", 0xE8574A},
         {"o", 0xF5B82E},
         {"a", 0xC0503C},
         {"g", 0x6CC04A},
         {"k", 0xC9A15A},
         {"m", 0xA88445},
         {"h", 0x8A5A35}},
        0.6);
    return picture;
}

const std::shared_ptr<const Image>& foldedBlanket()
{
    static const auto picture = sproutRowsImage({"bbbbbbbb", "cllcllcl", "bbbbbbbb"},
                                                {{"b", 0x7A8BC8}, {"l", 0x9AA8E0}, {"c", 0xF6EFDF}}, 0.6);
    return picture;
}

const std::shared_ptr<const Image>& seed()
{
    static const auto picture = sproutRowsImage({".x.", "xcx", ".s.", ".k."},
                                                {{"x", 0xFFFFFF}, {"c", 0xF4F0E8}, {"s", 0xD9D2C5}, {"k", 0x9C8F78}},
                                                std::nullopt);
    return picture;
}

}  // namespace SproutArt
