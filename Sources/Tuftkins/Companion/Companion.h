#pragma once
// The companion services the shell creates and calls. Until they are built
// the base classes are the null objects.

#include "Care/Care.h"
#include "Companion/Focus.h"
#include "Companion/Meetings.h"
#include "Companion/Quests.h"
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


class CompanionAI {
public:
    virtual ~CompanionAI() = default;
};

