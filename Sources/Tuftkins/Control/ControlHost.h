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
    // Stores a number in the user's settings under the key.
    virtual void storeNumber(const std::string& key, double value) = 0;
    // Writes the moss and home record to the settings now.
    virtual void saveMoss() = 0;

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
};
