#pragma once
// The forest poster: every project tree side by side on one long hill, each
// with its name and counts, a few creatures between them and a header that
// explains what the trees mean. 760 pixels high, as wide as the trees need.

#include "Keepsakes/KeepsakeFiles.h"
#include "SpriteLibrary.h"

#include <QImage>
#include <QSize>

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

class World;
struct Bonsai;

namespace ForestPoster {

constexpr int height = 760;

// None when the bonsai book is empty or the bitmap cannot be made.
std::optional<QImage> render(const World& world, const SpriteLibrary::SpeciesByID& species, double now);
// Saves the poster as "Forest <minute stamp>.png".
std::optional<std::filesystem::path> make(const World& world, const SpriteLibrary::SpeciesByID& species,
                                          const KeepsakeFiles::Shelf& shelf);

// ---- The poster's rules, each on its own ----

// The trees' indices left to right: most edits in the middle, the smaller
// ones alternating outwards (left first); equal edits keep book order.
std::vector<std::size_t> arrangement(const std::vector<Bonsai>& trees);
// How many times the pictures are enlarged: 400 / the tallest, 3 to 6, lowered
// while the poster would pass 2400 pixels.
int scale(const std::vector<QSize>& pictures);
// The poster's width for those pictures at that scale, at least 1200.
int posterWidth(const std::vector<QSize>& pictures, int scale);
// "Pine · 3 sessions · 41 edits · 2 tasks · 1 green test run".
std::string countsLine(const Bonsai& tree);
// The sky, stars or clouds, the hill, the soil band and the stones: the same
// for the same width and night.
QImage scenery(int width, bool night);

}  // namespace ForestPoster
