// A window's outline as the sensing reads it under each window manager users
// run: its frame, title bar and borders included, also where the manager
// says nothing of its frame (i3), and only the title bar of a window rolled
// up, whose window inside keeps its size.

#include "DeskWindows.h"
#include "WaitUntil.h"
#include "WindowManagers.h"
#include "X11Desktop.h"
#include "XvfbDisplay.h"

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <optional>
#include <sstream>
#include <string>

namespace {

class DeskOutlinesX11 : public ::testing::TestWithParam<WindowManager> {};

// What shows of the root's child that holds the window: its place and size
// with its border.
XRect deskOutlinesFrameOf(const DeskWindows& desk, xcb_window_t w)
{
    xcb_connection_t* c = desk.connection();
    xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, desk.topLevel(w)), nullptr);
    XRect out;
    if (g)
        out = {static_cast<double>(g->x), static_cast<double>(g->y), g->width + 2.0 * g->border_width,
               g->height + 2.0 * g->border_width};
    std::free(g);
    return out;
}

std::optional<XRect> deskOutlinesSensed(X11Desktop& x, xcb_window_t w)
{
    for (const XWindowRecord& r : x.scan().windows)
        if (r.id == w)
            return r.frame;
    return std::nullopt;
}

std::string deskOutlinesText(const std::optional<XRect>& r)
{
    if (!r)
        return "none";
    std::ostringstream out;
    out << r->x << "," << r->y << " " << r->w << "x" << r->h;
    return out.str();
}

}  // namespace

TEST_P(DeskOutlinesX11, AFramedXtermsOutlineIsItsFrameAndARolledUpOnesItsTitleBar)
{
    const WindowManager& manager = GetParam();
    ManagedDesk managed(manager, {"xterm", "xdotool"});
    ASSERT_EQ(managed.problem(), "");
    XvfbDisplay& display = managed.display;
    auto x = X11Desktop::open();
    ASSERT_TRUE(x);
    DeskWindows desk;
    ASSERT_TRUE(desk.ok());

    display.start({"xterm", "-T", "outlined", "-geometry", "60x20+500+300"});
    std::optional<xcb_window_t> term;
    ASSERT_TRUE(waitUntil([&] {
        const auto out = display.output({"xdotool", "search", "--onlyvisible", "--name", "^outlined$"});
        if (out && !out->empty())
            term = static_cast<xcb_window_t>(std::stoul(*out));
        return term.has_value();
    })) << "no terminal";
    ASSERT_NE(desk.topLevel(*term), *term) << "the manager did not frame the terminal";
    std::optional<XRect> sensed;
    EXPECT_TRUE(waitUntil([&] {
        sensed = deskOutlinesSensed(*x, *term);
        return sensed == deskOutlinesFrameOf(desk, *term);
    })) << "sensed " << deskOutlinesText(sensed) << ", the frame " << deskOutlinesText(deskOutlinesFrameOf(desk, *term));

    if (!manager.shades)
        return;
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = *term;
    message.type = desk.atom("_NET_WM_STATE");
    message.data.data32[0] = 1;  // add
    message.data.data32[1] = desk.atom("_NET_WM_STATE_SHADED");
    message.data.data32[3] = 1;  // asked by a program
    xcb_send_event(desk.connection(), 0, xcb_setup_roots_iterator(xcb_get_setup(desk.connection())).data->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(desk.connection());
    ASSERT_TRUE(waitUntil([&] {
        return desk.states(*term).count("_NET_WM_STATE_SHADED") && deskOutlinesFrameOf(desk, *term).h < 60;
    })) << "the terminal was not rolled up";
    EXPECT_TRUE(waitUntil([&] {
        sensed = deskOutlinesSensed(*x, *term);
        return sensed == deskOutlinesFrameOf(desk, *term);
    })) << "rolled up: sensed " << deskOutlinesText(sensed) << ", the frame "
        << deskOutlinesText(deskOutlinesFrameOf(desk, *term));
}

INSTANTIATE_TEST_SUITE_P(EachManager, DeskOutlinesX11, ::testing::ValuesIn(deskWindowManagers()),
                         deskWindowManagerName);
