#include "Store/SeedBook.h"

#include "Clocks.h"
#include "Defaults.h"
#include "Engine/AsciiText.h"
#include "Engine/World.h"
#include "Store/Records.h"
#include "Store/StoredKeys.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

using nlohmann::json;

namespace {

// Days since 1970-01-01 to a civil date (proleptic Gregorian).
void civilFromDays(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d)
{
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y = static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2 ? 1 : 0);
}

// A stored count: a whole number that fits, as an integer or a double.
std::optional<std::int64_t> count(const json& v)
{
    if (v.is_number_unsigned()) {
        if (v.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return std::nullopt;
        return static_cast<std::int64_t>(v.get<std::uint64_t>());
    }
    if (v.is_number_integer())
        return v.get<std::int64_t>();
    if (v.is_number_float()) {
        const double d = v.get<double>();
        if (std::trunc(d) == d && d >= -9223372036854775808.0 && d < 9223372036854775808.0)
            return static_cast<std::int64_t>(d);
    }
    return std::nullopt;
}

SeedBook::Counts load(Defaults& defaults, const std::string& key, const SeedBook::Log& log)
{
    // A count that does not read costs only itself; the next record writes
    // only what was read, so the stored value is kept aside first.
    const auto counts =
        Records::readEntries(defaults, key, log, "entries", [](const json& stored, Records::Entries& entries) {
            return entries.members(stored, [](const json& value) {
                const auto n = count(value);
                if (!n)
                    throw StrictJson::Reject{};
                return *n;
            });
        });
    return counts.value_or(SeedBook::Counts{});
}

json encode(const SeedBook::Counts& counts)
{
    json out = json::object();
    for (const auto& [name, n] : counts)
        out[name] = n;
    return out;
}

std::int64_t valueOr0(const SeedBook::Counts& counts, const std::string& key)
{
    const auto it = counts.find(key);
    return it == counts.end() ? 0 : it->second;
}

}  // namespace

std::string localDayKey(double wall, double utcOffset)
{
    const auto days = static_cast<std::int64_t>(std::floor((wall + utcOffset) / 86400));
    std::int64_t y = 0;
    unsigned m = 0, d = 0;
    civilFromDays(days, y, m, d);
    char text[32];
    std::snprintf(text, sizeof text, "%04lld-%02u-%02u", static_cast<long long>(y), m, d);
    return text;
}

SeedBook::SeedBook(Defaults& defaults, const Clocks& clocks, Log log)
    : defaults_(defaults),
      clocks_(clocks),
      counts_(load(defaults, StoredKeys::seedBook, log)),
      days_(load(defaults, StoredKeys::harvests, log)),
      goldens_(load(defaults, StoredKeys::goldenSeeds, log))
{}

std::string SeedBook::todayKey() const
{
    const double wall = clocks_.wall();
    return localDayKey(wall, clocks_.utcOffset(wall));
}

bool SeedBook::record(const Plant& plant)
{
    const std::string r(rawValue(plant.kind));
    const bool isNew = valueOr0(counts_, r) == 0;
    if (plant.golden)
        goldens_[r] += 1;
    counts_[r] += 1;
    days_[todayKey()] += 1;
    save(plant.golden);
    return isNew;
}

void SeedBook::save(bool golden)
{
    std::vector<std::pair<std::string, json>> values{{StoredKeys::seedBook, encode(counts_)},
                                                     {StoredKeys::harvests, encode(days_)}};
    if (golden)
        values.emplace_back(StoredKeys::goldenSeeds, encode(goldens_));
    defaults_.set(std::move(values));
}

std::int64_t SeedBook::found() const
{
    std::int64_t n = 0;
    for (PlantKind kind : allPlantKinds)
        if (valueOr0(counts_, std::string(rawValue(kind))) >= 1)
            ++n;
    return n;
}

std::int64_t SeedBook::today() const
{
    return valueOr0(days_, todayKey());
}

std::optional<SeedBook::Bubble> SeedBook::announcement(const Plant& plant, bool isNew) const
{
    if (isNew)
        return Bubble{"New seed: " + std::string(name(plant.kind)) + "! (" + std::string(rarityName(plant.kind)) +
                          ", " + std::to_string(found()) + "/" + std::to_string(allPlantKinds.size()) + ")",
                      5};
    if (plant.golden)
        return Bubble{"Ooh, a golden " + asciiLowercased(name(plant.kind)) + "!", 4};
    return std::nullopt;
}

std::optional<std::string> SeedBook::grownTodayItem() const
{
    const std::int64_t n = today();
    if (n < 1)
        return std::nullopt;
    return "Grown today: " + std::to_string(n) + " plant" + (n == 1 ? "" : "s");
}

std::string SeedBook::menuTitle() const
{
    return "Seed Book (" + std::to_string(found()) + "/" + std::to_string(allPlantKinds.size()) + ")";
}

std::vector<std::vector<std::string>> SeedBook::menuTiers() const
{
    std::vector<std::vector<std::string>> tiers(plantRarityNames.size());
    for (PlantKind kind : allPlantKinds) {
        const std::string r(rawValue(kind));
        const std::int64_t n = valueOr0(counts_, r);
        std::string line;
        if (n >= 1) {
            line =
                std::string(name(kind)) + " · " + std::string(rarityName(kind)) + " · grown " + std::to_string(n) + "×";
        } else {
            line = "??? · " + std::string(rarityName(kind));
            if (const auto when = seasonName(kind))
                line += " · " + std::string(*when) + " only";
        }
        if (const std::int64_t g = valueOr0(goldens_, r); g >= 1)
            line += " · ✨ " + std::to_string(g) + " golden";
        tiers[static_cast<std::size_t>(rarity(kind))].push_back(std::move(line));
    }
    return tiers;
}
