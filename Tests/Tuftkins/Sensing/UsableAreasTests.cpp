#include "Sensing/UsableAreas.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// Two monitors side by side on a 1920 x 1080 root: left and right halves.
const XRect leftMonitor{0, 0, 960, 1080};
const XRect rightMonitor{960, 0, 960, 1080};

XWindowRecord panel(XRect frame, std::optional<std::array<std::uint32_t, 12>> strut,
                    XWindowRecord::Kind kind = XWindowRecord::Kind::dock)
{
    XWindowRecord w;
    w.id = 7;
    w.frame = frame;
    w.kind = kind;
    w.strut = strut;
    if (kind == XWindowRecord::Kind::dock && !strut)
        w.dockArea = frame;
    return w;
}

XDesktopState desk(std::vector<XWindowRecord> listed, std::vector<XWindowRecord> unlisted = {},
                   std::optional<XRect> workArea = std::nullopt)
{
    XDesktopState d;
    d.windows = std::move(listed);
    d.unlistedPanels = std::move(unlisted);
    d.workArea = workArea;
    d.rootWidth = 1920;
    d.rootHeight = 1080;
    d.currentDesktop = 0;
    return d;
}

// A bottom panel along the right monitor only, 40 high.
const auto rightBottomStrut = std::array<std::uint32_t, 12>{0, 0, 0, 40, 0, 0, 0, 0, 0, 0, 960, 1919};

}  // namespace

TEST(UsableAreas, EachMonitorLosesWhatThePanelsOnItsEdgesKeep)
{
    XWindowRecord elsewhere = panel({960, 1040, 960, 40}, rightBottomStrut);
    elsewhere.desktop = 3;  // on another desktop: keeps nothing here
    XWindowRecord plank = panel({0, 940, 960, 140}, std::nullopt);
    plank.dockArea = XRect{280, 1020, 400, 60};  // what it draws and takes clicks on
    XWindowRecord floating = panel({300, 500, 400, 60}, std::nullopt);
    // A dock that keeps no space stands on a bottom panel where there is
    // one (plank over tint2 or xfce4-panel), listed before or after it.
    XWindowRecord plankOnPanel = panel({0, 900, 960, 140}, std::nullopt);
    plankOnPanel.dockArea = XRect{280, 980, 400, 60};
    const XWindowRecord wideBottomPanel =
        panel({0, 1040, 1920, 40}, std::array<std::uint32_t, 12>{0, 0, 0, 40, 0, 0, 0, 0, 0, 0, 0, 1919});
    XWindowRecord plankOnToolbar = panel({0, 920, 960, 140}, std::nullopt);
    plankOnToolbar.dockArea = XRect{280, 1000, 400, 60};
    struct Case {
        const char* why;
        XDesktopState desk;
        XRect left, right;
    };
    const Case cases[] = {
        {"a panel's partial strut: its own monitor only",
         desk({panel({960, 1040, 960, 40}, rightBottomStrut)}),
         leftMonitor,
         {960, 0, 960, 1040}},
        {"a plain strut keeps its whole edge (icewm's taskbar, which is not listed)",
         desk({}, {panel({0, 1054, 1920, 26},
                         std::array<std::uint32_t, 12>{0, 0, 0, 26, 0, 1079, 0, 1079, 0, 1919, 0, 1919},
                         XWindowRecord::Kind::normal)}),
         {0, 0, 960, 1054},
         {960, 0, 960, 1054}},
        {"a top panel across both",
         desk({panel({0, 0, 1920, 30}, std::array<std::uint32_t, 12>{0, 0, 30, 0, 0, 0, 0, 0, 0, 1919, 0, 0})}),
         {0, 30, 960, 1050},
         {960, 30, 960, 1050}},
        {"no work area (i3): the bar's strut, found outside the list",
         desk({}, {panel({0, 1061, 1920, 19}, std::array<std::uint32_t, 12>{0, 0, 0, 19, 0, 0, 0, 0, 0, 0, 0, 1920})}),
         {0, 0, 960, 1061},
         {960, 0, 960, 1061}},
        {"no panel keeps space: the work area (fluxbox's toolbar)",
         desk({}, {}, XRect{0, 0, 1920, 1060}),
         {0, 0, 960, 1060},
         {960, 0, 960, 1060}},
        {"a strut outweighs a stale work area (after a resolution change)",
         desk({panel({960, 1040, 960, 40}, rightBottomStrut)}, {}, XRect{0, 0, 2560, 1440}),
         leftMonitor,
         {960, 0, 960, 1040}},
        {"a panel on another desktop keeps nothing", desk({elsewhere}), leftMonitor, rightMonitor},
        {"a dock keeping no space keeps what it draws, on its own monitor",
         desk({plank}),
         {0, 0, 960, 1020},
         rightMonitor},
        {"a dock in mid-screen holds no edge", desk({floating}), leftMonitor, rightMonitor},
        {"a dock keeping no space on top of a bottom panel keeps what it draws",
         desk({plankOnPanel, wideBottomPanel}),
         {0, 0, 960, 980},
         {960, 0, 960, 1040}},
        {"the same, the panel listed first", desk({wideBottomPanel, plankOnPanel}), {0, 0, 960, 980},
         {960, 0, 960, 1040}},
        {"a dock keeping no space on the work area's edge (fluxbox's toolbar under it)",
         desk({plankOnToolbar}, {}, XRect{0, 0, 1920, 1060}),
         {0, 0, 960, 1000},
         {960, 0, 960, 1060}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UsableAreas::of(leftMonitor, c.desk), c.left) << c.why;
        EXPECT_EQ(UsableAreas::of(rightMonitor, c.desk), c.right) << c.why;
    }
}

TEST(UsableAreas, TheScreensGetTheirUsableAreasInModelPoints)
{
    ScreenInfo primary;
    primary.frame = {0, 0, 960, 1080};
    primary.visible = primary.frame;  // what the host said
    ScreenInfo second = primary;
    second.frame = second.visible = {960, 0, 960, 1080};
    const auto out = UsableAreas::apply({primary, second}, desk({panel({960, 1040, 960, 40}, rightBottomStrut)}), 1080);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].visible, (ScreenRect{0, 0, 960, 1080}));
    EXPECT_EQ(out[1].visible, (ScreenRect{960, 40, 960, 1040})) << "y up: the floor 40 above the bottom";
    EXPECT_EQ(out[1].frame, second.frame);
}
