// The office's week-long log: pruning, the stored JSON lines and their
// reload, the day's report and the sample events.

#include "Office/Office.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace {

// Reminders stay on the board for two weeks, other notes for two days.
constexpr double reminderNoteSeconds = 1209600;
constexpr double plainNoteSeconds = 172800;

// Whether the JSON writer can hold the event: finite numbers only (texts are
// checked when they are written).
bool storableEvent(const OfficeEvent& event)
{
    return std::isfinite(event.at) && (!event.amount || std::isfinite(*event.amount));
}

// The finite time a stored line carries, read apart from the parser (which
// replaces a time a week or more away with the current one).
std::optional<double> storedTime(std::string_view line)
{
    const auto object = nlohmann::json::parse(line, nullptr, false);
    if (!object.is_object())
        return std::nullopt;
    const auto at = object.find("at");
    if (at == object.end() || !at->is_number() || !std::isfinite(at->get<double>()))
        return std::nullopt;
    return at->get<double>();
}

}  // namespace

void Office::prune(double now)
{
    std::erase_if(log_, [&](const OfficeEvent& e) { return now - e.at > keepSeconds; });
    for (OfficeEvent& event : log_)
        if (event.source == "discord" && now - event.at > textSeconds)
            event.detail.reset();
    std::erase_if(letters_, [&](const Letter& l) { return now - l.at > textSeconds; });
    std::erase_if(notes_, [&](const Note& n) {
        return now - n.at > (n.reminder ? reminderNoteSeconds : plainNoteSeconds);
    });
    std::erase_if(lanternLit_, [&](const auto& lit) { return now - lit.second > lanternSeconds; });
}

std::string Office::encodedLog() const
{
    std::string out;
    for (const OfficeEvent& event : log_) {
        if (!storableEvent(event))
            continue;
        try {
            // nlohmann::json keeps its keys sorted, as the stored form asks.
            const std::string line = event.json().dump();
            out += line;
            out += '\n';
        } catch (const nlohmann::json::exception&) {
            // Text that is not UTF-8: the event is left out, the rest stored.
        }
    }
    return out;
}

void Office::loadLog(std::string_view data, double now)
{
    std::vector<OfficeEvent> loaded;
    while (!data.empty()) {
        const std::size_t end = data.find('\n');
        const std::string_view line = data.substr(0, end);
        data.remove_prefix(end == std::string_view::npos ? data.size() : end + 1);
        if (line.empty())
            continue;
        try {
            OfficeEvent event = OfficeEvent::parse(line, now, *text_);
            // A stored event more than a week old has expired: the parser
            // would date it to now and it would live on, and count in
            // today's report, across every launch.
            if (const auto stored = storedTime(line)) {
                if (now - *stored > keepSeconds)
                    continue;
                // Exactly a week old is still inside the week it was kept for.
                if (now - *stored == keepSeconds)
                    event.at = *stored;
            }
            loaded.push_back(std::move(event));
        } catch (const OfficeEvent::ParseError&) {
            // An unreadable line is skipped; the others still load.
        }
    }
    log_ = std::move(loaded);

    fish_.clear();
    letters_.clear();
    notes_.clear();
    lanternLit_.clear();
    claude_.clear();
    signalRed_.reset();
    lastDone_.reset();
    botsDay_.reset();
    farmHealthy_ = true;

    for (const OfficeEvent& event : log_) {
        const auto room = parseOfficeRoom(event.source);
        if (room)
            everSeen.insert(*room);
        track(event, room, event.at);
    }
    // Replayed events are history: nothing waits to be shown.
    trains_.clear();
    crates_.clear();
    laps_.clear();
    prune(now);
}

std::vector<OfficeEvent> Office::day(double time, const OfficeCalendar& calendar) const
{
    const double start = calendar.startOfDay(time);
    const double end = calendar.dayAfter(start).value_or(start + 86400);
    std::vector<OfficeEvent> events;
    for (const OfficeEvent& event : log_)
        if (start <= event.at && event.at < end)
            events.push_back(event);
    return events;
}

Office::Report Office::report(double now, const OfficeCalendar& calendar) const
{
    Report report;
    const std::vector<OfficeEvent> events = day(now, calendar);
    for (const OfficeEvent& event : events) {
        const auto room = parseOfficeRoom(event.source);
        if (!room)
            continue;
        const double amount = event.amount.value_or(0);
        switch (*room) {
        case OfficeRoom::workshop:
            if (event.kind == "done")
                ++report.claudeDone;
            break;
        case OfficeRoom::railroad:
            if (event.kind == "sale") {
                ++report.sales;
                report.salesTotal += amount;
            } else if (event.kind == "return") {
                ++report.returns;
                report.salesTotal -= amount;
            }
            break;
        case OfficeRoom::postOffice:
            ++report.messages;
            break;
        case OfficeRoom::factory:
            ++report.runs;
            if (event.severity == OfficeEvent::Severity::warn || event.severity == OfficeEvent::Severity::urgent)
                ++report.runsFailed;
            break;
        case OfficeRoom::farm:
            if (event.kind == "trade") {
                ++report.farmTrades;
                report.farmPnl += amount;
            }
            break;
        case OfficeRoom::aquarium:
        case OfficeRoom::board:
            break;
        }
    }
    for (const auto& [name, fish] : fish_) {
        report.pnl += fish.pnl;
        ++report.bots;
        if (fish.paused || fish.error)
            ++report.botTrouble;
    }
    for (const Note& note : notes_)
        ++(note.reminder ? report.reminders : report.updates);
    report.events = static_cast<std::int64_t>(events.size());
    return report;
}

bool Office::badDay(double now, const OfficeCalendar& calendar) const
{
    const Report today = report(now, calendar);
    if (rooms.contains(OfficeRoom::farm) && today.farmTrades > 0 && today.farmPnl < 0)
        return true;
    const double day = calendar.startOfDay(now);
    return rooms.contains(OfficeRoom::aquarium) && botsDay_ && botsDay_->day == day &&
           botsDay_->start - rainSlip > today.pnl;
}

std::vector<OfficeEvent> Office::demoEvents(double now)
{
    return {OfficeEvent{"demo", "ping", "A script said hello", std::nullopt, std::nullopt, OfficeEvent::Severity::info,
                        std::nullopt, now}};
}

OfficeEvent Office::demoEvent(std::int64_t index, double now)
{
    const std::vector<OfficeEvent> samples = demoEvents(now);
    const auto n = static_cast<std::int64_t>(samples.size());
    return samples[static_cast<std::size_t>(((index % n) + n) % n)];
}
