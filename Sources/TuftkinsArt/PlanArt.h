#pragma once
// The two sprites of a coding plan in progress: a bridge with one block per
// step (finished steps laid in stone, open ones sketched as dots) and a
// backpack that grows and warms in colour as the agent's context fills.

#include "Image.h"

#include <memory>

namespace PlanArt {

inline constexpr int maxBridgeBlocks = 1024;

// 6 pixels per step, 4 high; fewer than two steps draw one block, more than
// maxBridgeBlocks draw that many, and blocks beyond the total are never drawn,
// however many are done. Painted on every call.
std::shared_ptr<const Image> bridge(int total, int done);
// The backpack for a fill level clamped to 0 to 4: 7 × 7 up to 11 × 13, with two
// glints above it from level 3. Painted on every call.
std::shared_ptr<const Image> pack(int level);

}  // namespace PlanArt

namespace PackLevelCache {

// The backpack of `level`, painted once per level exactly as passed (9 and 4 are
// two entries with the same picture) and shared. Main thread only.
std::shared_ptr<const Image> image(int level);

}  // namespace PackLevelCache
