// One scan of a desktop of 40 windows on a private Xvfb: every request of the
// scan is sent before the first reply is read. Without Xvfb the benchmark
// reports that it was skipped.

#include "X11Desktop.h"
#include "XvfbDisplay.h"

#include <benchmark/benchmark.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

xcb_atom_t benchAtom(xcb_connection_t* c, const char* name)
{
    auto* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
                                    nullptr);
    const xcb_atom_t a = r ? r->atom : 0;
    std::free(r);
    return a;
}

// Maps `count` windows with the hints a managed client carries and lists
// them on the root the way a window manager does.
void makeWindows(xcb_connection_t* c, int count)
{
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_atom_t pid = benchAtom(c, "_NET_WM_PID");
    const xcb_atom_t stacking = benchAtom(c, "_NET_CLIENT_LIST_STACKING");
    const xcb_atom_t extents = benchAtom(c, "_NET_FRAME_EXTENTS");
    std::vector<xcb_window_t> ids;
    for (int i = 0; i < count; ++i) {
        const xcb_window_t w = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, w, screen->root, static_cast<std::int16_t>(20 * i),
                          static_cast<std::int16_t>(10 * i), 400, 300, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          screen->root_visual, 0, nullptr);
        const std::uint32_t p = 1000 + static_cast<std::uint32_t>(i);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, pid, XCB_ATOM_CARDINAL, 32, 1, &p);
        const char wmClass[] = "xterm\0XTerm";
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, sizeof wmClass,
                            wmClass);
        const std::uint32_t e[4] = {1, 1, 24, 1};
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, extents, XCB_ATOM_CARDINAL, 32, 4, e);
        xcb_map_window(c, w);
        ids.push_back(w);
    }
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, screen->root, stacking, XCB_ATOM_WINDOW, 32,
                        static_cast<std::uint32_t>(ids.size()), ids.data());
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

void BM_WindowScan40(benchmark::State& state)
{
    XvfbDisplay server;
    if (!server.ok()) {
        state.SkipWithError("Xvfb is not installed");
        return;
    }
    xcb_connection_t* owner = xcb_connect(nullptr, nullptr);
    auto desktop = X11Desktop::open();
    if (xcb_connection_has_error(owner) || !desktop) {
        xcb_disconnect(owner);
        state.SkipWithError("cannot open the display");
        return;
    }
    makeWindows(owner, 40);
    if (desktop->scan().windows.size() != 40)
        state.SkipWithError("the windows did not appear");
    for (auto _ : state)
        benchmark::DoNotOptimize(desktop->scan());
    desktop.reset();
    xcb_disconnect(owner);
}
BENCHMARK(BM_WindowScan40)->Unit(benchmark::kMicrosecond);

}  // namespace
