#pragma once
// The overlay's panels on X11 through Qt: one frameless window per QScreen
// that never takes the keyboard focus, kept above the other programs'
// windows but under their menus, pop-ups and notifications, on every
// workspace and outside the taskbar and pager (the window manager does not
// manage it). Each shows its root layer
// through the Stage's compositor. With a compositing manager the window is
// translucent; without one its bounding shape is cut to the drawn pixels,
// so no black box shows. The input shape is the clickable area alone, and
// empty while the panel lets the pointer through. On Qt platforms other
// than xcb (offscreen in tests) the windows exist but nothing is shaped.

#include "Overlay/OverlayWindows.h"

#include <cstdint>
#include <memory>
#include <string>

class QtOverlayWindows final : public OverlayWindows {
public:
    // `sessionBus`: the address of the bus KWin's word on compositing is read
    // from; empty: the session's own.
    explicit QtOverlayWindows(std::string sessionBus = {});
    ~QtOverlayWindows() override;
    QtOverlayWindows(const QtOverlayWindows&) = delete;
    QtOverlayWindows& operator=(const QtOverlayWindows&) = delete;

    std::vector<OverlayDisplay> displays() const override;
    void rebuild(const std::vector<OverlayDisplay>& displays, bool hidden) override;
    void setShown(bool shown) override;
    void keepInside(std::size_t panel, std::optional<Rect> area) override;
    void setAcceptsMouse(std::size_t panel, bool accepts) override;
    bool acceptsMouse(std::size_t panel) const override;
    double present(stage::Stage& stage, const std::vector<std::shared_ptr<stage::Layer>>& roots,
                 const std::vector<std::vector<Rect>>& clickable) override;
    void setFrameHandler(std::function<void()> onFrame) override;
    void requestFrame(std::optional<double> delay) override;
    std::optional<Vec2> mouseLocation() const override;
    void setClosedHandCursor(bool on) override;
    void setPointer(OverlayPointer* pointer) override;

    // A compositing manager owns the screen's _NET_WM_CM_S selection and
    // composites (KWin keeps it while suspended, and says so on the bus).
    bool composited() const;
    // The X window of panel i (0 when there is none or no X).
    unsigned long windowID(std::size_t panel) const;
    // What the shown panels draw inside an area of the screen (device
    // pixels from the top-left of the whole screen, as X counts them), as
    // rectangles in the same coordinates.
    std::vector<Rect> shownIn(const Rect& area) const;
    // Frames a second the frame source runs at: the fastest screen's
    // refresh rate, at most 60.
    double frameRate() const;

    // What the panels have cost the X server since they were made: the
    // performance report's figures.
    struct Counts {
        std::int64_t paints = 0;         // frames that drew anything
        std::int64_t damagedPixels = 0;  // device pixels those frames drew
        std::int64_t sentPixels = 0;     // pixels sent to the server, exposures' answers included
        std::int64_t shapeRequests = 0;  // outline and input shape changes sent
        std::int64_t placements = 0;     // times the panels' place among the windows was worked out
    };
    Counts counts() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
