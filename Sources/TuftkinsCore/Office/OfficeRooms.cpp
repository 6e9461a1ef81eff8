// The office's rooms: receiving events and coding-agent states, tracking each
// event in its room, and the read-outs a view draws from.

#include "Office/Office.h"
#include "Office/OfficeTextRules.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>
#include <string>
#include <string_view>

namespace {

// Keeps the last `limit` items of a queue or list: the oldest go first.
template <class T>
void keepLast(std::vector<T>& items, std::size_t limit)
{
    if (items.size() > limit)
        items.erase(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(items.size() - limit));
}

constexpr bool isRegexSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
constexpr bool isSizeDigit(char c) { return (c >= '0' && c <= '9') || c == '.'; }

// The size a bot's detail asks for: the first "size" followed by optional
// white space and digits or dots; the matched text split at spaces and tabs,
// its last piece read as a decimal number. "size2.5" is one piece and no
// number, so it asks for nothing.
std::optional<double> sizeFromDetail(std::string_view detail)
{
    for (std::size_t at = detail.find("size"); at != std::string_view::npos; at = detail.find("size", at + 1)) {
        std::size_t end = at + 4;
        while (end < detail.size() && isRegexSpace(detail[end]))
            ++end;
        if (end == detail.size() || !isSizeDigit(detail[end]))
            continue;
        while (end < detail.size() && isSizeDigit(detail[end]))
            ++end;
        const std::string_view match = detail.substr(at, end - at);
        std::size_t pieceStart = match.size();
        while (pieceStart > 0 && match[pieceStart - 1] != ' ' && match[pieceStart - 1] != '\t')
            --pieceStart;
        const std::string_view piece = match.substr(pieceStart);
        double value = 0;
        const auto [stop, error] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
        if (error != std::errc{} || stop != piece.data() + piece.size() || !std::isfinite(value))
            return std::nullopt;
        return value;
    }
    return std::nullopt;
}

constexpr bool isTrouble(OfficeEvent::Severity s)
{
    return s == OfficeEvent::Severity::warn || s == OfficeEvent::Severity::urgent;
}

std::string_view withoutBlanks(std::string_view s) { return OfficeTextRules::trimmed(s, OfficeTextRules::isBlank); }

}  // namespace

std::optional<OfficeReaction> Office::receive(const OfficeEvent& event, double now)
{
    const auto room = parseOfficeRoom(event.source);
    if (room && !rooms.contains(*room))
        return std::nullopt;
    if (room)
        everSeen.insert(*room);
    log_.push_back(event);
    prune(now);
    track(event, room, now);

    switch (event.severity) {
    case OfficeEvent::Severity::info:
        return OfficeReaction::Animate{room, event};
    case OfficeEvent::Severity::good:
        return OfficeReaction::Sparkle{room, event};
    case OfficeEvent::Severity::warn:
        if (room)
            lanternLit_[*room] = now;
        return OfficeReaction::Lantern{room, event};
    case OfficeEvent::Severity::urgent:
        if (room)
            lanternLit_[*room] = now;
        return OfficeReaction::Urgent{room, event};
    }
    return std::nullopt;
}

void Office::track(const OfficeEvent& event, std::optional<OfficeRoom> room, double now)
{
    if (!room)
        return;
    switch (*room) {
    case OfficeRoom::workshop:
        return;
    case OfficeRoom::railroad:
        if (event.kind == "sale") {
            trains_.push_back(1);
            signalRed_.reset();
        } else if (event.kind == "return") {
            trains_.push_back(-1);
        } else if (event.kind == "problem") {
            signalRed_ = now;
        }
        keepLast(trains_, 8);
        return;
    case OfficeRoom::aquarium:
        trackAquarium(event, now);
        return;
    case OfficeRoom::postOffice: {
        Letter letter;
        letter.from = OfficeTextRules::firstCharacters(*text_, event.title, 40);
        if (event.detail) {
            // Split at line feeds only: a CR LF pair is one character and no
            // line feed, so such a detail stays whole.
            std::string firstLine;
            for (const std::string& character : text_->characters(*event.detail)) {
                if (character == "\n") {
                    if (!firstLine.empty())
                        break;
                    continue;
                }
                firstLine += character;
            }
            letter.line = OfficeTextRules::firstCharacters(*text_, firstLine, 80);
        }
        letter.at = event.at;
        letter.link = event.link;
        letters_.push_back(std::move(letter));
        keepLast(letters_, 10);
        return;
    }
    case OfficeRoom::factory:
        crates_.push_back(!isTrouble(event.severity));
        keepLast(crates_, 8);
        return;
    case OfficeRoom::board:
        trackBoard(event);
        return;
    case OfficeRoom::farm:
        if (event.kind == "trade" || event.kind == "test") {
            laps_.push_back(event.amount.value_or(0));
            keepLast(laps_, 6);
        } else if (event.kind == "health") {
            farmHealthy_ = !isTrouble(event.severity);
        }
        return;
    }
}

double Office::fishTotal() const
{
    double total = 0;
    for (const auto& [name, fish] : fish_)
        total += fish.pnl;
    return total;
}

void Office::trackAquarium(const OfficeEvent& event, double now)
{
    const double day = calendar_->startOfDay(event.at);
    bool startAfter = false;
    if (!botsDay_ || botsDay_->day != day) {
        // The day's starting total is the fish before this event; with no
        // fish yet there is nothing to lose, so it is taken after it.
        if (!fish_.empty())
            botsDay_ = BotsDay{day, fishTotal()};
        else
            startAfter = true;
    }

    const std::string name = OfficeTextRules::firstCharacters(*text_, event.title, 24);
    const auto existing = fish_.find(name);
    Fish fish = existing != fish_.end() ? existing->second : Fish{name, 0, 1, false, false, 0};
    bool store = true;
    if (event.kind == "closed") {
        fish_.erase(name);
        store = false;
    } else if (event.kind == "paused" || event.kind == "resumed") {
        fish.paused = event.kind == "paused";
    } else if (event.kind == "error" || event.kind == "ok") {
        fish.error = event.kind == "error";
    } else if (event.kind == "position" || event.kind == "pnl") {
        if (event.amount)
            fish.pnl = *event.amount;
        const auto asked = event.detail ? sizeFromDetail(*event.detail) : std::nullopt;
        if (asked)
            fish.size = *asked;
        else if (event.amount)
            fish.size = std::min(3.0, std::max(0.5, std::abs(*event.amount) / 10 + 0.5));
    } else {
        // Other news of a known bot only freshens it; it makes no new fish.
        store = existing != fish_.end();
    }

    if (store) {
        fish.at = now;
        fish_[name] = std::move(fish);
        if (fish_.size() > 8) {
            const auto stalest = std::min_element(fish_.begin(), fish_.end(), [](const auto& a, const auto& b) {
                return a.second.at < b.second.at;
            });
            fish_.erase(stalest);
        }
    }
    if (startAfter)
        botsDay_ = BotsDay{day, fishTotal()};
}

void Office::trackBoard(const OfficeEvent& event)
{
    const std::string_view title = withoutBlanks(event.title);
    if (event.kind == "cleared" || event.kind == "done") {
        std::erase_if(notes_, [&](const Note& note) { return withoutBlanks(note.title) == title; });
        return;
    }
    Note note{event.title, event.detail, event.link, event.kind == "reminder", event.at};
    const auto same = std::find_if(notes_.begin(), notes_.end(), [&](const Note& n) { return n.title == event.title; });
    if (same != notes_.end())
        *same = std::move(note);
    else
        notes_.push_back(std::move(note));
    keepLast(notes_, 24);
}

std::optional<OfficeReaction> Office::claudeState(const std::string& session, const std::string& project,
                                                  std::optional<TerrariumStatus::State> state, double now)
{
    if (!rooms.contains(OfficeRoom::workshop)) {
        claude_.clear();
        return std::nullopt;
    }
    if (!state) {
        claude_.erase(session);
        return std::nullopt;
    }
    if (const auto it = claude_.find(session); it != claude_.end() && it->second.state == *state)
        return std::nullopt;
    claude_[session] = AgentSession{*state, project, now};

    switch (*state) {
    case TerrariumStatus::State::thinking:
        return std::nullopt;
    case TerrariumStatus::State::waiting:
        return receive(OfficeEvent{"claude", "waiting", project + ": Claude needs you", std::nullopt, std::nullopt,
                                   OfficeEvent::Severity::warn, std::nullopt, now},
                       now);
    case TerrariumStatus::State::done:
        lastDone_ = now;
        return receive(OfficeEvent{"claude", "done", project + ": Claude is done", std::nullopt, std::nullopt,
                                   OfficeEvent::Severity::good, std::nullopt, now},
                       now);
    }
    return std::nullopt;
}

std::set<OfficeRoom> Office::liveRooms() const
{
    std::set<OfficeRoom> live;
    for (OfficeRoom room : everSeen)
        if (rooms.contains(room))
            live.insert(room);
    if (rooms.contains(OfficeRoom::workshop))
        live.insert(OfficeRoom::workshop);
    return live;
}

std::int64_t Office::workersAtDesks() const
{
    return std::count_if(claude_.begin(), claude_.end(),
                         [](const auto& s) { return s.second.state == TerrariumStatus::State::thinking; });
}

std::int64_t Office::unreadLetters() const
{
    return std::count_if(letters_.begin(), letters_.end(), [](const Letter& l) { return !l.read; });
}

std::vector<Office::Note> Office::reminders() const
{
    std::vector<Note> out;
    std::copy_if(notes_.begin(), notes_.end(), std::back_inserter(out), [](const Note& n) { return n.reminder; });
    return out;
}

bool Office::lanternOn(OfficeRoom room, double now) const
{
    if (room == OfficeRoom::workshop &&
        std::any_of(claude_.begin(), claude_.end(),
                    [](const auto& s) { return s.second.state == TerrariumStatus::State::waiting; }))
        return true;
    const auto lit = lanternLit_.find(room);
    return lit != lanternLit_.end() && now - lit->second <= lanternSeconds;
}

bool Office::signalOn(double now) const { return signalRed_ && now - *signalRed_ < 7200; }

bool Office::flagUp(double now) const { return lastDone_ && now - *lastDone_ < flagSeconds; }

void Office::douse(OfficeRoom room) { lanternLit_.erase(room); }

void Office::readLetters()
{
    for (Letter& letter : letters_)
        letter.read = true;
}

std::optional<std::int64_t> Office::nextTrain()
{
    if (trains_.empty())
        return std::nullopt;
    const std::int64_t train = trains_.front();
    trains_.erase(trains_.begin());
    return train;
}

std::optional<bool> Office::nextCrate()
{
    if (crates_.empty())
        return std::nullopt;
    const bool crate = crates_.front();
    crates_.erase(crates_.begin());
    return crate;
}

std::optional<double> Office::nextLap()
{
    if (laps_.empty())
        return std::nullopt;
    const double lap = laps_.front();
    laps_.erase(laps_.begin());
    return lap;
}
