#pragma once
// The stored form of the day log ("daylog.v1"): an object of local days
// ("yyyy-MM-dd") to each day's counts, read day by day and field by field.

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace Records {
class Entries;
}  // namespace Records

// One day's entry. The five plain counts are always stored; an optional
// count, once written, stays stored (possibly 0).
struct DayLogDay {
    std::int64_t tasks = 0;
    std::int64_t edits = 0;
    std::int64_t houses = 0;
    std::int64_t gems = 0;
    // No writer fills it yet; stored days with 0 keep loading.
    double minutes = 0;
    std::optional<std::map<std::string, std::int64_t>> projects;
    std::optional<std::int64_t> daisies;
    std::optional<std::int64_t> mushrooms;
    std::optional<std::int64_t> berries;
    std::optional<std::int64_t> dandelions;
    std::optional<std::int64_t> fireflies;
    std::optional<std::int64_t> tufts;
    std::optional<std::int64_t> boxed;
    std::optional<std::vector<std::string>> anniversaries;
    std::optional<std::int64_t> harvests;
    std::optional<std::int64_t> birds;
    std::optional<std::int64_t> suppers;
    std::optional<std::int64_t> lanterns;
    bool operator==(const DayLogDay&) const = default;
};

void to_json(nlohmann::json& j, const DayLogDay& day);

namespace Records {

// A field that is missing or of the wrong type keeps its default (0, or
// absent) and is counted; a day that is no object is skipped whole.
std::map<std::string, DayLogDay> decodeDayLog(const nlohmann::json& raw, Entries& entries);
nlohmann::json encodeDayLog(const std::map<std::string, DayLogDay>& days);

}  // namespace Records
