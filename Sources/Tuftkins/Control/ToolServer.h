#pragma once
// The coding agent's tool server posts to the control path "mcp": say
// something, celebrate, show a plan, ask for a review, or tell what the
// troupe is doing. Each request is carried out on the creature working for
// the request's session: the tool server runs below the agent, and names the
// agent's process; without it, on the creature working for its project.

#include "Wire/AgentSession.h"
#include "Wire/ControlWire.h"

#include <cstdint>
#include <optional>
#include <string>

class ControlHost;
class Creature;
class World;

namespace ToolServer {

// The reply's status and JSON text; the frame timer runs at full rate for
// every request, refused ones included.
ControlReply handle(ControlHost& host, const ControlQuery& query);

// The creature a request speaks through: the worker of the agent's live
// session; when that session has none, a coding worker of its project, else
// a creature working for nobody, else none. Without a known session: the
// coding worker labelled with the project, else any coding worker, else the
// first creature out; none when nobody is out.
Creature* worker(World& world, const std::optional<AgentSession>& agent, const std::string& project);

// What the status tells of one creature ("helping Claude on P", "asleep"...).
std::string doing(const Creature& c);

}  // namespace ToolServer
