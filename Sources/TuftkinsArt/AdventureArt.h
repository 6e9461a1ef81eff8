#pragma once
// Sprites of the adventures: the fixed ones are made once on first use and
// shared; the mine, the ferry and the gems are painted anew on each call from
// fixed rules, so the same arguments always give the same picture.

#include "Image.h"

#include <cstdint>
#include <memory>

namespace AdventureArt {

// The gem kinds in the model's declared order; the painter uses the ordinal.
enum class Gem : std::uint8_t { amber, emerald, sapphire, amethyst, starstone };

// A small grey stone, 4 × 3.
const std::shared_ptr<const Image>& pebble();
// A glowing paper lantern with a cap at each end, 7 × 9, without outline so it glows.
const std::shared_ptr<const Image>& lantern();
// The gem mine's entrance in its hill, with a rail, a loaded cart and a lamp
// that burns paler at night, 40 × 22.
std::shared_ptr<const Image> mine(bool night);
// The leaf boat with its seed-head sail, 44 × 34; only the frame's parity
// matters (the sail's rays turn a little on odd frames).
std::shared_ptr<const Image> ferry(std::int64_t frame);
// A small gem chip in the kind's body and highlight colours, 4 × 4.
std::shared_ptr<const Image> gem(Gem kind);

}  // namespace AdventureArt
