#pragma once
// The companion services the shell creates and calls. Until they are built
// the base classes are the null objects.

#include "Care/Care.h"
#include "Engine/WorldEvent.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class BondStore {
public:
    virtual ~BondStore() = default;
    // Writes every bond record.
    virtual void save() {}
    // Bond bookkeeping of a tick's general events (pets, pokes).
    virtual void track(const std::vector<WorldEvent>&) {}
    // Days on which the species and the user have met.
    virtual std::int64_t daysTogether(const std::string& /*speciesID*/) const { return 0; }
    // Where the species most likes to be, when it has a favourite.
    virtual std::optional<std::string> favouriteSpot(const std::string& /*speciesID*/) const { return std::nullopt; }
    // The species' bond; all zero for a species never met.
    virtual Bond bond(const std::string& /*speciesID*/) const { return {}; }
    // Counts a day together unless the species was already seen today.
    virtual void markSeenToday(const std::string& /*speciesID*/) {}
};

class FocusTimer {
public:
    virtual ~FocusTimer() = default;
    virtual bool inFocusPeriod() const { return false; }
    // The running focus or break phase's label; none while idle.
    virtual std::optional<std::string> label() const { return std::nullopt; }
};

class FocusLogStore {
public:
    virtual ~FocusLogStore() = default;
    // Focused minutes logged on the day ("yyyy-MM-dd").
    virtual double minutes(const std::string& /*day*/) const { return 0; }
    // Consecutive days with focus, back from today (or yesterday).
    virtual std::int64_t streak(const std::string& /*today*/) const { return 0; }
};

class FocusGardenModel {
public:
    virtual ~FocusGardenModel() = default;
    // The name of a plant kind of the focus garden.
    virtual std::string plantName(std::int64_t /*kind*/) const { return "plant"; }
    // Petals, sparkles and leaves out of the focus garden on screen.
    virtual void burst() {}
};

// Today's numbers, as the chat companion's prompts tell them.
struct CompanionDay {
    std::int64_t focusMinutes = 0;
    std::int64_t streak = 0;
    std::int64_t plantsToday = 0;
    std::int64_t seedsFound = 0;
    std::int64_t seedsTotal = 0;
    std::int64_t claudeToday = 0;
    std::vector<std::string> tuftkinsOut;
    std::optional<std::string> userName;
    bool operator==(const CompanionDay&) const = default;
};

class MeetingWatcher {
public:
    virtual ~MeetingWatcher() = default;
};

class CompanionAI {
public:
    virtual ~CompanionAI() = default;
};

class QuestStore {
public:
    virtual ~QuestStore() = default;
};
