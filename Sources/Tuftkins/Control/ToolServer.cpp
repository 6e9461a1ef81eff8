#include "Control/ToolServer.h"

#include "Control/ControlHost.h"
#include "Engine/World.h"
#include "Wire/ControlJson.h"
#include "Wire/ControlParams.h"

namespace {

std::optional<std::string> toolWords(const ControlQuery& query)
{
    for (const char* name : {"text", "message", "reason", "current"})
        if (const auto raw = ControlParams::text(query, name))
            return raw;
    return std::nullopt;
}

ControlReply toolError(int status, std::string_view message) { return {status, ControlJson::okError(message)}; }

const ControlReply toolOK{200, R"({"ok":true})"};

}  // namespace

namespace ToolServer {

Creature* worker(World& world, const std::optional<AgentSession>& agent, const std::string& project)
{
    if (agent && agent->worker)
        if (Creature* own = world.creature(*agent->worker))
            return own;
    const auto coding = [](const Creature& c) { return c.job && c.job->kind == Job::Kind::claude; };
    const std::string& ownProject = agent ? agent->project : project;
    for (const auto& c : world.creatures)
        if (coding(*c) && c->job->label && *c->job->label == ownProject)
            return c.get();
    // A known session without a worker of its own speaks through a creature
    // that works for nobody, never through another project's worker.
    for (const auto& c : world.creatures)
        if (!agent ? coding(*c) : !coding(*c))
            return c.get();
    if (agent)
        return nullptr;
    return world.creatures.empty() ? nullptr : world.creatures.front().get();
}

std::string doing(const Creature& c)
{
    if (c.job && c.job->kind == Job::Kind::claude)
        return "helping Claude on " + c.job->label.value_or("a project");
    if (c.expedition)
        return "on an expedition";
    if (c.isClimbing())
        return "climbing a vine";
    if (c.activity == Activity::sleep || c.activity == Activity::yawn)
        return "asleep";
    return std::string(name(c.activity));
}

ControlReply handle(ControlHost& host, const ControlQuery& query)
{
    World& world = host.world();
    const std::string project = ControlParams::decoded(ControlParams::text(query, "project").value_or(""));
    // Words from the agent go through the one cleaning rule every bubble
    // text from outside does, then are cut to what a bubble shows of them.
    std::string text;
    if (const auto raw = toolWords(query))
        if (const auto cleaned = host.cleanSpeech(*raw))
            text = ControlWire::firstCharacters(*cleaned, 80);
    const std::string action = ControlParams::text(query, "action").value_or("");
    std::optional<AgentSession> agentSession;
    if (const auto agent = ControlParams::processID(query, "agent"))
        agentSession = host.agentSession(*agent);
    Creature* w = worker(world, agentSession, project);

    host.schedule(60);

    if (action == "say") {
        if (!w || text.empty())
            return toolError(400, "nothing to say, or no Tuftkins out");
        host.showBubble(text, w->id, 6);
        return {200, R"({"ok":true,"tuftkin":)" + ControlJson::quoted(w->species.name) + "}"};
    }
    if (action == "celebrate") {
        if (!w) {
            world.celebrateAround(std::nullopt);
            return toolOK;
        }
        world.celebrateAround(w->id);
        host.sparkle({w->pos.x, w->pos.y + w->species.pointSize().y});
        host.showBubble(text.empty() ? "🎉" : "🎉 " + text, w->id, 4);
        return toolOK;
    }
    if (action == "plan") {
        const auto total = ControlParams::integer(query, "total");
        const auto done = ControlParams::integer(query, "done");
        if (!w || !w->job || w->job->kind != Job::Kind::claude || !total || !done)
            return toolError(409, "no Claude session Tuftkin for this project right now (the plan shows on its "
                                  "terminal)");
        world.claudePlan(w->id, *total, *done);
        if (!text.empty())
            host.showBubble("Next: " + text, w->id, 4);
        return toolOK;
    }
    if (action == "request_review") {
        if (!w)
            return toolError(409, "no Tuftkins out");
        world.jobNeedsAttention(w->id);
        host.showBubble(text.empty() ? "Come take a look?" : text, w->id, 10);
        return toolOK;
    }
    if (action == "status") {
        std::string body = R"({"ok":true,"tuftkins":[)";
        bool first = true;
        for (const auto& c : world.creatures) {
            body += first ? "" : ",";
            first = false;
            body += R"({"name":)" + ControlJson::quoted(c->species.name) + R"(,"doing":)" +
                    ControlJson::quoted(doing(*c)) + "}";
        }
        body += R"(],"moss_minutes":)" + std::to_string(ControlJson::cut(world.mossMinutes)) + "}";
        return {200, body};
    }
    return toolError(400, "unknown action");
}

}  // namespace ToolServer
