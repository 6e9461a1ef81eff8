#include "PorchArt.h"

#include "PropArt.h"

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

}  // namespace PorchArt
