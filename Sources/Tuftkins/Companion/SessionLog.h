#pragma once
// The minute-by-minute record of every coding-agent session, and the list of
// the 30 latest ended sessions kept under "sessions.v1".

#include "Bonsai/Bonsai.h"
#include "Store/SessionRecord.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class Defaults;

class SessionLog {
public:
    static constexpr std::size_t keep = 30;

    // Reads the stored list; one that does not read is kept under
    // "sessions.v1.bad" (and logged) and the log starts empty.
    SessionLog(Defaults& defaults, std::function<double()> now, std::function<void(const std::string&)> log);

    // A repeated start for the same project keeps counting into its record,
    // and so does the start of a session that ended earlier (the agent
    // resumed its conversation): its kept record becomes active again, the
    // time between its end and now a pause.
    void begin(const std::string& session, const std::string& project, std::optional<Bonsai> before);
    void task(const std::string& session);
    void tool(const std::string& session, bool edit, bool failed, bool test);
    // Moves the record, ended at `at` (now when none), into the kept list
    // and saves it; none for a session that is not being logged.
    std::optional<SessionRecord> end(const std::string& session, std::optional<double> at = std::nullopt);
    // The latest record of the project, or of any project when it is empty.
    std::optional<SessionRecord> last(const std::string& project) const;

    // The record of a session in progress, for its helper and attention counts.
    SessionRecord* active(const std::string& session);
    const std::vector<SessionRecord>& recent() const { return recent_; }

private:
    Defaults& defaults_;
    std::function<double()> now_;
    std::map<std::string, SessionRecord> active_;
    std::vector<SessionRecord> recent_;
};
