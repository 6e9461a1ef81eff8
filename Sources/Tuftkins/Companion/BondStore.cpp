#include "Companion/Companion.h"

#include "Defaults.h"
#include "Store/CompanionRecords.h"
#include "Store/Records.h"
#include "Store/StoredKeys.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <tuple>

using nlohmann::json;

BondStore::BondStore(Defaults& defaults, std::function<std::string()> today,
                     const std::function<void(const std::string&)>& log)
    : defaults_(&defaults), today_(std::move(today))
{
    // The next save writes over what did not read: the stored value is kept
    // aside first, so no species' bond is lost for good.
    auto read = ::Records::readEntries(defaults, StoredKeys::bonds, log, "value(s)",
                                       [](const json& j, ::Records::Entries& entries) {
                                           auto read = ::Records::decodeBonds(j);
                                           if (!read)
                                               throw StrictJson::Reject{};
                                           entries.add(read->skipped);
                                           return std::move(read->records);
                                       });
    if (read)
        records_ = std::move(*read);
    saved_ = records_;
}

bool BondStore::countsChanged() const
{
    const auto counts = [](const Record& r) { return std::tie(r.days, r.pets, r.pokes, r.focus, r.lastDay); };
    return !std::equal(records_.begin(), records_.end(), saved_.begin(), saved_.end(),
                       [&counts](const auto& a, const auto& b) {
                           return a.first == b.first && counts(a.second) == counts(b.second);
                       });
}

void BondStore::save()
{
    if (!defaults_)
        return;
    if (countsChanged())
        defaults_->set(StoredKeys::bonds, ::Records::encodeBonds(records_));
    else
        defaults_->setDrifting(StoredKeys::bonds, ::Records::encodeBonds(records_));
    saved_ = records_;
}

Bond BondStore::bond(const std::string& speciesID) const
{
    const auto found = records_.find(speciesID);
    if (found == records_.end())
        return {};
    const Record& r = found->second;
    return Bond{r.days, r.pets, r.pokes, r.hours, r.focus};
}

std::int64_t BondStore::daysTogether(const std::string& speciesID) const
{
    const auto found = records_.find(speciesID);
    return found == records_.end() ? 0 : found->second.days;
}

std::string BondStore::lastDay(const std::string& speciesID) const
{
    const auto found = records_.find(speciesID);
    return found == records_.end() ? std::string() : found->second.lastDay;
}

std::optional<std::string> BondStore::favouriteSpot(const std::string& speciesID) const
{
    const auto found = records_.find(speciesID);
    if (found == records_.end())
        return std::nullopt;
    std::optional<std::string> best;
    double most = 0;
    // Among equal totals the first place in the map's order wins.
    for (const auto& [place, seconds] : found->second.spots)
        if (!best || seconds > most) {
            best = place;
            most = seconds;
        }
    return best;
}

void BondStore::markSeenToday(const std::string& speciesID)
{
    const std::string today = today_ ? today_() : std::string();
    Record& r = record(speciesID);
    // A last day later than today is a clock set back (an NTP step over
    // midnight, a manual change): it counts as today, or the day would be
    // counted now and once more when the clock reaches it again. Day keys
    // sort as dates.
    if (r.lastDay >= today)
        return;
    r.days += 1;
    r.lastDay = today;
}

void BondStore::addPet(const std::string& speciesID) { record(speciesID).pets += 1; }
void BondStore::addPoke(const std::string& speciesID) { record(speciesID).pokes += 1; }
void BondStore::addFocusSession(const std::string& speciesID) { record(speciesID).focus += 1; }
void BondStore::addHours(const std::string& speciesID, double hours) { record(speciesID).hours += hours; }

void BondStore::addSpot(const std::string& speciesID, const std::string& place, double seconds)
{
    record(speciesID).spots[place] += seconds;
}

std::vector<BondStore::LevelUp> BondStore::track(const std::vector<WorldEvent>& events, const SpeciesOf& speciesOf)
{
    std::vector<LevelUp> ups;
    for (const WorldEvent& e : events) {
        const auto* petted = e.as<WorldEvent::Petted>();
        const auto* poked = e.as<WorldEvent::Poked>();
        if (!petted && !poked)
            continue;
        const std::int64_t id = petted ? petted->id : poked->id;
        const auto speciesID = speciesOf ? speciesOf(id) : std::nullopt;
        if (!speciesID)
            continue;
        const std::int64_t before = bond(*speciesID).level();
        if (petted)
            addPet(*speciesID);
        else
            addPoke(*speciesID);
        const Bond after = bond(*speciesID);
        if (after.level() > before)
            ups.push_back({id, *speciesID, after.strength()});
    }
    return ups;
}
