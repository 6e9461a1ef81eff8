#pragma once
// The creatures' home that hangs under the top panel: the wooden cottage on
// its plank platform, and the striped hammock slung beside it.

#include "Image.h"

#include <cstdint>
#include <memory>

namespace NotchArt {

// The cottage, 23 pixels wide and 18 (stage below 2), 26 (stage 2) or 28
// (stage 3 and up) tall. `lit` lights the windows and lanterns, `month` (1
// to 12; anything else: no season) dresses the moss, `mail` raises the red
// flag, `stage` (0 to 4) grows a fence, an upper room, roof flowers and a
// birdhouse with lights, and `daisies` fills the window box. The same
// arguments always give the same picture; nothing is cached here.
std::shared_ptr<const Image> house(bool lit, std::int64_t month, bool mail, std::int64_t stage,
                                   std::int64_t daisies = 3);

// The hammock, max(widthPx, 10) pixels wide and 6 tall, lowest in the
// middle; `lights` strings bulbs along it.
std::shared_ptr<const Image> hammock(std::int64_t widthPx, bool lights);

}  // namespace NotchArt
