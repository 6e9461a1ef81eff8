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

namespace {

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
    if (const auto it = j.find("projects"); it != j.end() && !it->is_null()) {
        std::map<std::string, std::int64_t> projects;
        entries.attempt([&] {
            entries.eachMember(*it, [&](const std::string& name, const json& count) {
                projects[name] = wholeNumber(count, "projects");
            });
        });
        day.projects = std::move(projects);
    }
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
    if (const auto it = j.find("anniversaries"); it != j.end() && !it->is_null()) {
        std::vector<std::string> lines;
        entries.attempt([&] {
            entries.eachElement(*it, [&](const json& line) { lines.push_back(line.get<std::string>()); });
        });
        day.anniversaries = std::move(lines);
    }
    count("harvests", day.harvests);
    count("birds", day.birds);
    count("suppers", day.suppers);
    count("lanterns", day.lanterns);
    return day;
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
    auto days = Records::readEntries(
        *defaults_, StoredKeys::dayLog, log_, "value(s)", [](const json& j, Records::Entries& entries) {
            std::map<std::string, DayLogDay> days;
            entries.eachMember(j,
                               [&](const std::string& day, const json& value) { days[day] = readDay(value, entries); });
            return days;
        });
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
            defaults_->setDrifting(StoredKeys::dayLog, json(days_));
        else
            defaults_->set(StoredKeys::dayLog, json(days_));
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
