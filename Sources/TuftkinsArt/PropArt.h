#pragma once
// The shared back end of the prop painters: a grid of optional 0xRRGGBB values,
// or text rows with a palette, turned into an image with one pixel per cell.
// Unlike the effect builder, the longest row sets the width; shorter rows are
// transparent on the right.

#include "Biome.h"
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

// ---- Work shelves, rides and window boxes ----

// The look of a worker's shelf (the model's style, passed by ordinal).
using ShelfStyle = Biome::ShelfStyle;
// What a creature floats on, in the model's declared order.
enum class Ride : std::uint8_t { balloon, bubble, dandelion, umbrella, leaf, seed, bounce };

// A shelf of that style, at least 12 pixels wide; painted anew on each call
// (the caller keeps the layer while style and width stay).
std::shared_ptr<const Image> shelf(ShelfStyle style, int widthPx);
// The plain plank shelf, at least 8 pixels wide.
std::shared_ptr<const Image> shelf(int widthPx);
// The flying carpet, widthPx × 9, its wave moved on by `phase` eighths of a
// period; cached by width and phase.
std::shared_ptr<const Image> carpet(int widthPx, int phase);
// The sprite held over a floating creature; the integer changes nothing.
std::shared_ptr<const Image> ride(Ride ride, int frame);
// Three balloons over a swing shelf, 21 × 12.
std::shared_ptr<const Image> swingBalloons();
// A hot-air balloon, 44 × (40 + ropeLength); flame 0 none, 1 small, 2 big.
std::shared_ptr<const Image> balloonEnvelope(std::uint64_t seed, int flame, int ropeLength);
// The giant snail under a snail shelf, 84 × 24: crawl frame, eye-stalk poses
// 0 to 4 (2 upright), eyes tucked in; cached by its arguments.
std::shared_ptr<const Image> snailBody(int frame, int eyeL, int eyeR, bool tucked);
// A whole tree under a branch or treehouse shelf, 132 × (max(heightPx, 30) + 12),
// its trunk 50 pixels from the left (from the right when mirrored); the same
// arguments always give the same tree.
std::shared_ptr<const Image> tree(int heightPx, int shelfPx, std::uint64_t seed, int month, bool mirror);

// One plant of a window box as the painter sees it.
struct BoxPlant {
    PlantKind kind = PlantKind::tulip;
    double growth = 0;
    double water = 0.6;
    bool bug = false;
    bool golden = false;
};
// The three slots of a window box; a giant stands in the middle slot.
using BoxSlots = std::array<std::optional<BoxPlant>, 3>;
// The x centres, in sprite pixels, of the box's three slots.
inline constexpr std::array<int, 3> slotCenters{6, 19, 32};
// The first kinds that fill a whole box.
bool isGiant(PlantKind kind);
// One plant of a window box as its picture shows it: its growth and water
// in the steps the picture tells apart.
struct BoxPlantLook {
    PlantKind kind = PlantKind::tulip;
    int stage = 0;  // 0 to 4: from growth 0.1, 0.33, 0.6 and 1
    int soil = 2;   // 0 dry, 1 moist (water above 0.2), 2 wet (above 0.55)
    bool bug = false;
    bool golden = false;
    auto operator<=>(const BoxPlantLook&) const = default;
};
using BoxLook = std::array<std::optional<BoxPlantLook>, 3>;
// Everything the box's picture depends on.
BoxLook boxLook(const BoxSlots& box);
// The box with its plants, 38 × 32, painted from its look alone and cached
// by it (the cache is emptied whole when it holds more than 400 pictures
// before a new one is added).
std::shared_ptr<const Image> windowBox(const BoxLook& look);
// How many pictures the box cache holds now.
std::size_t boxCacheSize();

}  // namespace PropArt
