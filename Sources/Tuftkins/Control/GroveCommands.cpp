#include "Control/CommandFamilies.h"

#include "Control/ControlHost.h"
#include "Engine/AsciiText.h"
#include "Engine/Ask.h"
#include "Engine/World.h"
#include "Wire/ControlJson.h"
#include "Wire/ControlParams.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

ControlReply feedGrove(ControlHost& host, const ControlQuery& query)
{
    World& world = host.world();
    // A missing or unreadable count feeds once; more than 50 at a time is cut.
    const std::int64_t tasks = std::clamp<std::int64_t>(ControlParams::integer(query, "tasks").value_or(1), 1, 50);
    for (std::int64_t i = 0; i < tasks; ++i)
        world.feedGrove();
    host.saveGrove();
    return {200, R"({"ok":true,"tasks":)" + std::to_string(world.grove->tasks) + "}"};
}

ControlReply rotatePlant(ControlHost& host)
{
    World& world = host.world();
    world.rotateGroveNow();
    host.schedule(60);
    const Grove& g = *world.grove;
    // Only an index that names a plant names a kind; anything else is "none".
    std::string kind = "none";
    if (g.featured && *g.featured >= 0 && *g.featured < static_cast<std::int64_t>(g.plants.size()))
        kind = rawValue(g.plants[static_cast<std::size_t>(*g.featured)].kind);
    return {200, R"({"ok":true,"plant":)" + ControlJson::quoted(kind) + "}"};
}

ControlReply askCreatures(ControlHost& host, const ControlQuery& query)
{
    World& world = host.world();
    const std::string name = ControlParams::decodedText(query, "name").value_or("");
    std::vector<std::shared_ptr<Creature>> candidates;
    for (const auto& c : world.creatures)
        if (name.empty() || c->species.id == name || asciiLowercased(c->species.name) == asciiLowercased(name))
            candidates.push_back(c);

    const std::string ideaName = ControlParams::decodedText(query, "idea").value_or("");
    if (ideaName.empty()) {
        std::string out = "[";
        for (std::size_t i = 0; i < candidates.size(); ++i) {
            if (i > 0)
                out += ",";
            out += R"({"tuftkin":)" + ControlJson::quoted(candidates[i]->species.id) + R"(,"ideas":[)";
            const std::vector<Idea> ideas = world.ideas(*candidates[i]);
            for (std::size_t k = 0; k < ideas.size(); ++k) {
                if (k > 0)
                    out += ",";
                out += ControlJson::quoted(rawValue(ideas[k]));
            }
            out += "]}";
        }
        return {200, out + "]"};
    }

    const std::optional<Idea> idea = parseIdea(ideaName);
    if (!idea)
        return ControlCommands::failure(400, "unknown idea");
    for (const auto& c : candidates) {
        const std::vector<Idea> ideas = world.ideas(*c);
        if (std::find(ideas.begin(), ideas.end(), *idea) == ideas.end())
            continue;
        if (!world.ask(*c, *idea))
            break;
        // A snack or other effect shows at once.
        host.showEcoEvents();
        host.schedule(60);
        return {200, R"({"ok":true,"tuftkin":)" + ControlJson::quoted(c->species.id) + "}"};
    }
    return ControlCommands::failure(409, "nobody can do that from where they are right now");
}

}  // namespace

namespace ControlCommands {

ControlReply grove(ControlHost& host, std::string_view path, const ControlQuery& query)
{
    if (path == "grove/feed")
        return feedGrove(host, query);
    if (path == "plant")
        return rotatePlant(host);
    if (path == "merchant") {
        if (!host.world().callMerchant())
            return failure(409, "the merchant is already here");
        return animatedSuccess(host);
    }
    if (path == "ask")
        return askCreatures(host, query);
    if (path == "wish") {
        host.wishOnAStar();
        return {200, R"({"ok":true,"wish":"granted"})"};
    }
    if (path == "home")
        return {200, R"({"ok":true,"sent":)" + std::to_string(host.sendAllHome()) + "}"};
    if (path == "family") {
        const std::vector<std::string> members =
            host.familyMembers(ControlParams::decodedText(query, "name").value_or(""));
        if (members.empty())
            return failure(404, "no family by that name");
        return {200, R"({"ok":true,"added":)" + std::to_string(host.addAll(members)) + "}"};
    }
    return notBuilt();
}

}  // namespace ControlCommands
