// Which X windows become surfaces, and the clear stretches of the top panel,
// on hand-made desktop records.

#include "Sensing/WindowFilters.h"

#include <gtest/gtest.h>

namespace {

XWindowRecord filterWindow(std::uint32_t id, XRect frame)
{
    XWindowRecord w;
    w.id = id;
    w.frame = frame;
    w.pid = 100 + id;
    return w;
}

constexpr double filterBottom = 900;
constexpr std::int64_t filterOwnPID = 42;

std::vector<std::int64_t> filterIDs(const XDesktopState& d)
{
    std::vector<std::int64_t> ids;
    for (const WindowInfo& w : WindowFilters::windows(d, filterBottom, filterOwnPID))
        ids.push_back(w.id);
    return ids;
}

}  // namespace

TEST(WindowFilters, FlipsFramesToModelCoordinatesAndKeepsFrontToBackOrder)
{
    XDesktopState d;
    d.windows = {filterWindow(1, {0, 25, 800, 600}), filterWindow(2, {100, 0, 300, 200})};
    const auto out = WindowFilters::windows(d, filterBottom, filterOwnPID);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].id, 1);
    EXPECT_EQ(out[0].frame, (Rect{0, 275, 800, 600}));
    EXPECT_EQ(out[1].frame, (Rect{100, 700, 300, 200}));
    EXPECT_FALSE(out[0].isWidget);
    EXPECT_TRUE(out[0].spans.empty());
}

TEST(WindowFilters, DropsWhatIsNotAnOrdinaryVisibleWindowOfAnotherProgram)
{
    struct Case {
        const char* what;
        std::function<void(XWindowRecord&)> change;
        bool kept;
    };
    const std::vector<Case> cases{
        {"plain", [](XWindowRecord&) {}, true},
        {"this program's own", [](XWindowRecord& w) { w.pid = filterOwnPID; }, false},
        {"this program's own utility (its handle)",
         [](XWindowRecord& w) {
             w.pid = filterOwnPID;
             w.kind = XWindowRecord::Kind::utility;
         },
         false},
        {"no pid", [](XWindowRecord& w) { w.pid.reset(); }, true},
        {"a panel", [](XWindowRecord& w) { w.kind = XWindowRecord::Kind::dock; }, false},
        {"the desktop", [](XWindowRecord& w) { w.kind = XWindowRecord::Kind::desktop; }, false},
        {"a menu or tooltip", [](XWindowRecord& w) { w.kind = XWindowRecord::Kind::other; }, false},
        {"a dialog", [](XWindowRecord& w) { w.kind = XWindowRecord::Kind::dialog; }, true},
        {"override-redirect", [](XWindowRecord& w) { w.overrideRedirect = true; }, false},
        {"minimised", [](XWindowRecord& w) { w.hidden = true; }, false},
        {"on another desktop", [](XWindowRecord& w) { w.desktop = 1; }, false},
        {"on this desktop", [](XWindowRecord& w) { w.desktop = 0; }, true},
        {"on every desktop", [](XWindowRecord& w) { w.desktop = 0xFFFFFFFF; }, true},
        {"opacity 0.05", [](XWindowRecord& w) { w.opacity = 0.05; }, false},
        {"opacity 0.06", [](XWindowRecord& w) { w.opacity = 0.06; }, true},
        {"80 x 40", [](XWindowRecord& w) { w.frame = {10, 10, 80, 40}; }, true},
        {"79.9 wide", [](XWindowRecord& w) { w.frame = {10, 10, 79.9, 40}; }, false},
        {"39.9 high", [](XWindowRecord& w) { w.frame = {10, 10, 80, 39.9}; }, false},
        {"rolled up to a title bar 39 high (mutter's)",
         [](XWindowRecord& w) {
             w.frame = {10, 10, 400, 39};
             w.shaded = true;
         },
         true},
    };
    for (const Case& c : cases) {
        XDesktopState d;
        d.currentDesktop = 0;
        d.windows = {filterWindow(7, {10, 10, 400, 300})};
        c.change(d.windows[0]);
        EXPECT_EQ(filterIDs(d).size(), c.kept ? 1u : 0u) << c.what;
    }
}

// A dialog of this program's own (the friend code, the key) covers the
// troupe behind it as any window does, but carries none of it.
TEST(WindowFilters, ThisProgramsOwnDialogOnlyCovers)
{
    XDesktopState d;
    d.windows = {filterWindow(1, {100, 100, 400, 200}), filterWindow(2, {0, 0, 800, 600})};
    d.windows[0].pid = filterOwnPID;
    d.windows[0].kind = XWindowRecord::Kind::dialog;
    const auto out = WindowFilters::windows(d, filterBottom, filterOwnPID);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].id, 1);
    EXPECT_EQ(out[0].frame, (Rect{100, 600, 400, 200}));
    EXPECT_TRUE(out[0].coversOnly);
    EXPECT_FALSE(out[1].coversOnly);
}

TEST(WindowFilters, LedgesFollowTheExactWindowClass)
{
    EXPECT_EQ(WindowFilters::ledges("firefox-esr"), std::vector<double>{84});
    EXPECT_EQ(WindowFilters::ledges("Google-chrome"), std::vector<double>{88});
    EXPECT_EQ(WindowFilters::ledges("Thunar"), std::vector<double>{52});
    EXPECT_TRUE(WindowFilters::ledges("google-chrome ").empty());
    EXPECT_TRUE(WindowFilters::ledges("THUNAR").empty());
    EXPECT_TRUE(WindowFilters::ledges("").empty());

    XDesktopState d;
    d.windows = {filterWindow(1, {0, 0, 800, 600})};
    d.windows[0].wmClass = "Chromium";
    EXPECT_EQ(WindowFilters::windows(d, filterBottom, filterOwnPID)[0].ledges, std::vector<double>{88});
}

TEST(WindowFilters, FullScreenNeedsAFullScreenWindowOverThePrimaryScreen)
{
    XDesktopState d;
    d.windows = {filterWindow(1, {0, 0, 1440, 900})};
    EXPECT_FALSE(WindowFilters::fullScreenShowing(d, 1440));
    d.windows[0].fullscreen = true;
    EXPECT_TRUE(WindowFilters::fullScreenShowing(d, 1440));
    EXPECT_TRUE(WindowFilters::fullScreenShowing(d, 1441.9));
    EXPECT_FALSE(WindowFilters::fullScreenShowing(d, 1442));
    d.windows[0].frame.x = 1440;  // on the second screen
    EXPECT_FALSE(WindowFilters::fullScreenShowing(d, 1440));
    d.windows[0].frame.x = 0;
    d.windows[0].hidden = true;
    EXPECT_FALSE(WindowFilters::fullScreenShowing(d, 1440));
}

TEST(WindowFilters, ScreenshotToolFrontAppAndHostList)
{
    XDesktopState d;
    d.windows = {filterWindow(1, {0, 0, 800, 600}), filterWindow(2, {0, 0, 1440, 30}),
                 filterWindow(3, {0, 0, 1440, 900})};
    d.windows[1].kind = XWindowRecord::Kind::dock;
    d.windows[2].kind = XWindowRecord::Kind::desktop;
    EXPECT_FALSE(WindowFilters::screenshotToolShowing(d));
    d.windows[0].wmClass = "flameshot";
    EXPECT_TRUE(WindowFilters::screenshotToolShowing(d));

    EXPECT_FALSE(WindowFilters::frontmostPID(d));
    d.activeWindow = 1;
    EXPECT_EQ(WindowFilters::frontmostPID(d), 101);

    const auto list = WindowFilters::hostWindows(d);
    ASSERT_EQ(list.size(), 2u);  // the desktop is left out
    EXPECT_EQ(list[0].layer, 0);
    EXPECT_EQ(list[0].bounds, (Rect{0, 0, 800, 600}));
    EXPECT_EQ(list[1].layer, 25);
    EXPECT_EQ(list[1].ownerPID, 102);
}

namespace {

ScreenInfo barScreen(double x, double w, double h, double bar)
{
    ScreenInfo s;
    s.frame = {x, 0, w, h};
    s.visible = {x, 0, w, h - bar};
    return s;
}

}  // namespace

TEST(MenuBarCuts, HeightDecidesWhetherAScreenHasABar)
{
    EXPECT_FALSE(MenuBarCuts::entry(barScreen(0, 1440, 900, 0), std::nullopt, {}));
    EXPECT_FALSE(MenuBarCuts::entry(barScreen(0, 1440, 900, 17.9), std::nullopt, {}));
    const auto bar = MenuBarCuts::entry(barScreen(0, 1440, 900, 18), std::nullopt, {});
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->height, 18);
}

TEST(MenuBarCuts, CutsMenusNotchAndStatusItems)
{
    // Without menus' end or notch the left half is kept off.
    EXPECT_EQ(MenuBarCuts::entry(barScreen(0, 1440, 900, 24), std::nullopt, {})->clear,
              (std::vector<Span>{{732, 1440}}));
    // Menus ending at 400 on a screen at x 1440.
    EXPECT_EQ(MenuBarCuts::entry(barScreen(1440, 1920, 1080, 24), 400, {})->clear,
              (std::vector<Span>{{1852, 3360}}));
    // A notch from 660 to 780.
    ScreenInfo notched = barScreen(0, 1440, 900, 32);
    notched.auxLeft = ScreenRect{0, 868, 660, 32};
    notched.auxRight = ScreenRect{780, 868, 660, 32};
    EXPECT_EQ(MenuBarCuts::entry(notched, 200, {})->clear, (std::vector<Span>{{212, 652}, {788, 1440}}));
    // Status items at 1200 and 1300; ones elsewhere cut nothing.
    const std::vector<MenuBarCuts::StatusItem> items{{1300, 20, 900}, {1200, 20, 899}, {1000, 20, 850},
                                                     {2000, 20, 900}};
    EXPECT_EQ(MenuBarCuts::entry(barScreen(0, 1440, 900, 24), std::nullopt, items)->clear,
              (std::vector<Span>{{732, 1190}}));
    // Pieces under 60 points are dropped, 60 stays.
    EXPECT_TRUE(MenuBarCuts::entry(barScreen(0, 1440, 900, 24), 1368.1, {})->clear.empty());
    EXPECT_EQ(MenuBarCuts::entry(barScreen(0, 1440, 900, 24), 1368, {})->clear,
              (std::vector<Span>{{1380, 1440}}));
}

TEST(MenuBarCuts, OnlyAScreenWithATopPanelHasABarAndTheTrayIsAStatusItem)
{
    const std::vector<ScreenInfo> screens{barScreen(0, 1440, 900, 24), barScreen(1440, 1440, 900, 24)};
    XDesktopState d;
    EXPECT_EQ(MenuBarCuts::bars(screens, d, 900), (std::vector<std::optional<MenuBar>>{std::nullopt, std::nullopt}));

    XWindowRecord panel = filterWindow(5, {0, 0, 1440, 24});
    panel.kind = XWindowRecord::Kind::dock;
    d.windows = {panel};
    d.tray = XRect{1300, 0, 100, 24};
    const auto bars = MenuBarCuts::bars(screens, d, 900);
    ASSERT_EQ(bars.size(), 2u);
    ASSERT_TRUE(bars[0]);
    EXPECT_EQ(bars[0]->height, 24);
    EXPECT_EQ(bars[0]->clear, (std::vector<Span>{{732, 1290}}));
    EXPECT_FALSE(bars[1]);

    d.tray->h = 60;  // too tall for something in the bar
    EXPECT_EQ(MenuBarCuts::bars(screens, d, 900)[0]->clear, (std::vector<Span>{{732, 1440}}));

    d.windows[0].frame.y = 876;  // a bottom panel is no menu bar
    EXPECT_FALSE(MenuBarCuts::bars(screens, d, 900)[0]);
}
