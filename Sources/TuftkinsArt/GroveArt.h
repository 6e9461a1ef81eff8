#pragma once
// The grove's plants as pixel sprites (one cell for 3 × 3 points), the golden
// tint of a golden plant and the soft round glow behind a lit lantern flower.
// Every random choice comes from fixed seeds, so the same arguments always give
// the same picture.

#include "Image.h"

#include <cstdint>
#include <memory>

namespace GroveArt {

// The grove kinds in the model's declared order; the painters use the ordinal.
enum class Kind : std::uint8_t { sunberry, bouncecap, lanternbloom, skyvine, snapjaw, wishwillow, leafpile, puffball };

// What a plant's picture depends on.
struct Plant {
    Kind kind = Kind::sunberry;
    int level = 1;  // 1 to 5; clamped
    std::int64_t berries = 0;
    bool golden = false;

    bool operator==(const Plant&) const = default;
};

// The plant drawn at `width` × `height` points. `variant` 1 squashes the
// bouncecap; any variant but 0 closes the snapjaw's mouth; other kinds ignore it.
std::shared_ptr<const Image> image(const Plant& plant, double width, double height, int variant, bool night);

// A warm gold that keeps the lightness of the colour it replaces (0xRRGGBB).
std::uint32_t goldify(std::uint32_t colour);

// A trunc(2r)-pixel square with a radial gradient of the colour (components 0 to 1)
// from alpha 0.55 at the centre to 0 at distance r, transparent beyond.
std::shared_ptr<const Image> glow(double red, double green, double blue, double radius);

}  // namespace GroveArt
