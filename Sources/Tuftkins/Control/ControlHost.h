#pragma once
// What the control dispatcher needs of the application: the World and the few
// services its commands reach. The application delegate implements it; tests
// use a fake.

#include "Control/ControlWire.h"
#include "Engine/Geometry.h"
#include "Engine/WorldEvent.h"
#include "Care/Care.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class World;

// The application's side of the status document.
struct HostStatus {
    // The focus timer's label, none when it has none.
    std::optional<std::string> focusLabel;
    bool paused = false;
    // Why the troupe is hidden (the presence tracker), none when shown.
    std::optional<HideReason> hidden;
    bool away = false;
    // Today's focused minutes and the focus streak, from the focus log.
    double focusToday = 0;
    std::int64_t streak = 0;
    // The frame of the first screen in the system's screen list.
    std::optional<Rect> firstScreen;
    // Whether the process may read other applications' windows and controls.
    bool accessibility = false;
};

// The link to a second screen as the link commands see it.
struct ScreenLinkInfo {
    // Set up: both a room and a side are stored.
    bool linked = false;
    std::optional<std::string> side;  // "left" or "right"
    // The address the other screen opens; empty when there is none.
    std::string inviteURL;
};

class ControlHost {
public:
    virtual ~ControlHost() = default;

    virtual World& world() = 0;
    virtual HostStatus status() = 0;

    // Runs the frame timer at this rate from now on (60 after a command that
    // starts something moving).
    virtual void schedule(double rate) = 0;

    // Seconds since 1970 now.
    virtual double wallClock() = 0;
    // Stores a number in the user's settings under the key: every reader in
    // the process sees it at once, the settings file within a second (and at
    // quit). For a stamp that may change many times a second.
    virtual void storeNumberSoon(const std::string& key, double value) = 0;
    // Writes the moss and home record now.
    virtual void saveMoss() = 0;
    // Writes the World's grove to the user's settings now.
    virtual void saveGrove() = 0;
    // The ids of the loaded species of that family (exact match), sorted.
    virtual std::vector<std::string> familyMembers(const std::string& family) = 0;
    // Brings out every listed species that is not out yet; how many came.
    virtual std::int64_t addAll(const std::vector<std::string>& speciesIDs) = 0;
    // A shooting star: one more wish for the grove and a bubble.
    virtual void wishOnAStar() = 0;
    // Every creature out waves goodbye and is taken off a moment later; how many.
    virtual std::int64_t sendAllHome() = 0;
    // Hands the World's wildlife and home events to the overlay now.
    virtual void showEcoEvents() = 0;

    // The coding-agent companion's answer to one hook event; the companion
    // is created on first use.
    virtual ControlReply claudeBuddy(const ControlQuery& query) = 0;
    // The agent tool server's requests.
    virtual ControlReply handleMCP(const ControlQuery& query) = 0;

    // Bubble text cleaned for showing: none when nothing is left.
    virtual std::optional<std::string> cleanSpeech(const std::string& text) = 0;
    // Hands world events to the overlay, draws it, shows a speech bubble.
    virtual void overlayHandle(std::vector<WorldEvent> events) = 0;
    virtual void overlayRender() = 0;
    virtual void showBubble(const std::string& text, std::int64_t creatureID, double seconds) = 0;
    // The title the overlay shows for the coming meeting.
    virtual void setMeetingTitle(const std::string& title) = 0;

    // The town of the live weather ("" while none is chosen).
    virtual std::string weatherPlace() { return {}; }
    // Starts looking the town up by name; the live weather follows when it
    // is found. False when the application has no weather service.
    virtual bool lookUpWeatherCity(const std::string& /*city*/) { return false; }
    // ---- Sky previews ----
    // The month (none: the calendar's again) or night (none: the clock's)
    // the world sees for the next ten minutes, applied at once by the
    // housekeeping, with the season props drawn anew.
    virtual void overrideSeason(std::optional<std::int64_t> month) = 0;
    virtual void overrideNight(std::optional<bool> night) = 0;
    // Starts (true) or ends the 30-second look of compact mode, then
    // refreshes the environment.
    virtual void previewCompact(bool on) = 0;
    // The demo beside the front window: the screen rectangle it runs in,
    // none when it cannot start.
    virtual std::optional<Rect> startDemo(double seconds, std::optional<std::int64_t> pid) = 0;
    // The screen link: its state, a new link (new room and secret) for a
    // side, the habitat text it shows, forgetting it, and opening or closing
    // the doorway and rebuilding the menu after a change. A host that cannot
    // link screens is never linked, and the link commands answer that they
    // are not available.
    virtual bool canLinkScreens() { return false; }
    virtual ScreenLinkInfo screenLink() { return {}; }
    virtual void createScreenLink(const std::string& /*side*/) {}
    virtual void setLinkHabitat(const std::string& /*text*/) {}
    virtual void unlinkScreen() {}
    virtual void linkChanged() {}

    // ---- Keepsakes ----
    // Saves the village snapshot in the keepsake folder and puts it on the
    // clipboard: the file written, none when nothing was.
    virtual std::optional<std::string> saveSnapshot() { return std::nullopt; }
    // The user's home folder; empty when keepsakes are not made (tests).
    virtual std::string homeFolder() { return {}; }
    // A looping GIF beside the recording (a checked, existing file): the GIF
    // written, none when the recording could not be read.
    virtual std::optional<std::string> makeGIF(const std::string& /*recording*/) { return std::nullopt; }
};
