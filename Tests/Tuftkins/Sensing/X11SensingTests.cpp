// Window sensing and the hot key against a private Xvfb, with real xterm
// windows, openbox where a window manager is needed, and xdotool as the
// user's hands.

#include "Sensing/X11Sensing.h"
#include "Shell/ShellFixture.h"
#include "WaitUntil.h"
#include "XAtom.h"
#include "XvfbDisplay.h"

#include "PlatformFakes.h"

#include <gtest/gtest.h>

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <sstream>
#include <unistd.h>

namespace {

class X11SensingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(XvfbDisplay::missing({"Xvfb", "xterm", "xdotool"}), "")
            << "not installed; the test command installs every program the tests use";
        display_ = std::make_unique<XvfbDisplay>();
        ASSERT_TRUE(display_->ok()) << "Xvfb did not start";
        ScreenInfo s;
        s.frame = {0, 0, 1920, 1080};
        s.visible = {0, 0, 1920, 1080};
        screens_.list = {s};
        auto desktop = X11Desktop::open();
        ASSERT_TRUE(desktop);
        sensing_ = std::make_unique<X11Sensing>(std::move(desktop), clocks_, screens_, [] { return 1080.0; },
                                                ::getpid());
        tracker_ = sensing_->makeWindowTracker();
    }

    void TearDown() override
    {
        tracker_.reset();
        sensing_.reset();
        display_.reset();
    }

    // Waits on X events until `holds` is true; false after the generous
    // deadline (a busy machine can be slow to map and move windows).
    bool until(const std::function<bool()>& holds)
    {
        const auto deadline = std::chrono::steady_clock::now() + generousDeadline;
        for (;;) {
            if (holds())
                return true;
            const double left = std::chrono::duration<double>(deadline - std::chrono::steady_clock::now()).count();
            if (left <= 0)
                return false;
            sensing_->connection().waitForEvent(left);
        }
    }

    std::optional<XWindowRecord> windowOf(pid_t pid)
    {
        for (const XWindowRecord& w : sensing_->desktop().windows)
            if (w.pid == pid && w.kind == XWindowRecord::Kind::normal)
                return w;
        return std::nullopt;
    }

    std::optional<Rect> frameOf(std::int64_t id)
    {
        for (const WindowInfo& w : tracker_->snapshot())
            if (w.id == id)
                return w.frame;
        return std::nullopt;
    }

    std::string describe(std::int64_t id)
    {
        std::ostringstream out;
        for (const XWindowRecord& w : sensing_->desktop().windows)
            out << "\n" << w.id << (w.id == id ? "*" : "") << " pid " << w.pid.value_or(-1) << " " << w.wmClass
                << " kind " << static_cast<int>(w.kind) << " " << w.frame.x << "," << w.frame.y << " " << w.frame.w
                << "x" << w.frame.h;
        return out.str();
    }

    std::vector<std::int64_t> order()
    {
        std::vector<std::int64_t> ids;
        for (const WindowInfo& w : tracker_->snapshot())
            ids.push_back(w.id);
        return ids;
    }

    // One xterm at a character geometry; its window once it is mapped.
    std::uint32_t xterm(const std::string& geometry)
    {
        const pid_t pid = display_->start({"xterm", "-geometry", geometry});
        std::optional<XWindowRecord> w;
        EXPECT_TRUE(until([&] { return (w = windowOf(pid)).has_value(); })) << "no window for xterm " << pid << describe(0);
        return w ? w->id : 0;
    }

    bool xdotool(std::vector<std::string> args)
    {
        args.insert(args.begin(), "xdotool");
        return display_->run(args);
    }

    // A window of the test's own connection (another program to the
    // tracker) with the given type and state atoms, mapped.
    std::uint32_t ownWindow(xcb_connection_t* c, XRect r, const char* type, const char* state,
                            const std::vector<std::pair<const char*, std::vector<std::uint32_t>>>& cardinals = {})
    {
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        const xcb_window_t w = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, w, screen->root, static_cast<std::int16_t>(r.x),
                          static_cast<std::int16_t>(r.y), static_cast<std::uint16_t>(r.w),
                          static_cast<std::uint16_t>(r.h), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0,
                          nullptr);
        if (type) {
            const xcb_atom_t t = internAtom(c, type);
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, internAtom(c, "_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32, 1,
                                &t);
        }
        if (state) {
            const xcb_atom_t st = internAtom(c, state);
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, internAtom(c, "_NET_WM_STATE"), XCB_ATOM_ATOM, 32, 1, &st);
        }
        for (const auto& [name, values] : cardinals)
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, internAtom(c, name), XCB_ATOM_CARDINAL, 32,
                                static_cast<std::uint32_t>(values.size()), values.data());
        xcb_map_window(c, w);
        xcb_flush(c);
        return w;
    }

    std::unique_ptr<XvfbDisplay> display_;
    FakeClocks clocks_;
    FakeScreens screens_;
    std::unique_ptr<X11Sensing> sensing_;
    std::unique_ptr<WindowTracker> tracker_;
};

}  // namespace

TEST_F(X11SensingTest, XtermWindowsAppearWithModelFramesFrontToBackWithoutAWindowManager)
{
    const std::uint32_t a = xterm("40x10+100+50");
    const std::uint32_t b = xterm("40x10+700+300");
    ASSERT_TRUE(a && b);

    ASSERT_TRUE(xdotool({"windowsize", std::to_string(a), "500", "320"}));
    ASSERT_TRUE(xdotool({"windowmove", std::to_string(a), "300", "200"}));
    EXPECT_TRUE(until([&] { return frameOf(a) == Rect{300, 1080 - 200 - 322, 502, 322}; }))
        << "a moved, its 1-pixel border around it" << describe(a);
    EXPECT_TRUE(until([&] { return order() == std::vector<std::int64_t>{b, a}; })) << "b was mapped last";

    ASSERT_TRUE(xdotool({"windowraise", std::to_string(a)}));
    EXPECT_TRUE(until([&] { return order() == std::vector<std::int64_t>{a, b}; })) << "a raised";

    // Nothing changed, nothing is scanned.
    sensing_->connection().sync();
    tracker_->snapshot();
    const auto scans = sensing_->scans();
    tracker_->snapshot();
    tracker_->snapshot();
    EXPECT_EQ(sensing_->scans(), scans);

    ASSERT_TRUE(xdotool({"windowunmap", std::to_string(b)}));
    EXPECT_TRUE(until([&] { return order() == std::vector<std::int64_t>{a}; })) << "b unmapped";
}

TEST_F(X11SensingTest, UnderAWindowManagerFramesIncludeDecorationsAndHiddenWindowsGo)
{
    ASSERT_EQ(XvfbDisplay::missing({"openbox", "xwininfo"}), "")
        << "not installed; the test command installs every program the tests use";
    display_->start({"openbox", "--sm-disable"});
    // The manager is up once it has set the desktop hints.
    ASSERT_TRUE(until([&] { return sensing_->desktop().currentDesktop.has_value(); }));
    const std::uint32_t a = xterm("60x20+200+150");
    ASSERT_TRUE(a);
    // The manager lists the client and puts its frame around it.
    ASSERT_TRUE(until([&] {
        const XDesktopState& d = sensing_->desktop();
        return d.currentDesktop && frameOf(a) && frameOf(a)->h > 0 &&
               std::any_of(d.windows.begin(), d.windows.end(),
                           [&](const XWindowRecord& r) { return r.id == a && r.desktop; });
    }));
    const auto info = display_->output({"xwininfo", "-id", std::to_string(a)});
    ASSERT_TRUE(info);
    auto field = [&](const std::string& name) {
        const auto at = info->find(name);
        return at == std::string::npos ? -1.0 : std::stod(info->substr(at + name.size()));
    };
    const double x = field("Absolute upper-left X:"), y = field("Absolute upper-left Y:");
    const double w = field("Width:"), h = field("Height:");
    ASSERT_TRUE(until([&] {
        const auto f = frameOf(a);
        // The title bar lies above the client, the frame at least around it.
        return f && f->minX() <= x && f->maxX() >= x + w && f->maxY() > 1080 - y && f->minY() <= 1080 - y - h;
    })) << *info << describe(a);

    ASSERT_TRUE(xdotool({"windowminimize", std::to_string(a)}));
    EXPECT_TRUE(until([&] { return !frameOf(a); })) << "a minimised window is no surface";
    ASSERT_TRUE(xdotool({"windowactivate", std::to_string(a)}));
    EXPECT_TRUE(until([&] { return frameOf(a).has_value(); }));

    ASSERT_TRUE(xdotool({"set_desktop_for_window", std::to_string(a), "1"}));
    EXPECT_TRUE(until([&] { return !frameOf(a); })) << "a window on another desktop is no surface";
    ASSERT_TRUE(xdotool({"set_desktop", "1"}));
    EXPECT_TRUE(until([&] { return frameOf(a).has_value(); })) << "its desktop is showing";
}

TEST_F(X11SensingTest, AWindowIsWhatItDrawsWithoutItsClientSideShadowsAndWithItsManagersFrame)
{
    xcb_connection_t* other = xcb_connect(nullptr, nullptr);
    ASSERT_FALSE(xcb_connection_has_error(other));
    // left, right, top, bottom: a manager's frame outside the window, a
    // toolkit's shadow margins inside it.
    const std::vector<std::uint32_t> managerFrame{2, 2, 20, 2}, shadows{10, 10, 8, 12};
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, std::vector<std::uint32_t>>> properties;
        XRect frame;
    };
    const std::vector<Case> cases{
        {"neither", {}, {200, 100, 400, 300}},
        {"the manager's frame", {{"_NET_FRAME_EXTENTS", managerFrame}}, {198, 80, 404, 322}},
        {"client-side shadows", {{"_GTK_FRAME_EXTENTS", shadows}}, {210, 108, 380, 280}},
        {"both", {{"_NET_FRAME_EXTENTS", managerFrame}, {"_GTK_FRAME_EXTENTS", shadows}}, {208, 88, 384, 302}},
    };
    for (const Case& c : cases) {
        const std::uint32_t w = ownWindow(other, {200, 100, 400, 300}, "_NET_WM_WINDOW_TYPE_NORMAL", nullptr,
                                          c.properties);
        std::optional<XRect> seen;
        EXPECT_TRUE(until([&] {
            for (const XWindowRecord& r : sensing_->desktop().windows)
                if (r.id == w)
                    seen = r.frame;
            return seen.has_value();
        })) << c.what;
        if (seen) {
            EXPECT_EQ(seen->x, c.frame.x) << c.what;
            EXPECT_EQ(seen->y, c.frame.y) << c.what;
            EXPECT_EQ(seen->w, c.frame.w) << c.what;
            EXPECT_EQ(seen->h, c.frame.h) << c.what;
        }
        xcb_destroy_window(other, w);
        xcb_flush(other);
        ASSERT_TRUE(until([&] { return sensing_->desktop().windows.empty(); }));
    }
    xcb_disconnect(other);
}

TEST_F(X11SensingTest, AHotKeyRunsOncePerPressWithLockKeysAndNotAfterRelease)
{
    int g = 0, h = 0;
    auto hide = sensing_->registerHotKey(HideHotKey::keysym, HideHotKey::modifiers, HideHotKey::id, [&] { ++g; });
    ASSERT_TRUE(hide);
    auto other = sensing_->registerHotKey(0x68 /* h */, HideHotKey::modifiers, 2, [&] { ++h; });
    ASSERT_TRUE(other);
    auto press = [&](const std::string& keys) {
        ASSERT_TRUE(xdotool({"key", keys}));
        sensing_->connection().sync();  // every event of the presses has arrived
        sensing_->pump();
    };

    press("ctrl+alt+g");
    EXPECT_EQ(g, 1);
    press("g");
    press("ctrl+g");
    EXPECT_EQ(g, 1) << "other chords do nothing";
    press("Num_Lock");
    press("ctrl+alt+g");
    press("Num_Lock");
    EXPECT_EQ(g, 2) << "with NumLock on";
    press("Caps_Lock");
    press("ctrl+alt+g");
    press("Caps_Lock");
    EXPECT_EQ(g, 3) << "with CapsLock on";
    press("ctrl+alt+h");
    EXPECT_EQ(h, 1);

    hide.reset();
    press("ctrl+alt+g");
    EXPECT_EQ(g, 3) << "released";
    press("ctrl+alt+h");
    EXPECT_EQ(h, 2) << "the other hot key still works";
}

TEST_F(X11SensingTest, CreaturesLandOnTheTopOfARealWindowAndFollowItWhenItMoves)
{
    const std::uint32_t a = xterm("40x10+100+50");
    ASSERT_TRUE(a);
    ASSERT_TRUE(xdotool({"windowsize", std::to_string(a), "600", "300"}));
    ASSERT_TRUE(xdotool({"windowmove", std::to_string(a), "400", "500"}));
    ASSERT_TRUE(until([&] { return frameOf(a) == Rect{400, 278, 602, 302}; }));

    ShellTest::Desk desk;
    desk.screens.list = screens_.list;
    desk.arguments = {"--spawn", "kindlet"};
    AppServices services;
    services.windows = sensing_->makeWindowTracker();
    auto app = desk.make(std::move(services));
    ASSERT_EQ(app->applicationDidFinishLaunching(), AppDelegate::Launched::running);
    ASSERT_EQ(app->world.creatures.size(), 1u);
    Creature& c = *app->world.creatures.front();
    c.pos = {700, 900};
    auto standsOn = [&](double top) {
        for (int i = 0; i < 600 && c.groundOwner != std::optional<std::int64_t>(a); ++i) {
            desk.clocks.advance(1.0 / 60);
            app->tick();
        }
        return c.groundOwner == std::optional<std::int64_t>(a) && c.pos.y == top;
    };
    EXPECT_TRUE(standsOn(580)) << c.pos.x << "," << c.pos.y;

    ASSERT_TRUE(xdotool({"windowmove", std::to_string(a), "400", "400"}));
    ASSERT_TRUE(until([&] { return frameOf(a) == Rect{400, 378, 602, 302}; }));
    bool followed = false;
    for (int i = 0; i < 120 && !followed; ++i) {
        desk.clocks.advance(1.0 / 60);
        app->tick();
        followed = c.groundOwner == std::optional<std::int64_t>(a) && c.pos.y == 680;
    }
    EXPECT_TRUE(followed) << c.pos.x << "," << c.pos.y;
}

TEST_F(X11SensingTest, ATopPanelIsTheMenuBarAndFullScreenWindowsAreSeenOnTheirCadence)
{
    xcb_connection_t* other = xcb_connect(nullptr, nullptr);
    ASSERT_FALSE(xcb_connection_has_error(other));
    screens_.list[0].visible = {0, 0, 1920, 1052};
    auto bars = sensing_->makeMenuBars();
    EXPECT_EQ(bars->bars(1), std::vector<std::optional<MenuBar>>{std::nullopt}) << "no panel, no bar";

    const std::uint32_t panel = ownWindow(other, {0, 0, 1920, 28}, "_NET_WM_WINDOW_TYPE_DOCK", nullptr);
    ASSERT_TRUE(until([&] { return sensing_->desktop().windows.size() == 1; }));
    EXPECT_EQ(bars->bars(1), std::vector<std::optional<MenuBar>>{std::nullopt}) << "within 1.2 s: the last answer";
    clocks_.advance(1.2);
    const auto bar = bars->bars(1);
    ASSERT_TRUE(bar[0]);
    EXPECT_EQ(bar[0]->height, 28);
    EXPECT_EQ(bar[0]->clear, (std::vector<Span>{{972, 1920}}));
    EXPECT_TRUE(tracker_->snapshot().empty()) << "a panel is no window surface";

    xcb_unmap_window(other, panel);
    const std::uint32_t video = ownWindow(other, {0, 0, 1920, 1080}, nullptr, "_NET_WM_STATE_FULLSCREEN");
    ASSERT_TRUE(until([&] {
        const auto& w = sensing_->desktop().windows;
        return w.size() == 1 && w[0].id == video;
    }));
    EXPECT_TRUE(bars->bars(1)[0]) << "still cached";
    clocks_.advance(1.2);
    EXPECT_FALSE(bars->bars(1)[0]);
    EXPECT_TRUE(tracker_->fullScreenSpace());
    xcb_unmap_window(other, video);
    xcb_flush(other);
    ASSERT_TRUE(until([&] { return sensing_->desktop().windows.empty(); }));
    EXPECT_TRUE(tracker_->fullScreenSpace()) << "within 0.5 s: the last answer";
    clocks_.advance(0.5);
    EXPECT_FALSE(tracker_->fullScreenSpace());
    xcb_disconnect(other);
}

TEST_F(X11SensingTest, WithoutAWindowManagerARaisedWindowComesInFrontAndTakesTheFocus)
{
    const pid_t pid = display_->start({"xterm", "-geometry", "40x10+100+50"});
    std::optional<XWindowRecord> w;
    ASSERT_TRUE(until([&] { return (w = windowOf(pid)).has_value(); })) << describe(0);
    const std::uint32_t b = xterm("40x10+150+80");
    ASSERT_TRUE(b);
    ASSERT_TRUE(until([&] { return order() == std::vector<std::int64_t>{b, w->id}; }));

    const auto raiser = sensing_->makeWindowRaiser();
    EXPECT_EQ(raiser->ownerPID(w->id), pid);
    EXPECT_FALSE(raiser->ownerPID(0x7ffffff0));  // no such window
    raiser->raise(w->id);
    EXPECT_TRUE(until([&] { return order() == std::vector<std::int64_t>{w->id, b}; })) << describe(w->id);
    EXPECT_EQ(display_->output({"xdotool", "getwindowfocus"}), std::to_string(w->id) + "\n");
}

// The usable areas come from the panels themselves, on two monitors: a
// taskbar the manager does not list with a plain strut (icewm's), a dock
// inside an unmanaged frame with a partial strut along one monitor's top
// (i3's bar), and a dock that keeps no space but draws and takes clicks in
// part of itself (plank's): the floor stands on what it draws, on its own
// monitor. What the host said of the usable areas counts for nothing.
TEST_F(X11SensingTest, EachMonitorsUsableAreaIsWhatThePanelsOnItLeave)
{
    xcb_connection_t* other = xcb_connect(nullptr, nullptr);
    ASSERT_FALSE(xcb_connection_has_error(other));
    ScreenInfo left, right;
    left.frame = left.visible = {0, 0, 960, 1080};
    right.frame = right.visible = {960, 0, 960, 1080};
    screens_.list = {left, right};
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(other)).data;
    // A manager's list that holds an ordinary window and none of the panels.
    const std::uint32_t work = ownWindow(other, {100, 100, 400, 300}, nullptr, nullptr);
    xcb_change_property(other, XCB_PROP_MODE_REPLACE, screen->root, internAtom(other, "_NET_CLIENT_LIST_STACKING"),
                        XCB_ATOM_WINDOW, 32, 1, &work);
    ownWindow(other, {0, 1054, 1920, 26}, nullptr, nullptr, {{"_NET_WM_STRUT", {0, 0, 0, 26}}});
    const xcb_window_t frame = xcb_generate_id(other);
    const std::uint32_t unmanaged = 1;
    xcb_create_window(other, XCB_COPY_FROM_PARENT, frame, screen->root, 960, 0, 960, 20, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_OVERRIDE_REDIRECT, &unmanaged);
    const xcb_window_t bar = xcb_generate_id(other);
    xcb_create_window(other, XCB_COPY_FROM_PARENT, bar, frame, 0, 0, 960, 20, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen->root_visual, 0, nullptr);
    const xcb_atom_t dockType = internAtom(other, "_NET_WM_WINDOW_TYPE_DOCK");
    xcb_change_property(other, XCB_PROP_MODE_REPLACE, bar, internAtom(other, "_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32,
                        1, &dockType);
    const std::uint32_t barStrut[] = {0, 0, 20, 0, 0, 0, 0, 0, 960, 1919, 0, 0};
    xcb_change_property(other, XCB_PROP_MODE_REPLACE, bar, internAtom(other, "_NET_WM_STRUT_PARTIAL"),
                        XCB_ATOM_CARDINAL, 32, 12, barStrut);
    xcb_map_window(other, bar);
    xcb_map_window(other, frame);
    const std::uint32_t plank = ownWindow(other, {0, 940, 960, 140}, "_NET_WM_WINDOW_TYPE_DOCK", nullptr,
                                          {{"_NET_WM_STRUT_PARTIAL", std::vector<std::uint32_t>(12, 0)}});
    const xcb_rectangle_t icons{280, 80, 400, 60};  // X 280..680, 1020..1080
    xcb_shape_rectangles(other, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED, plank, 0, 0, 1, &icons);
    xcb_flush(other);

    const std::vector<ScreenRect> expected{{0, 60, 960, 1020}, {960, 26, 960, 1034}};
    std::vector<ScreenRect> usable;
    EXPECT_TRUE(until([&] {
        usable.clear();
        for (const ScreenInfo& s : sensing_->usableScreens())
            usable.push_back(s.visible);
        return usable == expected;
    })) << (usable.size() == 2 ? std::to_string(usable[0].y) + "+" + std::to_string(usable[0].h) + ", " +
                                     std::to_string(usable[1].y) + "+" + std::to_string(usable[1].h)
                               : std::string("not two screens"));
    // The menu bar is the top panel's, on its monitor only.
    clocks_.advance(1.2);
    const auto bars = sensing_->makeMenuBars()->bars(2);
    EXPECT_FALSE(bars[0]);
    ASSERT_TRUE(bars[1]);
    EXPECT_EQ(bars[1]->height, 20);
    xcb_disconnect(other);
}

TEST_F(X11SensingTest, ARolledUpWindowIsItsTitleBarWhileItsFrameShowsWhateverItsStateSays)
{
    // Mutter rolls a window up by unmapping the window inside its frame, and
    // calls it hidden as well as rolled up: its title bar shows all the same.
    xcb_connection_t* other = xcb_connect(nullptr, nullptr);
    ASSERT_FALSE(xcb_connection_has_error(other));
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(other)).data;
    const xcb_window_t frame = xcb_generate_id(other);
    xcb_create_window(other, XCB_COPY_FROM_PARENT, frame, screen->root, 100, 200, 400, 30, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    const xcb_window_t client = xcb_generate_id(other);
    xcb_create_window(other, XCB_COPY_FROM_PARENT, client, frame, 0, 30, 400, 300, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen->root_visual, 0, nullptr);
    const xcb_atom_t states[] = {internAtom(other, "_NET_WM_STATE_SHADED"), internAtom(other, "_NET_WM_STATE_HIDDEN")};
    xcb_change_property(other, XCB_PROP_MODE_REPLACE, client, internAtom(other, "_NET_WM_STATE"), XCB_ATOM_ATOM, 32, 2,
                        states);
    const std::uint32_t extents[] = {0, 0, 30, 0};
    xcb_change_property(other, XCB_PROP_MODE_REPLACE, client, internAtom(other, "_NET_FRAME_EXTENTS"),
                        XCB_ATOM_CARDINAL, 32, 4, extents);
    xcb_change_property(other, XCB_PROP_MODE_REPLACE, screen->root, internAtom(other, "_NET_CLIENT_LIST_STACKING"),
                        XCB_ATOM_WINDOW, 32, 1, &client);
    xcb_map_window(other, frame);
    xcb_flush(other);

    const auto record = [&]() -> std::optional<XWindowRecord> {
        for (const XWindowRecord& w : sensing_->desktop().windows)
            if (w.id == client)
                return w;
        return std::nullopt;
    };
    std::optional<XWindowRecord> sensed;
    EXPECT_TRUE(until([&] {
        sensed = record();
        return sensed && !sensed->hidden && sensed->frame == XRect{100, 200, 400, 30};
    })) << (sensed ? (sensed->hidden ? "hidden" : "shown") : "not listed") << describe(client);

    // Minimised as well, its frame goes too.
    xcb_unmap_window(other, frame);
    xcb_flush(other);
    EXPECT_TRUE(until([&] {
        sensed = record();
        return sensed && sensed->hidden;
    })) << "a rolled-up window whose frame is gone still shows";
    xcb_disconnect(other);
}
