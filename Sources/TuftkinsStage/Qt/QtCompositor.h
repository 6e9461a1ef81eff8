#pragma once
// Paints one root of the Stage into a QPainter: the root's presentation at
// the Stage's media time, y flipped once (the root's frame becomes device
// pixels from the top left), pixel art nearest-neighbour, opacity inherited
// down the tree, shadows made once and kept while the layer's look stays the
// same, and nothing outside the rectangles that changed since the last paint.
// On a target that shows whole pixels only, layers that fade (their opacity,
// own or inherited, below 1) and layers that ask for it have their
// translucency stippled.

#include "Damage.h"
#include "DisplayList.h"

#include <cstdint>
#include <memory>
#include <optional>

class QPainter;

namespace stage {

class Stage;

class QtCompositor {
public:
    QtCompositor();
    ~QtCompositor();
    QtCompositor(const QtCompositor&) = delete;
    QtCompositor& operator=(const QtCompositor&) = delete;

    struct Frame {
        Region damage;           // device pixels to repaint
        bool needsFrame = false; // animations or emitters are still running
        double frameRate = 0;    // the frames a second they need (infinity: every refresh)
    };

    // Evaluates the root at the Stage's time and finds what changed since the
    // last prepared frame. `scale` is pixels of the painter's own coordinates
    // per point: 1 for a painter that already maps points to a high-density
    // device, the density when it paints raw device pixels.
    Frame prepare(Stage& stage, const Layer::Ref& root, double scale = 1);
    // Paints the prepared frame's damage (clearing it to transparent first)
    // into a painter whose device is the root's canvas.
    void paint(QPainter& painter);
    // prepare() and paint() in one.
    Frame render(QPainter& painter, Stage& stage, const Layer::Ref& root, double scale = 1);
    // The next frame repaints the whole canvas (after the target lost its pixels).
    void invalidate();
    // The target shows whole pixels only (a shaped window without a
    // compositor): layers below full opacity and layers that stipple their
    // translucency draw it as opaque dots in their own colour. Off by
    // default; a change repaints everything.
    void setWholePixelsOnly(bool on);
    // Draws nothing outside `area` (device pixels; none: anywhere): damage
    // outside it is neither cleared nor painted. A change clears what lay
    // outside the new area and paints the inside anew, in the next frame.
    void setClip(std::optional<IRect> area);

    // Pixels cleared and painted by the last paint().
    std::int64_t lastPaintedArea() const;
    // Sprite pictures scaled, and the rasters of shapes, text, gradients and
    // shadows made, since the compositor was made (what is kept from an
    // earlier paint is not counted again).
    std::int64_t spritesScaled() const;
    std::int64_t rastersMade() const;
    // Of those rasters, the blurred shadows.
    std::int64_t shadowsMade() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace stage
