#pragma once
// The status item and its menu. Until they are built the base class is the
// null object.

#include <cstdint>

class StatusMenu {
public:
    virtual ~StatusMenu() = default;
    // Creates the status item with the idle logo and the tooltip.
    virtual void setUp() {}
    virtual void rebuildMenu() {}
    // Pops up the creature's own menu at the pointer.
    virtual void popUpCreatureMenu(std::int64_t /*creatureID*/) {}
};
