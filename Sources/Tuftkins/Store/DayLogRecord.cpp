#include "Store/DayLogRecord.h"

#include "Store/Records.h"

#include <nlohmann/json.hpp>

#include <utility>

using nlohmann::json;

namespace {

std::int64_t wholeNumber(const json& value, const char* name)
{
    if (!value.is_number_integer())
        throw json::type_error::create(302, std::string("\"") + name + "\" is not a whole number", &value);
    return value.get<std::int64_t>();
}

void readCount(const json& j, const char* name, std::optional<std::int64_t>& field)
{
    const auto it = j.find(name);
    if (it == j.end() || it->is_null())
        return;
    field = wholeNumber(*it, name);
}

void writeCount(json& j, const char* name, const std::optional<std::int64_t>& field)
{
    if (field)
        j[name] = *field;
}

// One day, field by field: a field that is missing or of the wrong type
// keeps its default (0, or absent) and is counted, so a stray value costs
// that field, not the whole day. Throws only when the day is no object.
DayLogDay readDay(const json& j, Records::Entries& entries)
{
    if (!j.is_object())
        throw json::type_error::create(302, "a day is not an object", &j);
    DayLogDay day;
    const auto plain = [&](const char* name, auto& field, auto read) {
        entries.attempt([&] { field = read(j.at(name), name); });
    };
    plain("tasks", day.tasks, wholeNumber);
    plain("edits", day.edits, wholeNumber);
    plain("houses", day.houses, wholeNumber);
    plain("gems", day.gems, wholeNumber);
    plain("minutes", day.minutes, [](const json& minutes, const char*) {
        if (!minutes.is_number())
            throw json::type_error::create(302, "\"minutes\" is not a number", &minutes);
        return minutes.get<double>();
    });
    // A list, once written, stays stored, even when none of its entries read.
    const auto list = [&](const char* name, auto& field, auto readAll) {
        if (const auto it = j.find(name); it != j.end() && !it->is_null()) {
            field.emplace();
            entries.attempt([&] { *field = readAll(*it); });
        }
    };
    list("projects", day.projects, [&](const json& projects) {
        return entries.members(projects, [](const json& count) { return wholeNumber(count, "projects"); });
    });
    const auto count = [&](const char* name, std::optional<std::int64_t>& field) {
        entries.attempt([&] { readCount(j, name, field); });
    };
    count("daisies", day.daisies);
    count("mushrooms", day.mushrooms);
    count("berries", day.berries);
    count("dandelions", day.dandelions);
    count("fireflies", day.fireflies);
    count("tufts", day.tufts);
    count("boxed", day.boxed);
    list("anniversaries", day.anniversaries, [&](const json& lines) {
        return entries.elements(lines, [](const json& line) { return line.get<std::string>(); });
    });
    count("harvests", day.harvests);
    count("birds", day.birds);
    count("suppers", day.suppers);
    count("lanterns", day.lanterns);
    return day;
}

}  // namespace

void to_json(json& j, const DayLogDay& day)
{
    j = json::object();
    j["tasks"] = day.tasks;
    j["edits"] = day.edits;
    j["houses"] = day.houses;
    j["gems"] = day.gems;
    j["minutes"] = day.minutes;
    if (day.projects)
        j["projects"] = *day.projects;
    writeCount(j, "daisies", day.daisies);
    writeCount(j, "mushrooms", day.mushrooms);
    writeCount(j, "berries", day.berries);
    writeCount(j, "dandelions", day.dandelions);
    writeCount(j, "fireflies", day.fireflies);
    writeCount(j, "tufts", day.tufts);
    writeCount(j, "boxed", day.boxed);
    if (day.anniversaries)
        j["anniversaries"] = *day.anniversaries;
    writeCount(j, "harvests", day.harvests);
    writeCount(j, "birds", day.birds);
    writeCount(j, "suppers", day.suppers);
    writeCount(j, "lanterns", day.lanterns);
}

std::map<std::string, DayLogDay> Records::decodeDayLog(const json& raw, Entries& entries)
{
    return entries.members(raw, [&](const json& day) { return readDay(day, entries); });
}

json Records::encodeDayLog(const std::map<std::string, DayLogDay>& days) { return json(days); }
