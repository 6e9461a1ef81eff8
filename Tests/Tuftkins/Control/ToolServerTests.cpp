#include "Control/ControlDispatcher.h"
#include "Control/ToolServer.h"
#include "FakeControlHost.h"
#include "TestWorld.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace {

struct ToolDesk {
    FakeControlHost host;

    ControlReply ask(const ControlQuery& query) { return ToolServer::handle(host, query); }

    Creature& out(std::int64_t id, double x = 200)
    {
        auto c = addIdleCreature(host.model, id, {x, 0});
        c->groundOwner = -1;
        return *c;
    }
    // A coding worker of the project.
    Creature& coding(std::int64_t id, const std::optional<std::string>& project)
    {
        Creature& c = out(id, 100.0 * static_cast<double>(id));
        c.job = Job(Craft::garden, Job::Kind::claude, std::nullopt, 1, 0);
        c.job->label = project;
        return c;
    }
};

const std::string nothingToSay = R"({"ok":false,"error":"nothing to say, or no Tuftkins out"})";
const std::string noPlan =
    R"x({"ok":false,"error":"no Claude session Tuftkin for this project right now (the plan shows on its terminal)"})x";

TEST(ToolServer, RepliesAreExactWithNobodyOut)
{
    const struct {
        ControlQuery query;
        ControlReply reply;
    } cases[] = {
        {{{"action", "status"}}, {200, R"({"ok":true,"tuftkins":[],"moss_minutes":0})"}},
        {{{"action", "dance"}}, {400, R"({"ok":false,"error":"unknown action"})"}},
        {{}, {400, R"({"ok":false,"error":"unknown action"})"}},
        {{{"action", "say"}, {"text", "hi"}}, {400, nothingToSay}},
        {{{"action", "plan"}, {"project", "p"}, {"total", "3"}, {"done", "1"}}, {409, noPlan}},
        {{{"action", "request_review"}}, {409, R"({"ok":false,"error":"no Tuftkins out"})"}},
        {{{"action", "celebrate"}}, {200, R"({"ok":true})"}},
    };
    for (const auto& c : cases) {
        ToolDesk desk;
        EXPECT_EQ(desk.ask(c.query), c.reply);
        // Every request raises the frame rate, refused ones too.
        EXPECT_EQ(desk.host.rates, std::vector<double>{60});
        EXPECT_TRUE(desk.host.bubbles.empty());
    }
}

TEST(ToolServer, StatusTellsWhatEachCreatureDoes)
{
    ToolDesk desk;
    desk.host.model.mossMinutes = 12.9;
    desk.coding(1, "tuftkins");
    desk.coding(2, std::nullopt);
    desk.out(3).activity = Activity::yawn;
    desk.out(4).activity = Activity::dance;
    const ControlReply reply = desk.ask({{"action", "status"}});
    const std::string name = desk.host.model.creatures.front()->species.name;
    const auto entry = [&](const std::string& doing) {
        return R"({"name":")" + name + R"(","doing":")" + doing + R"("})";
    };
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body, R"({"ok":true,"tuftkins":[)" + entry("helping Claude on tuftkins") + "," +
                              entry("helping Claude on a project") + "," + entry("asleep") + "," + entry("dance") +
                              R"(],"moss_minutes":12})");
}

TEST(ToolServer, TheProjectsWorkerSpeaksElseAnyCodingWorkerElseTheFirstOut)
{
    ToolDesk desk;
    desk.out(1);
    desk.coding(2, "other");
    desk.coding(3, "my proj");
    desk.ask({{"action", "say"}, {"project", "my+proj"}, {"text", "hello"}});
    desk.ask({{"action", "say"}, {"project", "my%20proj"}, {"text", "hello"}});
    desk.ask({{"action", "say"}, {"project", "unknown"}, {"text", "hello"}});
    ASSERT_EQ(desk.host.bubbles.size(), 3u);
    EXPECT_EQ(desk.host.bubbles[0].creature, 3);
    EXPECT_EQ(desk.host.bubbles[1].creature, 3);
    EXPECT_EQ(desk.host.bubbles[2].creature, 2);

    ToolDesk plain;
    plain.out(5);
    const ControlReply said = plain.ask({{"action", "say"}, {"text", "hi"}});
    EXPECT_EQ(said, (ControlReply{200, R"({"ok":true,"tuftkin":")" +
                                           plain.host.model.creatures.front()->species.name + R"("})"}));
    ASSERT_EQ(plain.host.bubbles.size(), 1u);
    EXPECT_EQ(plain.host.bubbles[0].seconds, 6);
}

TEST(ToolServer, TwoSessionsInOneProjectEachReachTheirOwnWorkerByTheirAgent)
{
    ToolDesk desk;
    desk.coding(1, "proj");
    Creature& second = desk.coding(2, "proj");
    desk.host.agentSessions = {{501, {1, "proj"}}, {502, {2, "proj"}}};
    const std::vector<std::pair<ControlQuery, std::int64_t>> cases{
        {{{"agent", "502"}}, 2},
        {{{"agent", "501"}}, 1},
        // No live session of that agent, a broken number, or an older tool
        // server that names none: the project's worker.
        {{{"agent", "777"}}, 1},
        {{{"agent", "5o2"}}, 1},
        {{{"agent", "-502"}}, 1},
        {{}, 1},
    };
    for (const auto& [extra, creature] : cases) {
        ControlQuery q = extra;
        q["action"] = "say";
        q["project"] = "proj";
        q["text"] = "hi";
        desk.ask(q);
        EXPECT_EQ(desk.host.bubbles.back().creature, creature) << nlohmann::json(extra).dump();
    }
    EXPECT_EQ(desk.ask({{"action", "plan"}, {"project", "proj"}, {"agent", "502"}, {"total", "4"}, {"done", "1"}}),
              (ControlReply{200, R"({"ok":true})"}));
    EXPECT_EQ(second.job->planTotal, 4);
    EXPECT_EQ(desk.host.model.creature(1)->job->planTotal, 0);
}

TEST(ToolServer, ASessionWithoutAWorkerNeverReachesAnotherProjectsWorker)
{
    ToolDesk desk;
    desk.coding(1, "other");
    desk.host.agentSessions = {{501, {std::nullopt, "mine"}}};
    const ControlQuery say{{"action", "say"}, {"project", "mine"}, {"agent", "501"}, {"text", "hi"}};
    EXPECT_EQ(desk.ask(say).status, 400);
    EXPECT_EQ(desk.ask({{"action", "plan"}, {"project", "mine"}, {"agent", "501"}, {"total", "4"}, {"done", "1"}})
                  .status,
              409);
    EXPECT_EQ(desk.host.model.creature(1)->job->planTotal, 0);
    EXPECT_TRUE(desk.host.bubbles.empty());

    // A creature that works for nobody answers for it; so does a worker of
    // its own project, first.
    desk.out(2);
    desk.ask(say);
    ASSERT_EQ(desk.host.bubbles.size(), 1u);
    EXPECT_EQ(desk.host.bubbles.back().creature, 2);
    desk.coding(3, "mine");
    desk.ask(say);
    EXPECT_EQ(desk.host.bubbles.back().creature, 3);
}

TEST(ToolServer, ABrokenEscapeInTheProjectIsComparedRaw)
{
    ToolDesk desk;
    desk.coding(1, "a");
    desk.coding(2, "100%+x");
    desk.ask({{"action", "request_review"}, {"project", "100%+x"}});
    ASSERT_EQ(desk.host.bubbles.size(), 1u);
    EXPECT_EQ(desk.host.bubbles[0].creature, 2);
    EXPECT_EQ(desk.host.bubbles[0].text, "Come take a look?");
    EXPECT_EQ(desk.host.bubbles[0].seconds, 10);
}

TEST(ToolServer, WordsAreCleanedAndCutToEightyCharacters)
{
    ToolDesk desk;
    desk.coding(1, "p");
    desk.ask({{"action", "say"}, {"text", std::string(100, 'w')}});
    ASSERT_EQ(desk.host.bubbles.size(), 1u);
    EXPECT_EQ(desk.host.bubbles[0].text, std::string(80, 'w'));
    // Every text from the agent goes through the bubble rule first.
    EXPECT_EQ(desk.host.spoken, std::vector<std::string>{std::string(100, 'w')});
    // The first of text, message, reason and current that is there.
    desk.ask({{"action", "celebrate"}, {"reason", "r"}, {"message", "m"}});
    EXPECT_EQ(desk.host.bubbles.back().text, "🎉 m");
    EXPECT_EQ(desk.host.bubbles.back().seconds, 4);
}

TEST(ToolServer, CelebrateSparklesAtTheWorkersHead)
{
    ToolDesk desk;
    Creature& w = desk.coding(1, "p");
    EXPECT_EQ(desk.ask({{"action", "celebrate"}, {"project", "p"}}), (ControlReply{200, R"({"ok":true})"}));
    ASSERT_EQ(desk.host.sparkles.size(), 1u);
    EXPECT_EQ(desk.host.sparkles[0], (Vec2{w.pos.x, w.pos.y + w.species.pointSize().y}));
    EXPECT_EQ(desk.host.bubbles.back().text, "🎉");
}

TEST(ToolServer, APlanNeedsACodingWorkerAndWholeNumbers)
{
    ToolDesk desk;
    desk.out(1);  // not coding: refused
    EXPECT_EQ(desk.ask({{"action", "plan"}, {"total", "3"}, {"done", "1"}}), (ControlReply{409, noPlan}));

    ToolDesk coding;
    coding.coding(1, "p");
    EXPECT_EQ(coding.ask({{"action", "plan"}, {"total", "3"}, {"done", "1.5"}, {"text", "x"}}),
              (ControlReply{409, noPlan}));
    EXPECT_TRUE(coding.host.bubbles.empty());
    EXPECT_EQ(coding.ask({{"action", "plan"}, {"total", "3"}, {"done", "1"}, {"current", "Tests"}}),
              (ControlReply{200, R"({"ok":true})"}));
    ASSERT_EQ(coding.host.bubbles.size(), 1u);
    EXPECT_EQ(coding.host.bubbles[0].text, "Next: Tests");
}

TEST(ToolServer, TheDispatcherRoutesMcpForAnyMethod)
{
    FakeControlHost host;
    ControlDispatcher dispatcher(host);
    EXPECT_EQ(dispatcher.handleControl("GET", "/mcp", {{"action", "x"}}), host.mcpReply);
}

TEST(RecapCommand, AFreshProfileHasNoSessionAndTheSampleIsAlwaysOfTuftkins)
{
    FakeControlHost host;
    ControlDispatcher dispatcher(host);
    EXPECT_EQ(dispatcher.handleControl("POST", "recap", {}),
              (ControlReply{404, R"x({"ok":false,"error":"no finished Claude sessions yet (try tuftkin 'recap?sample=1')"})x"}));
    EXPECT_TRUE(host.recaps.empty());

    const ControlReply sample = dispatcher.handleControl("POST", "recap", {{"sample", "1"}, {"project", "other"}});
    EXPECT_EQ(sample, (ControlReply{200, R"({"ok":true,"path":"/home/u/Pictures/Tuftkins/Sessions/Session p.png"})"}));
    ASSERT_EQ(host.recaps.size(), 1u);
    EXPECT_EQ(host.recaps[0].record.project, "Tuftkins");
    EXPECT_TRUE(host.recaps[0].copy);
    EXPECT_TRUE(host.recaps[0].after);
}

TEST(RecapCommand, TheLatestSessionOfTheProjectWithItsTreeOrTheFailure)
{
    FakeControlHost host;
    ControlDispatcher dispatcher(host);
    SessionRecord a;
    a.project = "alpha beta";
    a.session = "1";
    SessionRecord b;
    b.project = "gamma";
    b.session = "2";
    host.sessions = {a, b};
    host.model.bonsaiStart("alpha beta", "1", std::nullopt, std::nullopt, std::nullopt, std::nullopt);

    dispatcher.handleControl("POST", "recap", {{"project", "alpha+beta"}});
    ASSERT_EQ(host.recaps.size(), 1u);
    EXPECT_EQ(host.recaps[0].record.session, "1");
    EXPECT_TRUE(host.recaps[0].after);
    dispatcher.handleControl("POST", "recap", {});
    EXPECT_EQ(host.recaps.back().record.session, "2");
    EXPECT_FALSE(host.recaps.back().after);

    host.recapFile.reset();
    EXPECT_EQ(dispatcher.handleControl("POST", "recap", {}), (ControlReply{500, R"({"ok":false})"}));
}

}  // namespace
