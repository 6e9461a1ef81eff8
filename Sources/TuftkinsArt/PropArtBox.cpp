// The window box of PropArt: the three plants on their soil and the painted
// box under them, painted from and cached by the box's look: the very values
// the picture shows, so no key can leave one out.

#include "PropArt.h"

#include <algorithm>
#include <array>
#include <map>

namespace PropArt {

namespace {

constexpr std::size_t boxCacheLimit = 400;

std::map<BoxLook, std::shared_ptr<const Image>>& boxCache()
{
    static std::map<BoxLook, std::shared_ptr<const Image>> cache;
    return cache;
}

int boxGrowthStage(double growth)
{
    if (growth >= 1)
        return 4;
    if (growth >= 0.6)
        return 3;
    if (growth >= 0.33)
        return 2;
    if (growth >= 0.1)
        return 1;
    return 0;
}

// The least growth of each stage: the plant's rows are drawn from it.
double boxStageGrowth(int stage)
{
    static constexpr std::array<double, 5> from{0, 0.1, 0.33, 0.6, 1};
    return from[static_cast<std::size_t>(std::clamp(stage, 0, 4))];
}

int boxSoilLevel(double water)
{
    return water > 0.55 ? 2 : water > 0.2 ? 1 : 0;
}

std::uint32_t boxSoilColour(int soil)
{
    return soil >= 2 ? 0x4A2E1A : soil == 1 ? 0x6B4428 : 0x9C7048;
}

std::uint32_t boxGoldShade(std::uint32_t colour)
{
    static constexpr std::array<std::uint32_t, 6> gold{0x6E4E10, 0xA8781E, 0xD9A72E, 0xF2CB52, 0xFFE58A, 0xFFF6CF};
    const double r = (colour >> 16) & 0xFF;
    const double g = (colour >> 8) & 0xFF;
    const double b = colour & 0xFF;
    const double L = (0.3 * r + 0.59 * g + 0.11 * b) / 255 * 6;
    return gold[static_cast<std::size_t>(std::min(static_cast<int>(L), 5))];
}

std::optional<std::uint32_t> boxPaletteColour(char glyph)
{
    for (const PaletteEntry& e : G())
        if (!e.glyph.empty() && e.glyph[0] == glyph)
            return e.colour;
    return std::nullopt;
}

}  // namespace

bool isGiant(PlantKind kind)
{
    return kind == PlantKind::giantPumpkin || kind == PlantKind::wishingTree || kind == PlantKind::bonsai;
}

BoxLook boxLook(const BoxSlots& box)
{
    BoxLook look;
    for (std::size_t i = 0; i < box.size(); ++i)
        if (const auto& p = box[i])
            look[i] = BoxPlantLook{p->kind, boxGrowthStage(p->growth), boxSoilLevel(p->water), p->bug, p->golden};
    return look;
}

std::size_t boxCacheSize()
{
    return boxCache().size();
}

std::shared_ptr<const Image> windowBox(const BoxLook& box)
{
    auto& cache = boxCache();
    if (const auto it = cache.find(box); it != cache.end())
        return it->second;

    std::vector<PixelRow> g(32, PixelRow(38));
    const auto put = [&g](int x, int row, std::uint32_t colour) {
        if (x >= 0 && x < 38 && row >= 0 && row < 32)
            g[static_cast<std::size_t>(row)][static_cast<std::size_t>(x)] = colour;
    };
    const std::optional<BoxPlantLook> giant = box[1] && isGiant(box[1]->kind) ? box[1] : std::nullopt;
    for (std::size_t i = 0; i < 3; ++i) {
        const int t = slotCenters[i];
        const int soilFrom = std::max(t - 6, 1);
        const int soilTo = std::min(t + 6, 36);
        if (i != 1 && giant) {
            for (int x = soilFrom; x <= soilTo; ++x)
                put(x, 26, boxSoilColour(giant->soil));
            continue;
        }
        const std::uint32_t soil = box[i] ? boxSoilColour(box[i]->soil) : 0x8A5A35;
        for (int x = soilFrom; x <= soilTo; ++x)
            put(x, 26, soil);
        if (!box[i])
            continue;
        const BoxPlantLook& p = *box[i];
        const TextSprite rows = plantRows(p.kind, boxStageGrowth(p.stage));
        const int n = static_cast<int>(rows.size());
        int x0 = t - 5;
        if (isGiant(p.kind) && p.stage >= 3)
            x0 = rows.empty() ? t - 6 : t - static_cast<int>(rows.front().size()) / 2;
        for (int r = 0; r < n; ++r) {
            const std::string& row = rows[static_cast<std::size_t>(r)];
            for (std::size_t c = 0; c < row.size(); ++c) {
                auto colour = boxPaletteColour(row[c]);
                if (!colour)
                    continue;
                put(x0 + static_cast<int>(c), 26 - n + r, p.golden ? boxGoldShade(*colour) : *colour);
            }
        }
        if (p.bug && t <= 34) {
            const int a = 26 - n + (n < 3 ? 1 : n / 3);
            put(t + 2, a, 0x2B2620);
            put(t + 3, a, 0x9ACD32);
            put(t + 2, a + 1, 0x9ACD32);
        }
    }
    for (int x = 1; x <= 36; ++x)
        put(x, 27, x % 4 == 1 ? 0x8BD66A : 0x5E9E46);
    for (int l = 2; l <= 4; ++l)
        for (int x = 0; x <= 37; ++x)
            put(x, 26 + l, (7 * x + 3 * l) % 11 == 0 ? 0x3E7A34 : 0x5E9E46);
    for (int x = 0; x <= 37; ++x)
        put(x, 31, 0x3E7A34);
    for (const int x : {3, 15, 27, 35})
        put(x, 28, 0xB98CFF);
    for (const int x : {0, 1, 36, 37})
        g[26][static_cast<std::size_t>(x)].reset();

    auto picture = image(g);
    // Bounded: a long session paints many keys, and the whole cache goes at once.
    if (cache.size() > boxCacheLimit)
        cache.clear();
    cache.emplace(box, picture);
    return picture;
}

}  // namespace PropArt
