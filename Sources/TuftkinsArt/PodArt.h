#pragma once
// The wooden scenery of the screen corners and the coding projects' pods: the
// branch the corner tiers and pods hang from, the corner stump, and the pod, a
// little wooden seed house with a round window, lit or dark.

#include "Image.h"

#include <memory>

namespace PodArt {

// 24 × 6, made once and shared.
const std::shared_ptr<const Image>& branch();
// 26 × 14, made once and shared.
const std::shared_ptr<const Image>& stump();
// 12 × 15, painted on every call: callers keep the layer they show it in.
// Lit and dark pods differ only in the four window pixels.
std::shared_ptr<const Image> pod(bool lit);

}  // namespace PodArt
