#pragma once
// A house as the troupe builds it block by block and as it ages: the finished
// house of a biome cut into 5 × 5-pixel blocks, only the blocks laid so far
// shown, overgrown with moss, vines, flowers and a roof tree as it ages and
// dressed for the season. A finished house is asked for on every frame a work
// site is drawn, so each house is painted once per biome and light and kept;
// so is each biome's list of cells.

#include "Biome.h"
#include "PixelCanvas.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace BuildArt {

// One cell of a house plan: its column, its row and the mark that says what goes there.
struct Cell {
    int column = 0;
    int row = 0;
    char mark = '.';
    bool operator==(const Cell&) const = default;
};

// A point of a house's frame as fractions of its width from the left and of its height from the bottom.
struct Fraction {
    double x = 0;
    double y = 0;
};
// Where smoke leaves the chimney of the biome's house.
Fraction chimney(Biome biome);

// The key of a finished house: the biome's raw text, "-", then "true" or "false".
std::string spriteKey(Biome biome, bool lit);

// Created empty on first use and only ever grown; main thread only, like every
// painter cache. The house painters fill them.
std::unordered_map<std::string, PixelCanvas>& spriteCache();
std::unordered_map<Biome, std::vector<Cell>>& cellCache();

// The finished house of the biome (lit: warm windows), painted once and kept.
const PixelCanvas& sprite(Biome biome, bool lit);
// The 5 × 5 blocks of the unlit house that hold any paint, in building order:
// from the bottom row up, each row from left to right; every mark is '#'.
const std::vector<Cell>& cells(Biome biome);
// Moss speckles from stage 1, climbing vines from 2, flowers along the tops
// from 3 and a small tree on the roof from 4; below 1 nothing changes.
void overgrow(PixelCanvas& canvas, int stage, std::uint64_t seed);
// Blossom in spring, leaves in autumn and snow in winter on every top edge;
// summer and months outside 1 to 12 change nothing.
void dressForSeason(PixelCanvas& canvas, int month, std::uint64_t seed);
// The house with its first `blocks` cells laid, lit at night only once it is
// complete, overgrown and dressed when asked; none when no block is laid.
std::shared_ptr<const Image> image(Biome biome, int blocks, bool night, int overgrowth = 0, std::uint64_t seed = 1,
                                   std::optional<int> month = std::nullopt);

}  // namespace BuildArt
