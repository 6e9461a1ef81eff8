#pragma once
// What a linked Terrarium shows of the coding sessions: the status note and
// the board that keeps the sessions, their recent changes and the stable
// aliases that stand in for project names. The agent's own session ids never
// leave the board.

#include <nlohmann/json.hpp>

#include <cstddef>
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

    // The note as sent: "type", "sessions" and "recent", each event's "at"
    // rounded to one decimal.
    nlohmann::json json() const;
    // A note read back; none unless "type" is "status" and "sessions" and
    // "recent" are lists of objects. Bad sessions and events are dropped.
    static std::optional<TerrariumStatus> fromJSON(const nlohmann::json& note);
};

// The keyed form: every field under its own name, "at" at full precision.
void to_json(nlohmann::json& out, const TerrariumStatus::Session& session);
void from_json(const nlohmann::json& in, TerrariumStatus::Session& session);
void to_json(nlohmann::json& out, const TerrariumStatus::Event& event);
void from_json(const nlohmann::json& in, TerrariumStatus::Event& event);
void to_json(nlohmann::json& out, const TerrariumStatus& status);
void from_json(const nlohmann::json& in, TerrariumStatus& status);

std::string_view rawValue(TerrariumStatus::State state);
// Exact, case-sensitive match of a raw value.
std::optional<TerrariumStatus::State> parseTerrariumState(std::string_view text);

class OfficeText;

// The sessions the system knows now, for the Terrarium.
class TerrariumBoard {
public:
    // Records a session's state (none: the session has gone) at a Unix time;
    // true when the board changed. Every project gets an alias first.
    bool record(const std::string& session, const std::string& project,
                std::optional<TerrariumStatus::State> state, double at);
    // Drops finished sessions unchanged for more than doneLinger; true when
    // one was dropped.
    bool prune(double now);
    // What the Terrarium shows for a project: its first 32 characters, or
    // "Project N" by its alias while names are hidden.
    std::string name(const std::string& project, bool showNames, const OfficeText& text) const;
    TerrariumStatus snapshot(bool showNames, const OfficeText& text) const;

    static constexpr std::int64_t recentMax = 5;
    // The aliases are kept across runs: the oldest go beyond this many, and a
    // project is known by at most this many bytes of its name.
    static constexpr std::size_t aliasesMax = 200;
    static constexpr std::size_t aliasNameMax = 256;
    // The name a project's alias is kept under.
    static std::string aliasKey(const std::string& project);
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
