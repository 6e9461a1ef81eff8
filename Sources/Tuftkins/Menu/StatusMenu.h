#pragma once
// The status item and its menu. Until they are built the base class is the
// null object.

class StatusMenu {
public:
    virtual ~StatusMenu() = default;
    // Creates the status item with the idle logo and the tooltip.
    virtual void setUp() {}
    virtual void rebuildMenu() {}
};
