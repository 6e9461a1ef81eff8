#include "Companion/ClaudeBuddy.h"

#include "Companion/SpeechText.h"
#include "Defaults.h"
#include "Engine/World.h"
#include "Sensing/ProcessTree.h"
#include "Store/StoredKeys.h"
#include "Wire/ControlJson.h"
#include "Wire/ControlParams.h"

#include <QString>

#include <algorithm>
#include <set>
#include <vector>

namespace {

const std::string buddyOK = R"({"ok":true})";

ControlReply buddyOk() { return {200, buddyOK}; }

std::optional<std::int64_t> buddyInteger(const ControlQuery& query, const std::string& name)
{
    return ControlParams::integer(query, name);
}

bool buddyIs(const ControlQuery& query, const std::string& name, std::string_view value)
{
    const auto it = query.find(name);
    return it != query.end() && it->second == value;
}

}  // namespace

ClaudeBuddy::ClaudeBuddy(ClaudeBuddyHost host)
    : host_(std::move(host)), creations_(host_.defaults, host_.today, host_.log),
      sessionLog_(host_.defaults, [this] { return eventTime_.value_or(host_.now()); }, host_.log)
{
}

bool ClaudeBuddy::enabled() const { return host_.defaults.boolean(StoredKeys::buddyEnabled).value_or(true); }

Creature* ClaudeBuddy::worker(std::optional<std::int64_t> creatureID)
{
    if (!creatureID)
        return nullptr;
    for (const auto& c : host_.world.creatures)
        if (c->id == *creatureID)
            return c.get();
    return nullptr;
}

bool ClaudeBuddy::atWork(const Session& entry, double now) const
{
    return !entry.finishedAt && !entry.awaitingRequest && now - entry.lastHeard <= quietTurn;
}

std::optional<AgentSession> ClaudeBuddy::sessionOfAgent(std::int32_t agentPid) const
{
    // A client that cleared its conversation began a new session: the one
    // it posted to last is the one it speaks for.
    const Session* found = nullptr;
    for (const auto& [id, entry] : sessions_)
        if (entry.agentPid == agentPid && (!found || entry.lastHeard >= found->lastHeard))
            found = &entry;
    if (!found)
        return std::nullopt;
    return AgentSession{found->creatureID, found->project};
}

std::string ClaudeBuddy::cleanSession(const std::optional<std::string>& raw)
{
    if (!raw)
        return "default";
    const QString decoded = QString::fromStdString(ControlParams::decoded(*raw));
    QString kept;
    int count = 0;
    for (const char32_t u : decoded.toUcs4()) {
        if (count == 64)
            break;
        const bool keep = u == U'-' || QChar::isLetterOrNumber(u);
        if (!keep)
            continue;
        kept += QString::fromUcs4(&u, 1);
        ++count;
    }
    return kept.toStdString();
}

std::string ClaudeBuddy::cleanProject(const std::optional<std::string>& raw)
{
    const auto cleaned = raw ? SpeechText::clean(*raw) : std::nullopt;
    return ControlWire::firstCharacters(cleaned.value_or("Claude"), 40);
}

void ClaudeBuddy::bubble(const std::string& text, Creature* over, double seconds)
{
    if (over) {
        host_.showBubble(text, over->id, seconds);
        return;
    }
    if (const auto speaker = host_.world.say())
        host_.showBubble(text, *speaker, seconds);
}

ControlReply ClaudeBuddy::handle(const ControlQuery& query)
{
    // The log keeps each event at the time the agent posted it: requests
    // made while the app was stopped are taken together when it wakes.
    const double now = host_.now();
    eventTime_ = now;
    if (const auto at = ControlParams::number(query, "at"); at && *at < now && *at > now - idleEnd)
        eventTime_ = *at;
    const ControlReply reply = handleEvent(query);
    eventTime_.reset();
    return reply;
}

ControlReply ClaudeBuddy::handleEvent(const ControlQuery& query)
{
    // The demo is asked for by the user, so it plays with the help switched
    // off too; only real sessions follow the switch.
    const auto named = query.find("session");
    const bool demo = named != query.end() && named->second.starts_with("showcase-");
    if (!enabled() && !demo)
        return {200, R"({"ok":true,"buddy":"off"})"};

    const auto eventIt = query.find("event");
    const std::string event = eventIt == query.end() ? std::string() : eventIt->second;
    static const std::vector<std::string> known{"start",    "done",       "attention", "tool", "context",
                                                "toolfail", "helperdone", "compact",   "end"};
    if (std::find(known.begin(), known.end(), event) == known.end())
        return {400, ControlJson::okError(
                         "event must be start, done, attention, end, tool, toolfail, helperdone or compact")};

    const auto sessionIt = query.find("session");
    const std::string session =
        cleanSession(sessionIt == query.end() ? std::nullopt : std::optional<std::string>(sessionIt->second));
    const auto projectIt = query.find("project");
    const std::string project =
        cleanProject(projectIt == query.end() ? std::nullopt : std::optional<std::string>(projectIt->second));
    const auto pid = ControlParams::processID(query, "pid");
    const auto agent = ControlParams::processID(query, "agent");
    // The agent's background copy of a session sits idle with no terminal:
    // no worker stands for it, and it is on no board.
    if (event == "start" && startsInBackground(pid, agent, query))
        return buddyOk();

    World& world = host_.world;
    const auto entry = sessions_.find(session);
    Session* live = entry == sessions_.end() ? nullptr : &entry->second;
    if (live)
        live->lastHeard = host_.now();
    // Tool hooks run in the background, so their posts may reach us after
    // the request's "done": they count in the session's totals but leave the
    // finished worker and its board as they are.
    const bool finished = live && live->finishedAt;
    const std::optional<std::int64_t> workerID = live ? live->creatureID : std::nullopt;

    using State = TerrariumStatus::State;
    if (event == "start" || (event == "tool" && !finished))
        onState(session, project, State::thinking);
    else if (event == "attention")
        onState(session, project, State::waiting);
    else if (event == "done")
        onState(session, project, State::done);
    else if (event == "end")
        onState(session, project, std::nullopt);

    if (event == "start")
        return start(session, project, pid, agent, query);
    if (event == "done")
        return done(session, project, query);
    if (event == "attention")
        return attention(session, project, query);
    if (event == "tool") {
        tool(session, query);
    } else if (event == "context") {
        if (const auto pct = buddyInteger(query, "pct"); workerID && pct)
            world.claudeContext(*workerID, *pct);
    } else if (event == "toolfail") {
        const bool test = buddyIs(query, "kind", "test");
        if (workerID && !finished)
            world.claudeToolFailed(*workerID, test);
        sessionLog_.tool(session, false, true, test);
    } else if (event == "helperdone") {
        if (workerID)
            world.claudeHelperDone(*workerID);
        if (SessionRecord* r = sessionLog_.active(session))
            r->helpers += 1;
    } else if (event == "compact") {
        if (workerID)
            world.claudeCompact(*workerID);
    } else if (event == "end") {
        endSession(session, std::nullopt);
    }
    return buddyOk();
}

bool ClaudeBuddy::startsInBackground(std::optional<std::int32_t> pid, std::optional<std::int32_t> agent,
                                     const ControlQuery& query) const
{
    // "Move to background" ends the session in its terminal and starts it
    // again as a fork in the agent's daemon, which has no terminal. A fork
    // in a terminal is a session at the user's side like any other.
    if (!buddyIs(query, "source", "fork"))
        return false;
    const auto process = agent ? agent : pid;
    return !(process && host_.terminals.tty(*process));
}

void ClaudeBuddy::endTree(const std::string& project)
{
    // Two sessions may work on one project: its tree stays out until the last ends.
    for (const auto& [id, other] : sessions_)
        if (other.project == project)
            return;
    host_.world.bonsaiEnd(project);
}

void ClaudeBuddy::endSession(const std::string& session, std::optional<double> endedAt)
{
    if (const auto it = sessions_.find(session); it != sessions_.end()) {
        const Session ended = it->second;
        sessions_.erase(it);
        World& world = host_.world;
        if (ended.creatureID)
            world.endJob(*ended.creatureID);
        endTree(ended.project);
        if (ended.creatureID)
            world.claudeGoodbye(*ended.creatureID);
    }
    closeLog(session, endedAt);
}

bool ClaudeBuddy::agentGone(const Session& entry) const
{
    return entry.agentPid && entry.agentStarted && host_.terminals.startTime(*entry.agentPid) != entry.agentStarted;
}

std::optional<std::int64_t> ClaudeBuddy::findWorker(const std::string& session, std::optional<std::int64_t> window,
                                                    std::optional<std::int64_t> prefer)
{
    World& world = host_.world;
    // A worker stays with its session until that session ends, also after
    // its job is done: a new session takes another creature while one is free.
    std::set<std::int64_t> reserved;
    for (const auto& [id, other] : sessions_)
        if (id != session && other.creatureID)
            reserved.insert(*other.creatureID);
    // Every coding job grows a window box: there is no other craft to vary to.
    if (const auto free = world.startJob(window, Craft::garden, prefer, reserved))
        return free;
    // Every creature works for another session. One whose agent waits for
    // the user gives its worker up, the one quiet longest first; one at work
    // keeps its own.
    const double now = host_.now();
    Session* quiet = nullptr;
    for (auto& [id, other] : sessions_)
        if (id != session && worker(other.creatureID) && !atWork(other, now) &&
            (!quiet || other.lastHeard < quiet->lastHeard))
            quiet = &other;
    if (!quiet)
        return std::nullopt;
    const std::int64_t taken = *quiet->creatureID;
    quiet->creatureID.reset();
    quiet->hookPlan.reset();
    return world.startJob(window, Craft::garden, taken, reserved);
}

void ClaudeBuddy::placeWaitingSessions()
{
    const double now = host_.now();
    for (auto& [id, entry] : sessions_) {
        if (entry.creatureID || !atWork(entry, now))
            continue;
        const auto found = findWorker(id, entry.window, std::nullopt);
        if (!found)
            return;
        entry.creatureID = found;
        host_.world.labelJob(*found, entry.project);
        if (Creature* w = worker(found); w && w->job)
            lastCraft_ = w->job->craft;
    }
}

ControlReply ClaudeBuddy::start(const std::string& session, const std::string& project,
                                std::optional<std::int32_t> pid, std::optional<std::int32_t> agent,
                                const ControlQuery& query)
{
    World& world = host_.world;
    if (world.creatures.empty())
        return {409, ControlJson::okError("no Tuftkins are out")};
    std::optional<std::int64_t> window = buddyInteger(query, "window");
    if (!window && pid)
        window = host_.terminals.frontWindow(*pid);
    const auto known = sessions_.find(session);
    const Session* before = known == sessions_.end() ? nullptr : &known->second;
    // A background task's report after the request's end starts a turn of
    // the same request: shown, but no new request.
    const bool reportTurn =
        buddyIs(query, "turn", "report") && before && (before->finishedAt || before->reportTurn);
    Creature* own = before ? worker(before->creatureID) : nullptr;
    std::optional<std::int64_t> workerID;
    if (reportTurn && own && own->job && own->job->kind == Job::Kind::claude &&
        own->job->phase == Job::Phase::finished) {
        world.claudeReopen(own->id);
        workerID = own->id;
    } else {
        workerID = findWorker(session, window, own ? std::optional(own->id) : std::nullopt);
    }
    if (Creature* w = worker(workerID); w && w->job)
        lastCraft_ = w->job->craft;

    Session entry;
    // The same worker keeps its board through the session's requests.
    if (before && before->creatureID == workerID)
        entry.hookPlan = before->hookPlan;
    entry.creatureID = workerID;
    entry.project = project;
    entry.window = window;
    entry.lastEvent = host_.now();
    entry.lastHeard = entry.lastEvent;
    entry.reportTurn = reportTurn;
    // The agent's own start (it names its source) comes before any request:
    // the worker waits at the terminal, resting, until the user asks. A
    // compaction restarts the session in the middle of a request.
    const auto source = ControlParams::text(query, "source");
    entry.awaitingRequest = source ? *source != "compact" : false;
    if (source && *source == "compact" && before)
        entry.awaitingRequest = before->awaitingRequest;
    if (agent) {
        entry.agentPid = agent;
        entry.agentStarted = host_.terminals.startTime(*agent);
    }
    if (pid) {
        entry.tty = host_.terminals.tty(*pid);
        entry.app = host_.terminals.terminalApp(*pid);
    }
    sessions_[session] = entry;
    if (workerID) {
        world.labelJob(*workerID, project);
        if (entry.awaitingRequest)
            world.claudeRest(*workerID);
    }
    if (reportTurn)
        return buddyOk();
    // A session already live, or a conversation taken up again (its record
    // kept, or the agent says it resumed one), was counted on its tree.
    const auto& recent = sessionLog_.recent();
    const bool counted = before || (source && *source == "resume") ||
                         std::any_of(recent.begin(), recent.end(), [&](const SessionRecord& r) {
                             return r.session == session && r.project == project;
                         });
    if (!session.starts_with("showcase-"))
        sessionLog_.begin(session, project, world.bonsaiBook[project]);
    const auto commits = buddyInteger(query, "commits");
    const auto since = ControlParams::number(query, "since");
    world.bonsaiStart(project, session, window, std::nullopt, commits, since, counted);
    return buddyOk();
}

ControlReply ClaudeBuddy::done(const std::string& session, const std::string& project, const ControlQuery& query)
{
    const auto it = sessions_.find(session);
    // A request ends once: a second "done" with no new "start" between tells
    // of the same finished task.
    if (it != sessions_.end() && it->second.finishedAt)
        return buddyOk();
    World& world = host_.world;
    Creature* w = it == sessions_.end() ? nullptr : worker(it->second.creatureID);
    // The end of a turn that a background task's report started: the worker
    // rests again, and the request's task was counted at its own end.
    if (it != sessions_.end() && it->second.reportTurn) {
        it->second.reportTurn = false;
        it->second.finishedAt = host_.now();
        it->second.lastEvent = *it->second.finishedAt;
        if (w)
            world.claudeRest(w->id);
        onChange();
        return buddyOk();
    }
    world.feedGrove(1);
    world.bonsaiGrow(project, BonsaiPart::bloom, 1);
    sessionLog_.task(session);
    const std::string text = project + ": Claude is done ✓";

    if (w && w->job && w->job->phase != Job::Phase::finished) {
        world.plantWinFlag(w->id);
        const auto summaryIt = query.find("summary");
        if (summaryIt != query.end())
            if (const auto summary = SpeechText::clean(summaryIt->second))
                world.claudeSummary(w->id, *summary);
        world.finishJob(w->id);
        // The demo's garden is not the user's work: the records stay theirs.
        if (!session.starts_with("showcase-"))
            creations_.add(Craft::garden);
        it->second.finishedAt = host_.now();
        it->second.lastEvent = *it->second.finishedAt;
        host_.showBubble(text, w->id, 10);
        onChange();
        return buddyOk();
    }
    // A session without a worker finished all the same.
    if (it != sessions_.end() && !it->second.creatureID) {
        it->second.finishedAt = host_.now();
        it->second.lastEvent = *it->second.finishedAt;
        onChange();
    }
    bubble(text, nullptr, 10);
    return buddyOk();
}

ControlReply ClaudeBuddy::attention(const std::string& session, const std::string& project,
                                    const ControlQuery& query)
{
    const bool permission = buddyIs(query, "kind", "permission");
    if (SessionRecord* r = sessionLog_.active(session))
        r->attention += 1;
    const auto it = sessions_.find(session);
    if (!permission && it != sessions_.end() && it->second.finishedAt &&
        host_.now() - *it->second.finishedAt < 120)
        return buddyOk();
    const std::string text = project + (permission ? ": Claude needs your OK" : ": Claude is waiting for you");
    Creature* w = it == sessions_.end() ? nullptr : worker(it->second.creatureID);
    if (w)
        host_.world.jobNeedsAttention(w->id);
    bubble(text, w, 12);
    return buddyOk();
}

void ClaudeBuddy::tool(const std::string& session, const ControlQuery& query)
{
    const auto it = sessions_.find(session);
    if (it == sessions_.end())
        return;
    Creature* w = worker(it->second.creatureID);
    // A worker gone from the desk ends its session on the next tick.
    if (it->second.creatureID && !w)
        return;
    const auto toolIt = query.find("tool");
    const std::string name = toolIt == query.end() ? std::string() : ControlParams::decoded(toolIt->second);
    const ClaudeTool kind = claudeToolFrom(name);
    const bool test = buddyIs(query, "kind", "test");
    if (it->second.finishedAt) {
        sessionLog_.tool(session, kind == ClaudeTool::build, false, test);
        return;
    }
    World& world = host_.world;
    if (!w) {
        // Without a worker the session's tree still grows with its work.
        if (kind == ClaudeTool::build)
            world.bonsaiGrow(it->second.project, BonsaiPart::leaf, 1);
        if (test)
            world.bonsaiGrow(it->second.project, BonsaiPart::fruit, 1);
        sessionLog_.tool(session, kind == ClaudeTool::build, false, test);
        it->second.lastEvent = host_.now();
        return;
    }
    const std::int64_t id = w->id;
    world.claudeTool(id, kind, test ? "Test" : name);
    if (test)
        world.claudeTestsPassed(id);
    const auto todos = buddyInteger(query, "todos");
    const auto doneCount = buddyInteger(query, "done");
    if (todos && doneCount && showsHookPlan(it->second, *w)) {
        world.claudePlan(id, *todos, *doneCount);
        if (w->job)
            it->second.hookPlan = std::pair(w->job->planTotal, w->job->planDone);
    }
    sessionLog_.tool(session, kind == ClaudeTool::build, false, test);
    it->second.lastEvent = host_.now();
}

// The agent may show its plan through the tool server as well as keep a task
// list the hooks count: the hooks' counts change only a board that shows
// nothing or what they put there, so a plan the agent gave the tool server
// is not overwritten by the next task event, and the two never take turns.
bool ClaudeBuddy::showsHookPlan(const Session& entry, const Creature& worker)
{
    if (!worker.job)
        return true;
    const std::pair shown(worker.job->planTotal, worker.job->planDone);
    return shown == std::pair<std::int64_t, std::int64_t>(0, 0) || shown == entry.hookPlan;
}

void ClaudeBuddy::closeLog(const std::string& session, std::optional<double> endedAt)
{
    if (const auto record = sessionLog_.end(session, endedAt))
        onSessionEnded(*record, host_.world.bonsaiBook[record->project]);
}

void ClaudeBuddy::tick()
{
    const double now = host_.now();
    // A snapshot: ending one session never skips or revisits another.
    std::vector<std::string> ids;
    for (const auto& [id, entry] : sessions_)
        ids.push_back(id);
    World& world = host_.world;
    bool heardWaiting = false;
    for (const std::string& id : ids) {
        auto it = sessions_.find(id);
        if (it == sessions_.end())
            continue;
        // An agent that ended as it should posted its last events before it
        // went, and a busy app may find it gone with them still unread: what
        // they say comes first (they may end the session themselves).
        if (agentGone(it->second) && !heardWaiting && host_.hearWaiting) {
            heardWaiting = true;
            host_.hearWaiting();
            it = sessions_.find(id);
            if (it == sessions_.end())
                continue;
        }
        const Session entry = it->second;
        Creature* w = worker(entry.creatureID);
        if (entry.creatureID && !w) {
            sessions_.erase(it);
            endTree(entry.project);
            closeLog(id);
            continue;
        }
        // A crashed or killed agent posts no end: its session ends as soon
        // as its process is found gone.
        if (agentGone(entry)) {
            onState(id, entry.project, std::nullopt);
            endSession(id, entry.lastHeard);
            continue;
        }
        if (w && entry.finishedAt && now - *entry.finishedAt > finishedLinger && w->job)
            world.endJob(w->id);
        if (now - entry.lastEvent > idleEnd) {
            if (w)
                world.endJob(w->id);
            sessions_.erase(id);
            endTree(entry.project);
            closeLog(id, entry.lastHeard);
            continue;
        }
        if (w && !entry.finishedAt && now - entry.lastHeard > quietTurn && w->job && !w->job->needsYou)
            world.claudeRest(w->id);
    }
    placeWaitingSessions();
}

void ClaudeBuddy::endAll()
{
    const auto all = std::exchange(sessions_, {});
    for (const auto& [id, entry] : all) {
        if (entry.creatureID)
            host_.world.endJob(*entry.creatureID);
        host_.world.bonsaiEnd(entry.project);
        closeLog(id);
    }
}
