#pragma once
// The small things around the creatures' home and porch: the birthday cake,
// the beehive, the mailbox, the seasonal leaves and snow, the firefly jar,
// carried crops and the broom, the porch lantern, the pinwheel and the
// vegetable bed. Every parameterised picture is painted once per key and
// shared; main thread only.

#include "Image.h"
#include "PixelCanvas.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace PorchArt {

// A single crop of the porch patch ("carrot", "radish", "peas", "strawberry",
// "pumpkin", "tomato") or the broom ("broom"), as a creature carries it; null
// for any other name.
std::shared_ptr<const Image> crop(std::string_view name);

// 7 × 6 and 5 × 7, painted once.
const std::shared_ptr<const Image>& cake();
const std::shared_ptr<const Image>& hive();
// 9 × 8: the flag up or down, a card in the slot or not.
std::shared_ptr<const Image> mailbox(bool flag, bool card);
// 36 × 28: leaves and snow on the home's roof and porch floor at levels 0 to
// 3; null when both are below 1.
std::shared_ptr<const Image> season(std::int64_t leaves, std::int64_t snow);
// 5 × 6: `count` fireflies (0 to 5 drawn), glowing in turn by `frame` at night.
std::shared_ptr<const Image> jar(std::int64_t count, std::int64_t frame, bool night);
// 7 × 10.
std::shared_ptr<const Image> lantern(bool lit);
// 7 × 9: frame 0 upright, any other frame turned by an eighth.
std::shared_ptr<const Image> pinwheel(std::int64_t frame);

// One plot of the vegetable bed as the painter sees it: the crop's name
// (empty: nothing planted), how far it has grown (1 is ripe) and its water.
struct BedPlot {
    std::string crop;
    double growth = 0;
    double water = 0;
};
// What the bed's picture shows of a plot but its crop: how far it has grown
// (0 unplanted, 1 a sprout, 2 growing, 3 ripe), whether it is dry and whether
// it is wet. Plots of one crop that look alike here are drawn alike.
struct PlotLook {
    int stage = 0;
    bool dry = false;
    bool wet = false;
    bool operator==(const PlotLook&) const = default;
};
PlotLook plotLook(bool planted, double growth, double water);
// 11 × 8: the bed with the first three plots planted at columns 2, 5 and 8.
// Plots past the third change the key but are not drawn.
std::shared_ptr<const Image> bed(std::span<const BedPlot> plots);
// One plot's plant drawn into `canvas` around column cx.
void plant(PixelCanvas& canvas, int cx, const BedPlot& plot);

// How long ago, in a few letters: "just now", "5m ago", "3h ago", "2d ago".
std::string ago(double seconds);

}  // namespace PorchArt
