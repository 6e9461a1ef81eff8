#include "X11Desktop.h"

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <poll.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string_view>

namespace {

constexpr std::uint32_t numLockKeysym = 0xff7f;
constexpr std::uint16_t modifierBits = 0xff;

template <class Reply>
struct Owned {
    Reply* p = nullptr;
    explicit Owned(Reply* r) : p(r) {}
    ~Owned() { std::free(p); }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    Reply* operator->() const { return p; }
    explicit operator bool() const { return p != nullptr; }
};

// The 32-bit values of a property reply; empty when it holds another format.
std::vector<std::uint32_t> cardinals(xcb_get_property_reply_t* r)
{
    if (!r || r->format != 32)
        return {};
    const auto* v = static_cast<const std::uint32_t*>(xcb_get_property_value(r));
    const int n = xcb_get_property_value_length(r) / 4;
    return std::vector<std::uint32_t>(v, v + std::max(n, 0));
}

// Client-side decorations draw their shadow inside the window: `shadows`
// (left, right, top, bottom, from _GTK_FRAME_EXTENTS) are no part of what
// shows.
void leaveOutShadows(XRect& frame, const std::vector<std::uint32_t>& shadows)
{
    if (shadows.size() != 4)
        return;
    frame.x += shadows[0];
    frame.y += shadows[2];
    frame.w -= shadows[0] + shadows[1];
    frame.h -= shadows[2] + shadows[3];
}

}  // namespace

struct X11Desktop::State {
    xcb_connection_t* connection = nullptr;
    xcb_window_t root = 0;
    int screenNumber = 0;
    xcb_key_symbols_t* symbols = nullptr;
    std::uint16_t numLockMask = 0;
    std::vector<xcb_generic_event_t*> stash;
    std::set<xcb_window_t> watched;

    enum Atom {
        clientListStacking, clientList, activeWindow, currentDesktop, workArea, wmPid, wmClass, windowType,
        wmState, wmDesktop, frameExtents, gtkFrameExtents, opacity, typeNormal, typeDialog, typeUtility,
        typeDock, typeDesktop, stateHidden, stateFullscreen, supported, trayManager, wmName, utf8String, stateShaded,
        count
    };
    std::array<xcb_atom_t, count> atoms{};

    ~State()
    {
        for (auto* e : stash)
            std::free(e);
        if (symbols)
            xcb_key_symbols_free(symbols);
        if (connection)
            xcb_disconnect(connection);
    }

    void internAtoms()
    {
        const std::string tray = "_NET_SYSTEM_TRAY_S" + std::to_string(screenNumber);
        const std::array<std::string_view, count> names{
            "_NET_CLIENT_LIST_STACKING", "_NET_CLIENT_LIST", "_NET_ACTIVE_WINDOW", "_NET_CURRENT_DESKTOP",
            "_NET_WORKAREA", "_NET_WM_PID", "WM_CLASS", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_DESKTOP",
            "_NET_FRAME_EXTENTS", "_GTK_FRAME_EXTENTS", "_NET_WM_WINDOW_OPACITY", "_NET_WM_WINDOW_TYPE_NORMAL",
            "_NET_WM_WINDOW_TYPE_DIALOG", "_NET_WM_WINDOW_TYPE_UTILITY", "_NET_WM_WINDOW_TYPE_DOCK",
            "_NET_WM_WINDOW_TYPE_DESKTOP", "_NET_WM_STATE_HIDDEN", "_NET_WM_STATE_FULLSCREEN", "_NET_SUPPORTED", tray,
            "_NET_WM_NAME", "UTF8_STRING", "_NET_WM_STATE_SHADED"};
        std::array<xcb_intern_atom_cookie_t, count> cookies{};
        for (std::size_t i = 0; i < count; ++i)
            cookies[i] = xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(names[i].size()), names[i].data());
        for (std::size_t i = 0; i < count; ++i) {
            Owned reply(xcb_intern_atom_reply(connection, cookies[i], nullptr));
            atoms[i] = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
        }
    }

    void readNumLock()
    {
        numLockMask = 0;
        Owned mods(xcb_get_modifier_mapping_reply(connection, xcb_get_modifier_mapping(connection), nullptr));
        if (!mods)
            return;
        const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(mods.p);
        const int per = mods->keycodes_per_modifier;
        xcb_keycode_t* numLock = xcb_key_symbols_get_keycode(symbols, numLockKeysym);
        for (int m = 0; m < 8 && numLock; ++m)
            for (int k = 0; k < per; ++k)
                for (const xcb_keycode_t* n = numLock; *n != XCB_NO_SYMBOL; ++n)
                    if (codes[m * per + k] == *n)
                        numLockMask = static_cast<std::uint16_t>(1u << m);
        std::free(numLock);
    }

    std::array<std::uint16_t, 4> lockVariants() const
    {
        return {0, XCB_MOD_MASK_LOCK, numLockMask, static_cast<std::uint16_t>(XCB_MOD_MASK_LOCK | numLockMask)};
    }

    bool changesWindows(const xcb_generic_event_t* e) const
    {
        switch (e->response_type & 0x7f) {
        case XCB_CREATE_NOTIFY:
        case XCB_DESTROY_NOTIFY:
        case XCB_MAP_NOTIFY:
        case XCB_UNMAP_NOTIFY:
        case XCB_CONFIGURE_NOTIFY:
        case XCB_REPARENT_NOTIFY:
        case XCB_GRAVITY_NOTIFY:
        case XCB_CIRCULATE_NOTIFY:
            return true;
        case XCB_PROPERTY_NOTIFY: {
            // Titles change all the time in terminals and say nothing about
            // where windows are; only these properties do.
            const xcb_atom_t a = reinterpret_cast<const xcb_property_notify_event_t*>(e)->atom;
            for (const Atom watchedAtom : {clientListStacking, clientList, activeWindow, currentDesktop, workArea,
                                           wmPid, wmClass, windowType, wmState, wmDesktop, frameExtents,
                                           gtkFrameExtents, opacity})
                if (a != XCB_ATOM_NONE && a == atoms[watchedAtom])
                    return true;
            return false;
        }
        default:
            return false;
        }
    }

    xcb_get_property_cookie_t property(xcb_window_t w, Atom a, xcb_atom_t type, std::uint32_t length = 1024)
    {
        return xcb_get_property(connection, 0, w, atoms[a], type, 0, length);
    }
};

X11Desktop::X11Desktop(std::unique_ptr<State> state) : state_(std::move(state)) {}
X11Desktop::~X11Desktop() = default;

std::unique_ptr<X11Desktop> X11Desktop::open()
{
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
        return nullptr;
    auto s = std::make_unique<State>();
    s->connection = xcb_connect(nullptr, &s->screenNumber);
    if (!s->connection || xcb_connection_has_error(s->connection))
        return nullptr;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(s->connection));
    for (int i = 0; i < s->screenNumber && it.rem; ++i)
        xcb_screen_next(&it);
    if (!it.rem)
        return nullptr;
    s->root = it.data->root;
    s->symbols = xcb_key_symbols_alloc(s->connection);
    if (!s->symbols)
        return nullptr;
    s->internAtoms();
    s->readNumLock();
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(s->connection, s->root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(s->connection);
    return std::unique_ptr<X11Desktop>(new X11Desktop(std::move(s)));
}

int X11Desktop::fileDescriptor() const
{
    return xcb_get_file_descriptor(state_->connection);
}

bool X11Desktop::broken() const
{
    return xcb_connection_has_error(state_->connection) != 0;
}

bool X11Desktop::waitForEvent(double seconds)
{
    State& s = *state_;
    if (!s.stash.empty())
        return true;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        if (xcb_generic_event_t* e = xcb_poll_for_event(s.connection)) {
            s.stash.push_back(e);
            return true;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                                std::chrono::steady_clock::now());
        if (left.count() <= 0 || xcb_connection_has_error(s.connection))
            return false;
        pollfd fd{fileDescriptor(), POLLIN, 0};
        ::poll(&fd, 1, static_cast<int>(left.count()));
    }
}

void X11Desktop::sync()
{
    std::free(xcb_get_input_focus_reply(state_->connection, xcb_get_input_focus(state_->connection), nullptr));
}

X11Desktop::Pumped X11Desktop::pump()
{
    State& s = *state_;
    Pumped out;
    std::vector<xcb_generic_event_t*> events;
    events.swap(s.stash);
    while (xcb_generic_event_t* e = xcb_poll_for_event(s.connection))
        events.push_back(e);
    for (xcb_generic_event_t* e : events) {
        const auto type = e->response_type & 0x7f;
        if (type == XCB_KEY_PRESS) {
            const auto* k = reinterpret_cast<xcb_key_press_event_t*>(e);
            const auto locks = static_cast<std::uint16_t>(XCB_MOD_MASK_LOCK | s.numLockMask);
            out.grabbedKeys.push_back(
                {xcb_key_symbols_get_keysym(s.symbols, k->detail, 0),
                 static_cast<std::uint16_t>(k->state & modifierBits & ~locks)});
        } else if (type == XCB_MAPPING_NOTIFY) {
            xcb_refresh_keyboard_mapping(s.symbols, reinterpret_cast<xcb_mapping_notify_event_t*>(e));
            s.readNumLock();
        } else if (s.changesWindows(e)) {
            out.windowsChanged = true;
        }
        std::free(e);
    }
    return out;
}

namespace {

template <class Pending>
void outlineByFrames(X11Desktop::State& s, const std::vector<Pending>& pending, std::vector<XWindowRecord>& records)
{
    // Up from each window's parent a level at a time, every level's
    // questions sent before any answer is read: frames are a level or two
    // below the root.
    std::vector<std::pair<std::size_t, xcb_window_t>> level;  // pending entry, the window looked at
    for (std::size_t p = 0; p < pending.size(); ++p)
        level.emplace_back(p, pending[p].parent);
    for (int depth = 0; depth < 4 && !level.empty(); ++depth) {
        std::vector<std::pair<xcb_query_tree_cookie_t, xcb_get_geometry_cookie_t>> asked;
        for (const auto& [p, w] : level)
            asked.emplace_back(xcb_query_tree(s.connection, w), xcb_get_geometry(s.connection, w));
        std::vector<std::pair<std::size_t, xcb_window_t>> next;
        for (std::size_t k = 0; k < level.size(); ++k) {
            Owned tree(xcb_query_tree_reply(s.connection, asked[k].first, nullptr));
            Owned geometry(xcb_get_geometry_reply(s.connection, asked[k].second, nullptr));
            if (!tree || !geometry)
                continue;  // gone: the window keeps its own outline
            if (tree->parent != s.root && tree->parent != XCB_NONE) {
                next.emplace_back(level[k].first, tree->parent);
                continue;
            }
            // A child of the root: its place is on the screen.
            const Pending& of = pending[level[k].first];
            const double border = geometry->border_width;
            XRect frame{static_cast<double>(geometry->x), static_cast<double>(geometry->y),
                        geometry->width + 2 * border, geometry->height + 2 * border};
            leaveOutShadows(frame, of.shadows);
            records[of.record].frame = frame;
        }
        level = std::move(next);
    }
}

}  // namespace

XDesktopState X11Desktop::scan()
{
    State& s = *state_;
    xcb_connection_t* c = s.connection;
    using A = State::Atom;
    XDesktopState out;

    // Round one: the lists of windows and the desktop-wide hints.
    const auto stackingCookie = s.property(s.root, A::clientListStacking, XCB_ATOM_WINDOW, 4096);
    const auto listCookie = s.property(s.root, A::clientList, XCB_ATOM_WINDOW, 4096);
    const auto desktopCookie = s.property(s.root, A::currentDesktop, XCB_ATOM_CARDINAL);
    const auto activeCookie = s.property(s.root, A::activeWindow, XCB_ATOM_WINDOW);
    const auto trayCookie = xcb_get_selection_owner(c, s.atoms[A::trayManager]);
    const auto treeCookie = xcb_query_tree(c, s.root);

    std::vector<std::uint32_t> ids;  // bottom to top
    bool managed = false;
    {
        Owned stacking(xcb_get_property_reply(c, stackingCookie, nullptr));
        Owned list(xcb_get_property_reply(c, listCookie, nullptr));
        ids = cardinals(stacking.p);
        managed = stacking && stacking->type == XCB_ATOM_WINDOW;
        if (!managed) {
            ids = cardinals(list.p);
            managed = list && list->type == XCB_ATOM_WINDOW;
        }
    }
    {
        Owned tree(xcb_query_tree_reply(c, treeCookie, nullptr));
        if (!managed && tree) {
            const xcb_window_t* children = xcb_query_tree_children(tree.p);
            ids.assign(children, children + xcb_query_tree_children_length(tree.p));
        }
    }
    {
        Owned desktop(xcb_get_property_reply(c, desktopCookie, nullptr));
        if (const auto v = cardinals(desktop.p); !v.empty())
            out.currentDesktop = v[0];
        Owned active(xcb_get_property_reply(c, activeCookie, nullptr));
        if (const auto v = cardinals(active.p); !v.empty() && v[0] != 0)
            out.activeWindow = v[0];
    }
    xcb_window_t trayWindow = 0;
    if (Owned tray(xcb_get_selection_owner_reply(c, trayCookie, nullptr)); tray)
        trayWindow = tray->owner;
    std::reverse(ids.begin(), ids.end());

    // Round two: every window's attributes, geometry and hints, all sent
    // before the first reply is read.
    struct Cookies {
        xcb_get_window_attributes_cookie_t attributes{};
        xcb_get_geometry_cookie_t geometry;
        xcb_translate_coordinates_cookie_t origin;
        xcb_query_tree_cookie_t tree;
        xcb_get_property_cookie_t pid, wmClass, type, state, desktop, extents, gtkExtents, opacity;
    };
    std::vector<Cookies> cookies;
    cookies.reserve(ids.size());
    for (const std::uint32_t w : ids) {
        Cookies k;
        // A window manager lists only the windows it manages; without one
        // the root's children need their map state and override flag.
        if (!managed)
            k.attributes = xcb_get_window_attributes(c, w);
        k.geometry = xcb_get_geometry(c, w);
        k.origin = xcb_translate_coordinates(c, w, s.root, 0, 0);
        k.tree = xcb_query_tree(c, w);
        k.pid = s.property(w, A::wmPid, XCB_ATOM_CARDINAL);
        k.wmClass = s.property(w, A::wmClass, XCB_ATOM_STRING, 64);
        k.type = s.property(w, A::windowType, XCB_ATOM_ATOM, 16);
        k.state = s.property(w, A::wmState, XCB_ATOM_ATOM, 16);
        k.desktop = s.property(w, A::wmDesktop, XCB_ATOM_CARDINAL);
        k.extents = s.property(w, A::frameExtents, XCB_ATOM_CARDINAL, 4);
        k.gtkExtents = s.property(w, A::gtkFrameExtents, XCB_ATOM_CARDINAL, 4);
        k.opacity = s.property(w, A::opacity, XCB_ATOM_CARDINAL);
        cookies.push_back(k);
    }
    xcb_get_geometry_cookie_t trayGeometry{};
    xcb_translate_coordinates_cookie_t trayOrigin{};
    if (trayWindow) {
        trayGeometry = xcb_get_geometry(c, trayWindow);
        trayOrigin = xcb_translate_coordinates(c, trayWindow, s.root, 0, 0);
    }
    // Windows seen for the first time are watched from now on.
    std::set<xcb_window_t> seen(ids.begin(), ids.end());
    const std::uint32_t clientMask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
    for (const std::uint32_t w : ids)
        if (!s.watched.count(w))
            xcb_change_window_attributes(c, w, XCB_CW_EVENT_MASK, &clientMask);
    s.watched = std::move(seen);

    // Windows whose outline is their frame's, the root's child that holds
    // them: where the manager says nothing of its frame (i3), and where the
    // window is rolled up, its frame now only a title bar while the window
    // inside keeps its size. The client-side shadows inside are left out all
    // the same.
    struct OutlinedByFrame {
        std::size_t record;
        xcb_window_t parent;
        std::vector<std::uint32_t> shadows;
    };
    std::vector<OutlinedByFrame> byFrame;

    for (std::size_t i = 0; i < ids.size(); ++i) {
        const Cookies& k = cookies[i];
        Owned attributes(managed ? nullptr : xcb_get_window_attributes_reply(c, k.attributes, nullptr));
        Owned geometry(xcb_get_geometry_reply(c, k.geometry, nullptr));
        Owned origin(xcb_translate_coordinates_reply(c, k.origin, nullptr));
        Owned tree(xcb_query_tree_reply(c, k.tree, nullptr));
        Owned pid(xcb_get_property_reply(c, k.pid, nullptr));
        Owned wmClass(xcb_get_property_reply(c, k.wmClass, nullptr));
        Owned type(xcb_get_property_reply(c, k.type, nullptr));
        Owned state(xcb_get_property_reply(c, k.state, nullptr));
        Owned desktop(xcb_get_property_reply(c, k.desktop, nullptr));
        Owned extents(xcb_get_property_reply(c, k.extents, nullptr));
        Owned gtkExtents(xcb_get_property_reply(c, k.gtkExtents, nullptr));
        Owned opacity(xcb_get_property_reply(c, k.opacity, nullptr));
        if ((!managed && !attributes) || !geometry || !origin)
            continue;  // gone between the two rounds
        // Without a window manager the root's children include unmapped
        // windows; a managed client is listed while it is managed (a
        // minimised one says so in its state).
        if (!managed && attributes->map_state != XCB_MAP_STATE_VIEWABLE)
            continue;

        XWindowRecord r;
        r.id = ids[i];
        r.overrideRedirect = attributes && attributes->override_redirect;
        // The border is part of what shows; window managers set it to 0.
        const double border = geometry->border_width;
        XRect frame{origin->dst_x - border, origin->dst_y - border, geometry->width + 2 * border,
                    geometry->height + 2 * border};
        // Both may be set: a manager's frame around a window whose toolkit
        // draws its own decorations and shadows inside it.
        if (const auto e = cardinals(extents.p); e.size() == 4) {  // left, right, top, bottom
            frame.x -= e[0];
            frame.y -= e[2];
            frame.w += e[0] + e[1];
            frame.h += e[2] + e[3];
        }
        const std::vector<std::uint32_t> shadows = cardinals(gtkExtents.p);
        leaveOutShadows(frame, shadows);
        r.frame = frame;
        if (const auto v = cardinals(pid.p); !v.empty())
            r.pid = v[0];
        if (wmClass && wmClass->format == 8) {
            // "instance\0class\0"
            const auto* text = static_cast<const char*>(xcb_get_property_value(wmClass.p));
            const std::string both(text, static_cast<std::size_t>(xcb_get_property_value_length(wmClass.p)));
            const auto split = both.find('\0');
            if (split != std::string::npos) {
                const auto end = both.find('\0', split + 1);
                r.wmClass = both.substr(split + 1, end == std::string::npos ? std::string::npos : end - split - 1);
            }
        }
        if (const auto types = cardinals(type.p); !types.empty()) {
            const xcb_atom_t t = types[0];
            r.kind = t == s.atoms[A::typeNormal]    ? XWindowRecord::Kind::normal
                     : t == s.atoms[A::typeDialog]  ? XWindowRecord::Kind::dialog
                     : t == s.atoms[A::typeUtility] ? XWindowRecord::Kind::utility
                     : t == s.atoms[A::typeDock]    ? XWindowRecord::Kind::dock
                     : t == s.atoms[A::typeDesktop] ? XWindowRecord::Kind::desktop
                                                    : XWindowRecord::Kind::other;
        }
        bool shaded = false;
        for (const std::uint32_t a : cardinals(state.p)) {
            r.hidden = r.hidden || a == s.atoms[A::stateHidden];
            r.fullscreen = r.fullscreen || a == s.atoms[A::stateFullscreen];
            shaded = shaded || a == s.atoms[A::stateShaded];
        }
        if (managed && tree && tree->parent != s.root && tree->parent != XCB_NONE &&
            (cardinals(extents.p).size() != 4 || shaded))
            byFrame.push_back({out.windows.size(), tree->parent, shadows});
        if (const auto v = cardinals(desktop.p); !v.empty())
            r.desktop = v[0];
        if (const auto v = cardinals(opacity.p); !v.empty())
            r.opacity = static_cast<double>(v[0]) / 4294967295.0;
        out.windows.push_back(std::move(r));
    }
    outlineByFrames(s, byFrame, out.windows);
    if (trayWindow) {
        Owned geometry(xcb_get_geometry_reply(c, trayGeometry, nullptr));
        Owned origin(xcb_translate_coordinates_reply(c, trayOrigin, nullptr));
        if (geometry && origin)
            out.tray = XRect{static_cast<double>(origin->dst_x), static_cast<double>(origin->dst_y),
                             static_cast<double>(geometry->width), static_cast<double>(geometry->height)};
    }
    return out;
}

bool X11Desktop::grabKey(std::uint32_t keysym, std::uint16_t modifiers)
{
    State& s = *state_;
    xcb_keycode_t* codes = xcb_key_symbols_get_keycode(s.symbols, keysym);
    if (!codes)
        return false;
    std::vector<xcb_void_cookie_t> cookies;
    for (const xcb_keycode_t* k = codes; *k != XCB_NO_SYMBOL; ++k)
        for (const std::uint16_t lock : s.lockVariants())
            cookies.push_back(xcb_grab_key_checked(s.connection, 1, s.root, static_cast<std::uint16_t>(modifiers | lock),
                                                   *k, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    std::free(codes);
    bool ok = !cookies.empty();
    for (const auto& cookie : cookies)
        if (xcb_generic_error_t* error = xcb_request_check(s.connection, cookie)) {
            ok = false;
            std::free(error);
        }
    if (!ok && !cookies.empty())
        ungrabKey(keysym, modifiers);
    return ok;
}

void X11Desktop::ungrabKey(std::uint32_t keysym, std::uint16_t modifiers)
{
    State& s = *state_;
    xcb_keycode_t* codes = xcb_key_symbols_get_keycode(s.symbols, keysym);
    if (!codes)
        return;
    for (const xcb_keycode_t* k = codes; *k != XCB_NO_SYMBOL; ++k)
        for (const std::uint16_t lock : s.lockVariants())
            xcb_ungrab_key(s.connection, *k, s.root, static_cast<std::uint16_t>(modifiers | lock));
    std::free(codes);
    xcb_flush(s.connection);
}

std::optional<std::int64_t> X11Desktop::windowPID(std::uint32_t window)
{
    State& s = *state_;
    Owned reply(xcb_get_property_reply(s.connection, s.property(window, State::wmPid, XCB_ATOM_CARDINAL, 1), nullptr));
    const std::vector<std::uint32_t> values = cardinals(reply.p);
    if (values.empty() || values[0] == 0)
        return std::nullopt;
    return static_cast<std::int64_t>(values[0]);
}

std::optional<std::string> X11Desktop::windowTitle(std::uint32_t window)
{
    State& s = *state_;
    if (s.atoms[State::wmName] == XCB_ATOM_NONE || s.atoms[State::utf8String] == XCB_ATOM_NONE)
        return std::nullopt;
    Owned reply(xcb_get_property_reply(
        s.connection, s.property(window, State::wmName, s.atoms[State::utf8String], 256), nullptr));
    if (!reply || reply->format != 8)
        return std::nullopt;
    const auto* text = static_cast<const char*>(xcb_get_property_value(reply.p));
    return std::string(text, static_cast<std::size_t>(xcb_get_property_value_length(reply.p)));
}

bool X11Desktop::managerActivates()
{
    State& s = *state_;
    if (s.atoms[State::activeWindow] == XCB_ATOM_NONE)
        return false;
    Owned reply(xcb_get_property_reply(s.connection, s.property(s.root, State::supported, XCB_ATOM_ATOM, 4096),
                                       nullptr));
    const std::vector<std::uint32_t> atoms = cardinals(reply.p);
    return std::find(atoms.begin(), atoms.end(), s.atoms[State::activeWindow]) != atoms.end();
}

void X11Desktop::requestActivation(std::uint32_t window)
{
    State& s = *state_;
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = s.atoms[State::activeWindow];
    message.data.data32[0] = 2;  // source indication: a pager, which the manager obeys at once
    message.data.data32[1] = XCB_CURRENT_TIME;
    message.data.data32[2] = 0;  // the requester has no active window of its own
    xcb_send_event(s.connection, 0, s.root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(s.connection);
}

void X11Desktop::raiseAndFocus(std::uint32_t window)
{
    State& s = *state_;
    const std::uint32_t above = XCB_STACK_MODE_ABOVE;
    xcb_configure_window(s.connection, window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
    xcb_set_input_focus(s.connection, XCB_INPUT_FOCUS_PARENT, window, XCB_CURRENT_TIME);
    xcb_flush(s.connection);
}
