#pragma once
// Each monitor's usable area on X, from the panels themselves: the space
// every dock keeps along the root's edges (_NET_WM_STRUT_PARTIAL, else
// _NET_WM_STRUT), and the drawn part of a dock that keeps none, cut from the
// monitors whose edge it holds. The window manager's work area is one
// rectangle for all monitors, and some managers publish none: it serves
// only where no panel says what it keeps.

#include "Screens.h"
#include "X11Desktop.h"

#include <vector>

namespace UsableAreas {

// The usable part of `monitor` (root coordinates).
XRect of(const XRect& monitor, const XDesktopState& desktop);

// The screens with their usable areas worked out so (model coordinates;
// `primaryBottom` is the primary screen's bottom edge in root coordinates).
std::vector<ScreenInfo> apply(std::vector<ScreenInfo> screens, const XDesktopState& desktop, double primaryBottom);

}  // namespace UsableAreas
