#pragma once
// The caches of the build-site house painters. A finished house is asked for on
// every frame a work site is drawn, so each house is painted once per biome and
// light and kept; so is each biome's list of cells.

#include "Biome.h"
#include "PixelCanvas.h"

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

// The key of a finished house: the biome's raw text, "-", then "true" or "false".
std::string spriteKey(Biome biome, bool lit);

// Created empty on first use and only ever grown; main thread only, like every
// painter cache. The house painters fill them.
std::unordered_map<std::string, PixelCanvas>& spriteCache();
std::unordered_map<Biome, std::vector<Cell>>& cellCache();

}  // namespace BuildArt
