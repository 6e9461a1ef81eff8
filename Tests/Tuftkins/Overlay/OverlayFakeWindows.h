#pragma once
// A headless stand-in for the overlay's panels: it records what the stage
// asks of them and lets a test set the displays and the pointer. Its frame
// source counts the frames asked for and runs one when the test says so.

#include "Damage.h"
#include "DisplayList.h"
#include "Overlay/OverlayWindows.h"

#include <algorithm>
#include <functional>
#include <map>
#include <vector>

class OverlayFakeWindows final : public OverlayWindows {
public:
    std::vector<OverlayDisplay> screens{{Rect{0, 0, 1000, 800}, 1}};
    std::vector<bool> accepts;
    bool shown = true;
    int rebuilds = 0;
    int presents = 0;
    int paints = 0;  // presents that changed some pixel of a panel
    std::map<const stage::Layer*, stage::DamageTracker> damage;  // per root
    int acceptChanges = 0;
    std::vector<std::vector<Rect>> clickable;
    std::optional<Vec2> mouse;
    bool closedHand = false;
    OverlayPointer* pointer = nullptr;
    std::function<void()> onFrame;
    std::optional<double> frameWanted;  // the delay of the pending frame request
    int frameRequests = 0;
    int framesRun = 0;

    std::vector<OverlayDisplay> displays() const override { return screens; }
    void rebuild(const std::vector<OverlayDisplay>& d, bool hidden) override
    {
        accepts.assign(d.size(), false);
        kept.assign(d.size(), std::nullopt);
        shown = !hidden;
        ++rebuilds;
    }
    void setShown(bool s) override { shown = s; }
    std::vector<std::optional<Rect>> kept;  // per panel, as last set
    void keepInside(std::size_t panel, std::optional<Rect> area) override
    {
        if (kept.size() <= panel)
            kept.resize(panel + 1);
        kept[panel] = area;
    }
    void setAcceptsMouse(std::size_t panel, bool a) override
    {
        accepts.at(panel) = a;
        ++acceptChanges;
    }
    bool acceptsMouse(std::size_t panel) const override { return accepts.at(panel); }
    double present(stage::Stage& stage, const std::vector<std::shared_ptr<stage::Layer>>& roots,
                   const std::vector<std::vector<Rect>>& c) override
    {
        clickable = c;
        ++presents;
        double rate = 0;
        bool painted = false;
        for (const auto& root : roots) {
            const stage::DisplayList list = stage::buildDisplayList(stage, root);
            rate = std::max(rate, list.frameRate);
            painted = !damage[root.get()].update(list).isEmpty() || painted;
        }
        if (painted)
            ++paints;
        return rate;
    }
    void setFrameHandler(std::function<void()> f) override { onFrame = std::move(f); }
    void requestFrame(std::optional<double> delay) override
    {
        if (delay)
            ++frameRequests;
        frameWanted = delay;
    }
    // Runs the pending frame, as the display's next refresh would; false
    // when none was asked for.
    bool fireFrame()
    {
        if (!frameWanted || !onFrame)
            return false;
        frameWanted.reset();
        ++framesRun;
        onFrame();
        return true;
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
