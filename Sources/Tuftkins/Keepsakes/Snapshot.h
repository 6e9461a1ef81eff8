#pragma once
// The village snapshot: a 1600 × 660 picture of what the creatures have made:
// the grove's plants on a floating island, the hanging home or the village,
// the project trees on wall brackets, the creatures in front, a title and a
// line of totals. The journal page, the daily pictures and the village page
// show the same picture.

#include "Keepsakes/KeepsakeFiles.h"
#include "SpriteLibrary.h"

#include <QImage>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class World;
struct Bonsai;
struct BonsaiBook;

namespace VillageSnapshot {

constexpr int width = 1600;
constexpr int height = 660;

// None when the world has no grove floor (no screen).
std::optional<QImage> render(const World& world, const SpriteLibrary::SpeciesByID& species);
// Saves the picture as "Village <minute stamp>.png" in the keepsake folder.
std::optional<std::filesystem::path> make(const World& world, const SpriteLibrary::SpeciesByID& species,
                                          const KeepsakeFiles::Shelf& shelf);

// ---- The picture's rules, each on its own ----

// How overgrown a house built at `builtAt` is at `now`, 0 to 4.
int overgrowth(std::optional<double> builtAt, double now);
// Where the creatures of `count` distinct species stand, left to right (at
// most ten).
std::vector<double> creatureXs(std::size_t count);
// The trees that rest on the four brackets: seen most recently first.
std::vector<const Bonsai*> restingTrees(const BonsaiBook& book);
// "3 Claude tasks  ·  1 project tree  ·  41 file edits"; empty when nothing counts.
std::string totalsLine(const World& world);
// The title and the line under it; with the village off they speak of what
// the picture shows instead.
std::pair<std::string, std::string> titles(const World& world);

}  // namespace VillageSnapshot
