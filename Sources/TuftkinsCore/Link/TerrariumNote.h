#pragma once
// What a linked Terrarium shows of the coding sessions: the status note and
// the board that keeps the sessions, their recent changes and the stable
// aliases that stand in for project names. The agent's own session ids never
// leave the board.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct TerrariumStatus {
    enum class State { thinking, waiting, done };

    struct Session {
        std::string id;  // the board's short id, "s1", "s2", ...
        std::string project;
        State state = State::thinking;
        bool operator==(const Session&) const = default;
    };

    struct Event {
        std::string project;
        State state = State::thinking;
        double at = 0;  // Unix time with fractions
        bool operator==(const Event&) const = default;
    };

    std::string type = "status";
    std::vector<Session> sessions;
    std::vector<Event> recent;  // oldest first

    TerrariumStatus() = default;
    TerrariumStatus(std::vector<Session> sessions, std::vector<Event> recent)
        : sessions(std::move(sessions)), recent(std::move(recent))
    {
    }

    bool operator==(const TerrariumStatus&) const = default;
};

std::string_view rawValue(TerrariumStatus::State state);
// Exact, case-sensitive match of a raw value.
std::optional<TerrariumStatus::State> parseTerrariumState(std::string_view text);

// The sessions the system knows now, for the Terrarium.
class TerrariumBoard {
public:
    static constexpr std::int64_t recentMax = 5;
    static constexpr double doneLinger = 1800;  // seconds a finished session stays

    struct Live {
        std::string id;  // "s" followed by nextID right after it was counted up
        std::string project;
        TerrariumStatus::State state = TerrariumStatus::State::thinking;
        double since = 0;  // Unix time of the last recorded change
        bool operator==(const Live&) const = default;
    };

    // Agent session id -> its live entry; the same ids as `order`.
    std::map<std::string, Live> live;
    std::vector<std::string> order;  // agent session ids in the order they were added
    std::vector<TerrariumStatus::Event> recent;
    std::int64_t nextID = 0;  // short ids handed out in this run
    // Project name -> alias number; loaded and saved by the application.
    std::map<std::string, std::int64_t> aliases;

    bool operator==(const TerrariumBoard&) const = default;
};
