#pragma once
// The thought bubble floated over a thinking creature, with three dots that
// fill in from the left.

#include "Image.h"

#include <memory>

namespace MoodArt {

// 17 × 12; the first `dots` dots are dark (none below 1, all three from 3).
// Painted once per count exactly as passed and shared; main thread only.
std::shared_ptr<const Image> thought(int dots);

}  // namespace MoodArt
