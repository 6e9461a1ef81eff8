#include "Companion/Focus.h"

#include "Control/ControlJson.h"
#include "Defaults.h"
#include "Shell/Records.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

using nlohmann::json;

// ---- Day keys ----

std::string DayKeys::previous(const std::string& key)
{
    int y = 0;
    unsigned m = 0;
    unsigned d = 0;
    char tail = 0;
    if (key.size() != 10 || std::sscanf(key.c_str(), "%4d-%2u-%2u%c", &y, &m, &d, &tail) != 3)
        return {};
    using namespace std::chrono;
    const year_month_day date{year{y}, month{m}, day{d}};
    if (!date.ok())
        return {};
    const year_month_day before{sys_days{date} - days{1}};
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(before.year()),
                  static_cast<unsigned>(before.month()), static_cast<unsigned>(before.day()));
    return text;
}

// ---- Focus timer ----

void FocusTimer::startFocus(double minutes, double now)
{
    focusMinutes = minutes;
    phase_ = Phase::focus;
    end_ = now + minutes * 60;
    onFocusStart();
}

void FocusTimer::update(double now)
{
    if (phase_ == Phase::idle || now < end_)
        return;
    if (phase_ == Phase::focus) {
        // The break counts from the moment the end is noticed.
        phase_ = Phase::rest;
        end_ = now + breakMinutes * 60;
        onBreakStart();
    } else {
        phase_ = Phase::idle;
        onBreakEnd();
    }
}

std::optional<std::string> FocusTimer::label(double now) const
{
    if (phase_ == Phase::idle)
        return std::nullopt;
    double left = std::ceil(end_ - now);
    if (!(left >= 1))
        left = 0;
    const auto s = static_cast<long long>(std::min(left, 1e12));
    char text[48];
    std::snprintf(text, sizeof text, "%lld:%02lld", s / 60, s % 60);
    return phase_ == Phase::rest ? "Break " + std::string(text) : std::string(text);
}

// ---- Focus log ----

namespace {

std::optional<FocusLog> decodeFocusLog(const json& raw)
{
    if (!raw.is_object() || !raw.contains("minutesByDay") || !raw.contains("sessions"))
        return std::nullopt;
    const json& days = raw.at("minutesByDay");
    const json& sessions = raw.at("sessions");
    if (!days.is_object() || !sessions.is_number_integer())
        return std::nullopt;
    FocusLog log;
    for (const auto& [day, minutes] : days.items()) {
        if (!minutes.is_number() || !std::isfinite(minutes.get<double>()))
            return std::nullopt;
        log.minutesByDay[day] = minutes.get<double>();
    }
    log.sessions = sessions.get<std::int64_t>();
    return log;
}

json encodeFocusLog(const FocusLog& log)
{
    json days = json::object();
    for (const auto& [day, minutes] : log.minutesByDay)
        days[day] = minutes;
    return json{{"minutesByDay", days}, {"sessions", log.sessions}};
}

bool isWholeJsonNumber(const json& v) { return v.is_number_integer(); }

std::optional<FocusGarden> decodeFocusGarden(const json& raw)
{
    if (!raw.is_object() || !raw.contains("plants") || !raw.contains("total"))
        return std::nullopt;
    const json& plants = raw.at("plants");
    if (!plants.is_array() || !isWholeJsonNumber(raw.at("total")))
        return std::nullopt;
    FocusGarden garden;
    for (const json& p : plants) {
        if (!p.is_object() || !p.contains("kind") || !p.contains("stage") || !p.contains("day") ||
            !p.contains("minutes") || !isWholeJsonNumber(p.at("kind")) || !isWholeJsonNumber(p.at("stage")) ||
            !p.at("day").is_string() || !isWholeJsonNumber(p.at("minutes")))
            return std::nullopt;
        garden.plants.push_back(FocusPlant{p.at("kind").get<std::int64_t>(), p.at("stage").get<std::int64_t>(),
                                           p.at("day").get<std::string>(), p.at("minutes").get<std::int64_t>()});
    }
    garden.total = raw.at("total").get<std::int64_t>();
    if (raw.contains("lastWatered")) {
        if (!raw.at("lastWatered").is_string())
            return std::nullopt;
        garden.lastWatered = raw.at("lastWatered").get<std::string>();
    }
    return garden;
}

json encodeFocusGarden(const FocusGarden& garden)
{
    json plants = json::array();
    for (const FocusPlant& p : garden.plants)
        plants.push_back(json{{"kind", p.kind}, {"stage", p.stage}, {"day", p.day}, {"minutes", p.minutes}});
    json out{{"plants", plants}, {"total", garden.total}};
    if (garden.lastWatered)
        out["lastWatered"] = *garden.lastWatered;
    return out;
}

std::optional<DailyCare> decodeDailyCare(const json& raw)
{
    if (!raw.is_object())
        return std::nullopt;
    for (const char* member : {"streakCount", "best", "snacksToday"})
        if (!raw.contains(member) || !isWholeJsonNumber(raw.at(member)))
            return std::nullopt;
    DailyCare care;
    care.streakCount = raw.at("streakCount").get<std::int64_t>();
    care.best = raw.at("best").get<std::int64_t>();
    care.snacksToday = raw.at("snacksToday").get<std::int64_t>();
    if (raw.contains("lastFed")) {
        if (!raw.at("lastFed").is_string())
            return std::nullopt;
        care.lastFed = raw.at("lastFed").get<std::string>();
    }
    return care;
}

json encodeDailyCare(const DailyCare& care)
{
    json out{{"streakCount", care.streakCount}, {"best", care.best}, {"snacksToday", care.snacksToday}};
    if (care.lastFed)
        out["lastFed"] = *care.lastFed;
    return out;
}

}  // namespace

FocusLogStore::FocusLogStore(Defaults& defaults) : defaults_(defaults)
{
    if (auto stored = Records::read<FocusLog>(defaults_, key, decodeFocusLog, nullptr))
        log = std::move(*stored);
}

void FocusLogStore::record(double minutes, const std::string& today)
{
    log.record(minutes, today);
    defaults_.set(key, encodeFocusLog(log));
}

// ---- Focus garden ----

FocusGardenModel::FocusGardenModel(Defaults& defaults) : defaults_(defaults)
{
    if (auto stored = Records::read<FocusGarden>(defaults_, gardenKey, decodeFocusGarden, nullptr))
        garden = std::move(*stored);
    if (auto stored = Records::read<DailyCare>(defaults_, careKey, decodeDailyCare, nullptr))
        care = std::move(*stored);
}

void FocusGardenModel::begin(double minutes, double wall)
{
    const auto seed = static_cast<std::int64_t>(std::trunc(wall / 7));
    run = FocusRun(minutes, garden.nextKind(seed));
    waiting = false;
    ++version;
}

std::optional<FocusPlant> FocusGardenModel::finish(double minFocusSeconds, const std::string& today)
{
    std::optional<FocusPlant> plant;
    if (run && run->focused() >= minFocusSeconds) {
        plant = run->harvest(today);
        garden.add(*plant);
        save();
    }
    run.reset();
    waiting = false;
    ++version;
    return plant;
}

int FocusGardenModel::advance(double seconds, bool distracted)
{
    if (!run)
        return 0;
    const std::int64_t stageBefore = run->stage();
    run->advance(seconds, distracted);
    if (run->stage() != stageBefore)
        ++version;
    if (waiting) {
        if (run->isDistracted())
            return 0;
        waiting = false;
        ++version;
        return -1;
    }
    if (run->currentDistraction >= droopAfter) {
        waiting = true;
        ++version;
        return 1;
    }
    return 0;
}

void FocusGardenModel::water(const std::string& today)
{
    garden.lastWatered = today;
    save();
}

std::optional<std::int64_t> FocusGardenModel::fed(const std::string& today)
{
    const auto milestone = care.feed(today, DayKeys::previous(today));
    save();
    return milestone;
}

void FocusGardenModel::save()
{
    defaults_.set({{gardenKey, encodeFocusGarden(garden)}, {careKey, encodeDailyCare(care)}});
    ++version;
}

std::optional<std::string_view> FocusGardenModel::plantName(std::int64_t kind)
{
    if (kind < 0 || kind >= static_cast<std::int64_t>(plantNames.size()))
        return std::nullopt;
    return plantNames[static_cast<std::size_t>(kind)];
}

std::string FocusGardenModel::statusJSON(const std::string& today, std::int64_t hour) const
{
    const auto boolean = [](bool b) { return b ? std::string("true") : std::string("false"); };
    std::string out = "{\"ok\":true,\"plants\":[";
    bool first = true;
    for (const FocusPlant& p : garden.plants) {
        if (!first)
            out += ',';
        first = false;
        // A stored kind outside the table has no name: null, not a guess.
        const auto kindName = plantName(p.kind);
        out += "{\"kind\":" + (kindName ? ControlJson::quoted(*kindName) : std::string("null"));
        out += ",\"stage\":" + std::to_string(p.stage) + ",\"day\":" + ControlJson::quoted(p.day) +
               ",\"minutes\":" + std::to_string(p.minutes) + "}";
    }
    out += "],\"total\":" + std::to_string(garden.total);
    out += ",\"thirsty\":" + boolean(garden.thirsty(today, hour));
    out += ",\"watered\":" + ControlJson::quoted(garden.lastWatered.value_or(""));
    out += ",\"run\":";
    if (run)
        out += "{\"stage\":" + std::to_string(run->stage()) +
               ",\"focusedMin\":" + std::to_string(ControlJson::cut(run->focused() / 60)) +
               ",\"plannedMin\":" + std::to_string(ControlJson::cut(run->planned / 60)) +
               ",\"waiting\":" + boolean(waiting) + "}";
    else
        out += "null";
    out += ",\"fedToday\":" + boolean(care.fedToday(today));
    out += ",\"hungry\":" + boolean(hungry(today, hour));
    out += ",\"streak\":" + std::to_string(streak(today));
    out += ",\"best\":" + std::to_string(care.best) + "}";
    return out;
}
