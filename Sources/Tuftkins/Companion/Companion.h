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
    // Days on which the species and the user have met.
    virtual std::int64_t daysTogether(const std::string& /*speciesID*/) const { return 0; }
    // Where the species most likes to be, when it has a favourite.
    virtual std::optional<std::string> favouriteSpot(const std::string& /*speciesID*/) const { return std::nullopt; }
    // The species' bond; all zero for a species never met.
    virtual Bond bond(const std::string& /*speciesID*/) const { return {}; }
    // Counts a day together unless the species was already seen today.
    virtual void markSeenToday(const std::string& /*speciesID*/) {}
    // The day key of the species' last day together; empty when never met.
    virtual std::string lastDay(const std::string& /*speciesID*/) const { return {}; }
    // The counting operations below make a missing record first; none saves.
    virtual void addPet(const std::string& /*speciesID*/) {}
    virtual void addPoke(const std::string& /*speciesID*/) {}
    virtual void addHours(const std::string& /*speciesID*/, double /*hours*/) {}
    // Seconds spent at a named place.
    virtual void addSpot(const std::string& /*speciesID*/, const std::string& /*place*/, double /*seconds*/) {}
};

class FocusTimer {
public:
    virtual ~FocusTimer() = default;
    virtual bool inFocusPeriod() const { return false; }
    // The running focus or break phase's label; none while idle.
    virtual std::optional<std::string> label() const { return std::nullopt; }
    // Moves the phases on at the wall-clock time (seconds since 1970).
    virtual void update(double /*now*/) {}
};

class FocusLogStore {
public:
    virtual ~FocusLogStore() = default;
};

class FocusGardenModel {
public:
    virtual ~FocusGardenModel() = default;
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
