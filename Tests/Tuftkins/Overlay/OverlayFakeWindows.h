#pragma once
// A headless stand-in for the overlay's panels: it records what the stage
// asks of them and lets a test set the displays and the pointer.

#include "Overlay/OverlayWindows.h"

#include <vector>

class OverlayFakeWindows final : public OverlayWindows {
public:
    std::vector<OverlayDisplay> screens{{Rect{0, 0, 1000, 800}, 1}};
    std::vector<bool> accepts;
    bool shown = true;
    int rebuilds = 0;
    int presents = 0;
    int acceptChanges = 0;
    std::vector<std::vector<Rect>> clickable;
    std::optional<Vec2> mouse;
    bool closedHand = false;
    OverlayPointer* pointer = nullptr;

    std::vector<OverlayDisplay> displays() const override { return screens; }
    void rebuild(const std::vector<OverlayDisplay>& d, bool hidden) override
    {
        accepts.assign(d.size(), false);
        shown = !hidden;
        ++rebuilds;
    }
    void setShown(bool s) override { shown = s; }
    void setAcceptsMouse(std::size_t panel, bool a) override
    {
        accepts.at(panel) = a;
        ++acceptChanges;
    }
    bool acceptsMouse(std::size_t panel) const override { return accepts.at(panel); }
    void present(stage::Stage&, const std::vector<std::shared_ptr<stage::Layer>>&,
                 const std::vector<std::vector<Rect>>& c) override
    {
        clickable = c;
        ++presents;
    }
    std::optional<Vec2> mouseLocation() const override { return mouse; }
    void setClosedHandCursor(bool on) override { closedHand = on; }
    void setPointer(OverlayPointer* p) override { pointer = p; }

    bool anyAccepts() const
    {
        for (bool a : accepts)
            if (a)
                return true;
        return false;
    }
};
