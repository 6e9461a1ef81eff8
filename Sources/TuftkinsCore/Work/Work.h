#pragma once
// A creature's work: a coding-agent session or a hobby beside a window, on a
// shelf, on a snail or on the floor, with the small window box it grows while
// it works; the float rides that carry creatures through the air; the events
// of an acted-out coding session and of the agent's plan; and the pods that
// hang from the top corners of project windows.

#include "Garden/Garden.h"
#include "Engine/Geometry.h"
#include "Engine/Surfaces.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

// What a job makes. There is one craft; every job grows a window box.
enum class Craft { garden };
std::string_view name(Craft craft);
// The thing made, as the menus and bubbles call it.
std::string_view noun(Craft craft);
std::optional<Craft> parseCraft(std::string_view text);

// Look and motion of a work shelf. Branch and treehouse serve wall shelves
// only; snail is the shelf that rides on a snail.
enum class ShelfStyle { plank, stone, leaf, cloud, mushroom, branch, swing, basket, carpet, treehouse, snail };
std::string_view name(ShelfStyle style);
std::optional<ShelfStyle> parseShelfStyle(std::string_view text);
// Horizontal sway and vertical bob of a shelf of that style at world time t;
// the job seed keeps two shelves of one style out of step.
double drift(ShelfStyle style, double t, std::uint64_t seed);
double bob(ShelfStyle style, double t, std::uint64_t seed);

// Float rides, in their stored order.
enum class Ride { balloon, bubble, dandelion, umbrella, leaf, seed, bounce };
std::string_view name(Ride ride);
std::optional<Ride> parseRide(std::string_view text);
namespace Rides {
// Rides up to a work site and down from a shelf, indexed by a draw mod 3.
constexpr std::array<Ride, 3> up{Ride::dandelion, Ride::dandelion, Ride::bounce};
constexpr std::array<Ride, 3> down{Ride::leaf, Ride::leaf, Ride::dandelion};
}  // namespace Rides

// The mood weather over a coding session's work site.
enum class SessionWeather { clear, rain, storm, sunny };
std::string_view name(SessionWeather weather);
std::optional<SessionWeather> parseSessionWeather(std::string_view text);

// What kind of work one of the agent's tools stands for.
enum class ClaudeTool { build, look, run, web, spawn, plan, other };
std::string_view name(ClaudeTool tool);
std::optional<ClaudeTool> parseClaudeTool(std::string_view text);
// The kind of the agent's tool name as the agent reports it.
ClaudeTool claudeToolFrom(std::string_view toolName);

// How a coding worker shows the agent's state while it works.
enum class ClaudeMood { thinking, waiting };

// A creature's work place and work state.
struct Job {
    enum class Kind { claude, hobby };
    enum class Phase { travel, working, finished, leaving };

    // A shelf jutting from a screen's side edge at height y.
    struct WallShelf {
        std::int64_t screen = 0;
        double y = 0;
        bool operator==(const WallShelf&) const = default;
    };
    // A shelf riding on a snail along the bottom of a screen.
    struct SnailShelf {
        std::int64_t screen = 0;
        double x = 0;
        bool operator==(const SnailShelf&) const = default;
    };
    // The window that carries the work spot, and the spot's offset from the
    // window's left edge.
    struct SpotWindow {
        std::int64_t id = 0;
        double dx = 0;
        bool operator==(const SpotWindow&) const = default;
    };

    Craft craft = Craft::garden;
    Kind kind = Kind::claude;
    std::optional<std::int64_t> windowID;
    // +1 right of the window (or jutting from the screen's left edge), -1 the
    // other way; none: no shelf.
    std::optional<double> shelfSide;
    ShelfStyle shelfStyle = ShelfStyle::plank;
    std::optional<WallShelf> wall;
    std::optional<SnailShelf> snail;
    // Where the shelf was at the previous step, to carry its rider along.
    std::optional<double> lastShelfMinX;
    std::optional<double> lastShelfY;
    std::int64_t platformPokes = 0;
    Ride rideUp = Ride::dandelion;
    std::optional<double> bounceAt;
    std::optional<Vec2> bounceSpot;
    std::int64_t bounceTries = 0;
    Phase phase = Phase::travel;
    double workSeconds = 0;
    std::optional<double> finishedAt;
    // Side of the worker on which its box and props stand.
    double propSide = 1;
    std::optional<Vec2> spot;
    std::optional<SpotWindow> spotWindow;
    std::optional<double> gardenX;
    std::uint64_t seed = 0;
    double started = 0;
    double poseTimer = 0;
    std::int64_t beats = 0;
    GardenBox garden;
    std::int64_t blocks = 0;
    std::int64_t helpers = 0;
    std::optional<ClaudeTool> lastTool;
    std::string lastToolName;
    std::optional<double> needsYouSince;
    double lastKnock = -1000000000;
    bool duckOut = false;
    std::optional<std::string> label;
    bool needsYou = false;
    double lastToolTime = -100;
    SessionWeather weather = SessionWeather::clear;
    std::int64_t planTotal = 0;
    std::int64_t planDone = 0;
    std::optional<std::int64_t> contextPct;
    double weatherUntil = 0;
    std::int64_t failStreak = 0;
    // The agent went quiet without ending its turn (an interrupted turn
    // ends without a word): the worker dozes at its box until the agent
    // posts again.
    bool resting = false;

    Job() = default;
    // A job started at world time `now`; every other field at its initial value.
    Job(Craft craft, Kind kind, std::optional<std::int64_t> windowID, std::uint64_t seed, double now);

    bool isHobby() const { return kind == Kind::hobby; }
    // 1 once the work is finished, else how far the window box has grown.
    double progress() const;
    std::int64_t beat() const { return beats; }

    bool operator==(const Job&) const = default;
};

// What an acted-out coding session shows at its worker. Every id is the
// worker's creature id.
struct ClaudeWorkEvent {
    struct Weather { std::int64_t worker; SessionWeather weather; bool operator==(const Weather&) const = default; };
    struct PlacedBlock { std::int64_t worker; std::int64_t count; bool operator==(const PlacedBlock&) const = default; };
    struct Look { std::int64_t worker; bool operator==(const Look&) const = default; };
    struct Run { std::int64_t worker; bool operator==(const Run&) const = default; };
    struct Web { std::int64_t worker; bool operator==(const Web&) const = default; };
    struct Plan { std::int64_t worker; bool operator==(const Plan&) const = default; };
    struct HelperJoined { std::int64_t worker; std::int64_t count; bool operator==(const HelperJoined&) const = default; };
    struct HelperLeft { std::int64_t worker; std::int64_t count; bool operator==(const HelperLeft&) const = default; };

    using Value = std::variant<Weather, PlacedBlock, Look, Run, Web, Plan, HelperJoined, HelperLeft>;
    Value value;

    template <class Case>
        requires std::is_constructible_v<Value, Case>
    ClaudeWorkEvent(Case c) : value(std::move(c)) {}

    template <class Case>
    const Case* as() const { return std::get_if<Case>(&value); }
    bool operator==(const ClaudeWorkEvent&) const = default;
};

// The agent's to-do plan and context at its worker, and the knock and goodbye
// moments. Steps are numbered from 0.
struct ClaudePlanEvent {
    struct PlanSet { std::int64_t worker; std::int64_t total; bool operator==(const PlanSet&) const = default; };
    struct StepDone { std::int64_t worker; std::int64_t step; bool operator==(const StepDone&) const = default; };
    struct PlanComplete { std::int64_t worker; bool operator==(const PlanComplete&) const = default; };
    struct ContextFilling { std::int64_t worker; std::int64_t pct; bool operator==(const ContextFilling&) const = default; };
    struct Unpacked { std::int64_t worker; bool operator==(const Unpacked&) const = default; };
    struct Knocked { std::int64_t worker; bool operator==(const Knocked&) const = default; };
    struct Goodbye { std::int64_t worker; bool operator==(const Goodbye&) const = default; };

    using Value = std::variant<PlanSet, StepDone, PlanComplete, ContextFilling, Unpacked, Knocked, Goodbye>;
    Value value;

    template <class Case>
        requires std::is_constructible_v<Value, Case>
    ClaudePlanEvent(Case c) : value(std::move(c)) {}

    template <class Case>
    const Case* as() const { return std::get_if<Case>(&value); }
    bool operator==(const ClaudePlanEvent&) const = default;
};

// Where a project's pod hangs: a rope tied to a short branch jutting from a
// top corner of the project's window. The branch is walkable.
struct PodPlacement {
    static constexpr double ropeLength = 14;
    static constexpr Vec2 podSize{36, 45};

    std::string project;
    std::int64_t windowID = 0;
    // +1 at the window's right top corner, -1 at its left.
    double side = 0;
    Vec2 tie;
    Surface branch;

    bool operator==(const PodPlacement&) const = default;
};

// A pod that fits, with its branch as a surface of its own.
struct PodLayout {
    PodPlacement pod;
    Surface branch;
    bool operator==(const PodLayout&) const = default;
};
