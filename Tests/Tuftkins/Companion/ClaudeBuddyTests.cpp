#include "Companion/ClaudeBuddy.h"
#include "Defaults.h"
#include "Engine/World.h"
#include "Sensing/ProcessTree.h"
#include "Store/StoredKeys.h"
#include "TestWorld.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

// Process 4242 runs in pts/5 of a terminal whose front window is 7; the
// processes in `alive` live, with those start times.
class BuddyTerminals final : public TerminalLookup {
public:
    std::map<std::int32_t, std::uint64_t> alive{{4242, 100}};
    std::optional<std::uint64_t> startTime(std::int32_t pid) const override
    {
        const auto it = alive.find(pid);
        return it == alive.end() ? std::nullopt : std::optional(it->second);
    }
    std::optional<std::int64_t> frontWindow(std::int32_t pid) const override
    {
        return pid == 4242 ? std::optional<std::int64_t>(7) : std::nullopt;
    }
    std::optional<std::string> tty(std::int32_t pid) const override
    {
        return pid == 4242 ? std::optional<std::string>("pts/5") : std::nullopt;
    }
    std::optional<std::string> terminalApp(std::int32_t pid) const override
    {
        return pid == 4242 ? std::optional<std::string>("XTerm") : std::nullopt;
    }
};

struct BuddyBubble {
    std::string text;
    std::int64_t creature;
    double seconds;
    bool operator==(const BuddyBubble&) const = default;
};

struct BuddyDesk {
    World world{9};
    Defaults defaults;
    double now = 1'800'000'000;
    BuddyTerminals terminals;
    std::vector<BuddyBubble> bubbles;
    std::vector<SessionRecord> ended;
    std::vector<std::tuple<std::string, std::string, std::optional<TerrariumStatus::State>>> states;
    // Stands for the control port's posts not read yet.
    std::function<void()> hearWaiting = [] {};
    ClaudeBuddy buddy{ClaudeBuddyHost{world, defaults, [this] { return now; }, [] { return std::string("2026-01-15"); },
                                      terminals,
                                      [this](const std::string& t, std::int64_t id, double s) {
                                          bubbles.push_back({t, id, s});
                                      },
                                      [](const std::string&) {}, [this] { hearWaiting(); }}};

    explicit BuddyDesk(int creatures = 1)
    {
        world.setEnvironment({screen0}, {window(7, {300, 100, 400, 300}), window(8, {100, 500, 300, 200})},
                             {std::nullopt});
        world.wallClock = now;
        for (int i = 1; i <= creatures; ++i) {
            auto c = addIdleCreature(world, i, {100.0 + 200 * i, 0});
            c->groundOwner = -1;
            c->timer = 5;
        }
        buddy.onSessionEnded = [this](const SessionRecord& r, const std::optional<Bonsai>&) { ended.push_back(r); };
        buddy.onState = [this](const std::string& s, const std::string& p,
                               std::optional<TerrariumStatus::State> st) { states.emplace_back(s, p, st); };
    }

    ControlReply send(ControlQuery q) { return buddy.handle(q); }
    Creature& creature(std::optional<std::int64_t> id) { return *world.creature(id.value()); }
};

const ControlReply buddyAccepted{200, R"({"ok":true})"};

TEST(ClaudeBuddy, RepliesAreExact)
{
    const std::string badEvent =
        R"({"ok":false,"error":"event must be start, done, attention, end, tool, toolfail, helperdone or compact"})";
    BuddyDesk nobody(0);
    EXPECT_EQ(nobody.send({{"event", "start"}, {"session", "a"}}),
              (ControlReply{409, R"({"ok":false,"error":"no Tuftkins are out"})"}));
    EXPECT_TRUE(nobody.buddy.sessions().empty());
    // The thinking state was reported all the same.
    EXPECT_EQ(nobody.states.size(), 1u);

    BuddyDesk desk;
    EXPECT_EQ(desk.send({}), (ControlReply{400, badEvent}));
    EXPECT_EQ(desk.send({{"event", "Start"}}), (ControlReply{400, badEvent}));
    EXPECT_EQ(desk.send({{"event", "end"}, {"session", "unknown"}}), buddyAccepted);
    EXPECT_EQ(desk.send({{"event", "context"}, {"pct", "50"}}), buddyAccepted);
    EXPECT_EQ(desk.states.size(), 1u);  // only the "end"; 400s report nothing

    desk.defaults.set("claudeBuddy.enabled", "no");
    EXPECT_TRUE(desk.buddy.enabled());
    desk.defaults.set("claudeBuddy.enabled", false);
    EXPECT_EQ(desk.send({{"event", "start"}}), (ControlReply{200, R"({"ok":true,"buddy":"off"})"}));
    EXPECT_TRUE(desk.buddy.sessions().empty());
}

TEST(ClaudeBuddy, SessionAndProjectAreCleaned)
{
    const std::vector<std::pair<std::optional<std::string>, std::string>> sessions{
        {std::nullopt, "default"},
        {"ab/c d.e-f_9", "abcde-f9"},
        {"%2F..%20/", ""},
        {"caf%C3%A9-%E4%B8%80", "café-一"},
        {std::string(100, 'x'), std::string(64, 'x')},
    };
    for (const auto& [raw, clean] : sessions)
        EXPECT_EQ(ClaudeBuddy::cleanSession(raw), clean) << raw.value_or("(none)");

    EXPECT_EQ(ClaudeBuddy::cleanProject(std::nullopt), "Claude");
    EXPECT_EQ(ClaudeBuddy::cleanProject("%20%0A"), "Claude");
    EXPECT_EQ(ClaudeBuddy::cleanProject("my+app"), "my app");
    EXPECT_EQ(ClaudeBuddy::cleanProject(std::string(50, 'p')), std::string(40, 'p'));

    BuddyDesk desk;
    desk.send({{"event", "start"}, {"session", "s"}, {"project", std::string(50, 'p')}});
    desk.send({{"event", "done"}, {"session", "s"}, {"project", std::string(50, 'p')}});
    ASSERT_EQ(desk.bubbles.size(), 1u);
    EXPECT_EQ(desk.bubbles[0].text, std::string(40, 'p') + ": Claude is done ✓");
}

TEST(ClaudeBuddy, AWholeSessionIsActedLoggedAndAnnounced)
{
    BuddyDesk desk;
    ASSERT_EQ(desk.send({{"event", "start"}, {"session", "s1"}, {"project", "tuft"}, {"pid", "4242"}}),
              buddyAccepted);
    ASSERT_EQ(desk.buddy.sessions().count("s1"), 1u);
    const ClaudeBuddy::Session& entry = desk.buddy.sessions().at("s1");
    EXPECT_EQ(entry.tty, "pts/5");
    EXPECT_EQ(entry.app, "XTerm");
    Creature& worker = desk.creature(entry.creatureID);
    ASSERT_TRUE(worker.job);
    EXPECT_EQ(worker.job->windowID, 7);
    EXPECT_EQ(worker.job->label, "tuft");

    for (int i = 0; i < 10; ++i) {
        desk.now += 20;
        desk.send({{"event", "tool"}, {"session", "s1"}, {"tool", "Edit"}});
    }
    desk.send({{"event", "tool"}, {"session", "s1"}, {"tool", "Bash"}, {"kind", "test"}});
    EXPECT_EQ(worker.job->blocks, 10);
    EXPECT_EQ(worker.job->lastToolName, "Test");

    desk.now += 5;
    EXPECT_EQ(desk.send({{"event", "done"}, {"session", "s1"}, {"project", "tuft"}, {"summary", "All+green"}}), buddyAccepted);
    EXPECT_EQ(desk.bubbles, (std::vector<BuddyBubble>{{"tuft: Claude is done ✓", worker.id, 10}}));
    EXPECT_EQ(worker.job->phase, Job::Phase::finished);
    EXPECT_EQ(desk.buddy.creationLog().todaySummary(), "1 window box");

    desk.now += 100;
    EXPECT_EQ(desk.send({{"event", "end"}, {"session", "s1"}}), buddyAccepted);
    EXPECT_TRUE(desk.buddy.sessions().empty());
    EXPECT_EQ(worker.carrying, "lantern");
    ASSERT_EQ(desk.ended.size(), 1u);
    const SessionRecord& r = desk.ended[0];
    EXPECT_EQ(r.project, "tuft");
    // 305 s of session: minutes 0 to 5, the edits at 20 ... 200 s.
    ASSERT_EQ(r.minutes.size(), 6u);
    EXPECT_EQ(r.minutes[0].edits, 2);
    EXPECT_EQ(r.minutes[1].edits, 3);
    EXPECT_EQ(r.minutes[2].edits, 3);
    EXPECT_EQ(r.minutes[3].edits, 2);
    EXPECT_EQ(r.minutes[3].tools, 1);
    EXPECT_EQ(r.testsPassed, std::vector<std::int64_t>{3});
    EXPECT_EQ(r.tasks, std::vector<std::int64_t>{3});
    EXPECT_TRUE(r.worthRecapping(desk.now));
    EXPECT_EQ(desk.defaults.find(StoredKeys::sessions)->size(), 1u);
    EXPECT_EQ(std::get<2>(desk.states.back()), std::nullopt);
}

TEST(ClaudeBuddy, ASecondDoneWithoutANewRequestBetweenCountsNothing)
{
    BuddyDesk desk;
    desk.send({{"event", "start"}, {"session", "s"}, {"project", "p"}});
    const std::int64_t worker = desk.buddy.sessions().at("s").creatureID.value();
    desk.send({{"event", "done"}, {"session", "s"}, {"project", "p"}, {"summary", "First"}});
    desk.now += 1;
    const auto flags = desk.world.flags.size();
    const auto groveTasks = desk.world.grove->tasks;
    EXPECT_EQ(desk.send({{"event", "done"}, {"session", "s"}, {"project", "p"}, {"summary", "Second"}}),
              buddyAccepted);
    EXPECT_EQ(desk.world.flags.size(), flags);
    EXPECT_EQ(desk.world.grove->tasks, groveTasks);
    EXPECT_EQ(desk.bubbles.size(), 1u);
    EXPECT_EQ(desk.buddy.creationLog().todaySummary(), "1 window box");
    EXPECT_EQ(desk.world.summarySign(desk.creature(worker)), std::optional<std::string>("First"));

    // A new request finishes a task of its own.
    desk.now += 60;
    desk.send({{"event", "start"}, {"session", "s"}, {"project", "p"}});
    desk.send({{"event", "done"}, {"session", "s"}, {"project", "p"}});
    EXPECT_EQ(desk.buddy.creationLog().todaySummary(), "2 window boxes");
    desk.send({{"event", "end"}, {"session", "s"}});
    ASSERT_EQ(desk.ended.size(), 1u);
    EXPECT_EQ(desk.ended[0].tasks, (std::vector<std::int64_t>{0, 1}));
}

TEST(ClaudeBuddy, ToolPostsAfterDoneCountInTheTotalsButLeaveTheFinishedWorkerAlone)
{
    BuddyDesk desk;
    desk.send({{"event", "start"}, {"session", "s"}, {"project", "p"}});
    desk.send({{"event", "tool"}, {"session", "s"}, {"tool", "Edit"}});
    desk.send({{"event", "done"}, {"session", "s"}, {"project", "p"}});
    Creature& worker = desk.creature(desk.buddy.sessions().at("s").creatureID);
    const Job before = *worker.job;
    const auto states = desk.states.size();
    const double finishedAt = *desk.buddy.sessions().at("s").finishedAt;
    desk.world.drainClaudeEvents();

    desk.now += 2;
    desk.send({{"event", "tool"}, {"session", "s"}, {"tool", "Write"}});
    desk.send({{"event", "tool"}, {"session", "s"}, {"tool", "Bash"}, {"kind", "test"}, {"todos", "4"}, {"done", "1"}});
    desk.send({{"event", "toolfail"}, {"session", "s"}, {"tool", "Bash"}});

    ASSERT_TRUE(worker.job);
    EXPECT_EQ(worker.job->phase, Job::Phase::finished);
    EXPECT_EQ(worker.job->blocks, before.blocks);
    EXPECT_EQ(worker.job->lastToolName, "Edit");
    EXPECT_EQ(worker.job->planTotal, before.planTotal);
    EXPECT_EQ(worker.job->weather, before.weather);
    EXPECT_TRUE(desk.world.drainClaudeEvents().empty());
    // The status board still says done.
    EXPECT_EQ(desk.states.size(), states);
    EXPECT_EQ(desk.buddy.sessions().at("s").lastEvent, finishedAt);

    desk.send({{"event", "end"}, {"session", "s"}});
    ASSERT_EQ(desk.ended.size(), 1u);
    const SessionRecord& r = desk.ended[0];
    ASSERT_EQ(r.minutes.size(), 1u);
    EXPECT_EQ(r.minutes[0].edits, 2);
    EXPECT_EQ(r.minutes[0].fails, 1);
    EXPECT_EQ(r.testsPassed.size(), 1u);
}

TEST(ClaudeBuddy, APlanFromTheToolServerHoldsTheBoardAgainstTheHooksCounts)
{
    BuddyDesk desk;
    desk.send({{"event", "start"}, {"session", "s"}, {"project", "p"}});
    Creature& worker = desk.creature(desk.buddy.sessions().at("s").creatureID);
    desk.send({{"event", "tool"}, {"session", "s"}, {"tool", "TaskCreate"}, {"todos", "2"}, {"done", "0"}});
    EXPECT_EQ(worker.job->planTotal, 2);

    // A new request of the session: the hooks still keep their board.
    desk.send({{"event", "start"}, {"session", "s"}, {"project", "p"}});
    desk.send({{"event", "tool"}, {"session", "s"}, {"tool", "TaskUpdate"}, {"todos", "2"}, {"done", "1"}});
    EXPECT_EQ(worker.job->planDone, 1);

    // The agent shows its plan through the tool server, which puts it on the board.
    desk.world.claudePlan(worker.id, 5, 3);
    for (const char* done : {"2", "1"}) {
        desk.send({{"event", "tool"}, {"session", "s"}, {"tool", "TaskUpdate"}, {"todos", "2"}, {"done", done}});
        EXPECT_EQ(worker.job->planTotal, 5);
        EXPECT_EQ(worker.job->planDone, 3);
    }
}

TEST(ClaudeBuddy, TheHooksPlanFillsABoardTheToolServerLeftEmpty)
{
    BuddyDesk desk;
    desk.send({{"event", "start"}, {"session", "s"}, {"project", "p"}});
    Creature& worker = desk.creature(desk.buddy.sessions().at("s").creatureID);
    desk.world.claudePlan(worker.id, 3, 1);  // the tool server's
    desk.send({{"event", "tool"}, {"session", "s"}, {"tool", "TodoWrite"}, {"todos", "4"}, {"done", "0"}});
    EXPECT_EQ(worker.job->planTotal, 3);
}

TEST(ClaudeBuddy, TheWindowComesFromTheParameterOrThePid)
{
    const std::vector<std::pair<ControlQuery, std::optional<std::int64_t>>> cases{
        {{{"window", "8"}, {"pid", "4242"}}, 8},
        {{{"window", "eight"}, {"pid", "4242"}}, 7},
        {{{"pid", "99999999999"}}, std::nullopt},
        {{}, std::nullopt},
    };
    for (const auto& [extra, window] : cases) {
        BuddyDesk desk;
        ControlQuery q = extra;
        q["event"] = "start";
        ASSERT_EQ(desk.send(q), buddyAccepted);
        const auto& entry = desk.buddy.sessions().at("default");
        EXPECT_EQ(desk.creature(entry.creatureID).job->windowID, window) << nlohmann::json(extra).dump();
    }
}

TEST(ClaudeBuddy, ARepeatedStartKeepsTheWorkerAndClearsTheFinishedMark)
{
    BuddyDesk desk(3);
    desk.send({{"event", "start"}, {"session", "s"}, {"window", "7"}});
    const std::int64_t first = desk.buddy.sessions().at("s").creatureID.value();
    desk.send({{"event", "done"}, {"session", "s"}});
    ASSERT_TRUE(desk.buddy.sessions().at("s").finishedAt);
    desk.send({{"event", "start"}, {"session", "s"}, {"window", "8"}});
    EXPECT_EQ(desk.buddy.sessions().at("s").creatureID, first);
    EXPECT_FALSE(desk.buddy.sessions().at("s").finishedAt);
}

TEST(ClaudeBuddy, WaitingRightAfterDoneIsNotAnnouncedButStillCounted)
{
    BuddyDesk desk;
    desk.send({{"event", "start"}, {"session", "s"}, {"project", "p"}});
    desk.send({{"event", "done"}, {"session", "s"}, {"project", "p"}});
    desk.bubbles.clear();
    desk.now += 60;
    desk.send({{"event", "attention"}, {"session", "s"}, {"project", "p"}});
    EXPECT_TRUE(desk.bubbles.empty());
    desk.send({{"event", "attention"}, {"session", "s"}, {"project", "p"}, {"kind", "permission"}});
    ASSERT_EQ(desk.bubbles.size(), 1u);
    EXPECT_EQ(desk.bubbles[0].text, "p: Claude needs your OK");
    EXPECT_EQ(desk.bubbles[0].seconds, 12);
    desk.now += 61;
    desk.send({{"event", "attention"}, {"session", "s"}, {"project", "p"}});
    EXPECT_EQ(desk.bubbles.back().text, "p: Claude is waiting for you");
    desk.send({{"event", "end"}, {"session", "s"}});
    ASSERT_EQ(desk.ended.size(), 1u);
    EXPECT_EQ(desk.ended[0].attention, 3);
}

TEST(ClaudeBuddy, FailuresBringRainRainAndAStorm)
{
    BuddyDesk desk;
    desk.send({{"event", "start"}, {"session", "s"}});
    const std::int64_t id = desk.buddy.sessions().at("s").creatureID.value();
    desk.world.drainClaudeEvents();
    for (int i = 0; i < 3; ++i)
        desk.send({{"event", "toolfail"}, {"session", "s"}, {"tool", "Bash"}});
    std::vector<SessionWeather> weather;
    for (const ClaudeWorkEvent& e : desk.world.drainClaudeEvents())
        if (const auto* w = e.as<ClaudeWorkEvent::Weather>(); w && w->worker == id)
            weather.push_back(w->weather);
    EXPECT_EQ(weather, (std::vector<SessionWeather>{SessionWeather::rain, SessionWeather::rain, SessionWeather::storm}));
    desk.send({{"event", "end"}, {"session", "s"}});
    EXPECT_EQ(desk.ended.at(0).minutes.at(0).fails, 3);
}

TEST(ClaudeBuddy, TimersLetFinishedWorkersGoAndEndIdleOrOrphanedSessions)
{
    BuddyDesk desk(3);
    desk.send({{"event", "start"}, {"session", "done"}, {"window", "7"}});
    desk.send({{"event", "start"}, {"session", "busy"}, {"window", "8"}});
    desk.send({{"event", "start"}, {"session", "gone"}});
    const auto worker = [&](const char* s) { return desk.buddy.sessions().at(s).creatureID.value(); };
    const std::int64_t finished = worker("done"), gone = worker("gone");
    desk.send({{"event", "done"}, {"session", "done"}});
    std::erase_if(desk.world.creatures, [&](const auto& c) { return c->id == gone; });

    desk.now += 40;
    desk.buddy.tick();
    EXPECT_EQ(desk.buddy.sessions().count("gone"), 0u);
    EXPECT_TRUE(desk.creature(finished).job);  // not yet past 40 s
    desk.now += 1;
    desk.defaults.set("claudeBuddy.enabled", false);  // the timers run all the same
    desk.buddy.tick();
    EXPECT_FALSE(desk.creature(finished).job);
    EXPECT_EQ(desk.buddy.sessions().count("done"), 1u);

    desk.defaults.set("claudeBuddy.enabled", true);
    for (int i = 0; i < 3; ++i) {
        desk.now += 1800;
        desk.send({{"event", "tool"}, {"session", "busy"}, {"tool", "Read"}});
        desk.buddy.tick();
    }
    EXPECT_EQ(desk.buddy.sessions().count("busy"), 1u);
    EXPECT_EQ(desk.buddy.sessions().count("done"), 0u);  // idle since its done
    desk.now += 2701;
    desk.buddy.tick();
    EXPECT_TRUE(desk.buddy.sessions().empty());
    EXPECT_EQ(desk.ended.size(), 3u);
}

TEST(ClaudeBuddy, AnAgentThatDiedEndsItsSessionAtOnceLoggedUntilItsLastPost)
{
    // Killed, or killed and its id given to a new process: both are gone.
    for (const std::optional<std::uint64_t> after : {std::optional<std::uint64_t>(), std::optional<std::uint64_t>(999)}) {
        BuddyDesk desk;
        desk.terminals.alive[5000] = 300;
        desk.send({{"event", "start"}, {"session", "s"}, {"project", "p"}, {"pid", "4242"}, {"agent", "5000"}});
        const std::int64_t worker = desk.buddy.sessions().at("s").creatureID.value();
        desk.now += 8;
        desk.send({{"event", "tool"}, {"session", "s"}, {"tool", "Edit"}});
        desk.now += 2;
        desk.buddy.tick();
        ASSERT_EQ(desk.buddy.sessions().count("s"), 1u);

        if (after)
            desk.terminals.alive[5000] = *after;
        else
            desk.terminals.alive.erase(5000);
        desk.now += 1;
        desk.buddy.tick();
        EXPECT_TRUE(desk.buddy.sessions().empty());
        EXPECT_EQ(desk.creature(worker).carrying, "lantern");  // said goodbye, as at an end
        EXPECT_EQ(desk.states.back(), std::make_tuple(std::string("s"), std::string("p"),
                                                      std::optional<TerrariumStatus::State>()));
        ASSERT_EQ(desk.ended.size(), 1u);
        EXPECT_EQ(desk.ended[0].length(desk.now), 8);
        EXPECT_EQ(desk.ended[0].postcard(desk.now)->text, "a minute · 1 edit");
    }

    // Hooks that do not name the agent leave the session to its other endings.
    BuddyDesk older;
    older.send({{"event", "start"}, {"session", "s"}, {"pid", "4243"}});
    older.now += 1;
    older.buddy.tick();
    EXPECT_EQ(older.buddy.sessions().count("s"), 1u);
}

TEST(ClaudeBuddy, AnAgentFoundGoneIsHeardOutBeforeItsSessionEnds)
{
    // The agent posted its last tool call, its request's end and its
    // session's end, then exited, and the app found the exit before it read
    // those posts: they still count. Another agent, killed, posted nothing
    // more and ends at its last post as before. The posts waiting are read
    // once for both.
    BuddyDesk desk(2);
    desk.terminals.alive[5000] = 300;
    desk.terminals.alive[5001] = 301;
    for (const auto& [session, agent] : {std::pair("s", "5000"), std::pair("k", "5001")})
        desk.send({{"event", "start"}, {"session", session}, {"project", session}, {"pid", "4242"}, {"agent", agent}});
    desk.now += 5;
    desk.send({{"event", "tool"}, {"session", "k"}, {"tool", "Bash"}});
    const double killedHeard = desk.now;
    desk.now += 60;
    std::vector<ControlQuery> waiting{{{"event", "tool"}, {"session", "s"}, {"tool", "Write"}},
                                      {{"event", "done"}, {"session", "s"}, {"project", "s"}},
                                      {{"event", "end"}, {"session", "s"}, {"project", "s"}}};
    int heard = 0;
    desk.hearWaiting = [&] {
        ++heard;
        for (const ControlQuery& q : std::exchange(waiting, {}))
            desk.send(q);
    };
    desk.terminals.alive.erase(5000);
    desk.terminals.alive.erase(5001);
    desk.buddy.tick();

    EXPECT_EQ(heard, 1);
    EXPECT_TRUE(desk.buddy.sessions().empty());
    ASSERT_EQ(desk.ended.size(), 2u);
    const auto& finished = desk.ended[0].session == "s" ? desk.ended[0] : desk.ended[1];
    const auto& killed = desk.ended[0].session == "k" ? desk.ended[0] : desk.ended[1];
    const auto card = finished.postcard(desk.now);
    ASSERT_TRUE(card);
    EXPECT_EQ(card->text, "a minute · 1 edit · 1 task done");
    EXPECT_EQ(finished.ended, desk.now);
    EXPECT_TRUE(killed.tasks.empty());
    EXPECT_EQ(killed.ended, killedHeard);

    // With every agent alive nothing is read ahead of the event loop.
    BuddyDesk quiet;
    quiet.terminals.alive[5000] = 300;
    quiet.send({{"event", "start"}, {"session", "s"}, {"pid", "4242"}, {"agent", "5000"}});
    quiet.hearWaiting = [&heard] { ++heard; };
    quiet.buddy.tick();
    EXPECT_EQ(heard, 1);
}

TEST(ClaudeBuddy, ASessionEndedByTheIdleTimerEndsInItsRecordAtItsLastEvent)
{
    BuddyDesk desk;
    const double began = desk.now;
    desk.send({{"event", "start"}, {"session", "s"}, {"project", "p"}});
    desk.now += 10;
    desk.send({{"event", "tool"}, {"session", "s"}, {"tool", "Edit"}});
    desk.now += 5;
    desk.send({{"event", "attention"}, {"session", "s"}, {"kind", "permission"}});
    desk.now += ClaudeBuddy::idleEnd + 5;
    desk.buddy.tick();
    ASSERT_EQ(desk.ended.size(), 1u);
    EXPECT_EQ(desk.ended[0].ended, began + 15);
    EXPECT_EQ(desk.ended[0].postcard(desk.now)->text, "a minute · 1 edit");
}

TEST(ClaudeBuddy, TheWorkerOfATurnThatWentQuietRestsUntilTheAgentPostsAgain)
{
    BuddyDesk desk(2);
    desk.send({{"event", "start"}, {"session", "s"}, {"window", "7"}});
    desk.send({{"event", "tool"}, {"session", "s"}, {"tool", "Edit"}});
    Creature& worker = desk.creature(desk.buddy.sessions().at("s").creatureID);
    desk.now += ClaudeBuddy::quietTurn;
    desk.buddy.tick();
    EXPECT_FALSE(worker.job->resting);
    desk.now += 1;
    desk.buddy.tick();
    EXPECT_TRUE(worker.job->resting);
    EXPECT_EQ(worker.job->phase, Job::Phase::travel);  // still the session's, at its window

    // Whatever the agent does next wakes it: a tool, a failure, a request.
    const std::vector<ControlQuery> wakers{{{"event", "tool"}, {"session", "s"}, {"tool", "Read"}},
                                           {{"event", "toolfail"}, {"session", "s"}, {"tool", "Bash"}},
                                           {{"event", "start"}, {"session", "s"}, {"window", "7"}}};
    for (const ControlQuery& q : wakers) {
        desk.now += ClaudeBuddy::quietTurn + 1;
        desk.buddy.tick();
        ASSERT_TRUE(worker.job->resting);
        desk.send(q);
        EXPECT_FALSE(worker.job->resting) << q.at("event");
    }

    // Waiting for the user's OK, or done, is not a quiet turn.
    desk.send({{"event", "attention"}, {"session", "s"}, {"kind", "permission"}});
    desk.send({{"event", "start"}, {"session", "t"}, {"window", "8"}});
    desk.send({{"event", "done"}, {"session", "t"}});
    desk.now += ClaudeBuddy::quietTurn + 1;
    desk.buddy.tick();
    EXPECT_FALSE(worker.job->resting);
    const Creature& finished = desk.creature(desk.buddy.sessions().at("t").creatureID);
    EXPECT_FALSE(finished.job && finished.job->resting);
}

TEST(ClaudeBuddy, TheAgentsBackgroundCopyOfASessionGetsNoWorker)
{
    const struct {
        ControlQuery start;
        bool worker;
    } cases[] = {
        // Forked into the agent's daemon, which has no terminal.
        {{{"source", "fork"}, {"pid", "6000"}, {"agent", "6001"}}, false},
        {{{"source", "fork"}, {"pid", "6000"}}, false},
        {{{"source", "fork"}}, false},
        // A fork in a terminal, and sessions of every other start, work as ever.
        {{{"source", "fork"}, {"pid", "6000"}, {"agent", "4242"}}, true},
        {{{"source", "fork"}, {"pid", "4242"}}, true},
        {{{"source", "startup"}, {"pid", "6000"}, {"agent", "6001"}}, true},
        {{{"pid", "6000"}}, true},
    };
    for (const auto& c : cases) {
        BuddyDesk desk;
        ControlQuery q = c.start;
        q["event"] = "start";
        q["session"] = "bg";
        EXPECT_EQ(desk.send(q), buddyAccepted);
        EXPECT_EQ(desk.buddy.sessions().count("bg"), c.worker ? 1u : 0u) << nlohmann::json(c.start).dump();
        EXPECT_EQ(desk.states.size(), c.worker ? 1u : 0u);
        EXPECT_EQ(desk.buddy.sessionLog().active("bg") != nullptr, c.worker);
        EXPECT_EQ(desk.world.creatures.front()->job.has_value(), c.worker);
    }
}

TEST(ClaudeBuddy, AResumedSessionContinuesItsRecord)
{
    BuddyDesk desk;
    const double began = desk.now;
    desk.send({{"event", "start"}, {"session", "s"}, {"project", "p"}});
    desk.send({{"event", "tool"}, {"session", "s"}, {"tool", "Edit"}});
    desk.now += 100;
    desk.send({{"event", "done"}, {"session", "s"}, {"project", "p"}});
    desk.send({{"event", "end"}, {"session", "s"}});

    // "--continue" a while later: the same session starts again.
    desk.now += 1000;
    desk.send({{"event", "start"}, {"session", "s"}, {"project", "p"}});
    desk.now += 50;
    desk.send({{"event", "tool"}, {"session", "s"}, {"tool", "Edit"}});
    desk.send({{"event", "done"}, {"session", "s"}, {"project", "p"}});
    desk.send({{"event", "end"}, {"session", "s"}});

    ASSERT_EQ(desk.ended.size(), 2u);
    const SessionRecord& whole = desk.ended[1];
    EXPECT_EQ(whole.started, began);
    EXPECT_EQ(whole.length(desk.now), 150);
    EXPECT_EQ(whole.tasks.size(), 2u);
    EXPECT_EQ(whole.postcard(desk.now)->text, "3 min · 2 edits · 2 tasks done");
    EXPECT_EQ(desk.buddy.sessionLog().recent(), std::vector<SessionRecord>{whole});
}

TEST(ClaudeBuddy, TheWorkerOfAnAgentIsFoundByItsProcess)
{
    BuddyDesk desk(2);
    desk.terminals.alive[5001] = 1;
    desk.terminals.alive[5002] = 2;
    desk.send({{"event", "start"}, {"session", "a"}, {"project", "p"}, {"agent", "5001"}, {"window", "7"}});
    desk.send({{"event", "start"}, {"session", "b"}, {"project", "p"}, {"agent", "5002"}, {"window", "8"}});
    const auto workerOf = [&](std::int32_t agent) -> std::optional<std::int64_t> {
        const auto found = desk.buddy.sessionOfAgent(agent);
        return found ? found->worker : std::nullopt;
    };
    EXPECT_EQ(workerOf(5001), desk.buddy.sessions().at("a").creatureID);
    EXPECT_EQ(workerOf(5002), desk.buddy.sessions().at("b").creatureID);
    EXPECT_NE(workerOf(5001), workerOf(5002));
    EXPECT_EQ(desk.buddy.sessionOfAgent(5003), std::nullopt);
    EXPECT_EQ(desk.buddy.sessionOfAgent(5001)->project, "p");
}

TEST(ClaudeBuddy, ShowcaseSessionsAreActedButNeverLogged)
{
    BuddyDesk desk;
    desk.send({{"event", "start"}, {"session", "showcase-1"}});
    EXPECT_TRUE(desk.creature(desk.buddy.sessions().at("showcase-1").creatureID).job);
    desk.send({{"event", "tool"}, {"session", "showcase-1"}, {"tool", "Edit"}});
    desk.send({{"event", "end"}, {"session", "showcase-1"}});
    EXPECT_TRUE(desk.ended.empty());
    EXPECT_FALSE(desk.defaults.find(StoredKeys::sessions));
}

// The demo plays when the user asks for it, with the help switched off as
// with it on; a real session then gets no worker. Nothing of it counts as
// the user's Claude work.
TEST(ClaudeBuddy, TheDemoPlaysWithTheHelpOffAndItsTaskIsNotTheUsers)
{
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on);
        BuddyDesk desk(2);
        desk.defaults.set("claudeBuddy.enabled", on);
        desk.send({{"event", "start"}, {"session", "showcase-1"}, {"project", "demo"}, {"window", "7"}});
        ASSERT_EQ(desk.buddy.sessions().count("showcase-1"), 1u);
        const std::optional<std::int64_t> shown = desk.buddy.sessions().at("showcase-1").creatureID;
        ASSERT_TRUE(shown.has_value()) << "the demo has no worker";
        const std::int64_t worker = *shown;
        desk.send({{"event", "done"}, {"session", "showcase-1"}, {"project", "demo"}});
        EXPECT_EQ(desk.creature(worker).job->phase, Job::Phase::finished);
        EXPECT_EQ(desk.buddy.creationLog().todaySummary(), std::nullopt);
        EXPECT_FALSE(desk.defaults.contains("creations.v1"));
        desk.send({{"event", "start"}, {"session", "real"}, {"project", "p"}, {"window", "8"}});
        EXPECT_EQ(desk.buddy.sessions().count("real"), on ? 1u : 0u);
    }
}

TEST(ClaudeBuddy, SwitchingOffEndsEverySessionWithoutGoodbyes)
{
    BuddyDesk desk(2);
    desk.send({{"event", "start"}, {"session", "a"}, {"project", "pa"}, {"window", "7"}});
    desk.send({{"event", "start"}, {"session", "b"}, {"project", "pb"}, {"window", "8"}});
    const auto states = desk.states.size();
    desk.buddy.endAll();
    EXPECT_TRUE(desk.buddy.sessions().empty());
    EXPECT_EQ(desk.ended.size(), 2u);
    EXPECT_EQ(desk.states.size(), states);
    for (const auto& c : desk.world.creatures) {
        EXPECT_FALSE(c->job && c->job->phase != Job::Phase::leaving);
        EXPECT_NE(c->carrying, "lantern");
    }
}

}  // namespace

TEST(ClaudeBuddy, AFinishedSessionKeepsItsWorkerFromTheNextSession)
{
    BuddyDesk desk(2);
    desk.send({{"event", "start"}, {"session", "a"}, {"project", "pa"}, {"window", "7"}});
    const std::int64_t first = desk.buddy.sessions().at("a").creatureID.value();
    desk.send({{"event", "done"}, {"session", "a"}});
    desk.now += 41;
    desk.buddy.tick();
    ASSERT_FALSE(desk.creature(first).job);  // let go, but still the session's

    desk.now += 1;
    desk.send({{"event", "start"}, {"session", "b"}, {"project", "pb"}, {"window", "7"}});
    const std::int64_t second = desk.buddy.sessions().at("b").creatureID.value();
    EXPECT_NE(second, first);
    for (int i = 0; i < 3; ++i) {
        desk.now += 1;
        desk.buddy.tick();
    }
    ASSERT_TRUE(desk.creature(second).job);
    EXPECT_EQ(desk.creature(second).job->label, std::optional<std::string>("pb"));
}

// A session at work with a prompt typed and an edit made, at window 7.
void buddyAtWork(BuddyDesk& desk, const std::string& session)
{
    desk.send({{"event", "start"}, {"session", session}, {"project", "p" + session}, {"window", "7"}});
    desk.send({{"event", "tool"}, {"session", session}, {"tool", "Edit"}});
}

std::int64_t buddyBranchEdits(BuddyDesk& desk, const std::string& project)
{
    const auto& tree = desk.world.bonsaiBook.trees.at(static_cast<std::size_t>(*desk.world.bonsaiBook.index(project)));
    std::int64_t edits = 0;
    for (const BonsaiBranch& b : tree.branches)
        edits += b.edits;
    return edits;
}

TEST(ClaudeBuddy, MoreSessionsThanCreaturesNeverTakeTheWorkerOfASessionAtWork)
{
    BuddyDesk desk(3);
    for (const char* s : {"a", "b", "c"})
        buddyAtWork(desk, s);
    std::map<std::string, std::int64_t> workers;
    for (const char* s : {"a", "b", "c"})
        workers[s] = desk.buddy.sessions().at(s).creatureID.value();

    // A fourth session finds every worker at work: it goes on without one,
    // and keeps its record and its tree's count.
    buddyAtWork(desk, "d");
    EXPECT_EQ(desk.buddy.sessions().at("d").creatureID, std::nullopt);
    for (const auto& [s, id] : workers) {
        EXPECT_EQ(desk.buddy.sessions().at(s).creatureID, id) << s;
        EXPECT_EQ(desk.creature(id).job->label, std::optional<std::string>("p" + s)) << s;
    }
    EXPECT_TRUE(desk.ended.empty());
    desk.send({{"event", "tool"}, {"session", "d"}, {"tool", "Write"}});
    EXPECT_EQ(buddyBranchEdits(desk, "pd"), 2);

    // The first worker set free goes to it.
    desk.send({{"event", "done"}, {"session", "a"}, {"project", "pa"}});
    desk.now += 1;
    desk.buddy.tick();
    EXPECT_EQ(desk.buddy.sessions().at("d").creatureID, workers["a"]);
    EXPECT_EQ(desk.creature(workers["a"]).job->label, std::optional<std::string>("pd"));
    EXPECT_EQ(desk.buddy.sessions().at("a").creatureID, std::nullopt);

    // The finished session without its worker asks again, with b, c and d at work.
    buddyAtWork(desk, "a");
    EXPECT_EQ(desk.buddy.sessions().at("a").creatureID, std::nullopt);
    desk.send({{"event", "done"}, {"session", "a"}, {"project", "pa"}});
    desk.send({{"event", "done"}, {"session", "d"}, {"project", "pd"}});
    desk.send({{"event", "end"}, {"session", "a"}});
    desk.send({{"event", "end"}, {"session", "d"}});
    ASSERT_EQ(desk.ended.size(), 2u);
    for (const SessionRecord& r : desk.ended) {
        EXPECT_EQ(r.tasks.size(), r.session == "a" ? 2u : 1u) << r.session;
        std::int64_t edits = 0;
        for (const auto& m : r.minutes)
            edits += m.edits;
        EXPECT_EQ(edits, 2) << r.session;
    }
    for (const char* p : {"pa", "pd"})
        EXPECT_EQ(desk.world.bonsaiBook.trees.at(static_cast<std::size_t>(*desk.world.bonsaiBook.index(p))).sessions,
                  1)
            << p;
}

TEST(ClaudeBuddy, WithEveryCreatureTakenANewSessionTakesTheWorkerOfOneNotAtWork)
{
    const struct {
        const char* what;
        std::vector<ControlQuery> first;
        double later;
        bool yields;
    } cases[] = {
        {"at work", {{{"event", "start"}}, {{"event", "tool"}, {"tool", "Edit"}}}, 60, false},
        {"finished", {{{"event", "start"}}, {{"event", "done"}}}, 0, true},
        {"quiet", {{{"event", "start"}}, {{"event", "tool"}, {"tool", "Edit"}}}, ClaudeBuddy::quietTurn + 1, true},
        {"opened, no request yet", {{{"event", "start"}, {"source", "startup"}}}, 0, true},
    };
    for (const auto& c : cases) {
        BuddyDesk desk(1);
        for (ControlQuery q : c.first) {
            q["session"] = "a";
            q["window"] = "7";
            desk.send(q);
        }
        const std::int64_t worker = desk.buddy.sessions().at("a").creatureID.value();
        desk.now += c.later;
        desk.send({{"event", "start"}, {"session", "b"}, {"project", "pb"}, {"window", "8"}});
        EXPECT_EQ(desk.buddy.sessions().at("b").creatureID,
                  c.yields ? std::optional(worker) : std::nullopt)
            << c.what;
        EXPECT_EQ(desk.buddy.sessions().at("a").creatureID,
                  c.yields ? std::nullopt : std::optional(worker))
            << c.what;
        EXPECT_EQ(desk.creature(worker).job->windowID, c.yields ? 8 : 7) << c.what;
        // The session that gave its worker up lives on, its record open.
        EXPECT_TRUE(desk.ended.empty()) << c.what;
        EXPECT_NE(desk.buddy.sessionLog().active("a"), nullptr) << c.what;
    }
}

TEST(ClaudeBuddy, AnOpenedSessionWaitsRestingUntilTheFirstRequest)
{
    BuddyDesk desk;
    desk.send({{"event", "start"}, {"session", "s"}, {"source", "startup"}, {"window", "7"}});
    Creature& worker = desk.creature(desk.buddy.sessions().at("s").creatureID);
    ASSERT_TRUE(worker.job);
    EXPECT_TRUE(worker.job->resting);
    EXPECT_FALSE(desk.buddy.atWork(desk.buddy.sessions().at("s"), desk.now));
    desk.send({{"event", "start"}, {"session", "s"}, {"window", "7"}});
    EXPECT_FALSE(worker.job->resting);
    EXPECT_TRUE(desk.buddy.atWork(desk.buddy.sessions().at("s"), desk.now));
    // A compaction in the middle of a request keeps it at work.
    desk.send({{"event", "start"}, {"session", "s"}, {"source", "compact"}, {"window", "7"}});
    EXPECT_FALSE(worker.job->resting);
}

TEST(ClaudeBuddy, TheTurnABackgroundReportStartsIsShownButCountsNoSecondRequest)
{
    for (const double later : {5.0, ClaudeBuddy::finishedLinger + 2}) {
        BuddyDesk desk;
        desk.send({{"event", "start"}, {"session", "s"}, {"project", "p"}, {"window", "7"}});
        desk.send({{"event", "tool"}, {"session", "s"}, {"tool", "Edit"}});
        desk.send({{"event", "done"}, {"session", "s"}, {"project", "p"}});
        Creature& worker = desk.creature(desk.buddy.sessions().at("s").creatureID);
        const std::int64_t blooms = desk.world.bonsaiBook.trees.at(0).branches.at(0).blooms;
        desk.now += later;
        desk.buddy.tick();

        // The failed test run's report: the agent works on it.
        desk.send({{"event", "start"}, {"session", "s"}, {"project", "p"}, {"window", "7"}, {"turn", "report"}});
        ASSERT_TRUE(worker.job) << later;
        EXPECT_NE(worker.job->phase, Job::Phase::finished) << later;
        desk.world.drainClaudeEvents();
        desk.send({{"event", "toolfail"}, {"session", "s"}, {"tool", "Bash"}, {"kind", "test"}});
        EXPECT_EQ(worker.job->weather, SessionWeather::storm) << later;
        desk.send({{"event", "tool"}, {"session", "s"}, {"tool", "Edit"}});
        EXPECT_EQ(worker.job->blocks, later < ClaudeBuddy::finishedLinger ? 2 : 1) << later;

        // Its Stop rests the worker; the request was counted at its own end.
        desk.send({{"event", "done"}, {"session", "s"}, {"project", "p"}});
        EXPECT_TRUE(worker.job->resting) << later;
        desk.now += ClaudeBuddy::finishedLinger + 1;
        desk.buddy.tick();
        EXPECT_FALSE(worker.job) << later;
        desk.send({{"event", "end"}, {"session", "s"}});
        ASSERT_EQ(desk.ended.size(), 1u);
        EXPECT_EQ(desk.ended[0].tasks.size(), 1u) << later;
        EXPECT_EQ(desk.ended[0].testsFailed.size(), 1u) << later;
        EXPECT_EQ(desk.world.bonsaiBook.trees.at(0).branches.at(0).blooms, blooms) << later;
        EXPECT_EQ(desk.world.bonsaiBook.trees.at(0).sessions, 1) << later;
        EXPECT_EQ(desk.buddy.creationLog().days().at("2026-01-15").at("garden"), 1) << later;
    }
}

TEST(ClaudeBuddy, AResumedConversationIsNoNewSessionOnItsTree)
{
    BuddyDesk desk;
    const auto sessions = [&] {
        return desk.world.bonsaiBook.trees.at(static_cast<std::size_t>(*desk.world.bonsaiBook.index("p"))).sessions;
    };
    desk.send({{"event", "start"}, {"session", "s"}, {"project", "p"}, {"source", "startup"}});
    desk.send({{"event", "start"}, {"session", "s"}, {"project", "p"}});
    desk.send({{"event", "end"}, {"session", "s"}});
    // Continued while its record is kept.
    desk.send({{"event", "start"}, {"session", "s"}, {"project", "p"}, {"source", "resume"}});
    desk.send({{"event", "end"}, {"session", "s"}});
    EXPECT_EQ(sessions(), 1);
    // Resumed once thirty later sessions pushed its record out of the log.
    for (int i = 0; i < 30; ++i) {
        desk.send({{"event", "start"}, {"session", "o" + std::to_string(i)}, {"project", "q"}});
        desk.send({{"event", "end"}, {"session", "o" + std::to_string(i)}});
    }
    desk.send({{"event", "start"}, {"session", "s"}, {"project", "p"}, {"source", "resume"}});
    desk.send({{"event", "start"}, {"session", "s"}, {"project", "p"}});
    EXPECT_EQ(sessions(), 1);
    desk.send({{"event", "start"}, {"session", "t"}, {"project", "p"}, {"source", "startup"}});
    EXPECT_EQ(sessions(), 2);
}

TEST(ClaudeBuddy, EventsPostedWhileTheAppWasStoppedAreLoggedWhenTheyHappened)
{
    BuddyDesk desk;
    const double woke = desk.now;
    const auto at = [&](double ago) { return std::to_string(static_cast<std::int64_t>(woke - ago)); };
    desk.send({{"event", "start"}, {"session", "s"}, {"project", "p"}, {"at", at(300)}});
    desk.send({{"event", "tool"}, {"session", "s"}, {"tool", "Edit"}, {"at", at(200)}});
    desk.send({{"event", "done"}, {"session", "s"}, {"project", "p"}, {"at", at(100)}});
    // A time from the future, or from before any session could be, is not believed.
    desk.send({{"event", "tool"}, {"session", "s"}, {"tool", "Edit"}, {"at", at(-500)}});
    desk.send({{"event", "end"}, {"session", "s"}, {"at", at(50)}});
    ASSERT_EQ(desk.ended.size(), 1u);
    const SessionRecord& r = desk.ended[0];
    EXPECT_EQ(r.started, woke - 300);
    EXPECT_EQ(r.ended, woke - 50);
    EXPECT_EQ(r.tasks, std::vector<std::int64_t>{3});
    EXPECT_EQ(r.minutes.at(1).edits, 1);
    EXPECT_EQ(r.minutes.at(5).edits, 1);

    BuddyDesk wild;
    wild.send({{"event", "start"}, {"session", "s"}, {"at", std::to_string(wild.now - ClaudeBuddy::idleEnd - 1)}});
    wild.send({{"event", "end"}, {"session", "s"}});
    EXPECT_EQ(wild.ended.at(0).started, wild.now);
}
