#pragma once
// The focus timer, the focus log kept in the settings, and the focus garden
// with the daily snack care. None of them reads a clock: callers pass the
// wall time (seconds since 1970) or the local day keys ("yyyy-MM-dd").

#include "Care/Care.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

class Defaults;

namespace DayKeys {
// The calendar day before a day key, so a day of 23 or 25 hours (a change
// of daylight saving) never skips or repeats a day; the empty text for a
// key that does not read as a date.
std::string previous(const std::string& key);
}  // namespace DayKeys

// Two phases: a focus phase of some minutes, then a break; then idle.
class FocusTimer {
public:
    enum class Phase { focus, rest, idle };

    Phase phase() const { return phase_; }
    // The wall time the running phase ends; meaningless while idle.
    double end() const { return end_; }
    double breakMinutes = 5;
    // The length of the last focus phase started.
    double focusMinutes = 0;
    std::function<void()> onFocusStart = [] {};
    std::function<void()> onBreakStart = [] {};
    std::function<void()> onBreakEnd = [] {};

    void startFocus(double minutes, double now);
    // Idle at once; no callback runs.
    void stop() { phase_ = Phase::idle; }
    // At most one step a call: focus to break, or break to idle.
    void update(double now);
    bool inFocusPeriod() const { return phase_ == Phase::focus; }
    // "24:59" during focus, "Break 4:59" during the break, none while idle.
    std::optional<std::string> label(double now) const;

private:
    Phase phase_ = Phase::idle;
    double end_ = 0;
};

// The focus log in the settings under "focusLog.v1". The stored records of
// this file are read entry by entry (a day, a plant, a count): one that does
// not read is skipped alone, and the stored value kept aside and logged.
class FocusLogStore {
public:
    explicit FocusLogStore(Defaults& defaults, const std::function<void(const std::string&)>& logLine = nullptr);

    FocusLog log;
    double todayMinutes(const std::string& today) const { return log.minutes(today); }
    std::int64_t streak(const std::string& today) const { return log.streak(today, DayKeys::previous); }
    void record(double minutes, const std::string& today);

private:
    Defaults& defaults_;
};

// The focus garden and the daily snack, kept under "focusGarden.v1" and
// "dailyCare.v1", with the seedling of the focus phase going on.
class FocusGardenModel : public FocusPlanter {
public:
    static constexpr std::array<std::string_view, 6> plantNames{"daisy",    "tulip",    "sunflower",
                                                                "fern",     "mushroom", "little pine"};
    // How long a distraction lasts before the seedling droops.
    static constexpr double droopAfter = 8;

    explicit FocusGardenModel(Defaults& defaults, const std::function<void(const std::string&)>& log = nullptr);

    DailyCare care;
    // Grows on every change the planter's picture shows.
    std::int64_t version = 0;

    // A new seedling; `wall` picks its kind.
    void begin(double minutes, double wall);
    // Ends the run; the plant when at least that many seconds were focused.
    std::optional<FocusPlant> finish(double minFocusSeconds, const std::string& today);
    // 1: the seedling starts to droop; -1: it recovers; 0: no change.
    int advance(double seconds, bool distracted);
    void water(const std::string& today);

    std::int64_t streak(const std::string& today) const { return care.streak(today, DayKeys::previous(today)); }
    bool hungry(const std::string& today, std::int64_t hour) const { return care.hungry(today, hour); }
    // Records a snack; the streak milestone it reached, if any.
    std::optional<std::int64_t> fed(const std::string& today);
    void save();

    // The control interface's "garden" reply.
    std::string statusJSON(const std::string& today, std::int64_t hour) const;
    // A kind's name; none outside the table (a stored kind may be anything).
    static std::optional<std::string_view> plantName(std::int64_t kind);

private:
    Defaults& defaults_;
};
