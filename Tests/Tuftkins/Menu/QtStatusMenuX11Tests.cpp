// The handle on a real X server without a tray: it stands at the top right of
// the screen, and a click on it (from outside, as the user's) opens the menu
// built at that moment. Under a window manager it keeps to that corner of the
// usable area as panels come and go, a maximised window's buttons there take
// their own clicks, and the window switcher and taskbar leave it out. Under
// each desk's window manager it stands whole in that corner on every desktop.

#include "DeskWindows.h"
#include "Menu/MenuModel.h"
#include "Menu/QtStatusMenu.h"
#include "WaitUntil.h"
#include "QtPump.h"
#include "WindowManagers.h"
#include "XAtom.h"
#include "XvfbDisplay.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QWidget>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

namespace {

// Whether a window manager manages the screen.
bool statusMenuX11Managed(XvfbDisplay& display)
{
    const auto out = display.output({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"});
    return out && out->find("window id") != std::string::npos;
}

// A handle without a tray, on the display's own window manager.
struct ManagedHandle {
    int argc = 1;
    char name[32] = "status-menu-wm-test";
    char* argv[2] = {name, nullptr};
    QApplication app{onX(argc), argv};
    MenuSnapshot snapshot;
    QtStatusMenu status{MenuSource{[this] { return MenuModel::mainList(snapshot); }, nullptr, nullptr, nullptr},
                        [] { return false; }};

    // The platform is chosen before the application starts.
    static int& onX(int& argc)
    {
        qputenv("QT_QPA_PLATFORM", "xcb");
        return argc;
    }
};

// A window manager of the test's own that does what KWin does with the
// handle, a tool window: it puts each window it maps on the current desktop
// whatever the window asked, and later moves a window to the desktop a
// client's message asks for.
class OneDesktopManager {
public:
    OneDesktopManager() : c_(xcb_connect(nullptr, nullptr))
    {
        if (xcb_connection_has_error(c_))
            return;
        root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
        desktop_ = internAtom(c_, "_NET_WM_DESKTOP");
        const std::uint32_t redirect = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT;
        xcb_generic_error_t* taken =
            xcb_request_check(c_, xcb_change_window_attributes_checked(c_, root_, XCB_CW_EVENT_MASK, &redirect));
        ok_ = !taken;
        std::free(taken);
        const std::uint32_t two = 2, first = 0;
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, root_, internAtom(c_, "_NET_NUMBER_OF_DESKTOPS"),
                            XCB_ATOM_CARDINAL, 32, 1, &two);
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, root_, internAtom(c_, "_NET_CURRENT_DESKTOP"), XCB_ATOM_CARDINAL,
                            32, 1, &first);
        xcb_flush(c_);
    }
    ~OneDesktopManager() { xcb_disconnect(c_); }
    OneDesktopManager(const OneDesktopManager&) = delete;
    OneDesktopManager& operator=(const OneDesktopManager&) = delete;

    bool ok() const { return ok_; }

    // Answers what came since the last call.
    void serve()
    {
        while (xcb_generic_event_t* e = xcb_poll_for_event(c_)) {
            const std::uint8_t type = e->response_type & 0x7f;
            if (type == XCB_MAP_REQUEST) {
                const xcb_window_t w = reinterpret_cast<xcb_map_request_event_t*>(e)->window;
                setDesktop(w, 0);
                xcb_map_window(c_, w);
            } else if (type == XCB_CONFIGURE_REQUEST) {
                const auto* r = reinterpret_cast<xcb_configure_request_event_t*>(e);
                const std::uint32_t values[] = {static_cast<std::uint32_t>(r->x), static_cast<std::uint32_t>(r->y),
                                                r->width, r->height};
                xcb_configure_window(c_, r->window,
                                     XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                                         XCB_CONFIG_WINDOW_HEIGHT,
                                     values);
            } else if (type == XCB_CLIENT_MESSAGE) {
                const auto* m = reinterpret_cast<xcb_client_message_event_t*>(e);
                if (m->type == desktop_)
                    setDesktop(m->window, m->data.data32[0]);
            }
            std::free(e);
        }
        xcb_flush(c_);
    }

    // The desktop the window is on, as the manager has it; none before it
    // was mapped.
    std::optional<std::uint32_t> desktopOf(xcb_window_t w)
    {
        xcb_get_property_reply_t* r =
            xcb_get_property_reply(c_, xcb_get_property(c_, 0, w, desktop_, XCB_ATOM_CARDINAL, 0, 1), nullptr);
        std::optional<std::uint32_t> out;
        if (r && r->format == 32 && xcb_get_property_value_length(r) == 4)
            out = *static_cast<const std::uint32_t*>(xcb_get_property_value(r));
        std::free(r);
        return out;
    }

private:
    void setDesktop(xcb_window_t w, std::uint32_t desktop)
    {
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, w, desktop_, XCB_ATOM_CARDINAL, 32, 1, &desktop);
    }

    xcb_connection_t* c_;
    xcb_window_t root_ = XCB_NONE;
    xcb_atom_t desktop_ = XCB_ATOM_NONE;
    bool ok_ = false;
};

}  // namespace

// Openbox on a private display, the handle shown under it, and windows of
// the test's own.
class QtStatusMenuX11UnderOpenbox : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(XvfbDisplay::missing({"Xvfb", "openbox", "xprop", "xdotool", "xterm"}), "");
        ASSERT_TRUE(display.ok()) << "Xvfb did not start";
        display.start({"openbox", "--sm-disable"});
        ASSERT_TRUE(pumpQtUntil([&] { return statusMenuX11Managed(display); })) << "openbox did not start";
        ASSERT_TRUE(desk.ok());
        // Openbox names itself on the root before it takes windows on, and a
        // window mapped in between stays unmapped: a window of the test's own,
        // mapped again until it is framed, says it is ready for the handle.
        ASSERT_TRUE(pumpQtUntil([&] {
            const xcb_window_t probe = desk.open("_NET_WM_WINDOW_TYPE_NORMAL", {0, 0, 10, 10});
            const bool framed =
                pumpQtUntil([&] { return desk.topLevel(probe) != probe; }, std::chrono::milliseconds(300));
            desk.close(probe);
            return framed;
        })) << "openbox takes no windows";
        h.status.setUp();
        handle = h.status.handle();
        ASSERT_TRUE(pumpQtUntil([&] { return handle->isVisible(); }));
    }

    XvfbDisplay display;
    ManagedHandle h;
    QWidget* handle = nullptr;
    DeskWindows desk;
};

TEST(QtStatusMenuX11, AClickOnTheHandleOpensTheMenuOfTheMoment)
{
    ASSERT_EQ(XvfbDisplay::missing({"Xvfb", "xdotool"}), "");
    XvfbDisplay display;
    ASSERT_TRUE(display.ok()) << "Xvfb did not start";
    qputenv("QT_QPA_PLATFORM", "xcb");
    int argc = 1;
    char name[] = "status-menu-x11-test";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);

    MenuSnapshot s;
    s.creatures = {{1, "kindlet", "Kindlet"}, {2, "flurrie", "Flurrie"}, {3, "mossbun", "Mossbun"}};
    QtStatusMenu status(MenuSource{[&s] { return MenuModel::mainList(s); }, nullptr, nullptr, nullptr},
                        [] { return false; });
    status.setUp();
    QWidget* handle = status.handle();
    ASSERT_NE(handle, nullptr);
    ASSERT_TRUE(pumpQtUntil([&] { return handle->isVisible() && handle->geometry().right() == 1919; }));

    const QPoint centre = handle->geometry().center();
    ASSERT_TRUE(display.run({"xdotool", "mousemove", std::to_string(centre.x()), std::to_string(centre.y()), "click",
                             "1"}));
    ASSERT_TRUE(pumpQtUntil([&] { return status.menu()->isVisible(); }));
    EXPECT_EQ(status.menu()->actions()[0]->text(), "Tuftkins: 3 out");
    EXPECT_GE(status.menu()->geometry().top(), handle->geometry().bottom());
}

TEST(QtStatusMenuX11, AHandleTheManagerPutOnOneDesktopAsksToBeOnEveryDesktop)
{
    ASSERT_EQ(XvfbDisplay::missing({"Xvfb"}), "");
    XvfbDisplay display;
    ASSERT_TRUE(display.ok()) << "Xvfb did not start";
    OneDesktopManager manager;
    ASSERT_TRUE(manager.ok()) << "another manager has the display";
    ManagedHandle h;
    h.status.setUp();
    QWidget* handle = h.status.handle();
    ASSERT_NE(handle, nullptr);
    const auto id = static_cast<xcb_window_t>(handle->winId());
    ASSERT_TRUE(pumpQtUntil([&] {
        manager.serve();
        return manager.desktopOf(id).has_value();
    })) << "the handle was never mapped";
    std::optional<std::uint32_t> desktop;
    EXPECT_TRUE(pumpQtUntil([&] {
        manager.serve();
        desktop = manager.desktopOf(id);
        return desktop == 0xFFFFFFFFu;
    })) << "on desktop " << desktop.value_or(0);
}

TEST(QtStatusMenuX11, TheShortcutsWrittenInTheOpenMenuDoWhatTheirItemsDo)
{
    ASSERT_EQ(XvfbDisplay::missing({"Xvfb", "xdotool"}), "");
    XvfbDisplay display;
    ASSERT_TRUE(display.ok()) << "Xvfb did not start";
    qputenv("QT_QPA_PLATFORM", "xcb");
    int argc = 1;
    char name[] = "status-menu-keys-test";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);

    MenuSnapshot s;
    s.creatures = {{1, "kindlet", "Kindlet"}};
    std::vector<MenuAction> ran;
    int quits = 0;
    QtStatusMenu status(MenuSource{[&s] { return MenuModel::mainList(s); }, nullptr,
                                   [&ran](MenuAction action, const MenuArgument&) { ran.push_back(action); },
                                   [&quits] { ++quits; }},
                        [] { return false; });
    status.setUp();
    QWidget* handle = status.handle();
    ASSERT_NE(handle, nullptr);
    ASSERT_TRUE(pumpQtUntil([&] { return handle->isVisible() && handle->geometry().right() == 1919; }));
    const QPoint centre = handle->geometry().center();

    struct Case {
        const char* keys;
        std::vector<MenuAction> ran;
        int quits;
    };
    const Case cases[] = {
        {"ctrl+p", {MenuAction::togglePause}, 0},
        {"ctrl+q", {MenuAction::togglePause}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        ASSERT_TRUE(display.run({"xdotool", "mousemove", std::to_string(centre.x()), std::to_string(centre.y()),
                                 "click", "1"}));
        ASSERT_TRUE(pumpQtUntil([&] { return status.menu()->isVisible(); }));
        ASSERT_TRUE(display.run({"xdotool", "key", c.keys}));
        EXPECT_TRUE(pumpQtUntil([&] { return !status.menu()->isVisible(); }));
        EXPECT_TRUE(pumpQtUntil([&] { return ran == c.ran && quits == c.quits; }));
    }
}

TEST_F(QtStatusMenuX11UnderOpenbox, AMaximisedWindowsButtonsInTheHandlesCornerTakeTheirOwnClicks)
{
    ASSERT_TRUE(pumpQtUntil([&] { return handle->geometry().right() == 1919; }));
    display.start({"xterm"});
    const auto terminal = [&]() -> xcb_window_t {
        const auto out = display.output({"xdotool", "search", "--onlyvisible", "--class", "xterm"});
        return out ? static_cast<xcb_window_t>(std::stoul(*out)) : 0;
    };
    xcb_window_t xterm = 0;
    ASSERT_TRUE(pumpQtUntil([&] { return (xterm = terminal()) != 0; })) << "no terminal";
    desk.maximise(xterm);
    ASSERT_TRUE(pumpQtUntil([&] {
        const DeskWindows::Place frame = desk.geometry(xterm);
        return frame.x == 0 && frame.y == 0 && frame.width == 1920;
    })) << "the terminal was not maximised";

    // Openbox's close button of a maximised window: X 1904..1916, 4..16.
    ASSERT_TRUE(display.run({"xdotool", "mousemove", "1910", "10", "click", "1"}));
    EXPECT_TRUE(pumpQtUntil([&] { return terminal() == 0; })) << "the terminal's close button missed the click";
    EXPECT_FALSE(h.status.menu()->isVisible());
}

TEST_F(QtStatusMenuX11UnderOpenbox, TheHandleKeepsToTheCornerOfTheUsableAreaAsPanelsComeAndGo)
{
    ASSERT_TRUE(pumpQtUntil([&] { return handle->geometry().topRight() == QPoint(1919, 0); }));
    const xcb_window_t panel = desk.open("_NET_WM_WINDOW_TYPE_DOCK", {0, 0, 1920, 40}, DeskWindows::Strut{.top = 40});
    EXPECT_TRUE(pumpQtUntil([&] { return handle->geometry().topRight() == QPoint(1919, 40); }))
        << "stayed at " << handle->geometry().y() << " over the panel";
    desk.close(panel);
    EXPECT_TRUE(pumpQtUntil([&] { return handle->geometry().topRight() == QPoint(1919, 0); }))
        << "stayed at " << handle->geometry().y() << " where the panel was";
}

// As the window manager keeps them once it has taken the window on.
TEST_F(QtStatusMenuX11UnderOpenbox, TheHandleIsLeftOutOfTheTaskbarThePagerAndTheWindowSwitcher)
{
    const auto window = static_cast<xcb_window_t>(handle->winId());
    ASSERT_TRUE(pumpQtUntil([&] { return desk.topLevel(window) != window; })) << "openbox did not frame the handle";
    EXPECT_TRUE(pumpQtUntil([&] {
        const std::set<std::string> states = desk.states(window);
        return states.count("_NET_WM_STATE_SKIP_TASKBAR") && states.count("_NET_WM_STATE_SKIP_PAGER");
    })) << "not left out";
}

// The handle under each window manager of the desks users run: with no tray,
// it is the only way into the menu.
class QtStatusMenuX11OnEachDesk : public ::testing::TestWithParam<WindowManager> {
protected:
    void SetUp() override
    {
        ASSERT_EQ(managed.problem(), "");
        ASSERT_TRUE(desk.ok());
        h.status.setUp();
        handle = h.status.handle();
        ASSERT_NE(handle, nullptr);
        window = static_cast<xcb_window_t>(handle->winId());
        ASSERT_TRUE(pumpQtUntil([&] { return desk.topLevel(window) != window && desk.viewable(window); }))
            << "the handle was not taken on";
    }

    // Whether the handle's outline, its frame's where it has one, stands
    // whole in the screen's top right corner.
    bool inTheCorner() const
    {
        const DeskWindows::Place outline = desk.geometry(window);
        return outline.x + outline.width == 1920 && outline.y == 0;
    }

    int currentDesktop()
    {
        const auto out = display.output({"xprop", "-root", "_NET_CURRENT_DESKTOP"});
        const std::size_t at = out ? out->rfind(' ') : std::string::npos;
        return at == std::string::npos ? -1 : std::atoi(out->c_str() + at + 1);
    }

    // GoogleTest sets the parameter before it makes the fixture.
    ManagedDesk managed{GetParam(), {"xdotool", "xprop", "i3-msg"}};
    XvfbDisplay& display = managed.display;
    ManagedHandle h;
    DeskWindows desk;
    QWidget* handle = nullptr;
    xcb_window_t window = 0;
};

TEST_P(QtStatusMenuX11OnEachDesk, TheHandleStandsWholeInItsCornerOnEveryDesktop)
{
    EXPECT_TRUE(pumpQtUntil([&] { return inTheCorner(); }))
        << "the handle's outline stands at " << desk.geometry(window).x << "," << desk.geometry(window).y << ", "
        << desk.geometry(window).width << " x " << desk.geometry(window).height;

    // A window of the first desktop shows that the manager hides it on the
    // second.
    const xcb_window_t first = desk.open("_NET_WM_WINDOW_TYPE_NORMAL", {200, 200, 300, 200});
    ASSERT_TRUE(pumpQtUntil([&] { return desk.topLevel(first) != first && desk.viewable(first); }));
    ASSERT_TRUE(display.run(GetParam().toSecondDesktop)) << "could not switch desktops";
    ASSERT_TRUE(pumpQtUntil([&] { return currentDesktop() == 1 && !desk.viewable(first); }))
        << "the second desktop did not show";
    EXPECT_TRUE(pumpQtUntil([&] { return desk.viewable(window); })) << "the handle stayed on the first desktop";
    EXPECT_TRUE(inTheCorner());
}

INSTANTIATE_TEST_SUITE_P(EachManager, QtStatusMenuX11OnEachDesk, ::testing::ValuesIn(deskWindowManagers()),
                         deskWindowManagerName);
