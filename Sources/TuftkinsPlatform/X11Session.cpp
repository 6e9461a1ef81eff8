#include "Input.h"

#include <QObject>
#include <QSocketNotifier>

#include <xcb/screensaver.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

struct X11Session::State {
    // Requests and their replies. Nothing watches this connection: a reply
    // the next tick will read arrives without waking the event loop.
    xcb_connection_t* connection = nullptr;
    // The root window's property changes, watched by the event loop. A
    // connection of its own, so only the workspace's news wakes it.
    xcb_connection_t* events = nullptr;
    xcb_window_t root = 0;
    bool screensaver = false;
    std::function<double()> primaryBottom;
    std::set<xcb_keycode_t> modifierKeys;
    xcb_atom_t currentDesktop = XCB_ATOM_NONE;
    std::unique_ptr<QSocketNotifier> notifier;
    std::function<void()> onWorkspaceChange;

    // Key-press inference between samples.
    double lastKeyAt = -1e9;
    std::optional<double> lastSampleAt;
    std::optional<PointerState> lastPointer;

    // The pointer is asked for one sample ahead, so a tick reads a reply that
    // has already arrived instead of waiting on the X server for it.
    std::optional<xcb_query_pointer_cookie_t> pointerAsked;

    ~State()
    {
        notifier.reset();
        if (events)
            xcb_disconnect(events);
        if (connection)
            xcb_disconnect(connection);
    }

    // Made when missing: a window manager started after us sets it later.
    xcb_atom_t atom(const char* name) const
    {
        auto cookie = xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
        xcb_atom_t a = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
        std::free(reply);
        return a;
    }

    void drainEvents()
    {
        bool changed = false;
        while (xcb_generic_event_t* e = xcb_poll_for_event(events)) {
            if ((e->response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
                auto* p = reinterpret_cast<xcb_property_notify_event_t*>(e);
                if (p->atom == currentDesktop && currentDesktop != XCB_ATOM_NONE)
                    changed = true;
            }
            std::free(e);
        }
        if (changed && onWorkspaceChange)
            onWorkspaceChange();
    }
};

X11Session::X11Session(std::unique_ptr<State> state) : state_(std::move(state)) {}
X11Session::~X11Session() = default;

std::unique_ptr<X11Session> X11Session::open(std::function<double()> primaryBottom)
{
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
        return nullptr;
    auto state = std::make_unique<State>();
    int screenNumber = 0;
    state->connection = xcb_connect(nullptr, &screenNumber);
    if (!state->connection || xcb_connection_has_error(state->connection))
        return nullptr;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(state->connection));
    for (int i = 0; i < screenNumber && it.rem; ++i)
        xcb_screen_next(&it);
    if (!it.rem)
        return nullptr;
    state->root = it.data->root;
    state->primaryBottom = std::move(primaryBottom);

    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(state->connection, &xcb_screensaver_id);
    state->screensaver = ext && ext->present;

    // Modifier keys held alone are not typing.
    auto modCookie = xcb_get_modifier_mapping(state->connection);
    if (auto* mods = xcb_get_modifier_mapping_reply(state->connection, modCookie, nullptr)) {
        const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(mods);
        const int n = xcb_get_modifier_mapping_keycodes_length(mods);
        for (int i = 0; i < n; ++i)
            if (codes[i])
                state->modifierKeys.insert(codes[i]);
        std::free(mods);
    }

    state->currentDesktop = state->atom("_NET_CURRENT_DESKTOP");
    return std::unique_ptr<X11Session>(new X11Session(std::move(state)));
}

void X11Session::setOnWorkspaceChange(std::function<void()> handler)
{
    state_->onWorkspaceChange = std::move(handler);
    if (!state_->notifier) {
        xcb_connection_t* events = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(events)) {
            xcb_disconnect(events);
            std::fprintf(stderr, "Tuftkins: the X server refused a second connection; workspace changes are "
                                 "not followed.\n");
            return;
        }
        state_->events = events;
        const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(events, state_->root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(events);
        state_->notifier =
            std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(events), QSocketNotifier::Read);
        State* s = state_.get();
        QObject::connect(state_->notifier.get(), &QSocketNotifier::activated, [s] { s->drainEvents(); });
    }
}

PointerState X11Session::pointer()
{
    State& s = *state_;
    if (!s.pointerAsked)
        s.pointerAsked = xcb_query_pointer(s.connection, s.root);
    xcb_query_pointer_reply_t* reply = xcb_query_pointer_reply(s.connection, *s.pointerAsked, nullptr);
    s.pointerAsked = xcb_query_pointer(s.connection, s.root);
    xcb_flush(s.connection);
    if (!reply)
        return {};
    const double bottom = s.primaryBottom ? s.primaryBottom() : 0;
    PointerState out;
    out.position = PointerState::Point{static_cast<double>(reply->root_x), bottom - static_cast<double>(reply->root_y)};
    const std::uint16_t m = reply->mask;
    out.shift = m & XCB_MOD_MASK_SHIFT;
    out.control = m & XCB_MOD_MASK_CONTROL;
    out.option = m & XCB_MOD_MASK_1;
    out.command = m & XCB_MOD_MASK_4;
    out.button = m & (XCB_BUTTON_MASK_1 | XCB_BUTTON_MASK_2 | XCB_BUTTON_MASK_3);
    std::free(reply);
    return out;
}

std::optional<double> X11Session::idleSeconds()
{
    if (!state_->screensaver)
        return std::nullopt;
    auto cookie = xcb_screensaver_query_info(state_->connection, state_->root);
    xcb_screensaver_query_info_reply_t* reply = xcb_screensaver_query_info_reply(state_->connection, cookie, nullptr);
    if (!reply)
        return std::nullopt;
    const double idle = static_cast<double>(reply->ms_since_user_input) / 1000.0;
    std::free(reply);
    return idle;
}

double X11Session::secondsSinceKeyPress(double now)
{
    State& s = *state_;
    auto keymapCookie = xcb_query_keymap(s.connection);
    const PointerState p = pointer();
    const std::optional<double> idle = idleSeconds();

    if (xcb_query_keymap_reply_t* keys = xcb_query_keymap_reply(s.connection, keymapCookie, nullptr)) {
        for (int byte = 0; byte < 32; ++byte) {
            if (!keys->keys[byte])
                continue;
            for (int bit = 0; bit < 8; ++bit)
                if ((keys->keys[byte] >> bit) & 1) {
                    const auto code = static_cast<xcb_keycode_t>(byte * 8 + bit);
                    if (!s.modifierKeys.count(code))
                        s.lastKeyAt = now;
                }
        }
        std::free(keys);
    }
    // Fresh input since the last sample while the pointer stood still and no
    // button was held came from the keyboard. The server counts its idle
    // time in whole milliseconds: an idle time of 0 is no news to a sample
    // taken less than a millisecond after the last.
    constexpr double idleResolution = 0.001;
    if (idle && s.lastSampleAt && s.lastPointer && *idle + idleResolution < now - *s.lastSampleAt && !p.button &&
        p.position == s.lastPointer->position)
        s.lastKeyAt = std::max(s.lastKeyAt, now - *idle);
    s.lastSampleAt = now;
    s.lastPointer = p;
    return now - s.lastKeyAt;
}
