#include "BuildArt.h"

namespace BuildArt {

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

}  // namespace BuildArt
