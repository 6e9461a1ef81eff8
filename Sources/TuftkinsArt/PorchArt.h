#pragma once
// The small things around the creatures' home and porch.

#include "Image.h"

#include <memory>
#include <string_view>

namespace PorchArt {

// A single crop of the porch patch ("carrot", "radish", "peas", "strawberry",
// "pumpkin", "tomato") or the broom ("broom"), as a creature carries it; null
// for any other name. Painted once per name and shared; main thread only.
std::shared_ptr<const Image> crop(std::string_view name);

}  // namespace PorchArt
