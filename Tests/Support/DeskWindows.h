#pragma once
// Windows of a test's own on its X server, typed before they map as docks,
// notifications and pop-ups are, at the place the test asks (a window
// manager keeps a place its program asks for), with the presses they
// receive. Header-only: each test executable that needs it includes it.

#include "XAtom.h"

#include <xcb/xcb.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

// Where a window stands among the root's children, bottom first; -1 when it
// is none of them.
inline int deskStackIndex(xcb_connection_t* c, xcb_window_t w)
{
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr);
    if (!tree)
        return -1;
    int index = -1;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree); ++i)
        if (children[i] == w)
            index = i;
    std::free(tree);
    return index;
}

class DeskWindows {
public:
    DeskWindows() : c_(xcb_connect(nullptr, nullptr)) {}
    ~DeskWindows() { xcb_disconnect(c_); }
    DeskWindows(const DeskWindows&) = delete;
    DeskWindows& operator=(const DeskWindows&) = delete;

    bool ok() const { return !xcb_connection_has_error(c_); }
    xcb_connection_t* connection() const { return c_; }

    struct Place {
        int x = 0, y = 0, width = 1, height = 1;
    };
    // The space a dock keeps for itself along the screen's top or bottom edge.
    struct Strut {
        std::uint32_t top, bottom;
    };

    // A white window of the type (a `_NET_WM_WINDOW_TYPE_…` name), mapped.
    xcb_window_t open(const std::string& type, Place at, Strut strut = {0, 0})
    {
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
        const xcb_window_t w = xcb_generate_id(c_);
        const std::uint32_t values[] = {screen->white_pixel, XCB_EVENT_MASK_BUTTON_PRESS};
        xcb_create_window(c_, XCB_COPY_FROM_PARENT, w, screen->root, static_cast<std::int16_t>(at.x),
                          static_cast<std::int16_t>(at.y), static_cast<std::uint16_t>(at.width),
                          static_cast<std::uint16_t>(at.height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                          XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
        const xcb_atom_t typeAtom = atom(type);
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, w, atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32, 1, &typeAtom);
        // WM_NORMAL_HINTS: the place and size are the user's.
        std::array<std::uint32_t, 18> hints{};
        hints[0] = 1 | 2;  // USPosition | USSize
        hints[1] = static_cast<std::uint32_t>(at.x);
        hints[2] = static_cast<std::uint32_t>(at.y);
        hints[3] = static_cast<std::uint32_t>(at.width);
        hints[4] = static_cast<std::uint32_t>(at.height);
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32,
                            static_cast<std::uint32_t>(hints.size()), hints.data());
        if (strut.top || strut.bottom) {
            const auto right = static_cast<std::uint32_t>(at.x + at.width - 1);
            const std::uint32_t partial[] = {0,
                                             0,
                                             strut.top,
                                             strut.bottom,
                                             0,
                                             0,
                                             0,
                                             0,
                                             strut.top ? static_cast<std::uint32_t>(at.x) : 0,
                                             strut.top ? right : 0,
                                             strut.bottom ? static_cast<std::uint32_t>(at.x) : 0,
                                             strut.bottom ? right : 0};
            xcb_change_property(c_, XCB_PROP_MODE_REPLACE, w, atom("_NET_WM_STRUT_PARTIAL"), XCB_ATOM_CARDINAL, 32, 12,
                                partial);
            xcb_change_property(c_, XCB_PROP_MODE_REPLACE, w, atom("_NET_WM_STRUT"), XCB_ATOM_CARDINAL, 32, 4, partial);
        }
        xcb_map_window(c_, w);
        xcb_flush(c_);
        return w;
    }

    void close(xcb_window_t w)
    {
        xcb_destroy_window(c_, w);
        xcb_flush(c_);
    }

    // The root's child that holds the window: its frame under a window
    // manager that frames it, else the window itself.
    xcb_window_t topLevel(xcb_window_t w) const
    {
        for (;;) {
            xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c_, xcb_query_tree(c_, w), nullptr);
            if (!tree)
                return w;
            const xcb_window_t parent = tree->parent, root = tree->root;
            std::free(tree);
            if (parent == root || parent == XCB_NONE)
                return w;
            w = parent;
        }
    }

    // Whether the window is mapped and shows (its frame too, if it has one).
    bool viewable(xcb_window_t w) const
    {
        xcb_get_window_attributes_reply_t* a =
            xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, w), nullptr);
        const bool shows = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(a);
        return shows;
    }

    // Where a window stands among the root's children, bottom first; -1
    // when it is none of them.
    int stackIndex(xcb_window_t w) const { return deskStackIndex(c_, w); }

    // Asks the window manager to maximise a window (of any program).
    void maximise(xcb_window_t w) { addStates(w, "_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ"); }

    // Asks the window manager to show a window (of any program) full screen.
    void fullScreen(xcb_window_t w) { addStates(w, "_NET_WM_STATE_FULLSCREEN", nullptr); }

    // A window's place and size on the screen (its frame's, for a framed one).
    Place geometry(xcb_window_t w) const
    {
        xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c_, xcb_get_geometry(c_, topLevel(w)), nullptr);
        const Place out = g ? Place{g->x, g->y, g->width, g->height} : Place{0, 0, 0, 0};
        std::free(g);
        return out;
    }

    // The states (`_NET_WM_STATE_…` names) the window has.
    std::set<std::string> states(xcb_window_t w) const
    {
        std::set<std::string> out;
        xcb_get_property_reply_t* r = xcb_get_property_reply(
            c_, xcb_get_property(c_, 0, w, atom("_NET_WM_STATE"), XCB_ATOM_ATOM, 0, 64), nullptr);
        if (r && r->format == 32) {
            const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(r));
            for (int i = 0; i < xcb_get_property_value_length(r) / 4; ++i) {
                xcb_get_atom_name_reply_t* n = xcb_get_atom_name_reply(c_, xcb_get_atom_name(c_, atoms[i]), nullptr);
                if (n)
                    out.emplace(xcb_get_atom_name_name(n), static_cast<std::size_t>(xcb_get_atom_name_name_length(n)));
                std::free(n);
            }
        }
        std::free(r);
        return out;
    }

    // Whether one of this connection's windows has received a press.
    bool pressed(xcb_window_t w)
    {
        while (xcb_generic_event_t* e = xcb_poll_for_event(c_)) {
            if ((e->response_type & 0x7f) == XCB_BUTTON_PRESS)
                pressed_.insert(reinterpret_cast<xcb_button_press_event_t*>(e)->event);
            std::free(e);
        }
        return pressed_.count(w) > 0;
    }

    xcb_atom_t atom(const std::string& name) const { return internAtom(c_, name); }

private:
    // Asks the window manager to add one or two `_NET_WM_STATE_…` states to a
    // window, as a program asks it.
    void addStates(xcb_window_t w, const char* first, const char* second)
    {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = w;
        message.type = atom("_NET_WM_STATE");
        message.data.data32[0] = 1;  // add
        message.data.data32[1] = atom(first);
        message.data.data32[2] = second ? atom(second) : 0;
        message.data.data32[3] = 1;  // asked by a program
        xcb_send_event(c_, 0, xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&message));
        xcb_flush(c_);
    }

    xcb_connection_t* c_;
    std::set<xcb_window_t> pressed_;
};
