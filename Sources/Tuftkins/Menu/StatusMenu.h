#pragma once
// The status item and its menu, as the shell drives them. The base class is
// the null object, for tests and for runs without a desktop.

#include "MenuLogo.h"

#include <cstdint>
#include <optional>
#include <string>

class StatusMenu {
public:
    virtual ~StatusMenu() = default;
    // Creates the status item with the idle logo and the tooltip.
    virtual void setUp() {}
    // Something the menu shows changed. The menu is built afresh on every
    // opening, so this matters only where the desktop shows it unasked.
    virtual void rebuildMenu() {}
    // Pops up the creature's own menu at the pointer.
    virtual void popUpCreatureMenu(std::int64_t /*creatureID*/) {}
    virtual void showLogo(MenuLogo::State) {}
    // The short title beside the logo; none: the logo alone.
    virtual void showTitle(const std::optional<std::string>&) {}
    // The once-a-second pass: the tray's presence is checked now and then.
    virtual void housekeeping() {}
};
