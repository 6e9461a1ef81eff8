#pragma once
// The screens, primary first, in model coordinates: global desktop points
// with the origin at the bottom-left of the primary screen and y up. Qt and
// X11 frames (top-left origin, y down) are converted once, here.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct ScreenRect {
    double x = 0;
    double y = 0;
    double w = 0;
    double h = 0;
    bool operator==(const ScreenRect&) const = default;
};

struct ScreenInfo {
    ScreenRect frame;
    ScreenRect visible;     // without the panels
    double topInset = 0;    // a display notch's height; 0 on Linux displays
    std::optional<ScreenRect> auxLeft;   // menu-bar areas beside a notch
    std::optional<ScreenRect> auxRight;
    bool operator==(const ScreenInfo&) const = default;
};

// A top-left-origin rectangle to model coordinates, given the bottom edge of
// the primary screen in the same top-left coordinates.
ScreenRect toModel(const ScreenRect& topLeft, double primaryBottom);

class ScreenSource {
public:
    virtual ~ScreenSource() = default;
    virtual std::vector<ScreenInfo> screens() = 0;
};

// The screens Qt reports. Calls `onChange` on the main thread, from the
// event loop, once a burst of changes has settled: a screen added or
// removed, the primary changed, a geometry changed.
class QtScreens final : public ScreenSource {
public:
    explicit QtScreens(std::function<void()> onChange);
    ~QtScreens() override;
    std::vector<ScreenInfo> screens() override;
    // The primary screen's bottom edge in top-left coordinates.
    double primaryBottom() const;

private:
    struct Watch;
    std::unique_ptr<Watch> watch_;
};

// Shows a blocking alert. Without a display (or on Qt's offscreen and
// minimal platforms) writes the texts to standard error instead.
void blockingAlert(const std::string& message, const std::string& informative);
