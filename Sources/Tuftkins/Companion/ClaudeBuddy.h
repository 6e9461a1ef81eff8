#pragma once
// The coding agent's companion: the agent's hook events (the control path
// "claude") start, advance and end work sessions; each live session has a
// worker creature beside the agent's terminal window. It keeps the session
// table and its slow timers, the session log and the creation log.

#include "Companion/CreationLog.h"
#include "Companion/SessionLog.h"
#include "Link/TerrariumNote.h"
#include "Wire/AgentSession.h"
#include "Wire/ControlWire.h"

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
    // Hears every hook post already waiting unread at the control port. An
    // agent's last posts (its request's end, its session's end) are sent
    // before it exits, but a busy app may find the exit first.
    std::function<void()> hearWaiting;
};

class ClaudeBuddy {
public:
    struct Session {
        // The worker; none while every creature works for another session
        // that is at work (the session then takes the first one set free).
        std::optional<std::int64_t> creatureID;
        std::string project;
        // The terminal's window the session started in, for a worker that
        // comes later.
        std::optional<std::int64_t> window;
        // The agent opened the session and no request of the user has come.
        bool awaitingRequest = false;
        // A background task's report started a turn after the request had
        // ended: the turn is shown, and its end counts no second task.
        bool reportTurn = false;
        double lastEvent = 0;
        std::optional<double> finishedAt;
        std::optional<std::string> tty;
        std::optional<std::string> app;
        // The plan (total, done) the hooks last put on the worker's board.
        std::optional<std::pair<std::int64_t, std::int64_t>> hookPlan;
        // The agent's own process and when it started (which tells it from a
        // later process given the same id); none when the hooks do not say.
        std::optional<std::int32_t> agentPid;
        std::optional<std::uint64_t> agentStarted;
        // When the session last posted anything at all.
        double lastHeard = 0;
    };

    static constexpr double finishedLinger = 40;
    static constexpr double idleEnd = 2700;
    // A turn posts after each tool call, and the agent gives a command in
    // the foreground at most ten minutes: a turn quiet for longer ended
    // without saying so (the user interrupted it), and its worker rests.
    static constexpr double quietTurn = 600;

    explicit ClaudeBuddy(ClaudeBuddyHost host);

    // "claudeBuddy.enabled": on unless it holds false.
    bool enabled() const;
    // One hook event: the reply's status and JSON body.
    ControlReply handle(const ControlQuery& query);
    // The once-a-second housekeeping: lets finished workers go, rests the
    // workers of quiet turns, and ends sessions whose worker or agent is
    // gone or that have been idle too long. A session ended here is logged
    // as ending when it last posted, not when it was found over.
    void tick();
    // Ends every session at once (the companion was switched off).
    void endAll();
    Creature* worker(std::optional<std::int64_t> creatureID);
    // The live session whose agent runs as that process: its worker, if it
    // has one, and its project.
    std::optional<AgentSession> sessionOfAgent(std::int32_t agentPid) const;
    // Whether the session's agent is at work on a request: one is in
    // progress and the agent has posted lately. Only such a session keeps
    // its worker from a newcomer when every creature is taken.
    bool atWork(const Session& entry, double now) const;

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
    ControlReply handleEvent(const ControlQuery& query);
    ControlReply start(const std::string& session, const std::string& project, std::optional<std::int32_t> pid,
                       std::optional<std::int32_t> agent, const ControlQuery& query);
    // Whether a session's start comes from the agent's background copy of
    // a session (it has no terminal) rather than from a session at work.
    bool startsInBackground(std::optional<std::int32_t> pid, std::optional<std::int32_t> agent,
                            const ControlQuery& query) const;
    // A worker for the session: a creature no other session keeps, else the
    // worker of the session quiet longest that is not at work (that session
    // goes on without one); none when every other session is at work.
    std::optional<std::int64_t> findWorker(const std::string& session, std::optional<std::int64_t> window,
                                           std::optional<std::int64_t> prefer);
    // Hands the first worker set free to each session at work without one.
    void placeWaitingSessions();
    // Whether the session's agent process has ended since its start.
    bool agentGone(const Session& entry) const;
    // Takes the project's tree off the desk unless another live session
    // works on the project.
    void endTree(const std::string& project);
    // Ends a live session as its "end" event does: the worker says goodbye
    // and leaves, the tree goes to the nursery, and the record closes at
    // `endedAt` (now when none).
    void endSession(const std::string& session, std::optional<double> endedAt);
    ControlReply done(const std::string& session, const std::string& project, const ControlQuery& query);
    ControlReply attention(const std::string& session, const std::string& project, const ControlQuery& query);
    void tool(const std::string& session, const ControlQuery& query);
    // Whether the worker's plan board shows the hooks' plan, or none.
    static bool showsHookPlan(const Session& entry, const Creature& worker);
    // Closes the session's log record (at `endedAt`, now when none) and
    // reports it with the project's tree.
    void closeLog(const std::string& session, std::optional<double> endedAt = std::nullopt);
    // A bubble over the worker, or over whoever answers when there is none.
    void bubble(const std::string& text, Creature* over, double seconds);

    ClaudeBuddyHost host_;
    std::map<std::string, Session> sessions_;
    std::optional<Craft> lastCraft_;
    // While an event is handled: when the agent posted it ("at"), else now.
    std::optional<double> eventTime_;
    CreationLog creations_;
    SessionLog sessionLog_;
};
