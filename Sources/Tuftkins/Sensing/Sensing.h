#pragma once
// The host-sensing services the shell reads. Until they are built the base
// classes are the null objects: no windows, no menu bars, no icons, no
// controls, no text lines, no battery.

#include "Engine/World.h"

class Image;

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

// A window of the front application as the host's window list gives it, in
// top-left coordinates.
struct HostWindow {
    std::optional<std::int64_t> number;
    std::int64_t layer = 0;
    std::int64_t ownerPID = 0;
    std::optional<Rect> bounds;  // x, y from the top-left, y down
    bool operator==(const HostWindow&) const = default;
};

class WindowTracker {
public:
    virtual ~WindowTracker() = default;
    // On-screen windows front to back, frames in model coordinates.
    virtual std::vector<WindowInfo> snapshot() { return {}; }
    virtual bool fullScreenSpace() const { return false; }
    // Set by every snapshot: the system screenshot tool is on screen.
    virtual bool screenshotToolVisible() const { return false; }
    // The front application's process id; nothing when there is none.
    virtual std::optional<std::int64_t> frontmostPID() const { return std::nullopt; }
    // The host's on-screen windows, without desktop elements, front to back.
    virtual std::optional<std::vector<HostWindow>> windowList() const { return std::nullopt; }
    // Other programs' windows can be read (the status document's "ax").
    virtual bool canReadWindows() const { return false; }
    // The front application and the title of its window.
    struct FrontApp {
        // The application's own name for itself (an X window's class);
        // none when it gives none.
        std::optional<std::string> appID;
        std::optional<std::string> title;
        // The front window belongs to this program.
        bool isOwn = false;
    };
    // Nothing when no window is in front.
    virtual std::optional<FrontApp> frontmost() const { return std::nullopt; }
};

class MenuBarSense {
public:
    virtual ~MenuBarSense() = default;
    // One entry per screen, in screen order; absent when not sensed.
    virtual std::vector<std::optional<MenuBar>> bars(std::size_t screenCount)
    {
        return std::vector<std::optional<MenuBar>>(screenCount);
    }
};

class DesktopIcons {
public:
    // A desktop item: its name, its square in global points (y up) and its
    // place in the last reading.
    struct Icon {
        std::string name;
        Rect rect;
        std::int64_t id = 0;
        bool operator==(const Icon&) const = default;
    };

    virtual ~DesktopIcons() = default;
    virtual void updateVisibility(const std::vector<WindowInfo>&) {}
    virtual std::vector<Surface> surfaces(const std::set<std::int64_t>& /*excluding*/) { return {}; }
    // The icons that no window covers.
    virtual std::vector<Icon> visible() const { return {}; }
    // Reads the desktop's items anew.
    virtual void refresh() {}
    // The icon's picture; nothing when it cannot be had.
    virtual std::shared_ptr<const Image> image(const Icon&) { return nullptr; }
    // The desktop picture under a global rectangle, to cover the real icon with.
    virtual std::shared_ptr<const Image> wallpaperPatch(Rect) { return nullptr; }
    // The "icons.enabled" switch was just written: off forgets the icons.
    virtual void setEnabled(bool /*on*/) {}
    // Why the last reading failed, for the user; none after a good one.
    virtual std::optional<std::string> lastError() const { return std::nullopt; }
    // Called on the main thread after every finished reading, good or not,
    // and when switching off forgot the icons.
    std::function<void()> onChange = [] {};
};

class AppControls {
public:
    virtual ~AppControls() = default;
    // The front app's buttons and fields as surfaces.
    virtual std::vector<Surface> surfaces(double /*now*/) { return {}; }
    // The switch went off: the last scan's controls are dropped.
    virtual void forget() {}
};

// Text lines recognised in windows, and highlight clips.
class ScreenSense {
public:
    struct Recorded {
        double width = 0;
        double height = 0;
        std::vector<WindowSpan> spans;
    };
    struct FrontWindow {
        std::int64_t number = 0;
        Rect frame;  // top-left origin, y down
        bool operator==(const FrontWindow&) const = default;
    };

    virtual ~ScreenSense() = default;
    // The last recognised lines of a window, with the size it had then.
    virtual const Recorded* spans(std::int64_t /*windowID*/) const { return nullptr; }
    virtual void tick(const std::function<std::optional<FrontWindow>()>& /*frontWindow*/) {}
    virtual void clipTick() {}
    virtual bool recording() const { return false; }
    // Starts a clip: no frames yet, ends at `until`.
    virtual void startClip(const std::string& /*name*/, double /*until*/) {}
    // Screen capture was allowed (checked without asking).
    virtual bool captureAllowed() const { return false; }
};

class SystemSignals {
public:
    struct Battery {
        std::int64_t percent = 0;
        bool charging = false;
    };
    virtual ~SystemSignals() = default;
    virtual bool cameraInUse() { return false; }
    // Another program records from a microphone.
    virtual bool microphoneInUse() { return false; }
    virtual bool isPlayingAudio(std::int64_t /*pid*/) { return false; }
    // Nothing on machines without a battery.
    virtual std::optional<Battery> battery() { return std::nullopt; }
    // The machine saves power (a power-saving profile is chosen).
    virtual bool lowPowerMode() { return false; }
    // Some music player is playing.
    virtual bool musicPlaying() { return false; }
};

class DockWatcher {
public:
    virtual ~DockWatcher() = default;
    // The once-a-second look at the Dock (media time; a full-screen app in front).
    virtual void tick(double /*now*/, bool /*fullScreen*/) {}
    // The "dock.enabled" switch was just written: off forgets the Dock's icons.
    virtual void setEnabled(bool /*on*/) {}

    // Set by the shell at launch: a new icon list, an application that
    // started or quit (by its Dock title), a badge that appeared or grew.
    std::function<void(const std::vector<DockIcon>&)> onChange = [](const std::vector<DockIcon>&) {};
    std::function<void(const std::string&)> onOpened = [](const std::string&) {};
    std::function<void(const std::string&)> onQuit = [](const std::string&) {};
    std::function<void(const std::string&)> onBadge = [](const std::string&) {};
};
