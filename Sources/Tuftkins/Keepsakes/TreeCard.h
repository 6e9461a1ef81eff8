#pragma once
// The tree card: a 1000 × 620 picture of one project's bonsai on a wall
// bracket beside its name, species and form, planting date and the counts
// that made it grow.

#include "Keepsakes/KeepsakeFiles.h"

#include <QImage>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class World;
struct Bonsai;

namespace TreeCard {

constexpr int width = 1000;
constexpr int height = 620;

// None only when the bitmap cannot be made; `now` ages the tree.
std::optional<QImage> render(const Bonsai& tree, const World& world, double now);
// Saves the card as "Tree <project as a safe file name> <minute stamp>.png".
std::optional<std::filesystem::path> make(const Bonsai& tree, const World& world, const KeepsakeFiles::Shelf& shelf);

// ---- The card's rules, each on its own ----

// The column of counts: (value, label), four always, then hours and commits.
std::vector<std::pair<std::string, std::string>> countLines(const Bonsai& tree);
// How many times the tree's picture is enlarged: as big as fits 520 × 430, 3 to 9.
int drawScale(int pictureWidth, int pictureHeight);
std::string fileName(const std::string& project, const std::string& stamp);

}  // namespace TreeCard
