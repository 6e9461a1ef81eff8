// The panels of the desks users run, under each window manager of the
// desk table, on a private Xvfb without a compositor: the floor stands
// above the bar (the manager's own, or a dock that keeps space), a
// maximised window's top carpet draws nothing over a top panel, and two
// monitors made back to back get a panel each, with a dock keeping space on
// one of them and not on the other. The sensing, screens and panels are the
// program's own; the test does what the shell does with them.

#include "DeskWindows.h"
#include "Overlay/RealPanelsRig.h"
#include "QtPump.h"
#include "Screens.h"
#include "Sensing/WindowFilters.h"
#include "Sensing/X11Sensing.h"
#include "WaitUntil.h"
#include "WindowManagers.h"
#include "XvfbDisplay.h"

#include "PlatformFakes.h"

#include <QGuiApplication>
#include <QImage>
#include <QScreen>

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The usable area of the screen whose frame starts at `x`, in root
// coordinates (top-left origin, y down).
std::optional<XRect> usableAt(X11Sensing& sensing, double x)
{
    for (const ScreenInfo& s : sensing.usableScreens())
        if (s.frame.x == x)
            return XRect{s.visible.x, 1080 - s.visible.y - s.visible.h, s.visible.w, s.visible.h};
    return std::nullopt;
}

// The top of the bar along the bottom edge that is not a test's own window:
// the lowest wide and short window there that shows.
std::optional<int> ownBarTop(DeskWindows& desk, const std::vector<unsigned long>& ours)
{
    xcb_connection_t* c = desk.connection();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr);
    if (!tree)
        return std::nullopt;
    std::optional<int> top;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
        if (std::find(ours.begin(), ours.end(), children[i]) != ours.end() || !desk.viewable(children[i]))
            continue;
        const DeskWindows::Place g = desk.geometry(children[i]);
        if (std::abs(g.y + g.height - 1080) <= 2 && g.height < 100 && g.width >= 960)
            top = std::min(top.value_or(g.y), g.y);
    }
    std::free(tree);
    return top;
}

class DeskPanelsX11 : public ::testing::TestWithParam<WindowManager> {};

// Long enough for a manager on a loaded machine to answer a window; a row
// that waits longer has failed.
constexpr auto settle = std::chrono::seconds(15);

}  // namespace

TEST_P(DeskPanelsX11, TheFloorIsAboveTheBarNoCarpetCoversATopPanelAndEachOfTwoMonitorsHasAPanel)
{
    const WindowManager& manager = GetParam();
    ManagedDesk managed(manager, {"xrandr", "import"});
    ASSERT_EQ(managed.problem(), "");
    XvfbDisplay& display = managed.display;
    const fs::path& dir = managed.scratch.path();

    RealPanelsRig real("desk-panels-test");
    // As the shell does: new panels, then the usable areas again.
    int rebuilds = 0;
    std::vector<OverlayController::UsableArea> areas;
    QtScreens screens([&] {
        real.overlay.rebuildScreens();
        real.overlay.keepInside(areas);
        ++rebuilds;
    });
    FakeClocks clocks;
    X11Sensing sensing(
        X11Desktop::open(), clocks, screens, [&] { return screens.primaryBottom(); }, ::getpid());
    DeskWindows desk;
    ASSERT_TRUE(desk.ok());
    const auto panel = [&] { return real.panels->windowID(0); };

    // The floor is above the bar: the manager's own, else a dock that keeps
    // 40 rows along the bottom.
    {
        SCOPED_TRACE("the floor is above the bar");
        std::optional<int> barTop;
        xcb_window_t bottomDock = 0;
        if (manager.ownBar) {
            ASSERT_TRUE(pumpQtUntil([&] { return (barTop = ownBarTop(desk, {panel()})).has_value(); }, settle))
                << "no bar of " << manager.name;
        } else {
            const xcb_window_t dock =
                desk.open("_NET_WM_WINDOW_TYPE_DOCK", {0, 1040, 1920, 40}, DeskWindows::Strut{.top = 0, .bottom = 40});
            ASSERT_TRUE(pumpQtUntil([&] { return desk.viewable(dock); }));
            barTop = desk.geometry(dock).y;
            bottomDock = dock;
        }
        std::optional<XRect> usable;
        EXPECT_TRUE(pumpQtUntil(
            [&] {
                usable = usableAt(sensing, 0);
                return usable && usable->y + usable->h <= *barTop;
            },
            settle))
            << "the floor at " << (usable ? usable->y + usable->h : -1) << ", the bar's top at " << *barTop;
        if (bottomDock)
            desk.close(bottomDock);
    }

    // A maximised window under a top panel: its carpet grows on its top
    // edge, and nothing of it is drawn over the panel.
    {
        SCOPED_TRACE("a maximised window's top carpet draws nothing over a top panel");
        const xcb_window_t top =
            desk.open("_NET_WM_WINDOW_TYPE_DOCK", {0, 0, 1920, 30}, DeskWindows::Strut{.top = 30, .bottom = 0});
        const xcb_window_t work = desk.open("_NET_WM_WINDOW_TYPE_NORMAL", {300, 300, 800, 500});
        ASSERT_TRUE(pumpQtUntil([&] { return desk.viewable(top) && desk.viewable(work); }));
        desk.maximise(work);
        int panelTop = 0, panelBottom = 0;
        std::vector<WindowInfo> windows;
        std::string seen;
        ASSERT_TRUE(pumpQtUntil(
            [&] {
                const DeskWindows::Place t = desk.geometry(top);
                panelTop = t.y;
                panelBottom = t.y + t.height;
                const DeskWindows::Place w = desk.geometry(work);
                const auto usable = usableAt(sensing, 0);
                windows = WindowFilters::windows(sensing.desktop(), 1080, ::getpid());
                // Maximised: its frame stands right under the panel (i3 tiles it there).
                seen = "panel " + std::to_string(t.y) + "+" + std::to_string(t.height) + ", window at " +
                       std::to_string(w.y) + ", usable from " + (usable ? std::to_string(usable->y) : std::string("-"));
                // (icewm tucks a maximised frame's border under the panel; i3
                // stands docks where it likes.)
                return t.y < 540 && usable && usable->y >= panelBottom && std::abs(w.y - panelBottom) <= 8 &&
                       !windows.empty();
            },
            settle))
            << "the window was not maximised under the panel: " << seen;

        std::vector<Rect> model;
        std::vector<OverlayController::UsableArea> usable;
        for (const ScreenInfo& s : sensing.usableScreens()) {
            model.push_back({s.visible.x, s.visible.y, s.visible.w, s.visible.h});
            usable.push_back({{s.frame.x, s.frame.y, s.frame.w, s.frame.h}, model.back()});
        }
        real.rig.world.mossMinutes = 120;
        const auto frame = [&] {
            // The window as sensed now: a manager may still be settling its frame.
            real.rig.world.setEnvironment(model, WindowFilters::windows(sensing.desktop(), 1080, ::getpid()), {});
            real.rig.now += 0.1;
            real.overlay.render();
            pumpQtFor(std::chrono::milliseconds(30));
        };
        const auto frames = [&] {
            for (int i = 0; i < 3; ++i)
                frame();
        };
        // Drawn anywhere, the carpet grows along the window's top edge, into the panel.
        const DeskWindows::Place w = desk.geometry(work);
        const Rect edge{static_cast<double>(w.x), static_cast<double>(panelTop), 400,
                        static_cast<double>(w.y + 14 - panelTop)};
        // icewm tucks a maximised frame's top border 5 rows under the panel:
        // that edge lies above the usable area and grows no carpet at all.
        if (manager.name != "icewm")
            EXPECT_TRUE(pumpQtUntil(
                [&] {
                    frame();
                    return !real.panels->shownIn(edge).empty();
                },
                settle))
                << "no carpet on the window's top edge";
        // Kept inside the usable areas, as the shell keeps it.
        areas = usable;
        real.overlay.keepInside(areas);
        frames();
        const auto over = real.panels->shownIn(
            Rect{0, static_cast<double>(panelTop), 1920, static_cast<double>(panelBottom - panelTop)});
        std::string where;
        for (const Rect& r : over)
            where += " " + std::to_string(int(r.x)) + "," + std::to_string(int(r.y)) + " " + std::to_string(int(r.w)) +
                     "x" + std::to_string(int(r.h));
        for (const auto& a : areas)
            where += " area " + std::to_string(a.usable.y) + "+" + std::to_string(a.usable.h);
        EXPECT_TRUE(over.empty()) << "the troupe draws over the top panel:" << where;
        const fs::path file = dir / ("top-panel-" + manager.name + ".png");
        ASSERT_TRUE(display.run({"import", "-window", "root", file.string()}));
        const QImage shot(QString::fromStdString(file.string()));
        ASSERT_EQ(shot.size(), QSize(1920, 1080));
        int covered = 0;
        for (int y = panelTop; y < panelBottom; ++y)
            for (int x = 0; x < 1920; ++x)
                covered += shot.pixel(x, y) != qRgb(255, 255, 255);
        EXPECT_EQ(covered, 0) << "pixels of the white top panel covered";
        desk.close(work);
        desk.close(top);
    }

    // Two monitors made back to back, and a dock keeping space along the
    // right one's bottom: a panel on each, the right floor above the dock,
    // the left one below its top.
    {
        SCOPED_TRACE("two monitors back to back, a dock on one");
        const int before = rebuilds;
        ASSERT_TRUE(display.run({"sh", "-c",
                                 "xrandr --setmonitor Left 960/254x1080/286+0+0 screen && "
                                 "xrandr --setmonitor Right 960/254x1080/286+960+0 none"}));
        // Qt has been seen, on a loaded machine, never to take up the
        // monitors (its screens stay one and no signal comes): then there is
        // nothing here to hold the panels against.
        if (!pumpQtUntil([] { return QGuiApplication::screens().size() == 2; }, settle))
            GTEST_SKIP() << "Qt did not take up the two monitors";
        const auto twoPanels = [&] {
            return QGuiApplication::screens().size() == 2 && real.overlay.screenRefs().size() == 2 &&
                   real.panels->windowID(1) != 0;
        };
        EXPECT_TRUE(pumpQtUntil(twoPanels, settle))
            << QGuiApplication::screens().size() << " screens, " << real.overlay.screenRefs().size() << " panels";
        EXPECT_GT(rebuilds, before);
        const xcb_window_t dock =
            desk.open("_NET_WM_WINDOW_TYPE_DOCK", {960, 1040, 960, 40}, DeskWindows::Strut{.top = 0, .bottom = 40});
        ASSERT_TRUE(pumpQtUntil([&] { return desk.viewable(dock); }));
        std::optional<XRect> left, right;
        EXPECT_TRUE(pumpQtUntil(
            [&] {
                left = usableAt(sensing, 0);
                right = usableAt(sensing, 960);
                const int dockTop = desk.geometry(dock).y;
                return left && right && right->y + right->h <= dockTop && left->y + left->h > dockTop;
            },
            settle))
            << "left floor " << (left ? left->y + left->h : -1) << ", right floor "
            << (right ? right->y + right->h : -1) << ", the dock's top " << desk.geometry(dock).y;
        // Settled: still a panel on each screen.
        pumpQtFor(std::chrono::milliseconds(300));
        EXPECT_TRUE(twoPanels());
    }
}

INSTANTIATE_TEST_SUITE_P(Managers, DeskPanelsX11, ::testing::ValuesIn(deskWindowManagers()), deskWindowManagerName);
