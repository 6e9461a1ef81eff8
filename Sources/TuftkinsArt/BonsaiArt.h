#pragma once
// The project bonsai as pixel art: a tree painted from its record and shape
// (moss mound, trunk, roots, limbs, deadwood, bark moss, foliage pads, blooms,
// fruit, snow), each species' palette by month, and the small fixtures around
// the trees (ivy strand, terminal ledge, nursery bracket, nest, carried pot).
// The painters take plain values copied from the model, so this library needs
// no model; every random choice comes from seeds, so the same arguments always
// give the same pixels.

#include "Image.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace BonsaiArt {

// The species in the model's declared order.
enum class Species : std::uint8_t { pine, maple, cherry, juniper, wisteria, olive };

// Eight 0xRRGGBB colours.
struct Palette {
    std::uint32_t bark = 0;
    std::uint32_t barkLight = 0;
    std::uint32_t barkDark = 0;
    std::uint32_t leaf = 0;
    std::uint32_t leafLight = 0;
    std::uint32_t leafDark = 0;
    std::uint32_t bloom = 0;
    std::uint32_t bloomLight = 0;
    bool operator==(const Palette&) const = default;
};

// A maple turns red in autumn (months 9 to 11) and a cherry's pads pink in
// spring (3 to 5); other months, and months outside 1 to 12, change nothing.
Palette palette(Species species, int month);

struct Point {
    double x = 0;
    double y = 0;
    bool operator==(const Point&) const = default;
};

// What the painter reads of a tree's record.
struct Tree {
    std::uint64_t seed = 0;
    Species species = Species::pine;
    int milestones = 0;
    bool operator==(const Tree&) const = default;
};

// What the painter reads of a tree's shape, in layout units: origin at the
// foot of the trunk, y up.
struct Layout {
    struct Limb {
        std::vector<Point> points;
        double thickness = 0;
        bool operator==(const Limb&) const = default;
    };
    struct Pad {
        Point center;
        double rx = 0;
        double ry = 0;
        std::vector<Point> blooms;
        std::vector<Point> fruit;
        bool operator==(const Pad&) const = default;
    };
    std::vector<Point> trunk;
    std::vector<Limb> limbs;
    std::vector<std::vector<Point>> roots;
    std::vector<Pad> pads;
    double potWidth = 0;
    double thickness = 0;
    // The bounds rectangle, bottom-left origin.
    double bx = 0, by = 0, bw = 0, bh = 0;
    bool operator==(const Layout&) const = default;
};

struct Painted {
    std::shared_ptr<const Image> image;
    // Where the layout origin lies, as fractions of the width from the left
    // and of the height from the bottom.
    Point anchor;
};

// One canvas pixel stands for 3 / scale layout units: shown at 3 × 3 points a
// pixel, the picture covers the layout's bounds times `scale`. Each side is at
// least 4 pixels. `ageDays` below 0 counts as 0.
Painted image(const Tree& tree, const Layout& layout, double scale, int month, bool night, double ageDays);

// ---- Fixtures ----

// A horizontal ivy strand, max(lengthPx, 3) × 7 pixels.
std::shared_ptr<const Image> ivy(int lengthPx, std::uint64_t seed);
// A stone ledge, 25 × 10 pixels; the index changes only the moss on top.
std::shared_ptr<const Image> ledge(int index);
// A wall bracket shelf, max(widthPx, 10) × 14 pixels, its wall post at the
// left; hanging vines below the plank when asked.
std::shared_ptr<const Image> bracket(int widthPx, bool hanging);
// A nest with two chicks, 10 × 6; made once.
const std::shared_ptr<const Image>& nest();
// The small moss-ball tree a worker carries, 7 × 7; made once.
const std::shared_ptr<const Image>& carriedPot();

}  // namespace BonsaiArt
