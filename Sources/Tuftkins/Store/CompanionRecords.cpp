#include "Store/CompanionRecords.h"

#include "Engine/StrictJson.h"
#include "Store/Records.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <type_traits>

using nlohmann::json;

// ---- The bonds ----

json Records::encodeBonds(const BondRecords& records)
{
    json out = json::object();
    for (const auto& [id, r] : records)
        out[id] = json{{"days", r.days},   {"pets", r.pets},       {"pokes", r.pokes}, {"focus", r.focus},
                       {"hours", r.hours}, {"lastDay", r.lastDay}, {"spots", r.spots}};
    return out;
}

namespace {

// Each member on its own: one of the wrong type keeps its default and is
// counted in `bad`, so a stray value costs that count, not 30 days together.
// Nothing when the record is not an object at all.
std::optional<BondRecord> decodeBondRecord(const json& o, std::int64_t& bad)
{
    if (!o.is_object())
        return std::nullopt;
    const auto member = [&o, &bad](const char* name, auto isRight, auto& into) {
        const auto m = o.find(name);
        if (m == o.end())
            return;
        if (isRight(*m))
            into = m->template get<std::remove_reference_t<decltype(into)>>();
        else
            ++bad;
    };
    const auto integer = [](const json& j) { return j.is_number_integer(); };
    const auto number = [](const json& j) { return j.is_number(); };
    BondRecord r;
    member("days", integer, r.days);
    member("pets", integer, r.pets);
    member("pokes", integer, r.pokes);
    member("focus", integer, r.focus);
    member("hours", number, r.hours);
    member("lastDay", [](const json& j) { return j.is_string(); }, r.lastDay);
    if (const auto s = o.find("spots"); s != o.end()) {
        if (!s->is_object())
            ++bad;
        else
            for (const auto& [place, seconds] : s->items()) {
                if (seconds.is_number())
                    r.spots[place] = seconds.get<double>();
                else
                    ++bad;
            }
    }
    return r;
}

}  // namespace

std::optional<Records::BondsRead> Records::decodeBonds(const json& stored)
{
    if (!stored.is_object())
        return std::nullopt;
    BondsRead read;
    for (const auto& [id, o] : stored.items()) {
        if (auto r = decodeBondRecord(o, read.skipped))
            read.records[id] = std::move(*r);
        else
            ++read.skipped;
    }
    return read;
}

// ---- The focus log, the focus garden and the daily snack ----

FocusLog Records::decodeFocusLog(const json& raw, Entries& entries)
{
    using namespace StrictJson;
    object(raw);
    FocusLog log;
    entries.attempt([&] {
        log.minutesByDay = entries.members(required(raw, "minutesByDay"), [](const json& minutes) {
            const double m = number(minutes);
            if (!std::isfinite(m))
                throw Reject{};
            return m;
        });
    });
    entries.attempt([&] { log.sessions = integer(required(raw, "sessions")); });
    return log;
}

json Records::encodeFocusLog(const FocusLog& log)
{
    json days = json::object();
    for (const auto& [day, minutes] : log.minutesByDay)
        days[day] = minutes;
    return json{{"minutesByDay", days}, {"sessions", log.sessions}};
}

FocusGarden Records::decodeFocusGarden(const json& raw, Entries& entries)
{
    using namespace StrictJson;
    object(raw);
    FocusGarden garden;
    entries.attempt([&] {
        garden.plants = entries.elements(required(raw, "plants"), [](const json& p) {
            object(p);
            return FocusPlant{integer(required(p, "kind")), integer(required(p, "stage")), text(required(p, "day")),
                              integer(required(p, "minutes"))};
        });
    });
    // The lifetime count holds at least the plants still in the garden.
    if (!entries.attempt([&] { garden.total = integer(required(raw, "total")); }))
        garden.total = static_cast<std::int64_t>(garden.plants.size());
    if (const json* watered = optional(raw, "lastWatered"))
        entries.attempt([&] { garden.lastWatered = text(*watered); });
    return garden;
}

json Records::encodeFocusGarden(const FocusGarden& garden)
{
    json plants = json::array();
    for (const FocusPlant& p : garden.plants)
        plants.push_back(json{{"kind", p.kind}, {"stage", p.stage}, {"day", p.day}, {"minutes", p.minutes}});
    json out{{"plants", plants}, {"total", garden.total}};
    if (garden.lastWatered)
        out["lastWatered"] = *garden.lastWatered;
    return out;
}

DailyCare Records::decodeDailyCare(const json& raw, Entries& entries)
{
    using namespace StrictJson;
    object(raw);
    DailyCare care;
    entries.attempt([&] { care.streakCount = integer(required(raw, "streakCount")); });
    entries.attempt([&] { care.best = integer(required(raw, "best")); });
    entries.attempt([&] { care.snacksToday = integer(required(raw, "snacksToday")); });
    if (const json* fed = optional(raw, "lastFed"))
        entries.attempt([&] { care.lastFed = text(*fed); });
    return care;
}

json Records::encodeDailyCare(const DailyCare& care)
{
    json out{{"streakCount", care.streakCount}, {"best", care.best}, {"snacksToday", care.snacksToday}};
    if (care.lastFed)
        out["lastFed"] = *care.lastFed;
    return out;
}

// ---- A species' chat history ----

std::vector<CompanionText::Message> Records::decodeChatHistory(const json& raw, Entries& entries)
{
    return entries.elements(raw, [](const json& m) {
        using namespace StrictJson;
        object(m);
        return CompanionText::Message{text(required(m, "role")), text(required(m, "text")), number(required(m, "at"))};
    });
}

json Records::encodeChatHistory(const std::vector<CompanionText::Message>& messages)
{
    json out = json::array();
    for (const CompanionText::Message& m : messages)
        out.push_back({{"role", m.role}, {"text", m.text}, {"at", m.at}});
    return out;
}

// ---- The window boxes made each day ----

Records::CreationDays Records::decodeCreations(const json& raw, Entries& entries)
{
    CreationDays days;
    entries.eachMember(raw, [&](const std::string& day, const json& crafts) {
        entries.eachMember(crafts, [&](const std::string& craft, const json& count) {
            days[day][craft] = StrictJson::integer(count);
        });
    });
    return days;
}

json Records::encodeCreations(const CreationDays& days) { return json(days); }

// ---- The quest board ----

namespace {

QuestStep decodeQuestStep(const json& s)
{
    using namespace StrictJson;
    object(s);
    QuestStep step{text(required(s, "text")), boolean(required(s, "done")), std::nullopt};
    if (const json* at = optional(s, "doneAt")) {
        step.doneAt = number(*at);
        if (!std::isfinite(*step.doneAt))
            throw Reject{};
    }
    return step;
}

}  // namespace

std::vector<QuestStep> Records::decodeQuestSteps(const json& raw, Entries& entries)
{
    return entries.elements(raw, decodeQuestStep);
}

json Records::encodeQuestSteps(const std::vector<QuestStep>& steps)
{
    json list = json::array();
    for (const QuestStep& s : steps) {
        json step{{"text", s.text}, {"done", s.done}};
        if (s.doneAt)
            step["doneAt"] = *s.doneAt;
        list.push_back(std::move(step));
    }
    return list;
}
