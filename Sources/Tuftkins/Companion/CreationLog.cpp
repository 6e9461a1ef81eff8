#include "Companion/CreationLog.h"

#include "Defaults.h"
#include "Store/CompanionRecords.h"
#include "Store/Records.h"
#include "Store/StoredKeys.h"

#include <nlohmann/json.hpp>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>

CreationLog::CreationLog(Defaults& defaults, std::function<std::string()> today,
                         const std::function<void(const std::string&)>& log)
    : defaults_(defaults), today_(std::move(today))
{
    // Count by count: one that does not read costs only itself.
    auto days = Records::readEntries(defaults_, StoredKeys::creations, log, "count(s)", Records::decodeCreations);
    if (days)
        days_ = std::move(*days);
}

void CreationLog::add(Craft craft)
{
    days_[today_()][std::string(name(craft))] += 1;
    defaults_.set(StoredKeys::creations, Records::encodeCreations(days_));
}

std::optional<std::string> CreationLog::todaySummary() const
{
    const auto day = days_.find(today_());
    if (day == days_.end())
        return std::nullopt;
    std::string text;
    for (const Craft craft : std::array{Craft::garden}) {
        const auto it = day->second.find(std::string(name(craft)));
        if (it == day->second.end() || it->second <= 0)
            continue;
        const std::string n(noun(craft));
        std::string part = std::to_string(it->second) + " " + n;
        if (it->second != 1)
            part += n.ends_with("x") ? "es" : "s";
        text += (text.empty() ? "" : " · ") + part;
    }
    if (text.empty())
        return std::nullopt;
    return text;
}

std::string CreationLog::dayKey(double wall, double utcOffset)
{
    using namespace std::chrono;
    const auto days = static_cast<long>(std::floor((wall + utcOffset) / 86400));
    const year_month_day date{sys_days{std::chrono::days{days}}};
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    return text;
}
