#pragma once
// The office dashboard: seven rooms that react to short event messages from
// the user's own scripts (sales, failed runs, bots, letters, notes, farm
// trades) and to the coding agent's sessions. Plain model; whoever feeds it
// also draws it.

#include "Link/TerrariumNote.h"
#include "Office/OfficeText.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

// The order is the order of all cases.
enum class OfficeRoom { workshop, railroad, aquarium, postOffice, factory, board, farm };

std::string_view rawValue(OfficeRoom room);
// The room whose raw value equals the text exactly (case-sensitive).
std::optional<OfficeRoom> parseOfficeRoom(std::string_view text);
// Every room, in the order of the cases.
inline constexpr OfficeRoom allOfficeRooms[] = {OfficeRoom::workshop, OfficeRoom::railroad,   OfficeRoom::aquarium,
                                                OfficeRoom::postOffice, OfficeRoom::factory, OfficeRoom::board,
                                                OfficeRoom::farm};
// What a view shows of a room: its title is its raw value; the rooms carry
// no blurb or how-to text yet, and every room is built.
std::string_view officeRoomTitle(OfficeRoom room);
inline std::string_view officeRoomBlurb(OfficeRoom) { return {}; }
inline std::string_view officeRoomHowTo(OfficeRoom) { return {}; }
inline bool officeRoomBuilt(OfficeRoom) { return true; }

// One message from a script.
struct OfficeEvent {
    enum class Severity { info, good, warn, urgent };

    // Why a message was refused.
    struct ParseError {
        struct Missing {
            std::string key;
            bool operator==(const Missing&) const = default;
        };
        struct Bad {
            std::string key;
            bool operator==(const Bad&) const = default;
        };
        struct NotJSON {
            bool operator==(const NotJSON&) const = default;
        };

        using Value = std::variant<Missing, Bad, NotJSON>;
        Value value;

        template <class Case>
            requires std::is_constructible_v<Value, Case>
        ParseError(Case c) : value(std::move(c)) {}

        template <class Case>
        const Case* as() const { return std::get_if<Case>(&value); }
        bool operator==(const ParseError&) const = default;
    };

    std::string source;  // names a room when it equals the room's raw value
    std::string kind;
    std::string title;
    std::optional<std::string> detail;
    std::optional<double> amount;  // always finite
    Severity severity = Severity::info;
    std::optional<std::string> link;
    double at = 0;  // Unix time with fractions

    // Longest message a script may send, in bytes.
    static constexpr std::size_t maxBytes = 8192;

    // Reads one event from the bytes of one JSON object, checking and
    // cutting every member; `now` stands in for a missing or implausible
    // time. Throws ParseError; nothing is ever partly accepted.
    static OfficeEvent parse(std::string_view data, double now, const OfficeText& text);
    // The event as a plain JSON object, optional members only when present.
    nlohmann::json json() const;

    bool operator==(const OfficeEvent&) const = default;
};

// The keyed coding form: members in field order, optional members only when
// present; decoding requires source, kind, title, severity and at, and
// applies none of the parse rules.
void to_json(nlohmann::json& j, const OfficeEvent& event);
void to_json(nlohmann::ordered_json& j, const OfficeEvent& event);
void from_json(const nlohmann::json& j, OfficeEvent& event);
void from_json(const nlohmann::ordered_json& j, OfficeEvent& event);

std::string_view rawValue(OfficeEvent::Severity severity);
std::optional<OfficeEvent::Severity> parseOfficeSeverity(std::string_view text);

// How a view should answer an event: one case per severity.
struct OfficeReaction {
    struct Animate {
        std::optional<OfficeRoom> room;
        OfficeEvent event;
        bool operator==(const Animate&) const = default;
    };
    struct Sparkle {
        std::optional<OfficeRoom> room;
        OfficeEvent event;
        bool operator==(const Sparkle&) const = default;
    };
    struct Lantern {
        std::optional<OfficeRoom> room;
        OfficeEvent event;
        bool operator==(const Lantern&) const = default;
    };
    struct Urgent {
        std::optional<OfficeRoom> room;
        OfficeEvent event;
        bool operator==(const Urgent&) const = default;
    };

    using Value = std::variant<Animate, Sparkle, Lantern, Urgent>;
    Value value;

    template <class Case>
        requires std::is_constructible_v<Value, Case>
    OfficeReaction(Case c) : value(std::move(c)) {}

    template <class Case>
    const Case* as() const { return std::get_if<Case>(&value); }
    // The event of whichever case.
    const OfficeEvent& event() const;
    bool operator==(const OfficeReaction&) const = default;
};

// The office dashboard's state. It keeps the text rules and the host calendar
// it is given by reference: their owner keeps them alive as long as the office.
class Office {
public:
    Office(const OfficeText& text, const OfficeCalendar& hostCalendar) : text_(&text), calendar_(&hostCalendar) {}

    static constexpr double keepSeconds = 604800;
    static constexpr double textSeconds = 86400;
    static constexpr double lanternSeconds = 1200;
    static constexpr double flagSeconds = 1800;
    static constexpr double rainSlip = 15;

    // One bot in the aquarium.
    struct Fish {
        std::string name;
        double pnl = 0;
        double size = 0;
        bool paused = false;
        bool error = false;
        double at = 0;  // time of its last update
        bool operator==(const Fish&) const = default;
    };

    struct Letter {
        std::string from;
        std::optional<std::string> line;
        double at = 0;
        bool read = false;
        std::optional<std::string> link;
        bool operator==(const Letter&) const = default;
    };

    struct Note {
        std::string title;
        std::optional<std::string> detail;
        std::optional<std::string> link;
        bool reminder = false;
        double at = 0;
        bool operator==(const Note&) const = default;
    };

    // The counters of one calendar day.
    struct Report {
        std::int64_t sales = 0;
        std::int64_t returns = 0;
        double salesTotal = 0;
        double pnl = 0;
        std::int64_t bots = 0;
        std::int64_t botTrouble = 0;
        std::int64_t messages = 0;
        std::int64_t claudeDone = 0;
        std::int64_t runs = 0;
        std::int64_t runsFailed = 0;
        std::int64_t reminders = 0;
        std::int64_t updates = 0;
        std::int64_t farmTrades = 0;
        double farmPnl = 0;
        std::int64_t events = 0;
        bool operator==(const Report&) const = default;
    };

    // The rooms that are switched on, and those that ever received an event.
    std::set<OfficeRoom> rooms{OfficeRoom::workshop, OfficeRoom::railroad, OfficeRoom::aquarium,
                               OfficeRoom::postOffice, OfficeRoom::factory, OfficeRoom::board, OfficeRoom::farm};
    std::set<OfficeRoom> everSeen{OfficeRoom::workshop};

    // ---- Feeding the office ----
    // Logs the event and tracks it in its room; how a view should react, or
    // nothing when the event's room is switched off.
    std::optional<OfficeReaction> receive(const OfficeEvent& event, double now);
    // A coding-agent session entered `state` (nothing: it ended).
    std::optional<OfficeReaction> claudeState(const std::string& session, const std::string& project,
                                              std::optional<TerrariumStatus::State> state, double now);

    // ---- Read-outs ----
    // The rooms that ever received an event, and the workshop, that are on.
    std::set<OfficeRoom> liveRooms() const;
    // Sessions thinking at their desks.
    std::int64_t workersAtDesks() const;
    std::int64_t unreadLetters() const;
    std::vector<Note> reminders() const;
    bool lanternOn(OfficeRoom room, double now) const;
    bool signalOn(double now) const;
    bool flagUp(double now) const;
    void douse(OfficeRoom room);
    void readLetters();
    // The oldest queued train, crate or lap, taken off its queue.
    std::optional<std::int64_t> nextTrain();
    std::optional<bool> nextCrate();
    std::optional<double> nextLap();

    // ---- The log ----
    // Drops what is too old at `now`: events, discord texts, letters, notes
    // and lanterns.
    void prune(double now);
    // The log as JSON lines with sorted keys, each ending in a line feed.
    std::string encodedLog() const;
    // Replaces the log with the stored lines and rebuilds the rooms from it,
    // without reactions and with nothing left queued.
    void loadLog(std::string_view data, double now);

    // ---- Reports ----
    // The log's events of the calendar day that holds `time`, in log order.
    std::vector<OfficeEvent> day(double time, const OfficeCalendar& calendar) const;
    std::vector<OfficeEvent> today(double now, const OfficeCalendar& calendar) const { return day(now, calendar); }
    Report report(double now, const OfficeCalendar& calendar) const;
    // The farm lost money today, or the bots lost more than `rainSlip` since
    // the day's first aquarium event.
    bool badDay(double now, const OfficeCalendar& calendar) const;
    std::vector<std::string> milestones(double, const OfficeCalendar&) const { return {}; }
    std::optional<std::string> standup(double, const OfficeCalendar&) const { return std::nullopt; }

    // ---- Sample events ----
    static std::vector<OfficeEvent> demoEvents(double now);
    static constexpr std::int64_t demoCount = 1;
    // The sample event for any whole number, negative ones too.
    static OfficeEvent demoEvent(std::int64_t index, double now);

    const std::vector<OfficeEvent>& log() const { return log_; }
    const std::map<OfficeRoom, double>& lanternLit() const { return lanternLit_; }
    const std::optional<double>& lastDone() const { return lastDone_; }
    const std::vector<std::int64_t>& trains() const { return trains_; }
    const std::optional<double>& signalRed() const { return signalRed_; }
    const std::map<std::string, Fish>& fish() const { return fish_; }
    const std::vector<Letter>& letters() const { return letters_; }
    const std::vector<bool>& crates() const { return crates_; }
    const std::vector<Note>& notes() const { return notes_; }
    const std::vector<double>& laps() const { return laps_; }
    bool farmHealthy() const { return farmHealthy_; }

private:
    // A coding-agent session and when it entered its state.
    struct AgentSession {
        TerrariumStatus::State state = TerrariumStatus::State::thinking;
        std::string project;
        double since = 0;
        bool operator==(const AgentSession&) const = default;
    };

    // The start of the calendar day of the latest aquarium activity, and the
    // bots' total at that day's first aquarium event.
    struct BotsDay {
        double day = 0;
        double start = 0;
        bool operator==(const BotsDay&) const = default;
    };

    void track(const OfficeEvent& event, std::optional<OfficeRoom> room, double now);
    void trackAquarium(const OfficeEvent& event, double now);
    void trackBoard(const OfficeEvent& event);
    double fishTotal() const;

    const OfficeText* text_;
    const OfficeCalendar* calendar_;
    std::vector<OfficeEvent> log_;  // oldest first
    std::map<std::string, AgentSession> claude_;
    std::map<OfficeRoom, double> lanternLit_;
    std::optional<double> lastDone_;
    std::vector<std::int64_t> trains_;  // 1 a sale, -1 a return
    std::optional<double> signalRed_;
    std::map<std::string, Fish> fish_;
    std::vector<Letter> letters_;
    std::vector<bool> crates_;  // true a good crate
    std::vector<Note> notes_;
    std::vector<double> laps_;
    bool farmHealthy_ = true;
    std::optional<BotsDay> botsDay_;
};
