#pragma once
// The monthly poster: a 1080 × 1350 summary of one calendar month of work
// with the coding agent: up to six tiles of totals, a calendar coloured by
// each day's edits, the busiest day and up to four of the month's trees.

#include "Bonsai/Bonsai.h"
#include "Keepsakes/DayLog.h"
#include "Keepsakes/KeepsakeFiles.h"

#include <QDate>
#include <QImage>

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class World;
struct SessionRecord;

namespace WrappedPoster {

constexpr int width = 1080;
constexpr int height = 1350;

// One of the month's trees, with the edits the day log counted for its
// project this month (none when the log names none).
struct MonthTree {
    Bonsai tree;
    std::optional<std::int64_t> edits;
};

struct Month {
    int year = 2026;
    int month = 1;
    // The day log's records of the month by day of the month.
    std::map<int, DayLogDay> days;
    std::vector<MonthTree> trees;
    std::int64_t sessions = 0;
    double longestSession = 0;  // seconds
    std::int64_t greenRuns = 0;

    std::int64_t edits() const;
    std::int64_t tasks() const;
    std::int64_t houses() const;
    std::int64_t gems() const;
    double minutes() const;
    // Days with an edit or a finished task.
    std::int64_t activeDays() const;
    // The day with the most edits (the earliest of equals); none without records.
    std::optional<std::pair<int, std::int64_t>> busiest() const;
    // Day 1 of the month; today when the year and month name no date.
    QDate firstDay() const;
    int dayCount() const;
    // The longest run of consecutive active days.
    std::int64_t streak() const;
    // "March 2025" in the user's language.
    std::string title() const;
};

// The month from the day log's days, the ended sessions and the bonsai book.
Month gather(int year, int month, const World& world, const std::map<std::string, DayLogDay>& log,
             const std::vector<SessionRecord>& sessions, double now);
// A made-up month of the current calendar month, the same every time.
Month sample(double now);
// None only when the bitmap cannot be made.
std::optional<QImage> render(const Month& month, const World& world, double now);
// Saves the poster as "Wrapped <yyyy-MM>.png".
std::optional<std::filesystem::path> make(const Month& month, const World& world, const KeepsakeFiles::Shelf& shelf);

// ---- The poster's rules, each on its own ----

// Hours with one decimal below 10, whole hours (halves up) from 10.
std::string hoursText(double hours);
// Every tile that has something to show, in order, as (value, label); only
// the first six are drawn.
std::vector<std::pair<std::string, std::string>> tiles(const Month& month);
// The calendar column of day 1, Monday being 0.
int firstColumn(const Month& month);

}  // namespace WrappedPoster
