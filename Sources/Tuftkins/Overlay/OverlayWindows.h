#pragma once
// What the overlay stage needs of the windowing system: the displays, one
// panel per display that shows a layer tree, takes the pointer only where it
// is told to, and reports presses, drags and moves back. The X11 panels live
// in QtOverlayWindows; tests use a recording stand-in.

#include "Engine/Geometry.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace stage {
class Layer;
class Stage;
}  // namespace stage

struct OverlayDisplay {
    Rect frame;        // model points
    double scale = 1;  // device pixels per point
    bool operator==(const OverlayDisplay&) const = default;
};

// Pointer events on a panel, in model points; times in seconds.
class OverlayPointer {
public:
    virtual ~OverlayPointer() = default;
    virtual void mouseDown(Vec2 p, int clickCount) = 0;
    virtual void mouseDragged(Vec2 p, double time) = 0;
    virtual void mouseUp(Vec2 p, double time) = 0;
    virtual void rightMouseDown(Vec2 p) = 0;
    virtual void mouseMoved(Vec2 p) = 0;
};

class OverlayWindows {
public:
    virtual ~OverlayWindows() = default;

    // The system's displays now, primary first.
    virtual std::vector<OverlayDisplay> displays() const = 0;
    // Drops every panel and makes one per display, each ignoring the
    // pointer; they are shown unless `hidden`.
    virtual void rebuild(const std::vector<OverlayDisplay>& displays, bool hidden) = 0;
    virtual void setShown(bool shown) = 0;
    // Panel i draws nothing outside `area` (its root's points, y up from the
    // bottom-left); none: it draws anywhere. Rebuilt panels draw anywhere.
    virtual void keepInside(std::size_t panel, std::optional<Rect> area) = 0;
    // Whether panel i takes the pointer at all; where it takes it is the
    // clickable area given with present().
    virtual void setAcceptsMouse(std::size_t panel, bool accepts) = 0;
    virtual bool acceptsMouse(std::size_t panel) const = 0;
    // Shows each root at the stage's media time. `clickable` holds, per
    // panel, the rectangles (in the root's points) that may take a click.
    // The frames a second that what is shown still needs by itself (an
    // animation runs or an emitter lives): 0 when nothing changes, infinity
    // for every display refresh, less for slow animations alone.
    virtual double present(stage::Stage& stage, const std::vector<std::shared_ptr<stage::Layer>>& roots,
                         const std::vector<std::vector<Rect>>& clickable) = 0;
    // The frame source, apart from the model's tick: `onFrame` runs on the
    // main thread once per display refresh (at most 60 times a second)
    // after requestFrame(0), or once after `delay` seconds. Each request is
    // for one frame; the handler asks again while it wants more. Without a
    // request no timer runs. A frame already due sooner than a new request
    // stays due; a null delay cancels the pending frame.
    virtual void setFrameHandler(std::function<void()> onFrame) = 0;
    virtual void requestFrame(std::optional<double> delay) = 0;
    // The pointer in model points, when known.
    virtual std::optional<Vec2> mouseLocation() const = 0;
    virtual void setClosedHandCursor(bool on) = 0;
    // Where pointer events go; null drops them.
    virtual void setPointer(OverlayPointer* pointer) = 0;
};
