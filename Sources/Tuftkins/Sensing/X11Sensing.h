#pragma once
// Sensing on an X11 desktop. X11Sensing owns the connection and the last
// scan of the desktop; it scans again only after an X event said windows
// changed. The window tracker, the menu bars and the hot keys it hands out
// read through it, so it must outlive them.

#include "Sensing/Sensing.h"
#include "Sensing/WindowRaiser.h"

#include "Screens.h"
#include "X11Desktop.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <utility>

class Clocks;
class QSocketNotifier;
class X11Sensing;

// A global keyboard shortcut; releasing it ungrabs the key and forgets its
// action.
class HotKey {
public:
    ~HotKey();
    HotKey(const HotKey&) = delete;
    HotKey& operator=(const HotKey&) = delete;
    std::uint32_t id() const { return id_; }

private:
    friend class X11Sensing;
    HotKey(X11Sensing& owner, std::uint32_t keysym, std::uint16_t modifiers, std::uint32_t id);
    X11Sensing& owner_;
    std::uint32_t keysym_;
    std::uint16_t modifiers_;
    std::uint32_t id_;
};

class X11Sensing {
public:
    X11Sensing(std::unique_ptr<X11Desktop> desktop, const Clocks& clocks, ScreenSource& screens,
               std::function<double()> primaryBottom, std::int64_t ownPID);
    ~X11Sensing();
    X11Sensing(const X11Sensing&) = delete;
    X11Sensing& operator=(const X11Sensing&) = delete;

    // Reads the events that have arrived: marks the desktop as changed and
    // runs the actions of pressed hot keys, after the reading is done.
    void pump();
    // Pumps whenever the connection has something to read (Qt event loop).
    void watch();

    // The desktop as last scanned, scanned again first when it changed.
    const XDesktopState& desktop();
    std::int64_t scans() const { return scans_; }
    X11Desktop& connection() { return *desktop_; }

    // The screens, each with its usable area worked out from the panels on
    // it (the host's own figure is wrong with two monitors, and without a
    // work area); and a screen source that reads them so.
    std::vector<ScreenInfo> usableScreens();
    std::unique_ptr<ScreenSource> makeScreens();

    std::unique_ptr<WindowTracker> makeWindowTracker();
    std::unique_ptr<MenuBarSense> makeMenuBars();
    std::unique_ptr<WindowRaiser> makeWindowRaiser();

    // Grabs the key for `action`; nothing when the key cannot be grabbed.
    // A second hot key with the same id replaces the first one's action.
    std::unique_ptr<HotKey> registerHotKey(std::uint32_t keysym, std::uint16_t modifiers, std::uint32_t id,
                                           std::function<void()> action);

    const Clocks& clocks;
    ScreenSource& screens;
    const std::function<double()> primaryBottom;
    const std::int64_t ownPID;

private:
    friend class HotKey;
    void release(const HotKey& key);

    std::unique_ptr<X11Desktop> desktop_;
    std::unique_ptr<QSocketNotifier> notifier_;
    XDesktopState last_;
    bool stale_ = true;
    std::int64_t scans_ = 0;
    std::map<std::uint32_t, std::function<void()>> actions_;
    std::map<std::pair<std::uint32_t, std::uint16_t>, std::uint32_t> chords_;
};

// Ctrl+Alt+G, the shortcut that hides and shows the troupe.
namespace HideHotKey {
inline constexpr std::uint32_t keysym = 0x67;                   // g
inline constexpr std::uint16_t modifiers = (1u << 2) | (1u << 3);  // Control, Mod1 (Alt)
inline constexpr std::uint32_t id = 1;
}  // namespace HideHotKey
