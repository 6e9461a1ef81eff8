#include "Companion/Focus.h"

#include "Defaults.h"
#include "Store/CompanionRecords.h"
#include "Store/Records.h"
#include "Store/StoredKeys.h"
#include "Wire/ControlJson.h"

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

FocusLogStore::FocusLogStore(Defaults& defaults, const std::function<void(const std::string&)>& logLine)
    : defaults_(defaults)
{
    if (auto stored =
            Records::readEntries(defaults_, StoredKeys::focusLog, logLine, "value(s)", Records::decodeFocusLog))
        log = std::move(*stored);
}

void FocusLogStore::record(double minutes, const std::string& today)
{
    log.record(minutes, today);
    defaults_.set(StoredKeys::focusLog, Records::encodeFocusLog(log));
}

// ---- Focus garden ----

FocusGardenModel::FocusGardenModel(Defaults& defaults, const std::function<void(const std::string&)>& log)
    : defaults_(defaults)
{
    if (auto stored =
            Records::readEntries(defaults_, StoredKeys::focusGarden, log, "value(s)", Records::decodeFocusGarden))
        garden = std::move(*stored);
    if (auto stored = Records::readEntries(defaults_, StoredKeys::dailyCare, log, "value(s)", Records::decodeDailyCare))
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
    defaults_.set({{StoredKeys::focusGarden, Records::encodeFocusGarden(garden)},
                   {StoredKeys::dailyCare, Records::encodeDailyCare(care)}});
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
