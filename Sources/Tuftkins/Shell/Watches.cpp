#include "Watches.h"

#include "Engine/World.h"

#include <cstdio>

bool TypingWatch::update(double now, double sinceKey, World& world)
{
    bool stretched = false;
    if (now - lastCheck < 0.25)
        return false;
    lastCheck = now;
    if (sinceKey < 1.2) {
        if (!typingSince)
            typingSince = now;
    } else if (sinceKey > 4 && typingSince) {
        const double start = *typingSince;
        typingSince.reset();
        if (world.hushed) {
            world.hushed = false;
            if ((now - sinceKey) - start > 30 && !world.compact()) {
                world.stretchBreak();
                stretched = true;
            }
        }
    }
    if (typingSince && now - *typingSince > 12 && !world.hushed)
        world.hushed = true;
    return stretched;
}

bool MachineWatch::screenshot(bool visible, World& world)
{
    const bool appeared = visible && !screenshotWasVisible;
    if (appeared)
        world.machineSignal(MachineSignal{MachineSignal::Screenshot{}});
    screenshotWasVisible = visible;
    return appeared;
}

std::optional<MachineSignal> MachineWatch::battery(double now, const std::function<std::optional<Battery>()>& read, World& world)
{
    if (now - lastBatteryCheck <= 30)
        return std::nullopt;
    lastBatteryCheck = now;
    const std::optional<Battery> b = read ? read() : std::nullopt;
    if (!b)
        return std::nullopt;
    if (b->charging && batteryLowShown) {
        batteryLowShown = false;
        const MachineSignal signal{MachineSignal::PluggedIn{}};
        world.machineSignal(signal);
        return signal;
    }
    if (!b->charging && b->percent < 16) {
        if (batteryLowShown)
            return std::nullopt;
        batteryLowShown = true;
        const MachineSignal signal{MachineSignal::BatteryLow{b->percent}};
        world.machineSignal(signal);
        return signal;
    }
    if (b->percent > 20)
        batteryLowShown = false;
    return std::nullopt;
}

PerfMonitor::PerfMonitor(bool enabled, double now, std::function<double()> cpuSeconds,
                         std::function<void(const std::string&)> print)
    : enabled(enabled), windowStart(now), cpuStart(cpuSeconds ? cpuSeconds() : 0), cpuSeconds_(std::move(cpuSeconds)),
      print_(std::move(print))
{
}

void PerfMonitor::tick(double now, double rate)
{
    if (!enabled)
        return;
    ++ticks;
    if (now - windowStart < 10)
        return;
    const double cpu = cpuSeconds_ ? cpuSeconds_() : 0;
    const double elapsed = now - windowStart;
    char line[128];
    std::snprintf(line, sizeof line, "[perf] cpu %.2f%%  ticks/s %.1f  rate %.0f Hz", (cpu - cpuStart) / elapsed * 100,
                  static_cast<double>(ticks) / elapsed, rate);
    if (print_)
        print_(line);
    windowStart = now;
    cpuStart = cpu;
    ticks = 0;
}
