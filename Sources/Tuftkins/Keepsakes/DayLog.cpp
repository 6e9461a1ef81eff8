#include "Keepsakes/DayLog.h"

#include "Defaults.h"
#include "Store/Records.h"
#include "Store/StoredKeys.h"

#include <QDateTime>

#include <cstdio>
#include <ctime>
#include <tuple>

namespace {

using nlohmann::json;

QDateTime localTime(double date)
{
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(date * 1000.0));
}

std::string keyOf(QDate date)
{
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.isValid() ? date.year() : 0,
                  date.isValid() ? date.month() : 0, date.isValid() ? date.day() : 0);
    return text;
}

std::string counted(std::int64_t count, const std::string& singular, const std::string& plural)
{
    return std::to_string(count) + " " + (count == 1 ? singular : plural);
}

}  // namespace

DayLog::DayLog() : now_([] { return static_cast<double>(std::time(nullptr)); }) {}

DayLog::DayLog(Defaults& defaults, std::function<double()> now, LogSink log)
    : defaults_(&defaults), now_(std::move(now)), log_(std::move(log))
{
    load();
}

std::string DayLog::dayKey(double date) { return keyOf(localTime(date).date()); }

void DayLog::load()
{
    // Each day and each of its fields on its own: one unreadable value must
    // not cost its day, nor the others.
    auto days = Records::readEntries(*defaults_, StoredKeys::dayLog, log_, "value(s)", Records::decodeDayLog);
    if (days)
        days_ = std::move(*days);
}

void DayLog::add(const std::function<void(DayLogDay&)>& update, double date)
{
    const std::string dayKeyText = dayKey(date);
    DayLogDay day = days_.count(dayKeyText) ? days_[dayKeyText] : DayLogDay{};
    const auto work = [](const DayLogDay& d) {
        return std::tie(d.tasks, d.edits, d.houses, d.gems, d.minutes, d.projects, d.anniversaries);
    };
    const DayLogDay before = day;
    update(day);
    const bool worked = work(day) != work(before);
    days_[dayKeyText] = std::move(day);
    if (days_.size() > maxDays)
        days_.erase(days_.begin());
    save(!worked);
}

void DayLog::save(bool drifting)
{
    if (!defaults_)
        return;
    try {
        if (drifting)
            defaults_->setDrifting(StoredKeys::dayLog, Records::encodeDayLog(days_));
        else
            defaults_->set(StoredKeys::dayLog, Records::encodeDayLog(days_));
    } catch (const json::exception&) {
        // The stored log stays as it was; the next add stores this change too.
    }
}

DayLogDay DayLog::operator[](double date) const
{
    const auto it = days_.find(dayKey(date));
    return it == days_.end() ? DayLogDay{} : it->second;
}

std::int64_t DayLog::streak() const
{
    const auto dayOf = [this](QDate date) {
        const auto it = days_.find(keyOf(date));
        return it == days_.end() ? DayLogDay{} : it->second;
    };
    QDate day = localTime(now_()).date();
    // A day with no tasks yet does not break the run.
    if (dayOf(day).tasks == 0)
        day = day.addDays(-1);
    std::int64_t count = 0;
    while (dayOf(day).tasks >= 1) {
        if (count == 400)
            return 401;
        ++count;
        day = day.addDays(-1);
    }
    return count;
}

std::vector<std::pair<double, DayLogDay>> DayLog::recent(int count) const
{
    const QDateTime now = localTime(now_());
    std::vector<std::pair<double, DayLogDay>> list;
    for (int back = count - 1; back >= 0; --back) {
        const QDateTime date = now.addDays(-back);
        if (!date.isValid())
            continue;
        const double seconds = static_cast<double>(date.toMSecsSinceEpoch()) / 1000.0;
        list.emplace_back(seconds, (*this)[seconds]);
    }
    return list;
}

std::optional<std::string> DayLog::yesterdayLine() const
{
    const QDateTime yesterday = localTime(now_()).addDays(-1);
    if (!yesterday.isValid())
        return std::nullopt;
    const DayLogDay day = (*this)[static_cast<double>(yesterday.toMSecsSinceEpoch()) / 1000.0];
    if (day.tasks <= 0 && day.edits <= 0)
        return std::nullopt;
    std::string parts;
    const auto part = [&parts](std::int64_t count, const std::string& noun) {
        if (count <= 0)
            return;
        if (!parts.empty())
            parts += ", ";
        parts += counted(count, noun, noun + "s");
    };
    part(day.tasks, "Claude task");
    part(day.edits, "edit");
    part(day.houses, "new building");
    part(day.gems, "gem");
    const std::int64_t run = streak();
    return "Yesterday: " + parts + (run >= 2 ? ". That's " + std::to_string(run) + " days in a row." : ".");
}

std::optional<std::string> DayLog::yesterdayCard() const
{
    const QDateTime yesterday = localTime(now_()).addDays(-1);
    if (!yesterday.isValid())
        return std::nullopt;
    const DayLogDay day = (*this)[static_cast<double>(yesterday.toMSecsSinceEpoch()) / 1000.0];
    std::string card;
    const auto part = [&card](std::optional<std::int64_t> count, const char* singular, const char* plural) {
        if (!count || *count < 1)
            return;
        if (!card.empty())
            card += " \u00B7 ";
        card += counted(*count, singular, plural);
    };
    part(day.tasks, "Claude task", "Claude tasks");
    part(day.edits, "edit", "edits");
    part(day.harvests, "picked from the patch", "picked from the patch");
    part(day.birds, "bird visit", "bird visits");
    part(day.fireflies, "firefly", "fireflies");
    part(day.suppers, "porch supper", "porch suppers");
    part(day.lanterns, "lantern lit", "lanterns lit");
    part(day.tufts, "tuft of moss", "tufts of moss");
    if (card.empty())
        return std::nullopt;
    return card;
}
