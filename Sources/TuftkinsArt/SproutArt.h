#pragma once
// The small sprites of the moss garden: sprouts by kind and stage (dimmed at
// night, the friend bloom in its own colour), win flags, the garden duck, the
// picnic blanket, the folded blanket a creature carries and the floating seed.
// Every painter is pure; images are made once and shared. Main thread only.

#include "Image.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

namespace SproutArt {

// The kinds of moss sprout, in the model's order and with its raw names.
enum class Kind : std::uint8_t { daisy, mushroom, berries, dandelion, friendBloom };
std::string_view name(Kind kind);
std::optional<Kind> parseKind(std::string_view raw);

// 9 × 11. Stage 0 is the seedling every kind shares, 2 the ripe plant and any
// other value the growing one; `tint` colours only the friend bloom (0xFF8FB1
// without one). Cached by kind, stage, night and tint.
std::shared_ptr<const Image> image(Kind kind, int stage, bool night, std::optional<std::uint32_t> tint);
// 5 × 7, the cloth's colour chosen by n among five. Cached by n.
std::shared_ptr<const Image> winFlag(int n);
const std::shared_ptr<const Image>& duck();           // 6 × 5, facing right
const std::shared_ptr<const Image>& picnic();         // 24 × 6
const std::shared_ptr<const Image>& foldedBlanket();  // 8 × 3
const std::shared_ptr<const Image>& seed();           // 3 × 4

}  // namespace SproutArt
