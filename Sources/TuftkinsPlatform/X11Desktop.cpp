#include "X11Desktop.h"

#include <xcb/shape.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <poll.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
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

// The space a window keeps along the root's edges, from its
// _NET_WM_STRUT_PARTIAL or else its _NET_WM_STRUT (which keeps whole edges).
std::optional<std::array<std::uint32_t, 12>> strutOf(xcb_get_property_reply_t* partial, xcb_get_property_reply_t* plain,
                                                     double rootWidth, double rootHeight)
{
    std::array<std::uint32_t, 12> out{};
    if (const auto p = cardinals(partial); p.size() >= 12) {
        std::copy(p.begin(), p.begin() + 12, out.begin());
    } else if (const auto w = cardinals(plain); w.size() >= 4) {
        const auto lastRow = static_cast<std::uint32_t>(std::max(0.0, rootHeight - 1));
        const auto lastColumn = static_cast<std::uint32_t>(std::max(0.0, rootWidth - 1));
        out = {w[0], w[1], w[2], w[3], 0, lastRow, 0, lastRow, 0, lastColumn, 0, lastColumn};
    }
    if (out[0] == 0 && out[1] == 0 && out[2] == 0 && out[3] == 0)
        return std::nullopt;
    return out;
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
    // What panels say of the space they keep.
    xcb_atom_t strutPartial = XCB_ATOM_NONE, strut = XCB_ATOM_NONE;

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
        const auto intern = [this](std::string_view name) {
            Owned reply(xcb_intern_atom_reply(
                connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.data()),
                nullptr));
            return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
        };
        strutPartial = intern("_NET_WM_STRUT_PARTIAL");
        strut = intern("_NET_WM_STRUT");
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
            return a != XCB_ATOM_NONE && (a == strutPartial || a == strut);
        }
        default:
            return false;
        }
    }

    xcb_get_property_cookie_t property(xcb_window_t w, Atom a, xcb_atom_t type, std::uint32_t length = 1024)
    {
        return xcb_get_property(connection, 0, w, atoms[a], type, 0, length);
    }

    void findUnlistedPanels(const std::vector<xcb_window_t>& rootChildren, const std::set<xcb_window_t>& listed,
                            XDesktopState& out);
    void readDockAreas(std::vector<XWindowRecord*> docks);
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
        struct Asked {
            xcb_query_tree_cookie_t tree;
            xcb_get_geometry_cookie_t geometry;
            std::optional<xcb_get_window_attributes_cookie_t> attributes;
        };
        std::vector<Asked> asked;
        for (const auto& [p, w] : level) {
            Asked a{xcb_query_tree(s.connection, w), xcb_get_geometry(s.connection, w), std::nullopt};
            if (pending[p].rolledUp)
                a.attributes = xcb_get_window_attributes(s.connection, w);
            asked.push_back(a);
        }
        std::vector<std::pair<std::size_t, xcb_window_t>> next;
        for (std::size_t k = 0; k < level.size(); ++k) {
            Owned tree(xcb_query_tree_reply(s.connection, asked[k].tree, nullptr));
            Owned geometry(xcb_get_geometry_reply(s.connection, asked[k].geometry, nullptr));
            Owned attributes(asked[k].attributes
                                 ? xcb_get_window_attributes_reply(s.connection, *asked[k].attributes, nullptr)
                                 : nullptr);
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
            // A rolled-up window shows its title bar while its frame is
            // mapped, whatever its state says: mutter calls it hidden too,
            // as its window inside is unmapped. Minimised, the frame goes.
            if (attributes)
                records[of.record].hidden = attributes->map_state != XCB_MAP_STATE_VIEWABLE;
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
    const auto workAreaCookie = s.property(s.root, A::workArea, XCB_ATOM_CARDINAL, 256);
    const auto rootCookie = xcb_get_geometry(c, s.root);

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
    std::vector<xcb_window_t> rootChildren;
    {
        Owned tree(xcb_query_tree_reply(c, treeCookie, nullptr));
        if (tree) {
            const xcb_window_t* children = xcb_query_tree_children(tree.p);
            rootChildren.assign(children, children + xcb_query_tree_children_length(tree.p));
        }
        if (!managed)
            ids = rootChildren;
    }
    if (Owned root(xcb_get_geometry_reply(c, rootCookie, nullptr)); root) {
        out.rootWidth = root->width;
        out.rootHeight = root->height;
    }
    {
        Owned desktop(xcb_get_property_reply(c, desktopCookie, nullptr));
        if (const auto v = cardinals(desktop.p); !v.empty())
            out.currentDesktop = v[0];
        Owned active(xcb_get_property_reply(c, activeCookie, nullptr));
        if (const auto v = cardinals(active.p); !v.empty() && v[0] != 0)
            out.activeWindow = v[0];
        // One rectangle a desktop: the current one's.
        Owned work(xcb_get_property_reply(c, workAreaCookie, nullptr));
        const auto area = cardinals(work.p);
        const std::size_t at = 4 * static_cast<std::size_t>(out.currentDesktop.value_or(0));
        if (area.size() >= at + 4)
            out.workArea = XRect{static_cast<double>(area[at]), static_cast<double>(area[at + 1]),
                                 static_cast<double>(area[at + 2]), static_cast<double>(area[at + 3])};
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
        xcb_get_property_cookie_t strutPartial, strut;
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
        k.strutPartial = xcb_get_property(c, 0, w, s.strutPartial, XCB_ATOM_CARDINAL, 0, 12);
        k.strut = xcb_get_property(c, 0, w, s.strut, XCB_ATOM_CARDINAL, 0, 4);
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
        bool rolledUp;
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
        Owned strutPartial(xcb_get_property_reply(c, k.strutPartial, nullptr));
        Owned strut(xcb_get_property_reply(c, k.strut, nullptr));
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
            byFrame.push_back({out.windows.size(), tree->parent, shadows, shaded});
        r.shaded = shaded;
        if (const auto v = cardinals(desktop.p); !v.empty())
            r.desktop = v[0];
        if (const auto v = cardinals(opacity.p); !v.empty())
            r.opacity = static_cast<double>(v[0]) / 4294967295.0;
        r.strut = strutOf(strutPartial.p, strut.p, out.rootWidth, out.rootHeight);
        out.windows.push_back(std::move(r));
    }
    outlineByFrames(s, byFrame, out.windows);
    if (managed)
        s.findUnlistedPanels(rootChildren, std::set<xcb_window_t>(ids.begin(), ids.end()), out);
    std::vector<XWindowRecord*> docks;
    for (auto* list : {&out.windows, &out.unlistedPanels})
        for (XWindowRecord& w : *list)
            if (w.kind == XWindowRecord::Kind::dock && !w.strut)
                docks.push_back(&w);
    s.readDockAreas(std::move(docks));
    if (trayWindow) {
        Owned geometry(xcb_get_geometry_reply(c, trayGeometry, nullptr));
        Owned origin(xcb_translate_coordinates_reply(c, trayOrigin, nullptr));
        if (geometry && origin)
            out.tray = XRect{static_cast<double>(origin->dst_x), static_cast<double>(origin->dst_y),
                             static_cast<double>(geometry->width), static_cast<double>(geometry->height)};
    }
    return out;
}

// A window manager lists the programs' windows, not always its own panels
// (icewm's taskbar) nor the docks it holds in frames of its own (i3's bar):
// those are looked for among the root's children and, inside the unmanaged
// ones, their children. Two more trips to the server, each with every
// request sent before a reply is read.
void X11Desktop::State::findUnlistedPanels(const std::vector<xcb_window_t>& rootChildren,
                                           const std::set<xcb_window_t>& listed, XDesktopState& out)
{
    struct Asked {
        xcb_window_t window;
        xcb_get_window_attributes_cookie_t attributes;
        xcb_get_geometry_cookie_t geometry;
        xcb_translate_coordinates_cookie_t origin;
        xcb_get_property_cookie_t type, strutPartial, strut;
    };
    const auto ask = [this](xcb_window_t w) {
        return Asked{w,
                     xcb_get_window_attributes(connection, w),
                     xcb_get_geometry(connection, w),
                     xcb_translate_coordinates(connection, w, root, 0, 0),
                     property(w, windowType, XCB_ATOM_ATOM, 16),
                     xcb_get_property(connection, 0, w, strutPartial, XCB_ATOM_CARDINAL, 0, 12),
                     xcb_get_property(connection, 0, w, strut, XCB_ATOM_CARDINAL, 0, 4)};
    };
    // Reads the answers; the unmanaged viewable windows among them are returned.
    const auto read = [&](const std::vector<Asked>& asked) {
        std::vector<xcb_window_t> unmanaged;
        for (const Asked& a : asked) {
            Owned attributes(xcb_get_window_attributes_reply(connection, a.attributes, nullptr));
            Owned geometry(xcb_get_geometry_reply(connection, a.geometry, nullptr));
            Owned origin(xcb_translate_coordinates_reply(connection, a.origin, nullptr));
            Owned type(xcb_get_property_reply(connection, a.type, nullptr));
            Owned partial(xcb_get_property_reply(connection, a.strutPartial, nullptr));
            Owned plain(xcb_get_property_reply(connection, a.strut, nullptr));
            if (!attributes || !geometry || !origin || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
                continue;
            if (attributes->override_redirect)
                unmanaged.push_back(a.window);
            XWindowRecord r;
            r.id = a.window;
            r.overrideRedirect = attributes->override_redirect;
            r.frame = XRect{static_cast<double>(origin->dst_x), static_cast<double>(origin->dst_y),
                            static_cast<double>(geometry->width), static_cast<double>(geometry->height)};
            if (const auto types = cardinals(type.p); !types.empty() && types[0] == atoms[typeDock])
                r.kind = XWindowRecord::Kind::dock;
            r.strut = strutOf(partial.p, plain.p, out.rootWidth, out.rootHeight);
            if (r.strut || r.kind == XWindowRecord::Kind::dock)
                out.unlistedPanels.push_back(std::move(r));
        }
        return unmanaged;
    };
    std::vector<Asked> asked;
    for (const xcb_window_t w : rootChildren)
        if (!listed.count(w))
            asked.push_back(ask(w));
    const std::vector<xcb_window_t> unmanaged = read(asked);
    std::vector<xcb_query_tree_cookie_t> trees;
    for (const xcb_window_t w : unmanaged)
        trees.push_back(xcb_query_tree(connection, w));
    asked.clear();
    for (const xcb_query_tree_cookie_t tree : trees) {
        Owned reply(xcb_query_tree_reply(connection, tree, nullptr));
        if (!reply)
            continue;
        const xcb_window_t* children = xcb_query_tree_children(reply.p);
        for (int i = 0; i < xcb_query_tree_children_length(reply.p); ++i)
            if (!listed.count(children[i]))
                asked.push_back(ask(children[i]));
    }
    read(asked);
}

// What takes the pointer of each dock that keeps no space: its input region's
// bounds (a dock draws its icons there and lets the rest through), else all of it.
void X11Desktop::State::readDockAreas(std::vector<XWindowRecord*> docks)
{
    std::vector<xcb_shape_get_rectangles_cookie_t> asked;
    for (const XWindowRecord* d : docks)
        asked.push_back(xcb_shape_get_rectangles(connection, d->id, XCB_SHAPE_SK_INPUT));
    for (std::size_t i = 0; i < docks.size(); ++i) {
        XWindowRecord& d = *docks[i];
        d.dockArea = d.frame;
        Owned reply(xcb_shape_get_rectangles_reply(connection, asked[i], nullptr));
        if (!reply)
            continue;
        const xcb_rectangle_t* rects = xcb_shape_get_rectangles_rectangles(reply.p);
        const int n = xcb_shape_get_rectangles_rectangles_length(reply.p);
        if (n == 0) {
            d.dockArea.reset();  // takes no pointer: nothing of it is drawn to keep off
            continue;
        }
        double left = 1e9, top = 1e9, right = -1e9, bottom = -1e9;
        for (int k = 0; k < n; ++k) {
            left = std::min(left, static_cast<double>(rects[k].x));
            top = std::min(top, static_cast<double>(rects[k].y));
            right = std::max(right, static_cast<double>(rects[k].x + rects[k].width));
            bottom = std::max(bottom, static_cast<double>(rects[k].y + rects[k].height));
        }
        // The region is the window's own; what lies outside the window takes nothing.
        left = std::max(left, 0.0);
        top = std::max(top, 0.0);
        right = std::min(right, d.frame.w);
        bottom = std::min(bottom, d.frame.h);
        if (right <= left || bottom <= top) {
            d.dockArea.reset();
            continue;
        }
        d.dockArea = XRect{d.frame.x + left, d.frame.y + top, right - left, bottom - top};
    }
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
