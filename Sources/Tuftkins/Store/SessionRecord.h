#pragma once
// The record of one coding-agent session, minute by minute, and its stored
// form (an element of "sessions.v1").

#include "Bonsai/Bonsai.h"
#include "Home/Porch.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Records {
class Entries;
}  // namespace Records

struct SessionRecord {
    struct Minute {
        std::int64_t edits = 0;
        std::int64_t tools = 0;
        std::int64_t fails = 0;
        bool operator==(const Minute&) const = default;
    };

    std::string session;
    std::string project;
    double started = 0;
    std::optional<double> ended;
    // Seconds between an end and the session's resumption (the agent
    // continued the conversation later): not part of its length, nor of its
    // minutes.
    double paused = 0;
    std::optional<Bonsai> before;
    std::vector<Minute> minutes;
    std::vector<std::int64_t> tasks;
    std::vector<std::int64_t> testsPassed;
    std::vector<std::int64_t> testsFailed;
    std::int64_t helpers = 0;
    std::int64_t attention = 0;

    // A number of seconds as people read it: "under a minute", "12 min",
    // "2 h", "1 h 5 min".
    static std::string duration(double seconds);
    // How long the session ran, its pauses left out (`now` stands in for
    // the end of a session still running).
    double length(double now) const;
    // More than 9 edits, or a finished task in a session of at least 900 s
    // (`now` stands in for the end of a session still running).
    bool worthRecapping(double now) const;
    // The one-line card for the porch mailbox: the length, edits, tasks,
    // tests and helpers; none without any edit or tool use. `now` stands in
    // for the end of a session still running.
    std::optional<Postcard> postcard(double now) const;
    // A demonstration session of 48 minutes ending at `now`, and the
    // project's tree after it (grown from three earlier sessions).
    static std::pair<SessionRecord, Bonsai> sample(const std::string& project, double now);
    // The minute of `t` since the start (pauses left out), within 0...1440.
    std::int64_t minuteIndex(double t) const;
    // Extends `minutes` so that minute m exists.
    Minute& minute(std::int64_t m);

    bool operator==(const SessionRecord&) const = default;
};

// Absent "ended" and "before" and a "paused" of 0 are left out; a number
// that is not finite throws nlohmann::json::exception.
nlohmann::json encodeSessionRecord(const SessionRecord& record);
// Nothing when a required member is missing or has the wrong type.
std::optional<SessionRecord> decodeSessionRecord(const nlohmann::json& j);

namespace Records {

// Record by record: one that does not read is skipped alone.
std::vector<SessionRecord> decodeSessions(const nlohmann::json& raw, Entries& entries);
// Throws nlohmann::json::exception on a number that is not finite.
nlohmann::json encodeSessions(const std::vector<SessionRecord>& records);

}  // namespace Records
