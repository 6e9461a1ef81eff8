#include "ToolPropArt.h"

#include "CanvasRows.h"
#include "PropArt.h"

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace ToolPropArt {

namespace {

using SpriteCache = std::unordered_map<std::string, std::shared_ptr<const Image>>;

// Props and seedlings keep apart, so that no prop name can ever fetch a seedling.
SpriteCache& propCache()
{
    static SpriteCache cache;
    return cache;
}

SpriteCache& seedlingCache()
{
    static SpriteCache cache;
    return cache;
}

constexpr PaletteEntry toolColours[] = {
    {"r", 0xC0503C}, {"c", 0xF6EFDF}, {"s", 0x8A2E22}, {"k", 0xB8AA8C}, {"h", 0xDFF4FF}, {"b", 0x9FD8F0},
    {"m", 0xB8B6AE}, {"w", 0x8A5A35}, {"d", 0x6B4428}, {"a", 0xB07A44}, {"j", 0xD9A066}, {"n", 0xB8C2CC},
    {"i", 0xE4ECF2}, {"l", 0x8BD66A}, {"t", 0x6CC04A}, {"g", 0x4F9A3E}, {"f", 0xC9A15A}, {"q", 0x8A7458}};

struct HeldProp {
    std::string_view name;
    std::vector<std::string_view> rows;
};

std::span<const HeldProp> heldProps()
{
    static const HeldProp props[] = {
        {"book", {"rccsccr", "rkkskkr", "rkksccr", "rccsccr", "rrrsrrr"}},
        {"magnifier", {"..hhb.", ".hhbbb", ".hbbbb", "..bbbm", ".w.b..", "d....."}},
        {"telescope", {"......ab", "...aaajb", "wwwjjj..", "aaa.....", "..d....."}},
        {"trowel", {".nn.", "nnnn", "ninn", "nnnn", ".dd.", ".ww.", ".ww.", ".ww."}},
        {"clover", {"lt.tl", "..g..", "lt.tl", "..g..", "..g..", "..g.."}},
        {"list", {"fffff", "ccccc", "ctqqc", "ccccc", "ctqqc", "ccccc", "fffff"}},
    };
    return props;
}

}  // namespace

std::shared_ptr<const Image> image(std::string_view name)
{
    if (name == "lantern")
        return PropArt::lantern();  // the glowing work prop itself, without a rim
    auto& cache = propCache();
    if (auto it = cache.find(std::string(name)); it != cache.end())
        return it->second;
    for (const HeldProp& prop : heldProps())
        if (prop.name == name) {
            PixelCanvas canvas =
                CanvasRows::canvas(prop.rows, toolColours);
            canvas.outline(0.6);
            auto sprite = canvas.image();
            cache.emplace(std::string(name), sprite);
            return sprite;
        }
    return nullptr;
}

const std::shared_ptr<const Image>& crown()
{
    static const std::shared_ptr<const Image> sprite = [] {
        constexpr std::uint32_t flowers[] = {0xFF8FB1, 0xFFE45C, 0xFFFFFF, 0xB98CFF, 0xFF8FB1};
        PixelCanvas canvas(9, 3);
        for (int x = 0; x < 9; ++x)
            canvas.set(x, 0, x % 2 == 0 ? 0x5E9E46 : 0x6CC04A);
        for (int f = 0; f < 5; ++f)
            canvas.vspan(2 * f, 1, 2, flowers[f]);
        canvas.set(4, 1, 0xFFE45C);  // the white middle flower stands on a yellow heart
        CanvasRows::outlineKeepingWhite(canvas, 0.6);
        return canvas.image();
    }();
    return sprite;
}

std::shared_ptr<const Image> seedling(int frame, bool leaf)
{
    const std::string key = "seed" + std::to_string(frame) + (leaf ? "true" : "false");
    auto& cache = seedlingCache();
    if (auto it = cache.find(key); it != cache.end())
        return it->second;
    const int lift = frame == 1 ? 1 : 0;
    PixelCanvas canvas(7, 9);
    canvas.blob(3, 2.6 + lift, 2.4, 2.2, 0x8BD66A, 0xB0E37A, 0x5E9E46);
    canvas.set(2, 3 + lift, 0x2B2620);  // eyes
    canvas.set(4, 3 + lift, 0x2B2620);
    canvas.set(3, 5 + lift, 0x5E9E46);  // neck
    for (int x : {1, 2, 4})
        canvas.set(x, 6 + lift, 0x7CCF56);  // sprout leaves
    const auto [leftFoot, rightFoot] = frame == 0 ? std::pair{1, 5} : std::pair{2, 4};
    canvas.set(leftFoot, 0, 0x5E9E46);
    canvas.set(rightFoot, 0, 0x5E9E46);
    if (leaf) {
        canvas.set(5, 6 + lift, 0x4F9A3E);
        canvas.set(5, 7 + lift, 0x6CC04A);
        canvas.set(6, 7 + lift, 0x6CC04A);
        canvas.set(6, 8, 0x8BD66A);  // the tip, in every frame
    }
    canvas.outline(0.6);
    auto sprite = canvas.image();
    cache.emplace(key, sprite);
    return sprite;
}

}  // namespace ToolPropArt
