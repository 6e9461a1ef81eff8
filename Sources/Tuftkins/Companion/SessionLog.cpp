#include "Companion/SessionLog.h"

#include "Defaults.h"
#include "Store/Records.h"
#include "Store/SessionRecord.h"
#include "Store/StoredKeys.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

using json = nlohmann::json;

SessionLog::SessionLog(Defaults& defaults, std::function<double()> now,
                       std::function<void(const std::string&)> log)
    : defaults_(defaults), now_(std::move(now))
{
    auto list = Records::readEntries(defaults_, StoredKeys::sessions, log, "session(s)", Records::decodeSessions);
    if (list)
        recent_ = std::move(*list);
}

void SessionLog::begin(const std::string& session, const std::string& project, std::optional<Bonsai> before)
{
    if (const auto it = active_.find(session); it != active_.end() && it->second.project == project)
        return;
    const auto kept = std::find_if(recent_.rbegin(), recent_.rend(), [&](const SessionRecord& r) {
        return r.session == session && r.project == project;
    });
    if (kept != recent_.rend()) {
        SessionRecord r = std::move(*kept);
        recent_.erase(std::next(kept).base());
        const double now = now_();
        r.paused += std::max(0.0, now - r.ended.value_or(now));
        r.ended.reset();
        active_[session] = std::move(r);
        return;
    }
    SessionRecord r;
    r.session = session;
    r.project = project;
    r.started = now_();
    r.before = std::move(before);
    active_[session] = std::move(r);
}

void SessionLog::task(const std::string& session)
{
    SessionRecord* r = active(session);
    if (!r)
        return;
    const std::int64_t m = r->minuteIndex(now_());
    r->minute(m);
    r->tasks.push_back(m);
}

void SessionLog::tool(const std::string& session, bool edit, bool failed, bool test)
{
    SessionRecord* r = active(session);
    if (!r)
        return;
    const std::int64_t m = r->minuteIndex(now_());
    SessionRecord::Minute& minute = r->minute(m);
    if (failed) {
        minute.fails += 1;
        if (test)
            r->testsFailed.push_back(m);
        return;
    }
    (edit ? minute.edits : minute.tools) += 1;
    if (test)
        r->testsPassed.push_back(m);
}

std::optional<SessionRecord> SessionLog::end(const std::string& session, std::optional<double> at)
{
    const auto it = active_.find(session);
    if (it == active_.end())
        return std::nullopt;
    SessionRecord r = std::move(it->second);
    active_.erase(it);
    r.ended = at.value_or(now_());
    r.minute(r.minuteIndex(*r.ended));
    recent_.push_back(r);
    if (recent_.size() > keep)
        recent_.erase(recent_.begin(), recent_.end() - static_cast<std::ptrdiff_t>(keep));
    try {
        defaults_.set(StoredKeys::sessions, Records::encodeSessions(recent_));
    } catch (const json::exception&) {
        // A number JSON cannot hold: the stored list stays as it was.
    }
    return r;
}

std::optional<SessionRecord> SessionLog::last(const std::string& project) const
{
    for (auto it = recent_.rbegin(); it != recent_.rend(); ++it)
        if (project.empty() || it->project == project)
            return *it;
    return std::nullopt;
}

SessionRecord* SessionLog::active(const std::string& session)
{
    const auto it = active_.find(session);
    return it == active_.end() ? nullptr : &it->second;
}
