#pragma once
// Where the overlay's panels belong among the screen's top-level windows:
// above the work (terminals, editors, the desktop) and under everything that
// pops up (menus, pop-ups, tooltips, notifications, the window manager's own
// menus and switchers), so the troupe is seen over the work and a pop-up
// opened over a creature is the pop-up's, drawn and clicked. Window managers
// keep docks and always-on-top windows above their normal layer, where they
// put the pop-ups they manage: such a window covers no pop-up, so one under
// it still goes over the panels.

#include <cstddef>
#include <optional>
#include <vector>

enum class StackKind {
    panel,      // one of the shown panels
    ordinary,   // the work: goes under the panels, and covers a pop-up under it
    keptAbove,  // a dock or an always-on-top window: under the panels when it can, covering nothing
    popsUp,     // stays over the panels
    unseen,     // unmapped or input-only: shows nothing, so goes anywhere
};

// Where to put the panels: each directly above (or below) the window at
// `sibling` of the stacking list.
struct PanelPlace {
    std::size_t sibling = 0;
    bool above = true;
    bool operator==(const PanelPlace&) const = default;
};

// The lowest window that pops up over the topmost ordinary window (over
// every window when there is none): the panels stand under it.
std::optional<std::size_t> lowestPopUpOverWork(const std::vector<StackKind>& stacking);

// The stacking list is bottom first. The panels stand under the lowest
// window that pops up over the topmost ordinary window, and over every
// other window below it (with nothing popping up, over every window). Nothing
// when they stand so already.
std::optional<PanelPlace> panelPlace(const std::vector<StackKind>& stacking);
