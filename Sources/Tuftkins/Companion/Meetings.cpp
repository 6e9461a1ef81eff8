#include "Companion/Meetings.h"

#include "Defaults.h"
#include "Store/StoredKeys.h"

#include <libical/ical.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <fstream>
#include <memory>
#include <sstream>

namespace fs = std::filesystem;

std::vector<fs::path> CalendarFiles::find(const std::vector<fs::path>& folders)
{
    std::vector<fs::path> out;
    for (const fs::path& folder : folders) {
        std::error_code ec;
        for (fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end;
             !ec && it != end; it.increment(ec))
            if (it->path().extension() == ".ics" && it->is_regular_file(ec))
                out.push_back(it->path());
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

std::vector<fs::path> CalendarFiles::defaultFolders(const fs::path& home)
{
    return {home / ".local" / "share" / "evolution" / "calendar", home / ".local" / "share" / "calendars"};
}

namespace {

struct CalendarFreer {
    void operator()(icalcomponent* c) const { icalcomponent_free(c); }
};

struct OccurrenceSink {
    std::vector<CalendarEvent>* out;
    const CalendarEvent* base;
    bool floating;  // the event's times carry no time zone
};

// A time without a time zone ("floating") is the same wall-clock time
// wherever the user is; libical spans it as if it were UTC, so its fields
// are read again as the local time of that day (summer time included).
double localFromFloating(time_t asIfUTC)
{
    std::tm fields{};
    if (!::gmtime_r(&asIfUTC, &fields))
        return static_cast<double>(asIfUTC);
    fields.tm_isdst = -1;
    const time_t local = std::mktime(&fields);
    return local == static_cast<time_t>(-1) ? static_cast<double>(asIfUTC) : static_cast<double>(local);
}

void addCalendarOccurrence(icalcomponent*, icaltime_span* span, void* data)
{
    auto* collect = static_cast<OccurrenceSink*>(data);
    CalendarEvent e = *collect->base;
    e.start = collect->floating ? localFromFloating(span->start) : static_cast<double>(span->start);
    collect->out->push_back(std::move(e));
}

}  // namespace

std::optional<std::vector<CalendarEvent>> CalendarFiles::events(const std::string& text, double from, double to)
{
    std::unique_ptr<icalcomponent, CalendarFreer> root(icalparser_parse_string(text.c_str()));
    if (!root || icalcomponent_isa(root.get()) != ICAL_VCALENDAR_COMPONENT)
        return std::nullopt;
    icaltimezone* utc = icaltimezone_get_utc_timezone();
    // A day more on both sides: an event that started a moment ago still has
    // its span reported, and floating times, which libical places as if they
    // were UTC, may lie up to a day from where they land. The starts are
    // filtered below.
    const icaltimetype start = icaltime_from_timet_with_zone(static_cast<time_t>(std::floor(from)) - 86400, 0, utc);
    const icaltimetype end = icaltime_from_timet_with_zone(static_cast<time_t>(std::ceil(to)) + 86400, 0, utc);
    std::vector<CalendarEvent> out;
    for (icalcomponent* ev = icalcomponent_get_first_component(root.get(), ICAL_VEVENT_COMPONENT); ev;
         ev = icalcomponent_get_next_component(root.get(), ICAL_VEVENT_COMPONENT)) {
        CalendarEvent base;
        if (const char* uid = icalcomponent_get_uid(ev))
            base.uid = uid;
        if (const char* summary = icalcomponent_get_summary(ev))
            base.title = summary;
        const icaltimetype dtstart = icalcomponent_get_dtstart(ev);
        if (icaltime_is_null_time(dtstart))
            continue;
        base.allDay = dtstart.is_date != 0;
        std::vector<CalendarEvent> found;
        OccurrenceSink collect{&found, &base, dtstart.zone == nullptr && !icaltime_is_utc(dtstart)};
        icalcomponent_foreach_recurrence(ev, start, end, addCalendarOccurrence, &collect);
        for (CalendarEvent& e : found)
            if (e.start >= from && e.start <= to)
                out.push_back(std::move(e));
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const CalendarEvent& a, const CalendarEvent& b) { return a.start < b.start; });
    return out;
}

MeetingWatcher::MeetingWatcher(Defaults& defaults, std::function<std::vector<fs::path>()> files,
                               std::function<void(const std::string&)> log)
    : defaults_(defaults), files_(std::move(files)), log_(std::move(log))
{
}

std::vector<CalendarEvent> MeetingWatcher::read(double from, double to)
{
    // Calendar files can be large and rarely change, while meetings are
    // looked for every half minute: a file's events are kept for a day ahead
    // and the file is read again only when it changed.
    constexpr double keptAhead = 86400;
    std::vector<CalendarEvent> all;
    bool anyRead = false;
    const auto paths = files_ ? files_() : std::vector<fs::path>{};
    std::map<fs::path, FileEvents> kept;
    for (const fs::path& path : paths) {
        std::error_code ec;
        const auto modified = fs::last_write_time(path, ec);
        const auto size = ec ? 0 : fs::file_size(path, ec);
        if (ec)
            continue;
        const auto before = fileEvents_.find(path);
        if (before != fileEvents_.end() && before->second.modified == modified && before->second.size == size &&
            (!before->second.isCalendar || (before->second.from <= from && to <= before->second.to))) {
            kept.insert(fileEvents_.extract(before));
        } else {
            std::ifstream in(path, std::ios::binary);
            if (!in)
                continue;
            std::ostringstream text;
            text << in.rdbuf();
            FileEvents read{modified, size, false, from, std::max(to, from + keptAhead), {}};
            if (auto events = CalendarFiles::events(text.str(), read.from, read.to)) {
                read.isCalendar = true;
                read.events = std::move(*events);
            }
            kept.emplace(path, std::move(read));
        }
        const FileEvents& file = kept.at(path);
        if (!file.isCalendar)
            continue;
        anyRead = true;
        for (const CalendarEvent& e : file.events)
            if (e.start >= from && e.start <= to)
                all.push_back(e);
    }
    // Files no longer named are forgotten.
    fileEvents_ = std::move(kept);
    granted_ = anyRead;
    if (!anyRead && !toldNoFiles_) {
        toldNoFiles_ = true;
        if (log_)
            log_("tuftkins: no calendar files to read; no meeting reminders.");
    }
    std::stable_sort(all.begin(), all.end(),
                     [](const CalendarEvent& a, const CalendarEvent& b) { return a.start < b.start; });
    return all;
}

namespace {

// The text with blanks and line breaks at both ends removed.
std::string trimmedTitle(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// Byte offsets where each UTF-8 character starts.
std::vector<std::size_t> utf8CharacterStarts(const std::string& text)
{
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < text.size(); ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
            starts.push_back(i);
    return starts;
}

}  // namespace

std::optional<std::string> MeetingWatcher::upcoming(double minutes, double now)
{
    if (!defaults_.boolean(StoredKeys::meetings).value_or(false))
        return std::nullopt;
    const double ahead = minutes * 60;
    for (const CalendarEvent& e : read(now, now + ahead + 30)) {
        if (e.allDay || !(e.start > now) || e.start > now + ahead)
            continue;
        const std::string identity =
            (e.uid.empty() ? e.title : e.uid) + std::to_string(static_cast<long long>(std::floor(e.start)));
        if (!told_.insert(identity).second)
            continue;
        std::string title = trimmedTitle(e.title);
        if (title.empty())
            title = "Meeting";
        const auto starts = utf8CharacterStarts(title);
        if (starts.size() >= 29)
            title = title.substr(0, starts[27]) + "\u2026";
        return title;
    }
    return std::nullopt;
}
