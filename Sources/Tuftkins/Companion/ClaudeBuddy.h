#pragma once
// The coding agent's companion: the agent's hook events (the control path
// "claude") start, advance and end work sessions; each live session has a
// worker creature beside the agent's terminal window. It keeps the session
// table and its slow timers, the session log and the creation log.

#include "Companion/CreationLog.h"
#include "Companion/SessionLog.h"
#include "Control/ControlWire.h"
#include "Link/TerrariumNote.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>

class Creature;
class Defaults;
class TerminalLookup;
class World;

// What the companion needs of the application.
struct ClaudeBuddyHost {
    World& world;
    Defaults& defaults;
    // Seconds since 1970 now; the session timers run on it.
    std::function<double()> now;
    // Today's local day key "yyyy-MM-dd".
    std::function<std::string()> today;
    const TerminalLookup& terminals;
    // A speech bubble over the creature for that many seconds.
    std::function<void(const std::string& text, std::int64_t creatureID, double seconds)> showBubble;
    std::function<void(const std::string&)> log;
};

class ClaudeBuddy {
public:
    struct Session {
        std::int64_t creatureID = 0;
        std::string project;
        double lastEvent = 0;
        std::optional<double> finishedAt;
        std::optional<std::string> tty;
        std::optional<std::string> app;
        // The plan (total, done) the hooks last put on the worker's board.
        std::optional<std::pair<std::int64_t, std::int64_t>> hookPlan;
    };

    static constexpr double finishedLinger = 40;
    static constexpr double idleEnd = 2700;

    explicit ClaudeBuddy(ClaudeBuddyHost host);

    // "claudeBuddy.enabled": on unless it holds false.
    bool enabled() const;
    // One hook event: the reply's status and JSON body.
    ControlReply handle(const ControlQuery& query);
    // The once-a-second housekeeping: lets finished workers go and ends
    // sessions whose worker is gone or that have been idle too long.
    void tick();
    // Ends every session at once (the companion was switched off).
    void endAll();
    Creature* worker(std::int64_t creatureID);

    const std::map<std::string, Session>& sessions() const { return sessions_; }
    SessionLog& sessionLog() { return sessionLog_; }
    CreationLog& creationLog() { return creations_; }

    // The cleaned forms of the hook's "session" and "project" parameters.
    static std::string cleanSession(const std::optional<std::string>& raw);
    static std::string cleanProject(const std::optional<std::string>& raw);

    std::function<void()> onChange = [] {};
    std::function<void(const std::string& session, const std::string& project,
                       std::optional<TerrariumStatus::State> state)>
        onState = [](const std::string&, const std::string&, std::optional<TerrariumStatus::State>) {};
    std::function<void(const SessionRecord& record, const std::optional<Bonsai>& tree)> onSessionEnded =
        [](const SessionRecord&, const std::optional<Bonsai>&) {};

private:
    ControlReply start(const std::string& session, const std::string& project, std::optional<std::int32_t> pid,
                       const ControlQuery& query);
    ControlReply done(const std::string& session, const std::string& project, const ControlQuery& query);
    ControlReply attention(const std::string& session, const std::string& project, const ControlQuery& query);
    void tool(const std::string& session, const ControlQuery& query);
    // Whether the worker's plan board shows the hooks' plan, or none.
    static bool showsHookPlan(const Session& entry, const Creature& worker);
    // Closes the session's log record and reports it with the project's tree.
    void closeLog(const std::string& session);
    // A bubble over the worker, or over whoever answers when there is none.
    void bubble(const std::string& text, Creature* over, double seconds);

    ClaudeBuddyHost host_;
    std::map<std::string, Session> sessions_;
    std::optional<Craft> lastCraft_;
    CreationLog creations_;
    SessionLog sessionLog_;
};
