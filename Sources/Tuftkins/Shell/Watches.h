#pragma once
// The small watchers a full tick runs: typing detection (hushes the troupe
// while the user types steadily), the machine watch (the screenshot tool and
// the battery) and the performance monitor.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "Building/Team.h"

class World;

class TypingWatch {
public:
    double lastCheck = 0;
    std::optional<double> typingSince;

    // `now` is media time, `sinceKey` the seconds since the last key press.
    // True when a typing run ended in a stretch break.
    bool update(double now, double sinceKey, World& world);
};

class MachineWatch {
public:
    struct Battery {
        std::int64_t percent = 0;
        bool charging = false;
    };

    bool screenshotWasVisible = false;
    double lastBatteryCheck = 0;
    bool batteryLowShown = false;

    // True when the screenshot tool just appeared (the caller raises the rate).
    bool screenshot(bool visible, World& world);
    // Reads the battery through `read` at most every 30 s; the signal sent, if any.
    std::optional<MachineSignal> battery(double now, const std::function<std::optional<Battery>()>& read, World& world);
};

class PerfMonitor {
public:
    // `cpuSeconds` gives the process's CPU time; `print` receives each report
    // line without its line break.
    PerfMonitor(bool enabled, double now, std::function<double()> cpuSeconds,
                std::function<void(const std::string&)> print);

    const bool enabled;
    double windowStart;
    double cpuStart;
    std::int64_t ticks = 0;

    void tick(double now, double rate);

private:
    std::function<double()> cpuSeconds_;
    std::function<void(const std::string&)> print_;
};
