#pragma once
// The model side of the companion: the signals the whole troupe answers,
// presence (hiding and the user being away), the user's bond with a species,
// daily snack care, the focus log, the focus garden and the quest board.
// Every record is a plain value; none reads a clock: callers pass the day
// keys ("yyyy-MM-dd"), hours and sample times.

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

// What the whole troupe can be told, in their stored order.
enum class Signal { pass, fail, done, dance, wave, sleep, wake, special, water, stretch };
constexpr std::array<Signal, 10> allSignals{Signal::pass, Signal::fail,  Signal::done,    Signal::dance,
                                            Signal::wave, Signal::sleep, Signal::wake,    Signal::special,
                                            Signal::water, Signal::stretch};
std::string_view name(Signal signal);
// Any text but a signal's own name gives none.
std::optional<Signal> parseSignal(std::string_view text);

// ---- Presence ----

enum class HideReason { manual, call };
std::string_view name(HideReason reason);
std::optional<HideReason> parseHideReason(std::string_view text);

// One sample of the user's state.
struct PresenceInput {
    double now = 0;  // media-clock seconds
    bool manuallyHidden = false;
    bool inCall = false;
    bool hideDuringCalls = true;
    double idleSeconds = 0;
    bool lowPower = false;  // carried for the rate cap, not for the events
    bool operator==(const PresenceInput&) const = default;
};

struct PresenceEvent {
    struct Hide { HideReason reason; bool operator==(const Hide&) const = default; };
    struct Show { bool operator==(const Show&) const = default; };
    struct Away { bool operator==(const Away&) const = default; };
    struct WelcomeBack { bool operator==(const WelcomeBack&) const = default; };

    using Value = std::variant<Hide, Show, Away, WelcomeBack>;
    Value value;

    template <class Case>
        requires std::is_constructible_v<Value, Case>
    PresenceEvent(Case c) : value(std::move(c)) {}

    template <class Case>
    const Case* as() const { return std::get_if<Case>(&value); }
    bool operator==(const PresenceEvent&) const = default;
};

// Turns samples of the user's state into hide, show, away and welcome-back.
struct PresenceTracker {
    double awayAfter = 300;
    // How long the troupe stays hidden after a call ends.
    double callGrace = 8;
    std::optional<HideReason> hidden;
    bool isAway = false;
    // The sample time at which the end of a call was first noticed.
    std::optional<double> callEndedAt;

    // The events due for this sample, hide state first, then away state.
    std::vector<PresenceEvent> update(const PresenceInput& input);
    bool isHidden() const { return hidden.has_value(); }
    // The frame-rate cap, in Hz, that presence asks for.
    std::optional<double> maxTickRate(const PresenceInput& input) const;

    bool operator==(const PresenceTracker&) const = default;
};

// Which processes keep a microphone open without being in a call.
namespace CallDetection {
// System programs: the executable lies under "/System/Library/" or "/usr/".
bool isBackgroundListener(std::string_view path);
}  // namespace CallDetection

// ---- Bonds ----

// The user's bond with one species.
struct Bond {
    static constexpr std::array<double, 5> thresholds{0, 4, 15, 40, 90};
    static constexpr std::array<std::string_view, 5> levelNames{"New friend", "Pal", "Friend", "Best friend",
                                                                "Kindred spirit"};

    std::int64_t daysTogether = 0;
    std::int64_t pets = 0;
    std::int64_t pokes = 0;
    double hoursTogether = 0;
    std::int64_t focusSessions = 0;

    double score() const;
    // 0 to 4.
    std::int64_t level() const;
    std::string_view name() const { return levelNames[static_cast<std::size_t>(level())]; }
    double strength() const { return static_cast<double>(level()) / static_cast<double>(levelNames.size() - 1); }
    // Points still missing for the next level; none at the top level.
    std::optional<double> pointsToNext() const;

    bool operator==(const Bond&) const = default;
};

// ---- Daily care ----

// The daily snack: the last day fed, the streak of snack days and its best.
struct DailyCare {
    static constexpr std::array<std::int64_t, 8> milestones{3, 7, 14, 30, 50, 100, 200, 365};
    static constexpr std::int64_t hungryHour = 15;

    std::optional<std::string> lastFed;
    std::int64_t streakCount = 0;
    std::int64_t best = 0;
    std::int64_t snacksToday = 0;

    // A day stored later than today (the clock was ahead for a while) counts
    // as today: day keys sort as dates.
    bool fedToday(std::string_view today) const { return lastFed && std::string_view(*lastFed) >= today; }
    // The streak while it is alive (fed today or yesterday), else 0.
    std::int64_t streak(std::string_view today, std::string_view yesterday) const;
    bool hungry(std::string_view today, std::int64_t hour) const;
    // Records a snack; the streak length when it reaches a milestone.
    std::optional<std::int64_t> feed(std::string_view today, std::string_view yesterday);

    bool operator==(const DailyCare&) const = default;
};

// ---- Focus log ----

// Minutes of focus per day, for the last 60 days.
struct FocusLog {
    std::map<std::string, double> minutesByDay;
    std::int64_t sessions = 0;

    void record(double minutes, const std::string& day);
    double minutes(const std::string& day) const;
    // Consecutive days with focus, from today or, without focus today, from
    // yesterday; `previousDay` gives the key of the day before a key.
    std::int64_t streak(const std::string& today,
                        const std::function<std::string(const std::string&)>& previousDay) const;

    bool operator==(const FocusLog&) const = default;
};

// ---- Focus garden ----

// A plant harvested at the end of a focus phase.
struct FocusPlant {
    std::int64_t kind = 0;   // 0 to 5
    std::int64_t stage = 0;  // 1 to 4 once harvested
    std::string day;
    std::int64_t minutes = 0;
    bool operator==(const FocusPlant&) const = default;
};

// The seedling growing during one focus phase.
struct FocusRun {
    double planned = 0;  // seconds
    std::int64_t kind = 0;
    double elapsed = 0;
    double distractedFor = 0;
    // Length of the distraction going on now; 0 while focused.
    double currentDistraction = 0;

    FocusRun() = default;
    // Plans at least one minute.
    FocusRun(double minutes, std::int64_t kind);

    double focused() const { return std::max(0.0, elapsed - distractedFor); }
    bool isDistracted() const { return currentDistraction > 0; }
    double focusShare() const { return elapsed <= 0 ? 1 : focused() / elapsed; }
    // 0 to 4.
    std::int64_t stage() const;

    // True when the distracted state changed.
    bool advance(double seconds, bool distracted);
    FocusPlant harvest(const std::string& day) const;

    bool operator==(const FocusRun&) const = default;
};

// The planter of harvested focus plants, oldest first.
struct FocusGarden {
    static constexpr std::int64_t kinds = 6;
    static constexpr std::int64_t capacity = 8;

    std::vector<FocusPlant> plants;
    std::int64_t total = 0;
    std::optional<std::string> lastWatered;

    void add(const FocusPlant& plant);
    // The kind to grow next; never the newest plant's kind.
    std::int64_t nextKind(std::int64_t seed) const;
    bool thirsty(std::string_view today, std::int64_t hour) const;
    std::int64_t plantsOn(std::string_view day) const;

    bool operator==(const FocusGarden&) const = default;
};

// What the focus garden's planter shows: the harvested plants, and the
// seedling of the focus phase going on, waiting while the user is away.
struct FocusPlanter {
    FocusGarden garden;
    std::optional<FocusRun> run;
    bool waiting = false;
};

// The apps and window-title words that take the user away from a focus run.
namespace Distraction {
// Application ids (on this desktop the window class of the front window).
bool isDistractingApp(std::string_view appID);
// A focused window's title naming a distracting site, in any letter case.
bool isDistractingTitle(std::string_view title);
// Either of the two above, for what is given.
bool isDistracting(const std::optional<std::string>& appID, const std::optional<std::string>& title);
}  // namespace Distraction

// ---- Quest board ----

// The quest's summary as the world's board shows it.
struct QuestBoard {
    std::string next;
    std::int64_t done = 0;
    std::int64_t total = 0;
    std::int64_t staleDays = 0;
    bool operator==(const QuestBoard&) const = default;
};
