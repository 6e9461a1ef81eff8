#pragma once
// The companion services the shell creates and calls. The ones not built
// yet are null objects.

#include "Care/Care.h"
#include "Companion/Focus.h"
#include "Companion/Meetings.h"
#include "Companion/Quests.h"
#include "Engine/WorldEvent.h"
#include "Store/CompanionRecords.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

class Defaults;

// The user's bond with each species: days, pets, pokes, focus sessions,
// hours together and seconds at each named place, kept in the settings
// under "bonds.v1". The counting operations never save; the application
// saves once a minute and at quit. Made without settings the store keeps
// its counts in memory only (tests, and a run without a settings folder).
class BondStore {
public:
    // A species whose bond reached a higher level, at the creature that made it.
    struct LevelUp {
        std::int64_t creatureID = 0;
        std::string speciesID;
        double strength = 0;
        bool operator==(const LevelUp&) const = default;
    };
    using SpeciesOf = std::function<std::optional<std::string>(std::int64_t creatureID)>;

    BondStore() = default;
    // Loads "bonds.v1"; `today` gives the local day key "yyyy-MM-dd" now.
    // A species whose record does not read is skipped alone, the stored
    // value kept aside and one line logged.
    BondStore(Defaults& defaults, std::function<std::string()> today,
              const std::function<void(const std::string&)>& log = nullptr);
    virtual ~BondStore() = default;
    BondStore(const BondStore&) = delete;
    BondStore& operator=(const BondStore&) = delete;

    // Writes every bond record. When only the hours and the time at places
    // grew, which they do every second at rest, the records ride along with
    // the store's next write rather than cost one of their own.
    virtual void save();
    // Bond bookkeeping of a tick's general events: a pet or a poke for the
    // creature's species; the species whose level rose, in event order.
    virtual std::vector<LevelUp> track(const std::vector<WorldEvent>& events, const SpeciesOf& speciesOf);
    // Days on which the species and the user have met.
    virtual std::int64_t daysTogether(const std::string& speciesID) const;
    // Where the species most likes to be, when it has a favourite.
    virtual std::optional<std::string> favouriteSpot(const std::string& speciesID) const;
    // The species' bond; all zero for a species never met.
    virtual Bond bond(const std::string& speciesID) const;
    // Counts a day together unless the species was already seen today.
    virtual void markSeenToday(const std::string& speciesID);
    // The day key of the species' last day together; empty when never met.
    virtual std::string lastDay(const std::string& speciesID) const;
    virtual void addPet(const std::string& speciesID);
    virtual void addPoke(const std::string& speciesID);
    virtual void addFocusSession(const std::string& speciesID);
    virtual void addHours(const std::string& speciesID, double hours);
    virtual void addSpot(const std::string& speciesID, const std::string& place, double seconds);

    using Record = BondRecord;
    using Records = BondRecords;
    const Records& records() const { return records_; }

private:
    Record& record(const std::string& speciesID) { return records_[speciesID]; }

    // The counts (days, pets, pokes, focus sessions, the last day) differ
    // from those last handed to the store.
    bool countsChanged() const;

    Defaults* defaults_ = nullptr;
    std::function<std::string()> today_;
    Records records_;
    Records saved_;
};

