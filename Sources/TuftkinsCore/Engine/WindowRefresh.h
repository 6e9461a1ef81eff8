#pragma once
// How often the application reads the desktop's windows again: every frame
// for a moment after a window under a creature changed, often while some
// creature stands on a window, is in the air or works at one, seldom else.

class World;

namespace WindowRefresh {

// Seconds after a window change during which the windows are read every frame.
inline constexpr double fastWindow = 0.6;

// Some creature stands on a window, is airborne or works at a window.
bool anyBusy(const World& world);
// Seconds between two readings of the windows.
double refreshInterval(double windowChangeAge, bool busy);

}  // namespace WindowRefresh
