#pragma once
// What a creature holds or wears: the props of the coding agent's tools, the
// flower crown and the little walking seedling.

#include "Image.h"

#include <memory>
#include <string_view>

namespace ToolPropArt {

// "book", "magnifier", "telescope", "trowel", "clover", "list" or "lantern" (the
// work-prop lantern itself); null for any other name. Painted once per name and
// shared; main thread only.
std::shared_ptr<const Image> image(std::string_view name);
// Five flowers on a band of leaves, 9 × 3, made once and shared.
const std::shared_ptr<const Image>& crown();
// A 7 × 9 seedling mid-step: frame 1 lifts the body a pixel, frame 0 spreads the
// feet, any other frame keeps them together. With `leaf` it carries a leaf.
// Painted once per frame and leaf and shared; main thread only.
std::shared_ptr<const Image> seedling(int frame, bool leaf);

}  // namespace ToolPropArt
