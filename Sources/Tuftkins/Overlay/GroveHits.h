#pragma once
// Where the grove's plants and the village houses take a click: the plant or
// house under a point, and the rectangles the overlay opens for the pointer.
// Model points throughout; the grove stands on the first screen's floor.

#include "Engine/Geometry.h"

#include <cstdint>
#include <optional>
#include <vector>

struct Grove;

namespace GroveHits {

// The first plant, in index order, under the point. In corner mode only the
// plant drawn in the corner counts: the others stand at the same place but
// are not shown.
std::optional<std::int64_t> plantAt(const Grove& grove, const std::optional<Rect>& floor, Vec2 p);
// The house under the point; the most recently added one wins. With the
// village off no house is drawn, so none takes a click.
std::optional<std::int64_t> houseAt(const Grove& grove, const std::optional<Rect>& floor, bool villageOn, Vec2 p);
// The rectangles of every plant and house that takes a click.
std::vector<Rect> areas(const Grove& grove, const std::optional<Rect>& floor, bool villageOn);

}  // namespace GroveHits
