#pragma once
// What finished coding tasks left behind, counted per local day and craft
// under "creations.v1", for the menu's line on what was made today.

#include "Store/CompanionRecords.h"
#include "Work/Work.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

class Defaults;

class CreationLog {
public:
    using Days = Records::CreationDays;

    // `today` gives the local day key "yyyy-MM-dd" now. A stored value of
    // another shape is kept under "creations.v1.bad" (and logged), and the
    // log starts empty; a count that does not read is skipped alone, the
    // stored value kept aside the same way.
    CreationLog(Defaults& defaults, std::function<std::string()> today,
                const std::function<void(const std::string&)>& log = nullptr);

    // Counts one creation today and saves the whole record.
    void add(Craft craft);
    // "1 window box", "3 window boxes"; none when nothing was made today.
    std::optional<std::string> todaySummary() const;
    const Days& days() const { return days_; }

    // The local day key of a wall-clock time and the zone's offset from UTC.
    static std::string dayKey(double wall, double utcOffset);

private:
    Defaults& defaults_;
    std::function<std::string()> today_;
    Days days_;
};
