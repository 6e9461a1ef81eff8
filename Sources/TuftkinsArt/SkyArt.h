#pragma once
// Sprites of the sky and of play: each made once on first use and shared.

#include "Image.h"

#include <memory>

namespace SkyArt {

// The falling star shard of the spectacles: a white-rimmed gold diamond, 5 × 5.
const std::shared_ptr<const Image>& shard();
// The seed ball creatures play with, 5 × 5.
const std::shared_ptr<const Image>& seedBall();
// The little cloud that is the cursor lift's deck, 15 × 5.
const std::shared_ptr<const Image>& liftCloud();

}  // namespace SkyArt
