#include "Engine/World.h"
#include "Shell/Watches.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks every 0.25 s from `from` to `to`; keys pressed at the times for
// which `pressing` is true. Returns how many stretch breaks started.
int typeAlong(TypingWatch& watch, World& world, double from, double to, double& lastKey,
              const std::function<bool(double)>& pressing)
{
    int stretches = 0;
    for (double t = from; t <= to + 1e-9; t += 0.25) {
        if (pressing(t))
            lastKey = t;
        stretches += watch.update(t, t - lastKey, world);
    }
    return stretches;
}

TEST(TypingWatch, TenSecondsOfTypingNeitherHushesNorStretches)
{
    World world(1);
    TypingWatch watch;
    double lastKey = -100;
    EXPECT_EQ(typeAlong(watch, world, 1, 11, lastKey, [](double) { return true; }), 0);
    EXPECT_FALSE(world.hushed);
    EXPECT_EQ(typeAlong(watch, world, 11.25, 20, lastKey, [](double) { return false; }), 0);
    EXPECT_FALSE(world.hushed);
    EXPECT_EQ(watch.typingSince, std::nullopt);
}

TEST(TypingWatch, ALongRunWithShortPausesHushesThenEndsInAStretch)
{
    World world(1);
    TypingWatch watch;
    double lastKey = -100;
    // 40 s of typing with pauses of up to 3 s.
    const auto withPauses = [](double t) { return static_cast<int>(t) % 8 < 5; };
    EXPECT_EQ(typeAlong(watch, world, 1, 13.5, lastKey, withPauses), 0);
    EXPECT_TRUE(world.hushed);  // more than 12 s in
    EXPECT_EQ(typeAlong(watch, world, 13.75, 41, lastKey, withPauses), 0);
    EXPECT_TRUE(world.hushed);
    EXPECT_EQ(typeAlong(watch, world, 41.25, 50, lastKey, [](double) { return false; }), 1);
    EXPECT_FALSE(world.hushed);
}

TEST(TypingWatch, InCompactModeTheHushEndsWithoutAStretch)
{
    World world(1);
    world.setCompact(true);
    TypingWatch watch;
    double lastKey = -100;
    typeAlong(watch, world, 1, 40, lastKey, [](double) { return true; });
    EXPECT_TRUE(world.hushed);
    EXPECT_EQ(typeAlong(watch, world, 40.25, 50, lastKey, [](double) { return false; }), 0);
    EXPECT_FALSE(world.hushed);
}

TEST(TypingWatch, ChecksAtMostFourTimesASecond)
{
    World world(1);
    TypingWatch watch;
    watch.update(10, 0.1, world);
    EXPECT_EQ(watch.typingSince, 10);
    watch.typingSince.reset();
    watch.update(10.2, 0.1, world);
    EXPECT_EQ(watch.typingSince, std::nullopt);
}

TEST(MachineWatch, WarnsOnceForALowBatteryAndReArms)
{
    World world(1);
    MachineWatch watch;
    std::optional<MachineWatch::Battery> battery;
    const auto read = [&] { return battery; };
    double now = 0;
    const auto check = [&](std::int64_t percent, bool charging) {
        battery = MachineWatch::Battery{percent, charging};
        now += 31;
        return watch.battery(now, read, world);
    };
    EXPECT_EQ(check(15, false), (MachineSignal{MachineSignal::BatteryLow{15}}));
    EXPECT_EQ(check(14, false), std::nullopt);
    EXPECT_EQ(check(18, false), std::nullopt);
    EXPECT_TRUE(watch.batteryLowShown);
    EXPECT_EQ(check(21, false), std::nullopt);
    EXPECT_FALSE(watch.batteryLowShown);
    EXPECT_EQ(check(15, false), (MachineSignal{MachineSignal::BatteryLow{15}}));
    EXPECT_EQ(check(15, true), (MachineSignal{MachineSignal::PluggedIn{}}));
    EXPECT_EQ(check(15, true), std::nullopt);

    // Not again within 30 s, and silently without a battery.
    battery = MachineWatch::Battery{5, false};
    EXPECT_EQ(watch.battery(now + 30, read, world), std::nullopt);
    battery.reset();
    EXPECT_EQ(watch.battery(now + 100, read, world), std::nullopt);
}

TEST(MachineWatch, TheScreenshotToolCountsWhenItAppears)
{
    World world(1);
    MachineWatch watch;
    EXPECT_TRUE(watch.screenshot(true, world));
    EXPECT_FALSE(watch.screenshot(true, world));
    EXPECT_FALSE(watch.screenshot(false, world));
    EXPECT_TRUE(watch.screenshot(true, world));
}

TEST(PerfMonitor, ReportsEveryTenSecondsInTheFixedFormat)
{
    double cpu = 5;
    std::vector<std::string> lines;
    PerfMonitor perf(true, 100, [&] { return cpu; }, [&](const std::string& l) { lines.push_back(l); });
    for (int i = 1; i < 600; ++i)
        perf.tick(100 + i / 60.0, 60);
    EXPECT_TRUE(lines.empty());
    cpu = 5.1234;
    perf.tick(110, 60);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "[perf] cpu 1.23%  ticks/s 60.0  rate 60 Hz");
    EXPECT_EQ(perf.ticks, 0);
    EXPECT_EQ(perf.windowStart, 110);

    PerfMonitor off(false, 0, [&] { return cpu; }, [&](const std::string& l) { lines.push_back(l); });
    off.tick(50, 60);
    EXPECT_EQ(lines.size(), 1u);
}

}  // namespace
