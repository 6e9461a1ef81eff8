#pragma once
// Sprites of a work site's sky and of what is built there, each made once on
// first use and shared.

#include "Image.h"

#include <memory>

namespace WeatherArt {

// Six arcs centred on the middle of the bottom edge, red outermost, 40 × 21.
const std::shared_ptr<const Image>& rainbow();
// The sun over a sunny build site, 5 × 5.
const std::shared_ptr<const Image>& sun();
// One building block, 4 × 3.
const std::shared_ptr<const Image>& block();
// A paper scroll, 5 × 4.
const std::shared_ptr<const Image>& scroll();
// A small puffy cloud, 26 × 12: pale grey, or dark for a storm. Painted anew on every call.
std::shared_ptr<const Image> cloud(bool storm);

}  // namespace WeatherArt
