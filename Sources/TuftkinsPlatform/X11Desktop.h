#pragma once
// The desktop as the X server knows it: the top-level windows front to back
// with their frames and EWMH hints, the system tray, and global key grabs.
// It has an xcb connection of its own; nothing is read until pump() or
// scan() is called, on the main thread.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// A rectangle in root-window coordinates: top-left origin, y down.
struct XRect {
    double x = 0;
    double y = 0;
    double w = 0;
    double h = 0;
    bool operator==(const XRect&) const = default;
};

struct XWindowRecord {
    // What _NET_WM_WINDOW_TYPE says the window is; normal when it says nothing.
    enum class Kind { normal, dialog, utility, dock, desktop, other };

    std::uint32_t id = 0;
    XRect frame;  // decorations included, client-side shadows left out
    std::optional<std::int64_t> pid;
    std::string wmClass;  // the class part of WM_CLASS, e.g. "XTerm"
    Kind kind = Kind::normal;
    bool hidden = false;      // minimised (_NET_WM_STATE_HIDDEN)
    bool fullscreen = false;  // _NET_WM_STATE_FULLSCREEN
    bool shaded = false;      // rolled up to its title bar (_NET_WM_STATE_SHADED)
    bool overrideRedirect = false;
    std::optional<std::uint32_t> desktop;  // _NET_WM_DESKTOP; 0xFFFFFFFF: every desktop
    std::optional<double> opacity;         // _NET_WM_WINDOW_OPACITY as 0...1
    // The space it keeps along the root's edges, as _NET_WM_STRUT_PARTIAL
    // has it: left, right, top, bottom, then the first and last row or
    // column of each (a plain _NET_WM_STRUT keeps its whole edge). None
    // when it keeps none.
    std::optional<std::array<std::uint32_t, 12>> strut;
    // A dock that keeps no space: the bounds of what takes the pointer (its
    // input region), the whole frame when it says nothing narrower.
    std::optional<XRect> dockArea;
    bool operator==(const XWindowRecord&) const = default;
};

struct XDesktopState {
    std::vector<XWindowRecord> windows;  // front to back, mapped ones only
    std::optional<std::uint32_t> currentDesktop;
    std::optional<std::uint32_t> activeWindow;
    std::optional<XRect> tray;  // the system tray's window, where one is docked
    // Panels the window manager does not list (its own taskbar, the docks it
    // frames as pop-ups do): root children, or the windows inside the
    // unmanaged ones, that keep space or are docks.
    std::vector<XWindowRecord> unlistedPanels;
    std::optional<XRect> workArea;  // _NET_WORKAREA of the current desktop
    double rootWidth = 0;
    double rootHeight = 0;
};

class X11Desktop {
public:
    // Nothing when DISPLAY is unset or the display cannot be opened.
    static std::unique_ptr<X11Desktop> open();
    ~X11Desktop();
    X11Desktop(const X11Desktop&) = delete;
    X11Desktop& operator=(const X11Desktop&) = delete;

    int fileDescriptor() const;
    // The server went away; nothing more will arrive.
    bool broken() const;

    struct KeyPress {
        std::uint32_t keysym = 0;
        std::uint16_t modifiers = 0;  // X modifier masks, lock keys left out
        bool operator==(const KeyPress&) const = default;
    };
    struct Pumped {
        bool windowsChanged = false;
        std::vector<KeyPress> grabbedKeys;  // presses of grabbed keys, in order
    };
    // Reads every event already received, without waiting.
    Pumped pump();
    // Waits until an event has arrived or `seconds` passed.
    bool waitForEvent(double seconds);
    // A round trip: every event the server made before it has been received.
    void sync();

    // The whole desktop, with every request sent before any reply is read.
    // Windows seen for the first time are watched for changes from now on.
    XDesktopState scan();

    // Grabs the key on the root window with every NumLock and CapsLock
    // variant; false when the key has no key code or another client holds it.
    bool grabKey(std::uint32_t keysym, std::uint16_t modifiers);
    void ungrabKey(std::uint32_t keysym, std::uint16_t modifiers);

    // The process that owns a window (_NET_WM_PID); none when it does not say.
    std::optional<std::int64_t> windowPID(std::uint32_t window);
    // The window's title (_NET_WM_NAME); none when it has none.
    std::optional<std::string> windowTitle(std::uint32_t window);
    // The window manager lists _NET_ACTIVE_WINDOW among what it supports.
    bool managerActivates();
    // Asks the window manager to activate the window, as a pager does.
    void requestActivation(std::uint32_t window);
    // Without a window manager to ask: the window goes above its siblings
    // and takes the input focus.
    void raiseAndFocus(std::uint32_t window);

    struct State;

private:
    explicit X11Desktop(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};
