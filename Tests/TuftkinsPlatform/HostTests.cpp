#include "Clocks.h"
#include "Folders.h"
#include "Screens.h"
#include "SystemRandom.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <map>
#include <string>

namespace {

TEST(Folders, FollowTheXDGVariablesElseHome)
{
    std::map<std::string, const char*> env{{"HOME", "/home/u"}};
    const auto lookup = [&](const char* name) -> const char* {
        const auto it = env.find(name);
        return it == env.end() ? nullptr : it->second;
    };
    auto f = Folders::from(lookup);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->defaultsFile(), "/home/u/.config/tuftkins/defaults.json");
    EXPECT_EQ(f->support(), "/home/u/.local/share/Tuftkins");

    env["XDG_CONFIG_HOME"] = "/cfg";
    env["XDG_DATA_HOME"] = "relative/data";  // ignored: not absolute
    f = Folders::from(lookup);
    EXPECT_EQ(f->defaultsFile(), "/cfg/tuftkins/defaults.json");
    EXPECT_EQ(f->data, "/home/u/.local/share");

    env.erase("HOME");
    env.erase("XDG_CONFIG_HOME");
    EXPECT_FALSE(Folders::from(lookup));
}

TEST(Screens, TopLeftFramesBecomeBottomLeftModelFrames)
{
    // Primary 1920x1080 at the origin; a second screen above-right of it.
    EXPECT_EQ(toModel({0, 0, 1920, 1080}, 1080), (ScreenRect{0, 0, 1920, 1080}));
    EXPECT_EQ(toModel({0, 28, 1920, 1052}, 1080), (ScreenRect{0, 0, 1920, 1052}));
    EXPECT_EQ(toModel({1920, -200, 1280, 1024}, 1080), (ScreenRect{1920, 256, 1280, 1024}));
}

TEST(Clocks, TheUTCOffsetFollowsDaylightSaving)
{
    const char* old = std::getenv("TZ");
    const std::string saved = old ? old : "";
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
    SystemClocks clocks;
    EXPECT_EQ(clocks.utcOffset(1736935200), 3600);  // 15 January 2025
    EXPECT_EQ(clocks.utcOffset(1752573600), 7200);  // 15 July 2025
    // Asked again and again around the change to summer time (30 March
    // 2025, 01:00 UTC), each second has its own minute's offset.
    EXPECT_EQ(clocks.utcOffset(1743296340), 3600);    // 00:59:00 UTC
    EXPECT_EQ(clocks.utcOffset(1743296399.5), 3600);  // 00:59:59.5
    EXPECT_EQ(clocks.utcOffset(1743296400), 7200);    // 01:00:00
    EXPECT_EQ(clocks.utcOffset(1743296399), 3600);
    EXPECT_EQ(clocks.utcOffset(1743296459), 7200);  // 01:00:59
    if (old)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

TEST(Clocks, MediaTimeNeverGoesBackAndCPUTimeIsCounted)
{
    SystemClocks clocks;
    const double a = clocks.media();
    volatile double sink = 0;
    for (int i = 0; i < 2000000; ++i)
        sink = sink + i;
    EXPECT_GE(clocks.media(), a);
    EXPECT_GT(processCPUSeconds(), 0);
}

TEST(SystemRandom, GivesDifferentSeeds)
{
    EXPECT_NE(systemRandom64(), systemRandom64());
}

}  // namespace
