#pragma once
// A live coding-agent session as the tool server sees it: the requests of
// the agent's tool server go to its worker, and never to another project's.

#include <cstdint>
#include <optional>
#include <string>

struct AgentSession {
    // None while every creature works for another session.
    std::optional<std::int64_t> worker;
    std::string project;
};
