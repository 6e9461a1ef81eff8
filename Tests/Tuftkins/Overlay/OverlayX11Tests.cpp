// The overlay's real X windows on a private Xvfb without a compositor: a
// window below (xev, which reports every press it receives) gets the clicks
// on empty overlay area but not those on a creature or a drawn prop, and a
// screenshot of the root shows the creatures' pixels and, everywhere else,
// exactly what was there before: the panels are cut to what they draw.

#include "DeskWindows.h"
#include "Menu/QtStatusMenu.h"
#include "Overlay/OverlayPropRenderer.h"
#include "Overlay/OverlayRig.h"
#include "Overlay/QtOverlayWindows.h"
#include "Overlay/RealPanelsRig.h"
#include "QtTextMetrics.h"
#include "Renderers/Spectacle/SpectacleFX.h"
#include "Sensing/PrivateBus.h"
#include "WaitUntil.h"
#include "QtPump.h"
#include "XAtom.h"
#include "XvfbDisplay.h"

#include <QApplication>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QImage>
#include <QRegion>
#include <QWidget>

#include <gtest/gtest.h>
#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

// Qt on X talks to the session bus; libdbus keeps a buffer for the life of
// the process, which the leak checker would otherwise count against us.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libdbus-1.so\n";
}

namespace {

// A scratch folder of the test's own.
fs::path overlayX11Folder(const std::string& name)
{
    const fs::path dir = fs::temp_directory_path() / ("tuftkins-overlay-" + name + "-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    return dir;
}

// Whether a window manager manages the screen.
bool overlayX11Managed(XvfbDisplay& display)
{
    const auto out = display.output({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"});
    return out && out->find("window id") != std::string::npos;
}

// Starts xev at X 100..700, 300..700, logging every press it receives to
// `log`; true once it shows.
bool overlayX11StartWindowBelow(XvfbDisplay& display, const fs::path& log)
{
    const auto xevShows = [&] {
        return display.output({"xdotool", "search", "--onlyvisible", "--name", "Event Tester"}).has_value();
    };
    const std::vector<std::string> xev{"sh", "-c",
                                       "exec stdbuf -oL xev -geometry 600x400+100+300 -event button > " + log.string() +
                                           " 2>&1"};
    display.start(xev);
    // A busy machine can be slow to bring the first window up: one more try.
    if (!pumpQtUntil(xevShows, std::chrono::seconds(15)))
        display.start(xev);
    return pumpQtUntil(xevShows, generousDeadline);
}

int overlayX11Presses(const fs::path& log)
{
    std::ifstream in(log);
    std::stringstream s;
    s << in.rdbuf();
    const std::string text = s.str();
    int n = 0;
    for (std::size_t at = text.find("ButtonPress"); at != std::string::npos; at = text.find("ButtonPress", at + 1))
        ++n;
    return n;
}

QImage overlayX11Screenshot(XvfbDisplay& display, const fs::path& file)
{
    if (!display.run({"import", "-window", "root", file.string()}))
        return {};
    return QImage(QString::fromStdString(file.string()));
}

// A test picture's pixel on the screen: green 0xA0, no red.
bool overlayX11ShowsBody(const QImage& shot, int x, int y)
{
    return qRed(shot.pixel(x, y)) == 0 && qGreen(shot.pixel(x, y)) == 0xA0;
}

// Whether the window's input shape takes the pointer at (x, y) of the window.
bool overlayX11TakesPointer(xcb_connection_t* c, unsigned long window, int x, int y)
{
    xcb_shape_get_rectangles_reply_t* r = xcb_shape_get_rectangles_reply(
        c, xcb_shape_get_rectangles(c, static_cast<xcb_window_t>(window), XCB_SHAPE_SK_INPUT), nullptr);
    if (!r)
        return false;
    bool in = false;
    const xcb_rectangle_t* rects = xcb_shape_get_rectangles_rectangles(r);
    for (int i = 0; i < xcb_shape_get_rectangles_rectangles_length(r); ++i)
        in = in || (x >= rects[i].x && y >= rects[i].y && x < rects[i].x + rects[i].width &&
                    y < rects[i].y + rects[i].height);
    std::free(r);
    return in;
}

// The window's bounding shape as the X server holds it.
QRegion overlayX11Outline(xcb_connection_t* c, unsigned long window)
{
    QRegion out;
    xcb_shape_get_rectangles_reply_t* r = xcb_shape_get_rectangles_reply(
        c, xcb_shape_get_rectangles(c, static_cast<xcb_window_t>(window), XCB_SHAPE_SK_BOUNDING), nullptr);
    if (!r)
        return out;
    const xcb_rectangle_t* rects = xcb_shape_get_rectangles_rectangles(r);
    for (int i = 0; i < xcb_shape_get_rectangles_rectangles_length(r); ++i)
        out += QRect(rects[i].x, rects[i].y, rects[i].width, rects[i].height);
    std::free(r);
    return out;
}

// Where the window stands among the root's children, bottom first; -1 when
// it is not one of them.
int overlayX11StackIndex(xcb_connection_t* c, unsigned long window)
{
    return deskStackIndex(c, static_cast<xcb_window_t>(window));
}

const std::vector<std::string> overlayX11Compositor{"picom", "--backend", "xrender", "--config", "/dev/null"};

// Whether a compositing manager owns the screen's selection.
bool overlayX11Composited(xcb_connection_t* c)
{
    const xcb_atom_t selection = internAtom(c, "_NET_WM_CM_S0");
    if (selection == XCB_ATOM_NONE)
        return false;
    xcb_get_selection_owner_reply_t* o =
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr);
    const bool owned = o && o->owner != XCB_NONE;
    std::free(o);
    return owned;
}

bool overlayX11Poked(const World& world)
{
    for (const WorldEvent& e : world.events)
        if (e.as<WorldEvent::Poked>())
            return true;
    return false;
}

}  // namespace

TEST(OverlayX11, EmptyOverlayLetsClicksThroughCreaturesTakeThemAndOnlyTheirPixelsShow)
{
    ASSERT_EQ(XvfbDisplay::missing({"Xvfb", "xev", "xdotool", "import", "stdbuf"}), "")
        << "not installed; the test command installs every program the tests use";
    XvfbDisplay display;
    ASSERT_TRUE(display.ok()) << "Xvfb did not start";
    const fs::path dir = overlayX11Folder("x11");
    const fs::path log = dir / "xev.txt";
    const fs::path before = dir / "before.png";
    const fs::path after = dir / "after.png";

    // The window below: X 100..700, 300..700 (model y 380..780 on 1080 rows).
    ASSERT_TRUE(overlayX11StartWindowBelow(display, log)) << "xev: " << std::ifstream(log).rdbuf();
    ASSERT_TRUE(display.run({"import", "-window", "root", before.string()}));

    RealPanelsRig real("overlay-x11-test");
    OverlayRig& rig = real.rig;
    QtOverlayWindows* panels = real.panels;
    OverlayStage& overlay = real.overlay;
    ASSERT_FALSE(panels->composited());
    ASSERT_NE(panels->windowID(0), 0u);
    // One over the window below, one on the floor.
    auto over = rig.standing(1, {400, 400});
    auto floor = rig.standing(2, {1400, 0});
    overlay.render();
    rig.world.cursor = panels->mouseLocation();  // as the tick reads it
    overlay.updateClickThrough();
    pumpQtFor(std::chrono::milliseconds(500));

    // A click on empty overlay area over the window reaches the window.
    ASSERT_TRUE(display.run({"xdotool", "mousemove", "600", "400", "click", "1"}));
    rig.world.cursor = panels->mouseLocation();  // as the tick reads it
    overlay.updateClickThrough();
    EXPECT_TRUE(pumpQtUntil([&] { return overlayX11Presses(log) == 1; }, generousDeadline));
    EXPECT_FALSE(overlayX11Poked(rig.world));

    // A click on the creature's body (model y 430) is the overlay's.
    ASSERT_TRUE(display.run({"xdotool", "mousemove", "400", "650"}));
    rig.world.cursor = panels->mouseLocation();  // as the tick reads it
    overlay.updateClickThrough();
    pumpQtFor(std::chrono::milliseconds(200));
    ASSERT_TRUE(display.run({"xdotool", "click", "1"}));
    EXPECT_TRUE(pumpQtUntil([&] { return overlayX11Poked(rig.world); }, generousDeadline));
    pumpQtFor(std::chrono::milliseconds(300));
    EXPECT_EQ(overlayX11Presses(log), 1);

    // The screenshot: the creatures' bodies in their colour, the rest as before.
    ASSERT_TRUE(display.run({"xdotool", "mousemove", "1900", "20"}));
    rig.world.cursor = panels->mouseLocation();  // as the tick reads it
    overlay.updateClickThrough();
    overlay.render();
    pumpQtFor(std::chrono::milliseconds(300));
    ASSERT_TRUE(display.run({"import", "-window", "root", after.string()}));
    const QImage was(QString::fromStdString(before.string()));
    const QImage is(QString::fromStdString(after.string()));
    ASSERT_EQ(is.size(), QSize(1920, 1080));
    // The test pictures are green 0xA0 with the frame number in blue.
    const auto body = [&is](int x, int y) { return qRed(is.pixel(x, y)) == 0 && qGreen(is.pixel(x, y)) == 0xA0; };
    EXPECT_TRUE(body(400, 650));
    EXPECT_TRUE(body(1400, 1060));  // on the floor
    int changed = 0;
    for (int y = 0; y < 1080; y += 4)
        for (int x = 0; x < 1920; x += 4) {
            const bool onCreature = (x >= 356 && x <= 444 && y >= 590 && y <= 682) ||
                                    (x >= 1356 && x <= 1444 && y >= 990);
            if (!onCreature && was.pixel(x, y) != is.pixel(x, y))
                ++changed;
        }
    EXPECT_EQ(changed, 0);
    // Above the body, inside the sprite's clear top rows, the window below shows.
    EXPECT_EQ(is.pixel(400, 600), was.pixel(400, 600));

    // A step along the floor grows the outline where the creature arrives:
    // the pixels sent with the step fill it (the server's exposure of the
    // grown part is not answered twice), and where it left shows what was there.
    floor->pos.x = 1600;
    overlay.render();
    pumpQtFor(std::chrono::milliseconds(300));
    const fs::path moved = dir / "moved.png";
    ASSERT_TRUE(display.run({"import", "-window", "root", moved.string()}));
    const QImage now(QString::fromStdString(moved.string()));
    ASSERT_EQ(now.size(), QSize(1920, 1080));
    EXPECT_TRUE(qRed(now.pixel(1600, 1060)) == 0 && qGreen(now.pixel(1600, 1060)) == 0xA0);
    EXPECT_EQ(now.pixel(1400, 1060), was.pixel(1400, 1060));

    fs::remove_all(dir);
}

TEST(OverlayX11, APropsHitShapeTakesAPressWhileAPressBesideItReachesTheWindowBelow)
{
    ASSERT_EQ(XvfbDisplay::missing({"Xvfb", "xev", "xdotool", "stdbuf"}), "")
        << "not installed; the test command installs every program the tests use";
    XvfbDisplay display;
    ASSERT_TRUE(display.ok()) << "Xvfb did not start";
    const fs::path dir = overlayX11Folder("prop");
    const fs::path log = dir / "xev.txt";

    // The window below: X 100..700, 300..700.
    ASSERT_TRUE(overlayX11StartWindowBelow(display, log)) << "xev: " << std::ifstream(log).rdbuf();

    RealPanelsRig real("overlay-x11-prop-test");
    OverlayRig& rig = real.rig;
    QtOverlayWindows* panels = real.panels;
    OverlayStage& overlay = real.overlay;
    ASSERT_FALSE(panels->composited());
    // A box drawn over the window below: model x 300..420, y 500..580 (X rows 500..580).
    auto props = std::make_unique<OverlayPropRenderer>();
    OverlayPropRenderer* renderer = props.get();
    renderer->shapes = {HitShape{Rect{300, 500, 120, 80}}};
    overlay.install(std::move(props));
    auto box = stage::Layer::make();
    box->setFrame({300, 500, 120, 80});
    box->setBackgroundColor({0.6, 0.4, 0.2, 1});
    overlay.screenRefs()[0].root->addSublayer(box);
    overlay.render();
    pumpQtFor(std::chrono::milliseconds(500));

    const auto clickAt = [&](const std::string& x, const std::string& y) {
        ASSERT_TRUE(display.run({"xdotool", "mousemove", x, y}));
        rig.world.cursor = panels->mouseLocation();  // as the tick reads it
        overlay.updateClickThrough();
        pumpQtFor(std::chrono::milliseconds(200));
        ASSERT_TRUE(display.run({"xdotool", "click", "1"}));
    };
    // On the box: the overlay's, and the window below hears nothing.
    clickAt("360", "540");
    EXPECT_TRUE(pumpQtUntil([&] { return !renderer->described.empty(); }, generousDeadline));
    pumpQtFor(std::chrono::milliseconds(300));
    EXPECT_EQ(overlayX11Presses(log), 0);

    // Beside the box, still over the window below: the window's.
    clickAt("500", "540");
    EXPECT_TRUE(pumpQtUntil([&] { return overlayX11Presses(log) == 1; }, generousDeadline));
    EXPECT_EQ(renderer->described.size(), 1u);

    fs::remove_all(dir);
}

// Under a window manager the panel stays its own (a manager would frame it and
// copy its outline at every step): a walking creature's front is drawn whole,
// and where a window that covered a creature goes away, the creature shows
// again.
TEST(OverlayX11, UnderAWindowManagerAWalkingCreatureAndAnUncoveredOneShowWhole)
{
    ASSERT_EQ(XvfbDisplay::missing({"Xvfb", "openbox", "xprop", "import"}), "")
        << "not installed; the test command installs every program the tests use";
    XvfbDisplay display;
    ASSERT_TRUE(display.ok()) << "Xvfb did not start";
    display.start({"openbox", "--sm-disable"});
    ASSERT_TRUE(pumpQtUntil([&] { return overlayX11Managed(display); }, generousDeadline)) << "openbox did not start";
    const fs::path dir = overlayX11Folder("wm");

    RealPanelsRig real("overlay-x11-wm-test");
    OverlayRig& rig = real.rig;
    QtOverlayWindows* panels = real.panels;
    OverlayStage& overlay = real.overlay;
    ASSERT_FALSE(panels->composited());
    {
        xcb_connection_t* c = xcb_connect(nullptr, nullptr);
        xcb_query_tree_reply_t* tree =
            xcb_query_tree_reply(c, xcb_query_tree(c, static_cast<xcb_window_t>(panels->windowID(0))), nullptr);
        ASSERT_NE(tree, nullptr);
        EXPECT_EQ(tree->parent, tree->root) << "the window manager framed the panel";
        std::free(tree);
        xcb_disconnect(c);
    }
    auto walker = rig.standing(1, {1400, 0});
    overlay.render();
    pumpQtFor(std::chrono::milliseconds(500));
    // Steps shorter than the creature: each frame grows the outline at its front.
    for (double x = 1410; x <= 1600; x += 10) {
        walker->pos.x = x;
        overlay.render();
        pumpQtFor(std::chrono::milliseconds(30));
    }
    pumpQtFor(std::chrono::milliseconds(500));
    const QImage walked = overlayX11Screenshot(display, dir / "walked.png");
    ASSERT_EQ(walked.size(), QSize(1920, 1080));
    for (const int x : {1560, 1600, 1640})
        for (const int y : {1030, 1070})
            EXPECT_TRUE(overlayX11ShowsBody(walked, x, y)) << x << ", " << y;
    EXPECT_FALSE(overlayX11ShowsBody(walked, 1400, 1060));  // where it started

    // A window of another program over the creature, then gone.
    xcb_connection_t* other = xcb_connect(nullptr, nullptr);
    ASSERT_FALSE(xcb_connection_has_error(other));
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(other)).data;
    const xcb_window_t cover = xcb_generate_id(other);
    const std::uint32_t values[] = {screen->white_pixel, 1};
    xcb_create_window(other, XCB_COPY_FROM_PARENT, cover, screen->root, 1500, 980, 200, 100, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT,
                      values);
    xcb_map_window(other, cover);
    xcb_flush(other);
    pumpQtFor(std::chrono::milliseconds(300));
    const QImage covered = overlayX11Screenshot(display, dir / "covered.png");
    ASSERT_EQ(covered.size(), QSize(1920, 1080));
    EXPECT_EQ(covered.pixel(1600, 1060), qRgb(255, 255, 255));
    xcb_destroy_window(other, cover);
    xcb_flush(other);
    pumpQtFor(std::chrono::milliseconds(500));
    const QImage uncovered = overlayX11Screenshot(display, dir / "uncovered.png");
    ASSERT_EQ(uncovered.size(), QSize(1920, 1080));
    for (const int x : {1560, 1600, 1640})
        for (const int y : {1030, 1070})
            EXPECT_TRUE(overlayX11ShowsBody(uncovered, x, y)) << x << ", " << y;
    xcb_disconnect(other);

    fs::remove_all(dir);
}

// Another program's window mapped or raised over the panel goes under it
// again, so the troupe stays in front; an unmanaged window of the kind menus
// and tooltips use is left above it.
TEST(OverlayX11, AnotherProgramsWindowGoesUnderThePanelAndAMenuStaysOverIt)
{
    ASSERT_EQ(XvfbDisplay::missing({"Xvfb", "import"}), "")
        << "not installed; the test command installs every program the tests use";
    XvfbDisplay display;
    ASSERT_TRUE(display.ok()) << "Xvfb did not start";
    const fs::path dir = overlayX11Folder("stack");

    RealPanelsRig real("overlay-x11-stack-test");
    OverlayRig& rig = real.rig;
    QtOverlayWindows* panels = real.panels;
    OverlayStage& overlay = real.overlay;
    rig.standing(1, {1400, 0});
    overlay.render();
    pumpQtFor(std::chrono::milliseconds(300));

    xcb_connection_t* other = xcb_connect(nullptr, nullptr);
    ASSERT_FALSE(xcb_connection_has_error(other));
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(other)).data;
    const auto window = [&](bool unmanaged) {
        const xcb_window_t w = xcb_generate_id(other);
        const std::uint32_t values[] = {screen->white_pixel, unmanaged ? 1u : 0u};
        xcb_create_window(other, XCB_COPY_FROM_PARENT, w, screen->root, 1300, 900, 300, 180, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                          XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
        xcb_map_window(other, w);
        xcb_flush(other);
        return w;
    };
    const unsigned long panel = panels->windowID(0);
    const auto panelAbove = [&](xcb_window_t w) {
        return overlayX11StackIndex(other, panel) > overlayX11StackIndex(other, w);
    };

    const xcb_window_t editor = window(false);
    EXPECT_TRUE(pumpQtUntil([&] { return panelAbove(editor); }, generousDeadline)) << "mapped over the panel";
    const std::uint32_t above = XCB_STACK_MODE_ABOVE;
    xcb_configure_window(other, editor, XCB_CONFIG_WINDOW_STACK_MODE, &above);
    xcb_flush(other);
    EXPECT_TRUE(pumpQtUntil([&] { return panelAbove(editor); }, generousDeadline)) << "raised over the panel";
    // And raised at once again: the panel answers a little later, not never.
    xcb_configure_window(other, editor, XCB_CONFIG_WINDOW_STACK_MODE, &above);
    xcb_flush(other);
    EXPECT_TRUE(pumpQtUntil([&] { return panelAbove(editor); }, generousDeadline)) << "raised twice in a row";
    // Raised as another window, at the bottom, moves: in one burst (as a
    // manager restacks), where the moves, which are no news, come last.
    const xcb_window_t notes = window(false);
    const std::uint32_t below = XCB_STACK_MODE_BELOW;
    xcb_configure_window(other, notes, XCB_CONFIG_WINDOW_STACK_MODE, &below);
    xcb_flush(other);
    pumpQtFor(std::chrono::milliseconds(300));
    xcb_configure_window(other, editor, XCB_CONFIG_WINDOW_STACK_MODE, &above);
    for (std::uint32_t step = 1; step <= 8; ++step) {
        const std::uint32_t movedTo[] = {1300 + step, 900};
        xcb_configure_window(other, notes, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, movedTo);
    }
    xcb_flush(other);
    EXPECT_TRUE(pumpQtUntil([&] { return panelAbove(editor); }, generousDeadline)) << "raised as another moved";
    pumpQtFor(std::chrono::milliseconds(300));
    const QImage shot = overlayX11Screenshot(display, dir / "over.png");
    ASSERT_EQ(shot.size(), QSize(1920, 1080));
    EXPECT_TRUE(overlayX11ShowsBody(shot, 1400, 1060)) << "the creature shows over the window";
    EXPECT_EQ(shot.pixel(1550, 950), qRgb(255, 255, 255)) << "the window shows beside it";

    const xcb_window_t menu = window(true);
    pumpQtFor(std::chrono::milliseconds(600));
    EXPECT_FALSE(panelAbove(menu));
    xcb_disconnect(other);
    fs::remove_all(dir);
}

// A window dragged about keeps its place in the stacking: its moves are no
// news, and the panels' place is not worked out again (a few trips to the
// server each) while it moves. Dragged under the panels, after they moved
// over it, and over them, as a managed pop-up that stays there.
TEST(OverlayX11, AWindowDraggedAboutIsNoNewsForThePanelsPlace)
{
    ASSERT_EQ(XvfbDisplay::missing({"Xvfb"}), "")
        << "not installed; the test command installs every program the tests use";
    XvfbDisplay display;
    ASSERT_TRUE(display.ok()) << "Xvfb did not start";
    RealPanelsRig real("overlay-x11-drag-test");
    real.rig.standing(1, {1400, 0});
    real.overlay.render();
    pumpQtFor(std::chrono::milliseconds(300));

    xcb_connection_t* other = xcb_connect(nullptr, nullptr);
    ASSERT_FALSE(xcb_connection_has_error(other));
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(other)).data;
    const unsigned long panel = real.panels->windowID(0);
    struct Case {
        const char* name;
        const char* type;  // its _NET_WM_WINDOW_TYPE, none: an ordinary window
        bool panelAbove;
    };
    for (const Case& c : {Case{"an editor under the panels", nullptr, true},
                          Case{"a pop-up over them", "_NET_WM_WINDOW_TYPE_DND", false}}) {
        SCOPED_TRACE(c.name);
        const xcb_window_t w = xcb_generate_id(other);
        xcb_create_window(other, XCB_COPY_FROM_PARENT, w, screen->root, 300, 300, 200, 120, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL, &screen->white_pixel);
        if (c.type) {
            const xcb_atom_t type = internAtom(other, c.type);
            xcb_change_property(other, XCB_PROP_MODE_REPLACE, w, internAtom(other, "_NET_WM_WINDOW_TYPE"),
                                XCB_ATOM_ATOM, 32, 1, &type);
        }
        const std::int64_t unmapped = real.panels->counts().placements;
        xcb_map_window(other, w);
        xcb_flush(other);
        const auto placed = [&] {
            return (overlayX11StackIndex(other, panel) > overlayX11StackIndex(other, w)) == c.panelAbove;
        };
        // The map is news: the panels' place is worked out once.
        ASSERT_TRUE(pumpQtUntil([&] { return real.panels->counts().placements > unmapped && placed(); }));
        const std::int64_t before = real.panels->counts().placements;
        for (int step = 1; step <= 12; ++step) {
            const std::uint32_t at[] = {300u + 20u * static_cast<std::uint32_t>(step), 300};
            xcb_configure_window(other, w, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, at);
            xcb_flush(other);
            pumpQtFor(std::chrono::milliseconds(80));
        }
        pumpQtFor(std::chrono::milliseconds(300));
        EXPECT_EQ(real.panels->counts().placements - before, 0);
        EXPECT_TRUE(placed());
        xcb_destroy_window(other, w);
        xcb_flush(other);
        pumpQtFor(std::chrono::milliseconds(300));
    }
    xcb_disconnect(other);
}

// Panels made anew, as the screens change, are made over every window there
// is: they go under a menu already open at once, though no other window maps
// or moves to tell them.
TEST(OverlayX11, PanelsMadeAnewGoUnderAMenuAlreadyOpen)
{
    ASSERT_EQ(XvfbDisplay::missing({"Xvfb"}), "")
        << "not installed; the test command installs every program the tests use";
    XvfbDisplay display;
    ASSERT_TRUE(display.ok()) << "Xvfb did not start";
    RealPanelsRig real("overlay-x11-rebuild-test");
    real.rig.standing(1, {1400, 0});
    real.overlay.render();
    pumpQtFor(std::chrono::milliseconds(300));

    xcb_connection_t* other = xcb_connect(nullptr, nullptr);
    ASSERT_FALSE(xcb_connection_has_error(other));
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(other)).data;
    const xcb_window_t menu = xcb_generate_id(other);
    const std::uint32_t values[] = {screen->white_pixel, 1};
    xcb_create_window(other, XCB_COPY_FROM_PARENT, menu, screen->root, 1300, 900, 300, 180, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT,
                      values);
    xcb_map_window(other, menu);
    xcb_flush(other);
    const auto under = [&] {
        const int panel = overlayX11StackIndex(other, real.panels->windowID(0));
        return panel >= 0 && panel < overlayX11StackIndex(other, menu);
    };
    ASSERT_TRUE(pumpQtUntil(under, generousDeadline)) << "the first panels went over the menu";

    real.overlay.rebuildScreens();
    real.overlay.render();
    EXPECT_TRUE(pumpQtUntil(under, generousDeadline)) << "the new panel stayed over the menu";
    xcb_disconnect(other);
}

// Openbox's own menus are neither unmanaged nor framed: the root menu opened
// over a creature is drawn over it, and a click on the item there is the
// menu's, not a poke at the creature; a terminal it frames stays under the
// panel.
TEST(OverlayX11, TheWindowManagersMenuOpensOverTheTroupeAndTakesTheClick)
{
    ASSERT_EQ(XvfbDisplay::missing({"Xvfb", "openbox", "xprop", "xdotool", "xterm", "import"}), "")
        << "not installed; the test command installs every program the tests use";
    XvfbDisplay display;
    ASSERT_TRUE(display.ok()) << "Xvfb did not start";
    const fs::path dir = overlayX11Folder("menu");
    const fs::path chosen = dir / "chosen";
    fs::create_directories(dir / "openbox");
    {
        // A root menu of long items that leave a mark when chosen.
        std::ofstream menu(dir / "openbox" / "menu.xml");
        menu << "<openbox_menu xmlns=\"http://openbox.org/3.4/menu\"><menu id=\"root-menu\" label=\"Test\">";
        for (int i = 0; i < 4; ++i)
            menu << "<item label=\"Choose this item over the creature\"><action name=\"Execute\"><command>touch "
                 << chosen.string() << "</command></action></item>";
        menu << "</menu></openbox_menu>\n";
    }
    display.start({"env", "XDG_CONFIG_HOME=" + dir.string(), "openbox", "--sm-disable"});
    ASSERT_TRUE(pumpQtUntil([&] { return overlayX11Managed(display); }, generousDeadline)) << "openbox did not start";

    RealPanelsRig real("overlay-x11-menu-test");
    OverlayRig& rig = real.rig;
    QtOverlayWindows* panels = real.panels;
    OverlayStage& overlay = real.overlay;
    // Its body: X 356..444, 590..682.
    rig.standing(1, {400, 400});
    overlay.render();
    pumpQtFor(std::chrono::milliseconds(300));

    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    ASSERT_FALSE(xcb_connection_has_error(c));
    const unsigned long panel = panels->windowID(0);
    // A terminal the window manager frames goes under the panel all the same.
    display.start({"xterm", "-geometry", "40x10+900+200"});
    const auto terminalFrame = [&]() -> xcb_window_t {
        const auto out = display.output({"xdotool", "search", "--onlyvisible", "--class", "xterm"});
        if (!out)
            return 0;
        xcb_query_tree_reply_t* tree =
            xcb_query_tree_reply(c, xcb_query_tree(c, static_cast<xcb_window_t>(std::stoul(*out))), nullptr);
        const xcb_window_t parent = tree && tree->parent != tree->root ? tree->parent : 0;
        std::free(tree);
        return parent;
    };
    xcb_window_t frame = 0;
    ASSERT_TRUE(pumpQtUntil([&] { return (frame = terminalFrame()) != 0; }, generousDeadline)) << "no terminal";
    EXPECT_TRUE(
        pumpQtUntil([&] { return overlayX11StackIndex(c, panel) > overlayX11StackIndex(c, frame); }, generousDeadline))
        << "the terminal is over the panel";

    // Opened on the desktop beside the creature, the menu reaches over it.
    ASSERT_TRUE(display.run({"xdotool", "mousemove", "300", "600", "click", "3"}));
    const auto menuWindow = [&]() -> xcb_window_t {
        const auto out = display.output({"xdotool", "search", "--onlyvisible", "--maxdepth", "1", "--name", "^$"});
        if (!out)
            return 0;
        std::istringstream ids(*out);
        for (unsigned long id = 0; ids >> id;) {
            xcb_get_geometry_reply_t* g =
                xcb_get_geometry_reply(c, xcb_get_geometry(c, static_cast<xcb_window_t>(id)), nullptr);
            const bool there = g && g->x == 300 && g->y == 600;
            std::free(g);
            if (there)
                return static_cast<xcb_window_t>(id);
        }
        return 0;
    };
    xcb_window_t menu = 0;
    ASSERT_TRUE(pumpQtUntil([&] { return (menu = menuWindow()) != 0; }, generousDeadline)) << "no menu opened";
    EXPECT_TRUE(
        pumpQtUntil([&] { return overlayX11StackIndex(c, menu) > overlayX11StackIndex(c, panel); }, generousDeadline))
        << "the menu is under the panel";
    pumpQtFor(std::chrono::milliseconds(300));  // any answer of the panel to the menu has come
    EXPECT_GT(overlayX11StackIndex(c, menu), overlayX11StackIndex(c, panel));
    const QImage shot = overlayX11Screenshot(display, dir / "menu.png");
    ASSERT_EQ(shot.size(), QSize(1920, 1080));
    EXPECT_FALSE(overlayX11ShowsBody(shot, 400, 640)) << "the creature is drawn over the menu";
    EXPECT_GT(overlayX11StackIndex(c, panel), overlayX11StackIndex(c, frame)) << "the terminal is over the panel";

    // The pointer over the creature's pixels inside the menu: the panel
    // takes the pointer there, under the menu, which gets the click.
    ASSERT_TRUE(display.run({"xdotool", "mousemove", "400", "640"}));
    rig.world.cursor = panels->mouseLocation();  // as the tick reads it
    overlay.updateClickThrough();
    ASSERT_TRUE(panels->acceptsMouse(0));
    pumpQtFor(std::chrono::milliseconds(200));
    ASSERT_TRUE(display.run({"xdotool", "click", "1"}));
    EXPECT_TRUE(pumpQtUntil([&] { return fs::exists(chosen); }, generousDeadline)) << "the item was not chosen";
    EXPECT_FALSE(overlayX11Poked(rig.world));
    xcb_disconnect(c);
    fs::remove_all(dir);
}

// Window managers keep docks and always-on-top windows (our own handle among
// them) above their normal layer, and put there the pop-ups they manage: a
// notification mapped over a creature beside a dock is drawn over the troupe
// all the same and takes the click there. Once it has gone, the troupe is in
// front of the dock again.
TEST(OverlayX11, AManagedNotificationBesideADockOpensOverTheTroupeAndTakesTheClick)
{
    ASSERT_EQ(XvfbDisplay::missing({"Xvfb", "openbox", "xprop", "xdotool", "import"}), "")
        << "not installed; the test command installs every program the tests use";
    XvfbDisplay display;
    ASSERT_TRUE(display.ok()) << "Xvfb did not start";
    const fs::path dir = overlayX11Folder("notification");
    display.start({"openbox", "--sm-disable"});
    ASSERT_TRUE(pumpQtUntil([&] { return overlayX11Managed(display); }, generousDeadline)) << "openbox did not start";

    RealPanelsRig real("overlay-x11-notification-test");
    OverlayRig& rig = real.rig;
    QtOverlayWindows* panels = real.panels;
    QtStatusMenu status(MenuSource{}, [] { return false; });
    status.setUp();
    ASSERT_TRUE(pumpQtUntil([&] { return status.handle()->isVisible(); }));
    DeskWindows desk;
    ASSERT_TRUE(desk.ok());
    const xcb_window_t dock =
        desk.open("_NET_WM_WINDOW_TYPE_DOCK", {0, 1040, 1920, 40}, DeskWindows::Strut{.top = 0, .bottom = 40});
    // Its body: X 356..444, 590..682.
    rig.standing(1, {400, 400});
    real.overlay.render();
    const auto panel = static_cast<xcb_window_t>(panels->windowID(0));
    const auto panelOver = [&](xcb_window_t w) { return desk.stackIndex(panel) > desk.stackIndex(desk.topLevel(w)); };
    ASSERT_TRUE(pumpQtUntil([&] { return panelOver(dock); }, generousDeadline)) << "the dock is over the troupe";

    const xcb_window_t note = desk.open("_NET_WM_WINDOW_TYPE_NOTIFICATION", {250, 500, 300, 300});
    ASSERT_TRUE(pumpQtUntil([&] { return desk.viewable(note); }, generousDeadline)) << "the notification did not map";
    EXPECT_TRUE(pumpQtUntil([&] { return !panelOver(note); }, generousDeadline))
        << "the troupe is over the notification";
    pumpQtFor(std::chrono::milliseconds(300));  // any answer of the panel to it has come
    EXPECT_FALSE(panelOver(note));
    const QImage shot = overlayX11Screenshot(display, dir / "notification.png");
    ASSERT_EQ(shot.size(), QSize(1920, 1080));
    EXPECT_EQ(shot.pixel(400, 640), qRgb(255, 255, 255)) << "the creature is drawn over the notification";

    // The pointer over the creature's pixels inside the notification: the
    // panel takes the pointer there, under the notification, which gets the click.
    ASSERT_TRUE(display.run({"xdotool", "mousemove", "400", "640"}));
    rig.world.cursor = panels->mouseLocation();  // as the tick reads it
    real.overlay.updateClickThrough();
    ASSERT_TRUE(panels->acceptsMouse(0));
    pumpQtFor(std::chrono::milliseconds(200));
    ASSERT_TRUE(display.run({"xdotool", "click", "1"}));
    EXPECT_TRUE(pumpQtUntil([&] { return desk.pressed(note); }, generousDeadline))
        << "the click missed the notification";
    EXPECT_FALSE(overlayX11Poked(rig.world));

    desk.close(note);
    EXPECT_TRUE(pumpQtUntil([&] { return panelOver(dock); }, generousDeadline)) << "the dock stayed over the troupe";
    fs::remove_all(dir);
}

// With a compositor nothing is cut, and the panel works out what shows only
// where the pointer can use it: a creature that moved while the pointer was
// elsewhere takes the pointer where it stands now once the pointer comes, and
// the clickable area follows it while it does.
TEST(OverlayX11, WithACompositorTheClickableAreaIsWhereTheCreatureStandsNow)
{
    ASSERT_EQ(XvfbDisplay::missing({"Xvfb", "picom"}), "")
        << "not installed; the test command installs every program the tests use";
    XvfbDisplay display;
    ASSERT_TRUE(display.ok()) << "Xvfb did not start";
    display.start(overlayX11Compositor);
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    ASSERT_FALSE(xcb_connection_has_error(c));
    ASSERT_TRUE(pumpQtUntil([c] { return overlayX11Composited(c); }, generousDeadline)) << "picom did not start";

    RealPanelsRig real("overlay-x11-composited-test");
    OverlayRig& rig = real.rig;
    QtOverlayWindows* panels = real.panels;
    OverlayStage& overlay = real.overlay;
    ASSERT_TRUE(panels->composited());
    const unsigned long window = panels->windowID(0);
    auto walker = rig.standing(1, {1400, 0});
    rig.world.cursor = Vec2{1900, 1000};  // far from it
    overlay.render();
    overlay.updateClickThrough();
    walker->pos.x = 1600;
    overlay.render();
    overlay.updateClickThrough();
    EXPECT_FALSE(overlayX11TakesPointer(c, window, 1600, 1060));

    rig.world.cursor = OverlayRig::body(*walker);
    overlay.updateClickThrough();
    ASSERT_TRUE(panels->acceptsMouse(0));
    // The panel's requests reach the server in their own time: wait on the
    // region, never on a fixed pause.
    EXPECT_TRUE(pumpQtUntil([&] { return overlayX11TakesPointer(c, window, 1600, 1060); }));
    EXPECT_FALSE(overlayX11TakesPointer(c, window, 1400, 1060));

    walker->pos.x = 1650;
    overlay.render();
    rig.world.cursor = OverlayRig::body(*walker);
    overlay.updateClickThrough();
    EXPECT_TRUE(pumpQtUntil([&] { return overlayX11TakesPointer(c, window, 1690, 1060); }));
    EXPECT_FALSE(overlayX11TakesPointer(c, window, 1560, 1060));
    xcb_disconnect(c);
}

// The compositing manager quits under a running troupe: the panel is cut to
// what it draws at once, so the desk does not go black behind it; it starts
// again: the panel is whole and translucent again.
TEST(OverlayX11, WhenTheCompositorQuitsOrStartsThePanelShowsTheOtherWayAtOnce)
{
    ASSERT_EQ(XvfbDisplay::missing({"Xvfb", "picom", "import"}), "")
        << "not installed; the test command installs every program the tests use";
    XvfbDisplay display;
    ASSERT_TRUE(display.ok()) << "Xvfb did not start";
    const fs::path dir = overlayX11Folder("cm");
    pid_t compositor = display.start(overlayX11Compositor);
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    ASSERT_FALSE(xcb_connection_has_error(c));
    ASSERT_TRUE(pumpQtUntil([c] { return overlayX11Composited(c); }, generousDeadline)) << "picom did not start";
    RealPanelsRig real("overlay-x11-compositor-switch-test");
    QtOverlayWindows* panels = real.panels;
    ASSERT_TRUE(panels->composited());

    // A white window on the black desk, a creature over it (body X 356..444, 590..682).
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t desk = xcb_generate_id(c);
    const std::uint32_t values[] = {screen->white_pixel, 1};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, desk, screen->root, 100, 300, 600, 400, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
    const std::uint32_t below = XCB_STACK_MODE_BELOW;
    xcb_configure_window(c, desk, XCB_CONFIG_WINDOW_STACK_MODE, &below);
    xcb_map_window(c, desk);
    xcb_flush(c);
    real.rig.standing(1, {400, 400});
    real.overlay.render();
    int shots = 0;
    const auto deskAndCreatureShow = [&] {
        const QImage shot = overlayX11Screenshot(display, dir / ("shot" + std::to_string(++shots) + ".png"));
        return shot.size() == QSize(1920, 1080) && shot.pixel(600, 400) == qRgb(255, 255, 255) &&
               overlayX11ShowsBody(shot, 400, 650);
    };
    const unsigned long window = panels->windowID(0);
    const QRegion whole(0, 0, 1920, 1080);
    EXPECT_TRUE(pumpQtUntil(deskAndCreatureShow)) << "with the compositor";

    display.stop(compositor);
    EXPECT_TRUE(pumpQtUntil([&] { return !panels->composited(); })) << "the compositor's end went unnoticed";
    EXPECT_TRUE(pumpQtUntil(deskAndCreatureShow)) << "after the compositor quit";
    EXPECT_NE(overlayX11Outline(c, window), whole);

    compositor = display.start(overlayX11Compositor);
    EXPECT_TRUE(pumpQtUntil([&] { return panels->composited(); })) << "the compositor's start went unnoticed";
    EXPECT_TRUE(pumpQtUntil([&] { return overlayX11Outline(c, window) == whole; })) << "still cut";
    EXPECT_TRUE(pumpQtUntil(deskAndCreatureShow)) << "after the compositor started again";
    xcb_disconnect(c);
    fs::remove_all(dir);
}

// KWin keeps the compositing selection while its compositing is suspended
// and says so only on the bus: while it does not composite the panel is cut
// to what it draws, or the X server would show it whole, in black. A window
// of the test's own owns the selection, as KWin's does, and a stand-in for
// KWin's service answers on a bus of the test's own.
TEST(OverlayX11, WhileKWinsCompositingIsSuspendedThePanelIsCutThoughKWinKeepsTheSelection)
{
    ASSERT_EQ(XvfbDisplay::missing({"Xvfb", "dbus-daemon"}), "")
        << "not installed; the test command installs every program the tests use";
    XvfbDisplay display;
    ASSERT_TRUE(display.ok()) << "Xvfb did not start";
    PrivateBus bus;
    ASSERT_FALSE(bus.address.empty()) << "dbus-daemon did not start";
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    ASSERT_FALSE(xcb_connection_has_error(c));
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t owner = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, owner, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      screen->root_visual, 0, nullptr);
    const xcb_atom_t selection = internAtom(c, "_NET_WM_CM_S0");
    ASSERT_NE(selection, XCB_ATOM_NONE);
    xcb_set_selection_owner(c, owner, selection, XCB_CURRENT_TIME);
    xcb_flush(c);
    ASSERT_TRUE(overlayX11Composited(c));

    std::atomic<bool> compositing{false};
    SlowBusService kwin(bus.address, "org.kde.KWin", "/Compositor", [&](const QDBusMessage& call) {
        if (call.member() != "Get" || call.arguments().value(1).toString() != "active")
            return call.createErrorReply(QDBusError::UnknownProperty, "no such property");
        return call.createReply(QVariant::fromValue(QDBusVariant(compositing.load())));
    });
    ASSERT_TRUE(kwin.registered());
    const auto toggle = [&](bool on) {
        compositing = on;
        QDBusMessage news = QDBusMessage::createSignal("/Compositor", "org.kde.kwin.Compositing", "compositingToggled");
        news << on;
        kwin.connection().send(news);
    };

    RealPanelsRig real("overlay-x11-kwin-suspended-test", bus.address);
    QtOverlayWindows* panels = real.panels;
    real.rig.standing(1, {400, 400});
    real.overlay.render();
    const unsigned long window = panels->windowID(0);
    const QRegion whole(0, 0, 1920, 1080);
    const auto cutToTheCreature = [&] {
        const QRegion outline = overlayX11Outline(c, window);
        return !panels->composited() && outline != whole && outline.contains(QPoint(400, 650));
    };
    EXPECT_TRUE(pumpQtUntil(cutToTheCreature)) << "suspended when the troupe started";

    toggle(true);
    EXPECT_TRUE(pumpQtUntil([&] { return panels->composited() && overlayX11Outline(c, window) == whole; }))
        << "resumed";
    toggle(false);
    EXPECT_TRUE(pumpQtUntil(cutToTheCreature)) << "suspended again";
    xcb_disconnect(c);
}

// Without a compositor a pixel shows whole or not at all: a fading bubble
// dissolves, its body showing its own white or what lies below, never a grey
// box of half-clear white shown whole.
TEST(OverlayX11, WithoutACompositorAFadingBubbleDissolvesInsteadOfTurningGrey)
{
    ASSERT_EQ(XvfbDisplay::missing({"Xvfb", "import"}), "")
        << "not installed; the test command installs every program the tests use";
    XvfbDisplay display;
    ASSERT_TRUE(display.ok()) << "Xvfb did not start";
    const fs::path dir = overlayX11Folder("fade");
    RealPanelsRig real("overlay-x11-bubble-fade-test");
    OverlayRig& rig = real.rig;
    OverlayStage& overlay = real.overlay;
    ASSERT_FALSE(real.panels->composited());
    rig.standing(1, {400, 0});
    overlay.render();
    overlay.showBubble("A few words from the troupe", 1, 1);
    overlay.render();
    const auto bubble = overlay.bubbleLayer(1);
    ASSERT_TRUE(bubble);
    const stage::Rect frame = bubble->frame();
    rig.now += 1.01;  // its time is up: it fades
    overlay.render();
    rig.now += 0.09;  // 30 % through the fade
    overlay.render();
    pumpQtFor(std::chrono::milliseconds(300));
    const QImage shot = overlayX11Screenshot(display, dir / "fading.png");
    ASSERT_EQ(shot.size(), QSize(1920, 1080));

    // The body inside its rim (the tail takes the bottom 8 points), in X rows.
    const int left = static_cast<int>(std::lround(frame.x)) + 5;
    const int right = static_cast<int>(std::lround(frame.x + frame.width)) - 5;
    const int top = 1080 - static_cast<int>(std::lround(frame.y + frame.height)) + 5;
    const int bottom = 1080 - static_cast<int>(std::lround(frame.y + 8)) - 5;
    int grey = 0, shown = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            const QRgb p = shot.pixel(x, y);
            const auto mid = [](int v) { return v >= 70 && v <= 200; };
            grey += mid(qRed(p)) && mid(qGreen(p)) && mid(qBlue(p));
            shown += p != qRgb(0, 0, 0);
        }
    EXPECT_EQ(grey, 0) << "of " << (right - left) * (bottom - top) << " pixels";
    EXPECT_GT(shown, 0) << "gone at once";
    fs::remove_all(dir);
}

// Every fade, not only the bubble's, dissolves without a compositor: a snow
// cap growing back on a window top in snowy weather, on a light desk, shows
// no pixel darker than both the desk and the cap's own colour there (a
// half-clear pixel shown whole would be the cap's colour darkened towards
// black, a grey slab at every window move while it snows).
TEST(OverlayX11, WithoutACompositorASnowCapGrowingBackOnALightDeskShowsNoDarkPixel)
{
    ASSERT_EQ(XvfbDisplay::missing({"Xvfb", "import"}), "")
        << "not installed; the test command installs every program the tests use";
    XvfbDisplay display;
    ASSERT_TRUE(display.ok()) << "Xvfb did not start";
    const fs::path dir = overlayX11Folder("snow-cap");
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    ASSERT_FALSE(xcb_connection_has_error(c));
    const QRgb desk = qRgb(0xC8, 0xD0, 0xD8);
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const std::uint32_t deskPixel = desk & 0xFFFFFFu;
    xcb_change_window_attributes(c, screen->root, XCB_CW_BACK_PIXEL, &deskPixel);
    xcb_clear_area(c, 0, screen->root, 0, 0, 0, 0);
    xcb_flush(c);

    RealPanelsRig real("overlay-x11-snow-cap-test");
    OverlayRig& rig = real.rig;
    ASSERT_FALSE(real.panels->composited());
    auto* fx = dynamic_cast<SpectacleFX*>(&real.overlay.fx());
    ASSERT_TRUE(fx);
    // A window whose top runs from x 130 to 430 at y 500 (y up), deep snow.
    rig.world.windows[4211] = Rect{130, 300, 300, 200};
    Surface top;
    top.ownerID = 4211;
    top.kind = Surface::Kind::windowTop;
    top.y = 500;
    top.minX = 130;
    top.maxX = 430;
    rig.world.topEdges = {top};
    rig.world.snowDepth = 0.9;
    real.overlay.render();
    const auto& caps = fx->tables().snowLayers;
    ASSERT_EQ(caps.count("w4211-130"), 1u);
    const auto cap = caps.at("w4211-130").layer;
    const auto picture = cap->contents();
    ASSERT_TRUE(picture);
    rig.now += 0.9;  // about two thirds grown in
    real.overlay.render();
    const double shownOpacity = cap->pacedPresentation(real.overlay.stage().time()).opacity;
    ASSERT_GT(shownOpacity, 0.55) << "half-clear pixels this opaque show whole without the dots";
    ASSERT_LT(shownOpacity, 0.9);
    pumpQtFor(std::chrono::milliseconds(300));
    const QImage shot = overlayX11Screenshot(display, dir / "growing.png");
    ASSERT_EQ(shot.size(), QSize(1920, 1080));

    // Each picture pixel covers 3 × 3 screen pixels; X rows count down from the top.
    const auto luma = [](QRgb p) { return 0.3 * qRed(p) + 0.59 * qGreen(p) + 0.11 * qBlue(p); };
    const stage::Rect frame = cap->frame();
    const int left = static_cast<int>(std::lround(frame.x));
    const int topRow = 1080 - static_cast<int>(std::lround(frame.y + frame.height));
    int dark = 0, capShown = 0, deskShown = 0;
    for (int py = 0; py < picture->height(); ++py)
        for (int px = 0; px < picture->width(); ++px) {
            const QRgb own = qUnpremultiply(picture->pixel(px, py));
            if (qAlpha(own) < 255)
                continue;
            for (int dy = 0; dy < 3; ++dy)
                for (int dx = 0; dx < 3; ++dx) {
                    const QRgb p = shot.pixel(left + 3 * px + dx, topRow + 3 * py + dy);
                    dark += luma(p) < std::min(luma(desk), luma(own)) - 4;
                    capShown += p == (own | 0xFF000000u);
                    deskShown += p == desk;
                }
        }
    EXPECT_EQ(dark, 0) << dir / "growing.png";
    EXPECT_GT(capShown, 0) << "not shown at all while it grows";
    EXPECT_GT(deskShown, 0) << "shown whole before it has grown in";
    if (!::testing::Test::HasFailure())
        fs::remove_all(dir);
    xcb_disconnect(c);
}

// The server reads a frame's pixels from the memory it shares with the panel
// only when it comes to the request: held up (another client has grabbed
// it), it has not read them when the next frame is due, which waits for it
// instead of painting over pixels still to be shown.
TEST(OverlayX11, ANewFrameIsNotPaintedOverPixelsTheServerHasYetToRead)
{
    ASSERT_EQ(XvfbDisplay::missing({"Xvfb"}), "") << "not installed; the test command installs every program the tests use";
    XvfbDisplay display;
    ASSERT_TRUE(display.ok()) << "Xvfb did not start";
    RealPanelsRig real("overlay-x11-shared-canvas-test");
    auto walker = real.rig.standing(1, {400, 0});
    real.overlay.render();
    pumpQtFor(std::chrono::milliseconds(500));  // the server's word that it read the first frame has come

    xcb_connection_t* other = xcb_connect(nullptr, nullptr);
    ASSERT_FALSE(xcb_connection_has_error(other));
    xcb_grab_server(other);
    std::free(xcb_get_input_focus_reply(other, xcb_get_input_focus(other), nullptr));
    std::atomic<bool> released = false;
    std::thread holder([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        released = true;
        xcb_ungrab_server(other);
        xcb_flush(other);
    });
    walker->pos.x = 600;
    real.overlay.render();  // sent, not read
    const bool firstWaited = released;
    walker->pos.x = 800;
    real.overlay.render();
    const bool secondWaited = released;
    holder.join();
    EXPECT_FALSE(firstWaited);
    EXPECT_TRUE(secondWaited) << "painted over the frame the server had yet to read";
    xcb_disconnect(other);
}

// The outline the server holds is exactly what shows after every kind of
// frame: one that gains and loses at once (a step, a jump), one that only
// loses (a creature walks off the screen) and one that only gains (it comes
// back elsewhere). Nothing stale stays behind and nothing drawn is cut.
TEST(OverlayX11, ThePanelsOutlineIsWhatShowsAfterEveryKindOfChange)
{
    ASSERT_EQ(XvfbDisplay::missing({"Xvfb"}), "") << "not installed; the test command installs every program the tests use";
    XvfbDisplay display;
    ASSERT_TRUE(display.ok()) << "Xvfb did not start";
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    ASSERT_FALSE(xcb_connection_has_error(c));

    RealPanelsRig real("overlay-x11-outline-test");
    OverlayRig& rig = real.rig;
    QtOverlayWindows* panels = real.panels;
    OverlayStage& overlay = real.overlay;
    ASSERT_FALSE(panels->composited());
    const unsigned long window = panels->windowID(0);
    auto walker = rig.standing(1, {1400, 0});
    auto wanderer = rig.standing(2, {400, 0});
    const auto shows = [&] {
        QRegion out;
        for (const Rect& r : panels->shownIn(Rect{0, 0, 1920, 1080}))
            out += QRect(static_cast<int>(r.x), static_cast<int>(r.y), static_cast<int>(r.w), static_cast<int>(r.h));
        return out;
    };
    // The panel's requests reach the server in their own time: each check
    // waits until the outline agrees, and shows the difference if it never does.
    const auto outlineAgrees = [&] { return overlayX11Outline(c, window) == shows(); };
    overlay.render();
    ASSERT_FALSE(shows().isEmpty());
    pumpQtUntil(outlineAgrees, std::chrono::seconds(20));
    EXPECT_EQ(overlayX11Outline(c, window), shows());

    struct Step {
        const char* what;
        Creature* who;
        double x;
    };
    const Step steps[] = {
        {"a step shorter than the creature", walker.get(), 1410},
        {"a jump past itself", walker.get(), 1600},
        {"off the screen: only loses", wanderer.get(), -500},
        {"back elsewhere: only gains", wanderer.get(), 800},
        {"a step onto where the other stands", walker.get(), 820},
    };
    for (const Step& step : steps) {
        step.who->pos.x = step.x;
        overlay.render();
        pumpQtUntil(outlineAgrees, std::chrono::seconds(20));
        EXPECT_EQ(overlayX11Outline(c, window), shows()) << step.what;
    }
    xcb_disconnect(c);
}
