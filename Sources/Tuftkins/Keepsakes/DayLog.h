#pragma once
// The per-day counts behind the journal, the scrapbook and the morning line:
// what the coding agent finished and edited, what the grove built and dug up,
// what happened at the hanging home and in the moss. One log per process,
// kept whole under "daylog.v1" and rewritten on every change; at most 100
// days are kept.

#include "Store/DayLogRecord.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class Defaults;

class DayLog {
public:
    static constexpr std::size_t maxDays = 100;

    using LogSink = std::function<void(const std::string&)>;

    // In memory only, dated by the system clock.
    DayLog();
    // Loaded from `defaults`; `now` is the wall clock (seconds since 1970).
    DayLog(Defaults& defaults, std::function<double()> now, LogSink log);
    virtual ~DayLog() = default;
    DayLog(const DayLog&) = delete;
    DayLog& operator=(const DayLog&) = delete;

    // Seconds since 1970 now, by the log's clock.
    double now() const { return now_(); }

    // "yyyy-MM-dd" of the local calendar day holding `date`.
    static std::string dayKey(double date);

    // Applies `update` to the entry of the day holding `date` (seconds since
    // 1970) and saves the log. What the troupe does on its own (daisies,
    // fireflies, suppers...) rides along with the store's next write; the
    // day's work (tasks, edits, houses, gems, focus minutes, projects) and
    // its anniversaries are written soon.
    virtual void add(const std::function<void(DayLogDay&)>& update, double date);

    // The entry of the day holding `date`, or an empty day (nothing is stored).
    virtual DayLogDay operator[](double date) const;
    const std::map<std::string, DayLogDay>& days() const { return days_; }

    // The run of consecutive days with tasks, ending today (or yesterday
    // while today has none yet).
    std::int64_t streak() const;
    // The last `count` days, oldest first, ending today: (date, day).
    std::vector<std::pair<double, DayLogDay>> recent(int count) const;
    // "Yesterday: 3 Claude tasks, 1 edit. That's 4 days in a row." or none.
    std::optional<std::string> yesterdayLine() const;
    // The morning postcard's text about yesterday, or none.
    std::optional<std::string> yesterdayCard() const;

private:
    void load();
    void save(bool drifting = false);

    Defaults* defaults_ = nullptr;
    std::function<double()> now_;
    LogSink log_;
    std::map<std::string, DayLogDay> days_;
};
