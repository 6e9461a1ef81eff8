#pragma once
// Sprites of the story scenes, each made once on first use and shared.

#include "Image.h"

#include <cstdint>
#include <memory>

namespace StoryArt {

// A leaf with its midrib and a short stem below, ridden as a glider, 16 × 7.
const std::shared_ptr<const Image>& gliderLeaf();
// The campfire pot over its flames, 7 × 6.
const std::shared_ptr<const Image>& pot();
// A diamond kite with its cross spars and a wavy tail with three bows, 11 × 22;
// the seed picks one of four colourings. Painted anew on every call.
std::shared_ptr<const Image> kite(std::uint64_t seed);
// A small night spirit of the grove, 6 × 6: frame 0 (any even number) with its
// antennae spread, frame 1 (any odd one) with them upright.
const std::shared_ptr<const Image>& spirit(int frame);

}  // namespace StoryArt
