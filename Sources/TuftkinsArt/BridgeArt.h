#pragma once
// Sprites of bridges and ropes, each made once on first use and shared.

#include "Image.h"

#include <memory>

namespace BridgeArt {

// One plank of a block bridge, 5 × 2.
const std::shared_ptr<const Image>& plank();
// The grappling hook at a rope's end, 5 × 4.
const std::shared_ptr<const Image>& hook();

}  // namespace BridgeArt
