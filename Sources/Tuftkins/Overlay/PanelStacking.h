#pragma once
// Where the overlay's panels belong among the screen's top-level windows:
// above every ordinary window (terminals, editors, docks, the desktop) and
// below everything that pops up over them (menus, pop-ups, tooltips,
// notifications, the window manager's own menus and switchers), so the
// troupe is seen over the work and a menu opened over a creature is the
// menu's, drawn and clicked.

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

enum class StackKind {
    ordinary,  // goes under the panels
    popsUp,    // stays over them
    unseen,    // unmapped or input-only: shows nothing, so goes anywhere
};

// Where to put the panels: each directly above (or below) the window at
// `sibling` of the stacking list.
struct PanelPlace {
    std::size_t sibling = 0;
    bool above = true;
    bool operator==(const PanelPlace&) const = default;
};

// The stacking list is bottom first; `isPanel` marks the shown panels in it
// and `kindOf` tells what any other window is. The panels stand right above
// the topmost ordinary window, under whatever pops up above that (with no
// ordinary window, right under the lowest window that pops up). Nothing when
// they stand so already. `kindOf` is asked from the top down and no further
// than the topmost ordinary window: asking is a trip to the X server.
std::optional<PanelPlace> panelPlace(const std::vector<bool>& isPanel,
                                     const std::function<StackKind(std::size_t)>& kindOf);
