#pragma once
// The pure halves of window and panel sensing: which X windows become
// surfaces, their frames in model coordinates (y up from the bottom of the
// primary screen), and the clear stretches of each screen's top panel.

#include "Engine/Surfaces.h"
#include "Sensing/Sensing.h"

#include "Screens.h"
#include "X11Desktop.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace WindowFilters {

// Ledge offsets below the top edge for a window's WM_CLASS class name.
std::vector<double> ledges(std::string_view wmClass);

// A window's frame in model coordinates; `primaryBottom` is the primary
// screen's bottom edge in X coordinates.
Rect toModel(const XRect& r, double primaryBottom);

// The window is on screen: mapped, not minimised, on the current desktop.
bool showing(const XWindowRecord& w, const XDesktopState& desktop);

// The ordinary windows of other programs, front to back, and this
// program's own dialogs, which only cover.
std::vector<WindowInfo> windows(const XDesktopState& desktop, double primaryBottom, std::int64_t ownPID);

// A screenshot tool has a window on screen.
bool screenshotToolShowing(const XDesktopState& desktop);

// A full-screen window covers the primary screen (of width `primaryWidth`).
bool fullScreenShowing(const XDesktopState& desktop, double primaryWidth);

// The program owning the active window.
std::optional<std::int64_t> frontmostPID(const XDesktopState& desktop);

// The on-screen windows without desktop elements, front to back, as the
// host window list (top-left coordinates).
std::vector<HostWindow> hostWindows(const XDesktopState& desktop);

}  // namespace WindowFilters

namespace MenuBarCuts {

// Something sitting in the bar that creatures must keep off: x and width,
// and its top edge in model coordinates.
struct StatusItem {
    double x = 0;
    double w = 0;
    double top = 0;
};

// One screen's bar from its frame and usable area, where the application
// menus end (from the screen's left edge) and the status items.
std::optional<MenuBar> entry(const ScreenInfo& screen, std::optional<double> appMenusEnd,
                             const std::vector<StatusItem>& items);

// Every screen's bar on X: only a screen with a panel along its top has one;
// the system tray is the status item. Nothing tells where menus end.
std::vector<std::optional<MenuBar>> bars(const std::vector<ScreenInfo>& screens, const XDesktopState& desktop,
                                         double primaryBottom);

}  // namespace MenuBarCuts
