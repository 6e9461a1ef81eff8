#pragma once
// Sprites of bridges and ropes, each made once on first use and shared.

#include "Image.h"
#include "PixelCanvas.h"

#include <cstdint>

#include <memory>

namespace BridgeArt {

// One plank of a block bridge, 5 × 2.
const std::shared_ptr<const Image>& plank();
// The grappling hook at a rope's end, 5 × 4.
const std::shared_ptr<const Image>& hook();
// The plank bridge builders lay between two windows: n = max(1, min(blocks,
// total)) planks, 5n × 7, with posts, a mossy handrail and a dark underside.
// Laid from the right (`fromLeft` false) it is the same bridge mirrored.
std::shared_ptr<const Image> image(std::int64_t blocks, bool fromLeft, std::int64_t total);
// The canvas mirrored left to right, the same size.
PixelCanvas flipped(const PixelCanvas& canvas);

}  // namespace BridgeArt
