#pragma once
// The sprites of the home and wildlife layer: the critters and the visiting
// bird with their animation frames, the feather a leaving bird drops, the
// delivery basket, the hanging pantry by how full it is, the rain barrel by
// its water and the hour, and the mossy log at the doorway. Each picture is
// painted once per key and shared; the cache may be read from any thread.

#include "Image.h"

#include <cstdint>
#include <memory>

namespace EcoArt {

// The critter kinds in the model's declared order.
enum class CritterKind : std::uint8_t { ladybug, bee, snail };

// Facing right. Ladybug 9 × 6 (frames 0–1 walk, 2–3 fly), bee 9 × 6 (0–1),
// snail 10 × 7 or 11 × 7 (0–3 crawl, 4–5 rest); a later frame draws the
// kind's last one under its own key.
std::shared_ptr<const Image> critter(CritterKind kind, std::int64_t frame);
// 11 × 7, facing right: 0 wings up, 1 wings down, 2 perched, 3 perched with
// the head low; frames outside 0…3 are clamped.
std::shared_ptr<const Image> bird(std::int64_t frame);

// 2 × 4 and 12 × 6, painted once.
const std::shared_ptr<const Image>& feather();
const std::shared_ptr<const Image>& basket();
// 9 × 11 with 0 to 13 food items for 0 to 6 portions (clamped).
std::shared_ptr<const Image> pantry(std::int64_t fill);
// 8 × 8, or 8 × 9 brimming over at level 3; level 0 is empty.
std::shared_ptr<const Image> barrel(std::int64_t level, bool night);
// 32 × 19 with its cut end on the left; autumn mushrooms in September to November.
std::shared_ptr<const Image> log(std::int64_t month);

}  // namespace EcoArt
