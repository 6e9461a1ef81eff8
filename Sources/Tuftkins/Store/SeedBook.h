#pragma once
// The seed book: the lasting record of the window-box garden. It counts the
// plants the troupe has grown per kind, the golden ones per kind and the
// plants grown per local day, each kept in the settings store as an object of
// counts. The boxes themselves die with their jobs; the book is their trace.

#include "Garden/Garden.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

class Clocks;
class Defaults;

// The local date "yyyy-MM-dd" of a wall-clock time, with the zone's offset
// from UTC in seconds.
std::string localDayKey(double wall, double utcOffset);

class SeedBook {
public:
    using Counts = std::map<std::string, std::int64_t>;
    using Log = std::function<void(const std::string&)>;

    // Loads the three records entry by entry: a value that is not an object
    // of counts reads as empty, an entry that is not a whole number is
    // skipped. Either way the stored value is kept under "<key>.bad" before
    // the next record can overwrite it, and one line is logged.
    SeedBook(Defaults& defaults, const Clocks& clocks, Log log = nullptr);

    // Counts one grown plant and saves; true when its kind was never grown before.
    bool record(const Plant& plant);
    // Kinds grown at least once.
    std::int64_t found() const;
    // Plants grown today.
    std::int64_t today() const;

    const Counts& counts() const { return counts_; }
    const Counts& days() const { return days_; }
    const Counts& goldens() const { return goldens_; }

    // The bubble over the grower: a new kind, else a golden plant, else none.
    struct Bubble {
        std::string text;
        double seconds = 0;
        bool operator==(const Bubble&) const = default;
    };
    std::optional<Bubble> announcement(const Plant& plant, bool isNew) const;

    // The status menu's lines: "Grown today: n plant(s)" while n >= 1, the
    // submenu title, and every kind's line grouped by tier 0 to 4.
    std::optional<std::string> grownTodayItem() const;
    std::string menuTitle() const;
    std::vector<std::vector<std::string>> menuTiers() const;

private:
    std::string todayKey() const;
    void save(bool golden);

    Defaults& defaults_;
    const Clocks& clocks_;
    Counts counts_;
    Counts days_;
    Counts goldens_;
};
