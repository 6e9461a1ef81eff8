#pragma once
// The two structures the creatures hang from the top of a screen: a leaf
// swing to sit in and a woven nest hut that grows homelier by stages.

#include "Image.h"

#include <cstdint>
#include <memory>

namespace TopStructureArt {

// 34 × 10, painted once and shared.
const std::shared_ptr<const Image>& leafSwing();
// 36 × 28, painted on every call (the renderer keeps what it shows). `stage`
// below 0 counts as 0 and above 4 as 4; lit, the window and lanterns glow.
std::shared_ptr<const Image> nestHut(bool lit, std::int64_t stage);

}  // namespace TopStructureArt
