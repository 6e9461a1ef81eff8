#pragma once
// Stand-ins for the host services, for tests: every value is set by hand.

#include "Clocks.h"
#include "Input.h"
#include "Screens.h"

#include <vector>

class FakeClocks final : public Clocks {
public:
    double mediaNow = 1000;
    double wallNow = 1.7e9;
    double offset = 0;
    double media() const override { return mediaNow; }
    double wall() const override { return wallNow; }
    double utcOffset(double) const override { return offset; }
    void advance(double seconds)
    {
        mediaNow += seconds;
        wallNow += seconds;
    }
};

class FakeInput final : public InputSource {
public:
    PointerState state;
    std::optional<double> idle;
    // Media time of the last key press.
    double lastKeyAt = -1e9;
    int pointerReads = 0;
    PointerState pointer() override
    {
        ++pointerReads;
        return state;
    }
    std::optional<double> idleSeconds() override { return idle; }
    double secondsSinceKeyPress(double now) override { return now - lastKeyAt; }
};

class FakeScreens final : public ScreenSource {
public:
    std::vector<ScreenInfo> list;
    std::vector<ScreenInfo> screens() override { return list; }
};
