#pragma once
// The overlay's arithmetic, apart from any layer or window: which screen
// shows a point, how a creature's sprite squashes and turns, where its ground
// shadow lies, and how big a speech bubble is and where it sits. Everything
// is in model points (origin at the bottom-left of the primary screen, y up).

#include "Engine/Geometry.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

class Creature;
struct Surface;

namespace OverlayGeometry {

// Whole points, halves away from zero.
double roundPoint(double v);

// The squared distance from a point to a rectangle (0 inside it).
double squaredDistance(Vec2 p, const Rect& r);

// The first frame that contains the point, else the nearest (lowest index
// on a tie), else 0 when there are no frames.
std::size_t screenIndex(const std::vector<Rect>& frames, Vec2 p);

// The point that decides a creature's screen: the middle of its sprite.
Vec2 spriteMiddle(const Creature& c);

// Vertical squash (below 1) or stretch (above 1) of the sprite.
double squash(const Creature& c);

// The sprite's scale about its feet: mirrored when facing left, squashed or
// stretched by g and narrowed to 1/√g, and turned 11 rad/s for the seconds
// it has spun, in the facing direction.
struct SpriteTurn {
    double scaleX = 1;
    double scaleY = 1;
    double rotation = 0;
};
SpriteTurn spriteTurn(const Creature& c, std::optional<double> spinSeconds);

// The height of the ground under the creature: its own feet when grounded,
// else the highest surface under it no more than 1 point above its feet.
std::optional<double> groundUnder(const Creature& c, const std::vector<Surface>& surfaces);

struct Shadow {
    double width = 0;
    double height = 0;
    double cornerRadius = 0;
    double opacity = 0;
    Vec2 position;  // its middle, in the points of the screen's root
};
// The ground shadow on a screen whose frame starts at `origin`; none when
// the creature floats, hangs 400 points or more above ground while dragged,
// or has no ground under it.
std::optional<Shadow> shadow(const Creature& c, const std::vector<Surface>& surfaces, Vec2 origin);

// The stretch of window `id`'s top edge around x that no window in front of
// it covers (`frontToBack` as the world lists the windows; a window not in it
// is behind every one that is); none when one covers x or the window is not
// in `windows`. What lies along a covered top would hang in the air over the
// window in front, a maximised one say.
std::optional<Span> shownTopAround(const std::map<std::int64_t, Rect>& windows,
                                   const std::vector<std::int64_t>& frontToBack, std::int64_t id, double x);

// Whether a window in front of window `id` (as above) covers the point p:
// what stands there by `id` would show over that window.
bool coveredInFront(const std::map<std::int64_t, Rect>& windows, const std::vector<std::int64_t>& frontToBack,
                    std::int64_t id, Vec2 p);

// Bubble texts wrap at this width.
constexpr double bubbleTextWidth = 240;
constexpr double bubbleTextHeight = 200;
// The bubble's container for a measured text: W = ⌈w⌉ + 26 wide and
// ⌈h⌉ + 14 high for the body, plus 7 points for the tail.
struct BubbleBox {
    double width = 0;       // W
    double bodyHeight = 0;  // B
    double height() const { return bodyHeight + 7; }
};
BubbleBox bubbleBox(double textWidth, double textHeight);

// Where the middle of the bubble's bottom edge goes in the root of a screen
// with frame `frame`: above 95 % of the sprite's height, kept 4 points inside
// the screen's sides and below its top (the right edge wins on a narrow
// screen). With a usable area (the root's points the panel draws in) the
// bubble is kept inside that instead: a top panel would cut its text off.
// Where the top leaves too little room for the bubble to clear the sprite's
// head (a creature hanging at the top edge), it goes below the creature's
// feet instead, its tail pointing up at them, kept above the bottom likewise.
struct BubblePlace {
    Vec2 position;
    bool below = false;  // under the creature, the tail at the bubble's top
};
BubblePlace bubblePlace(const Rect& frame, Vec2 creaturePos, double spriteHeight, const BubbleBox& box,
                        const std::optional<Rect>& usable = std::nullopt);

}  // namespace OverlayGeometry
