#pragma once
// Every command of the control interface ends here: the path is normalised,
// the method checked, the command looked up in one table and run against the
// World and the application's services on the main thread.

#include "Building/Team.h"
#include "Wire/ControlWire.h"
#include "Work/Work.h"

#include <optional>

#include <string>
#include <string_view>

class ControlHost;

class ControlDispatcher {
public:
    explicit ControlDispatcher(ControlHost& host) : host_(host) {}

    // Never throws; main thread only.
    ControlReply handleControl(const std::string& method, const std::string& path, const ControlQuery& query);

    // The path as commands are named: slashes trimmed from both ends, lower case.
    static std::string normalisedPath(std::string_view path);
    // The machine signal a "react" name sends; none for any other text.
    static std::optional<MachineSignal> reactSignal(std::string_view name);

    // What "hobby" asks for: each choice left open when not given or not known.
    struct HobbyAsk {
        std::optional<Craft> craft;
        // On a window ("shelf" "1"), off the windows (any other value), open (none).
        std::optional<bool> onWindow;
        std::optional<ShelfStyle> style;
        bool operator==(const HobbyAsk&) const = default;
    };
    static HobbyAsk hobbyAsk(const ControlQuery& query);

    // How long the bubble of "say" shows: "seconds" kept within 2...60, 8 by default.
    static double bubbleSeconds(const ControlQuery& query);

private:
    ControlReply animatedSuccess();
    ControlReply react(const ControlQuery& query);
    ControlReply hobby(const ControlQuery& query);
    ControlReply claude(const ControlQuery& query);
    ControlReply say(const ControlQuery& query);
    ControlReply recap(const ControlQuery& query);
    ControlReply openLink(const ControlQuery& query);

    ControlHost& host_;
};
