#pragma once
// Upcoming meetings from the user's iCalendar files: the desktop calendar
// programs and sync tools keep local copies, which are read here (recurring
// events expanded). Each meeting is announced once per run.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

class Defaults;

struct CalendarEvent {
    std::string uid;  // empty when the event has none
    std::string title;
    double start = 0;  // seconds since 1970
    bool allDay = false;
    bool operator==(const CalendarEvent&) const = default;
};

namespace CalendarFiles {
// The .ics files under the folders: a folder's own files and those of its
// subfolders, sorted.
std::vector<std::filesystem::path> find(const std::vector<std::filesystem::path>& folders);
// The folders desktop calendars keep under a home folder.
std::vector<std::filesystem::path> defaultFolders(const std::filesystem::path& home);
// The events of one calendar text that start from `from` to `to`, each
// occurrence of a recurring event on its own; none when the text does not
// read as a calendar. Times without a time zone are the user's local time.
std::optional<std::vector<CalendarEvent>> events(const std::string& text, double from, double to);
}  // namespace CalendarFiles

class MeetingWatcher {
public:
    // Gives the calendar files to read now; `log` takes one line.
    MeetingWatcher(Defaults& defaults, std::function<std::vector<std::filesystem::path>()> files,
                   std::function<void(const std::string&)> log);

    // At least one calendar file read.
    bool granted() const { return granted_; }
    // The title of a meeting starting within the minutes after `now`, each
    // meeting once; none when the setting "care.meetings" is off.
    std::optional<std::string> upcoming(double minutes, double now);

private:
    // What one file gave when it was last read. A file is read again when its
    // modification time or size changed, or when the span asked for runs past
    // the events kept (a day's worth are kept at a time).
    struct FileEvents {
        std::filesystem::file_time_type modified;
        std::uintmax_t size = 0;
        bool isCalendar = false;
        double from = 0;
        double to = 0;
        std::vector<CalendarEvent> events;
    };

    std::vector<CalendarEvent> read(double from, double to);

    Defaults& defaults_;
    std::function<std::vector<std::filesystem::path>()> files_;
    std::function<void(const std::string&)> log_;
    bool granted_ = false;
    bool toldNoFiles_ = false;
    std::set<std::string> told_;
    std::map<std::filesystem::path, FileEvents> fileEvents_;
};
