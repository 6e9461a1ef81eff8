#pragma once
// The companion services the shell creates and calls. Until they are built
// the base classes are the null objects.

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
};

class FocusTimer {
public:
    virtual ~FocusTimer() = default;
    virtual bool inFocusPeriod() const { return false; }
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
