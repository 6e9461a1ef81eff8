#pragma once
// The day log and the scrapbook as the shell feeds them. Until they are built
// the base classes are the null objects.

#include "Engine/World.h"
#include "SpriteLibrary.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

// One day's entry of the day log.
struct DayLogDay {
    std::int64_t tasks = 0;
    std::int64_t edits = 0;
    std::int64_t houses = 0;
    std::int64_t gems = 0;
    std::optional<std::map<std::string, std::int64_t>> projects;
    std::optional<std::int64_t> harvests;
    std::optional<std::int64_t> birds;
    std::optional<std::int64_t> suppers;
    std::optional<std::int64_t> lanterns;
    // "<species name>: <days> days together", once per species and day.
    std::optional<std::vector<std::string>> anniversaries;
    bool operator==(const DayLogDay&) const = default;
};

class DayLog {
public:
    virtual ~DayLog() = default;
    // Applies `update` to the entry of the day holding `date` (seconds since
    // 1970) and saves the log.
    virtual void add(const std::function<void(DayLogDay&)>& /*update*/, double /*date*/) {}
    // The entry of the day holding `date`; empty for a day without one.
    virtual DayLogDay day(double /*date*/) const { return {}; }
};

// The daily picture of the grown world.
class TimeLapse {
public:
    virtual ~TimeLapse() = default;
    // Starts today's picture unless it exists; whether one is being made.
    virtual bool saveToday(const World&, const SpriteLibrary::SpeciesByID& /*species*/) { return false; }
};

class Scrapbook {
public:
    virtual ~Scrapbook() = default;
    // Counts the day's finds among a tick's sprout and moss events.
    virtual void record(const std::vector<SproutEvent>&, const std::vector<MossEvent>&, DayLog&) {}
};
