#include "ShellFixture.h"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace ShellTest;

namespace {

struct RefreshRig {
    Desk desk;
    StubWindows* windows = nullptr;
    std::unique_ptr<AppDelegate> app;

    RefreshRig()
    {
        AppServices s;
        auto w = std::make_unique<StubWindows>();
        windows = w.get();
        windows->windows = {WindowInfo{5, Rect{100, 100, 400, 300}, {}, {}, false},
                            WindowInfo{6, Rect{600, 100, 400, 300}, {}, {}, false}};
        s.windows = std::move(w);
        app = desk.launch(std::move(s));
        // One creature stands on window 5.
        app->world.creatures.front()->groundOwner = 5;
    }

    void refreshAfter(double seconds)
    {
        desk.clocks.advance(seconds);
        app->refreshEnvironment();
    }
};

TEST(Refresh, OnlyAWindowUnderACreatureCountsAsAChange)
{
    RefreshRig rig;
    const double launchChange = rig.app->lastWindowChange;
    rig.windows->windows[1].frame.x += 30;
    rig.refreshAfter(1);
    EXPECT_EQ(rig.app->lastWindowChange, launchChange);
    EXPECT_EQ(rig.app->lastWindowSignature.at(6).x, 630);

    rig.windows->windows[0].frame.w += 1;
    rig.refreshAfter(1);
    EXPECT_EQ(rig.app->lastWindowChange, rig.desk.clocks.mediaNow);
    EXPECT_EQ(rig.app->lastWindowPoll, rig.desk.clocks.mediaNow);

    rig.windows->windows.erase(rig.windows->windows.begin());
    rig.refreshAfter(1);
    EXPECT_EQ(rig.app->lastWindowChange, rig.desk.clocks.mediaNow);
}

TEST(Refresh, TheFirstTicksAfterAChangeRefreshEveryFrameAtSixtyHertz)
{
    RefreshRig rig;
    rig.desk.clocks.advance(2);
    rig.app->tick();
    rig.windows->windows[0].frame.y += 10;
    rig.desk.clocks.advance(0.4);
    rig.app->tick();  // refreshes and sees the move
    const double changed = rig.app->lastWindowChange;
    EXPECT_EQ(changed, rig.desk.clocks.mediaNow);
    rig.desk.clocks.advance(0.02);
    rig.app->tick();
    EXPECT_EQ(rig.app->lastWindowPoll, rig.desk.clocks.mediaNow);
    EXPECT_EQ(rig.app->currentRate, 60);
}

TEST(Refresh, CompactPreviewUsesWholeScreensAndTheCornerHome)
{
    RefreshRig rig;
    EXPECT_EQ(rig.app->world.notchHome(), (NotchHome{625, 815, 875}));
    rig.app->compactPreviewUntil = rig.desk.clocks.mediaNow + 5;
    rig.refreshAfter(1);
    EXPECT_TRUE(rig.app->world.compact());
    EXPECT_EQ(rig.app->world.screens, (std::vector<Rect>{Rect{0, 0, 1440, 900}}));
    EXPECT_EQ(rig.app->world.notchHome(), (NotchHome{1234, 1428, 900}));
    EXPECT_EQ(rig.app->currentRate, 60);

    rig.app->currentRate = 12;
    rig.refreshAfter(5);
    EXPECT_FALSE(rig.app->world.compact());
    EXPECT_EQ(rig.app->currentRate, 60);
}

TEST(Refresh, EmptyIconSurfacesAreWrittenOnceThenLeftAlone)
{
    RefreshRig rig;
    rig.app->world.iconSurfaces = {Surface{}};
    rig.refreshAfter(1);
    EXPECT_TRUE(rig.app->world.iconSurfaces.empty());
}

TEST(FrontWindowForSense, NeedsTheSetting)
{
    RefreshRig rig;
    EXPECT_EQ(rig.app->frontWindowForSense(), std::nullopt);
}

// The front program owns one large window.
class FrontProgram final : public WindowTracker {
public:
    std::int64_t pid = 4242;
    std::optional<std::int64_t> frontmostPID() const override { return pid; }
    std::optional<std::vector<HostWindow>> windowList() const override
    {
        return std::vector<HostWindow>{HostWindow{42, 0, pid, Rect{10, 20, 800, 400}}};
    }
};

TEST(FrontWindowForSense, IsTheFrontProgramsWindowButNeverThisProgramsOwn)
{
    Desk desk;
    AppServices s;
    auto tracker = std::make_unique<FrontProgram>();
    FrontProgram* front = tracker.get();
    s.windows = std::move(tracker);
    const auto app = desk.launch(std::move(s));
    desk.defaults.set("sense.text", true);
    EXPECT_EQ(app->frontWindowForSense(), (ScreenSense::FrontWindow{42, Rect{10, 20, 800, 400}}));

    // The troupe's own overlay and menus are never read as text.
    front->pid = ::getpid();
    EXPECT_EQ(app->frontWindowForSense(), std::nullopt);
}

}  // namespace
