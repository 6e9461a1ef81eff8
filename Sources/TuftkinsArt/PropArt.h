#pragma once
// The shared back end of the prop painters: a grid of optional 0xRRGGBB values,
// or text rows with a palette, turned into an image with one pixel per cell.
// Unlike the effect builder, the longest row sets the width; shorter rows are
// transparent on the right.

#include "Image.h"
#include "TextRows.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace PropArt {

using PixelRow = std::vector<std::optional<std::uint32_t>>;

// Row 0 is the top; only the low 24 bits of a value show. A grid without rows or
// with only empty rows has no picture and gives an empty image.
std::shared_ptr<const Image> image(std::span<const PixelRow> grid);
std::shared_ptr<const Image> image(std::span<const std::string_view> rows, std::span<const PaletteEntry> palette);
inline std::shared_ptr<const Image> image(std::initializer_list<std::string_view> rows,
                                          std::initializer_list<PaletteEntry> palette)
{
    return image(std::span(rows.begin(), rows.size()), std::span(palette.begin(), palette.size()));
}

// Four 3 × 3 butterflies (pink, sky blue, orange, violet), made once and shared.
const std::array<std::shared_ptr<const Image>, 4>& butterflies();

// The constant sprites of the small life around work sites and gardens, each
// made once on first use and shared. Text-row sprites get no outline.
const std::shared_ptr<const Image>& ladybug();         // 3 × 3
const std::shared_ptr<const Image>& aphid();           // 2 × 2, in the garden palette
const std::shared_ptr<const Image>& firefly();         // 1 × 1
const std::shared_ptr<const Image>& shootingStar();    // 5 × 3
const std::shared_ptr<const Image>& wateringCan();     // 11 × 6
const std::shared_ptr<const Image>& springMushroom();  // 12 × 8
const std::shared_ptr<const Image>& cabin();           // 16 × 13
const std::shared_ptr<const Image>& lantern();         // 5 × 8, also the held lantern
// The two wing frames of a small bird, 4 × 4 each, frame 0 wings down.
const std::array<std::shared_ptr<const Image>, 2>& bird();
// Six bands over a clear half-disc, after a garden shower, 30 × 16.
const std::shared_ptr<const Image>& rainbow();
// A winged maple seed spinning down, also a ride, 19 × 9.
const std::shared_ptr<const Image>& mapleSeed();


// Window-box plants. The kinds mirror the model's plant kinds in their declared
// order (callers pass the model's kind by its ordinal); the last three are the
// giants that fill a whole box.
enum class PlantKind : std::uint8_t {
    tulip, daisy, carrot, lavender, strawberry, tomato, cactus, bluebell, sunflower, mushroom,
    cherryBlossom, frostbell, flytrap, moonflower, crystalRose, starLily, giantPumpkin, wishingTree, bonsai
};
inline constexpr int plantKindCount = 19;

using TextSprite = std::vector<std::string>;  // text rows, top first

// The garden palette every plant row is painted with (30 entries).
std::span<const PaletteEntry> G();
// The seed in the soil, the sprout and the seedling that every kind starts as.
const std::array<TextSprite, 3>& earlyStages();
// The rows of a plant of that kind at that growth: seed below 0.1, sprout from
// 0.1, seedling (a giant's own sprout) from 0.33, bud (a giant at half size)
// from 0.6, bloom (the full giant) from 1. NaN counts as a seed.
TextSprite plantRows(PlantKind kind, double growth);
// The bud of an ordinary kind: one template in the kind's own colour, except
// for the cactus and the mushroom.
TextSprite bud(PlantKind kind);
// A giant drawn from its shapes: 36 columns wide, or 20 at half size. Ordinary
// kinds are not giants and give no rows.
TextSprite giantRows(PlantKind kind, bool half);

}  // namespace PropArt
