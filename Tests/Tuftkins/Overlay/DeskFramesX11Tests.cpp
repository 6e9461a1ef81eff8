// The troupe on the real panels under each window manager users run: a
// creature over a framed terminal is seen above it (also after the manager
// maps another window and raises the first again), and a notification or a
// menu opened over the creature is above the troupe. icewm, fluxbox and i3
// frame windows in override-redirect windows of their own, as menus are.

#include "DeskWindows.h"
#include "Overlay/RealPanelsRig.h"
#include "QtPump.h"
#include "WindowManagers.h"
#include "XvfbDisplay.h"

#include <QImage>

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <filesystem>
#include <optional>
#include <string>

namespace fs = std::filesystem;

namespace {

class DeskFramesX11 : public ::testing::TestWithParam<WindowManager> {};

// The window of the xterm titled `title`, once it shows.
std::optional<xcb_window_t> deskFramesXterm(XvfbDisplay& display, const std::string& title)
{
    const auto out = display.output({"xdotool", "search", "--onlyvisible", "--name", "^" + title + "$"});
    if (!out || out->empty())
        return std::nullopt;
    return static_cast<xcb_window_t>(std::stoul(*out));
}

QImage deskFramesScreenshot(XvfbDisplay& display, const fs::path& file)
{
    if (!display.run({"import", "-window", "root", file.string()}))
        return {};
    return QImage(QString::fromStdString(file.string()));
}

// The window the manager says is active; none when it says none.
xcb_window_t deskFramesActive(const DeskWindows& desk)
{
    xcb_connection_t* c = desk.connection();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_get_property_reply_t* r = xcb_get_property_reply(
        c, xcb_get_property(c, 0, root, desk.atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW, 0, 1), nullptr);
    xcb_window_t active = XCB_NONE;
    if (r && r->format == 32 && xcb_get_property_value_length(r) >= 4)
        active = *static_cast<const xcb_window_t*>(xcb_get_property_value(r));
    std::free(r);
    return active;
}

// A test picture's pixel on the screen: green 0xA0, no red.
bool deskFramesShowsBody(const QImage& shot, int x, int y)
{
    return qRed(shot.pixel(x, y)) == 0 && qGreen(shot.pixel(x, y)) == 0xA0;
}

}  // namespace

TEST_P(DeskFramesX11, ACreatureOverAFramedXtermIsSeenAboveItAndANotificationOverTheCreatureIsAboveTheTroupe)
{
    const WindowManager& manager = GetParam();
    ManagedDesk managed(manager, {"xterm", "xdotool", "import"});
    ASSERT_EQ(managed.problem(), "");
    XvfbDisplay& display = managed.display;

    RealPanelsRig real(("desk-frames-" + manager.name).c_str());
    // Its body: X 606..694, 428..520, over the terminal (and under i3,
    // which tiles it over the whole screen, too).
    real.rig.standing(1, {650, 560});
    real.overlay.render();
    DeskWindows desk;
    ASSERT_TRUE(desk.ok());
    const auto panel = static_cast<xcb_window_t>(real.panels->windowID(0));
    const auto panelOver = [&](xcb_window_t w) { return desk.stackIndex(panel) > desk.stackIndex(desk.topLevel(w)); };

    display.start({"xterm", "-T", "first", "-geometry", "60x20+500+300"});
    std::optional<xcb_window_t> first;
    ASSERT_TRUE(pumpQtUntil([&] { return (first = deskFramesXterm(display, "first")).has_value(); }))
        << "no terminal";
    ASSERT_NE(desk.topLevel(*first), *first) << "the manager did not frame the terminal";
    EXPECT_TRUE(pumpQtUntil([&] { return panelOver(*first); })) << "the terminal's frame is over the troupe";
    pumpQtFor(std::chrono::milliseconds(300));  // any later restack of the manager's has come
    ASSERT_TRUE(pumpQtUntil([&] { return panelOver(*first); })) << "the terminal's frame went over the troupe";
    const QImage over = deskFramesScreenshot(display, managed.scratch.path() / "over.png");
    ASSERT_EQ(over.size(), QSize(1920, 1080));
    EXPECT_TRUE(deskFramesShowsBody(over, 650, 480)) << "the creature is not seen over the terminal";

    // Another window mapped, then the first raised again: each time the
    // manager stacks a frame over the troupe, and each is news.
    display.start({"xterm", "-T", "second", "-geometry", "40x10+1200+300"});
    std::optional<xcb_window_t> second;
    ASSERT_TRUE(pumpQtUntil([&] { return (second = deskFramesXterm(display, "second")).has_value(); }))
        << "no second terminal";
    EXPECT_TRUE(pumpQtUntil([&] { return panelOver(*second); })) << "the new terminal's frame is over the troupe";
    // The manager may pass over an activation that comes as it still takes
    // the new window on: asked again while it has not come.
    auto asked = std::chrono::steady_clock::now() - std::chrono::seconds(1);
    std::string seen;  // what the last look found, for the failure's message
    EXPECT_TRUE(pumpQtUntil([&] {
        seen = "first active: " + std::to_string(deskFramesActive(desk) == *first) +
               ", places from the bottom: first's frame " + std::to_string(desk.stackIndex(desk.topLevel(*first))) +
               ", second's " + std::to_string(desk.stackIndex(desk.topLevel(*second))) + ", the troupe's " +
               std::to_string(desk.stackIndex(panel));
        if (deskFramesActive(desk) != *first) {
            if (std::chrono::steady_clock::now() - asked >= std::chrono::seconds(1)) {
                display.run({"xdotool", "windowactivate", std::to_string(*first)});
                asked = std::chrono::steady_clock::now();
            }
            return false;
        }
        const bool raised =
            manager.tiles || desk.stackIndex(desk.topLevel(*first)) > desk.stackIndex(desk.topLevel(*second));
        return raised && panelOver(*first) && panelOver(*second);
    })) << "the raised terminal's frame is over the troupe (" << seen << ")";

    // A notification daemon's unmanaged window, or a menu (nothing of
    // another program's inside), and a notification the manager manages
    // (but where it tiles: then it is one more tile beside the others),
    // over the creature are over the troupe.
    std::optional<xcb_window_t> note;
    if (!manager.tiles) {
        note = desk.open("_NET_WM_WINDOW_TYPE_NOTIFICATION", {600, 400, 60, 60});
        ASSERT_TRUE(pumpQtUntil([&] { return desk.viewable(*note); })) << "the notification did not map";
    }
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(desk.connection())).data;
    const xcb_window_t menu = xcb_generate_id(desk.connection());
    const std::uint32_t values[] = {screen->white_pixel, 1};  // white, override-redirect
    xcb_create_window(desk.connection(), XCB_COPY_FROM_PARENT, menu, screen->root, 640, 400, 60, 60, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT,
                      values);
    xcb_map_window(desk.connection(), menu);
    xcb_flush(desk.connection());
    const auto under = [&] { return (!note || !panelOver(*note)) && !panelOver(menu); };
    EXPECT_TRUE(pumpQtUntil(under)) << "the troupe is over the notification or the unmanaged window";
    pumpQtFor(std::chrono::milliseconds(300));  // any answer of the panels to them has come
    EXPECT_TRUE(under()) << "the troupe went over the notification or the unmanaged window";
    const QImage shot = deskFramesScreenshot(display, managed.scratch.path() / "under.png");
    ASSERT_EQ(shot.size(), QSize(1920, 1080));
    if (note) {
        const auto where = desk.geometry(*note);
        EXPECT_EQ(shot.pixel(where.x + where.width / 2, where.y + where.height / 2), qRgb(255, 255, 255))
            << "the creature is drawn over the notification";
    }
    EXPECT_EQ(shot.pixel(690, 450), qRgb(255, 255, 255)) << "the creature is drawn over the unmanaged window";
}

// fluxbox keeps a full-screen window always on top, over its own toolbar: the
// troupe, on its few perches then, is still over it.
TEST_P(DeskFramesX11, AFullScreenTerminalIsUnderTheTroupe)
{
    const WindowManager& manager = GetParam();
    ManagedDesk managed(manager, {"xterm", "xdotool"});
    ASSERT_EQ(managed.problem(), "");
    XvfbDisplay& display = managed.display;

    RealPanelsRig real(("desk-full-screen-" + manager.name).c_str());
    real.overlay.render();
    DeskWindows desk;
    ASSERT_TRUE(desk.ok());
    const auto panel = static_cast<xcb_window_t>(real.panels->windowID(0));
    const auto panelOver = [&](xcb_window_t w) { return desk.stackIndex(panel) > desk.stackIndex(desk.topLevel(w)); };

    display.start({"xterm", "-T", "full", "-geometry", "60x20+500+300"});
    std::optional<xcb_window_t> full;
    ASSERT_TRUE(pumpQtUntil([&] { return (full = deskFramesXterm(display, "full")).has_value(); })) << "no terminal";
    ASSERT_TRUE(pumpQtUntil([&] { return panelOver(*full); })) << "the terminal's frame is over the troupe";
    desk.fullScreen(*full);
    ASSERT_TRUE(pumpQtUntil([&] { return desk.states(*full).count("_NET_WM_STATE_FULLSCREEN") == 1; }))
        << manager.name << " did not show the terminal full screen";
    EXPECT_TRUE(pumpQtUntil([&] { return panelOver(*full); })) << "the full-screen terminal is over the troupe";
    pumpQtFor(std::chrono::milliseconds(300));  // any later restack of the manager's has come
    EXPECT_TRUE(panelOver(*full)) << "the full-screen terminal went over the troupe";
}

INSTANTIATE_TEST_SUITE_P(EachManager, DeskFramesX11, ::testing::ValuesIn(deskWindowManagers()),
                         deskWindowManagerName);
