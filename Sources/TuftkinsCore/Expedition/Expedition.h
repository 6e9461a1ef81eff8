#pragma once
// Expeditions: journeys along a planned route of legs to a treasure chest, a
// summit, a window to plant on or the home under the notch; the chests, summit
// flags and zip lines they use and leave behind, and their events.

#include "Engine/Geometry.h"
#include "Grove/Merchant.h"  // GemKind
#include "Engine/Surfaces.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

// How a creature gets from one surface to the next. The names are the raw
// values.
enum class LegMethod : std::uint8_t { walk, jump, drop, glide, climb, grapple, bridge, zip };
std::string_view name(LegMethod method);
// Exactly the eight names; anything else is absent.
std::optional<LegMethod> parseLegMethod(std::string_view text);

// One step of a route, with the surfaces as they were when it was planned.
struct Leg {
    Surface from;
    Surface to;
    LegMethod method = LegMethod::walk;
    // Where the action happens: the walk's end on `to`, the point past the
    // edge a drop falls from, or the point on `from` where the move starts.
    double actX = 0;
    double dir = 0;  // facing during the action

    bool operator==(const Leg&) const = default;
};

// Where an expedition goes.
struct ExpeditionGoal {
    struct Treasure { std::int64_t chest; bool operator==(const Treasure&) const = default; };
    struct Plant { std::int64_t window; bool operator==(const Plant&) const = default; };
    struct Summit { bool operator==(const Summit&) const = default; };
    struct Notch { bool operator==(const Notch&) const = default; };

    using Value = std::variant<Treasure, Plant, Summit, Notch>;
    Value value;

    template <class Case>
        requires std::is_constructible_v<Value, Case>
    ExpeditionGoal(Case c) : value(std::move(c)) {}

    template <class Case>
    const Case* as() const { return std::get_if<Case>(&value); }
    bool operator==(const ExpeditionGoal&) const = default;
};

// A creature's journey: the route, where along it the creature is, and the
// clock times that drive its time-outs.
struct Expedition {
    // Following the route out, walking up to the chest, carrying it home,
    // carrying it to the opening spot.
    enum class Phase : std::uint8_t { outbound, fetching, homebound, opening };

    ExpeditionGoal goal = ExpeditionGoal::Summit{};  // always given by the starter
    std::vector<Leg> legs;            // empty while fetching or opening
    std::int64_t index = 0;           // the leg being acted out
    Phase phase = Phase::outbound;
    double legStarted = 0;            // when the current leg or phase began
    std::int64_t stage = 0;           // 1 once the current leg's action has started
    std::int64_t replans = 0;
    std::optional<double> strayedSince;  // first seen off the route
    double startedAt = 0;

    // The current leg, absent once past the last.
    std::optional<Leg> leg() const;
    // The method of every leg, in route order.
    std::vector<LegMethod> methods() const;

    bool operator==(const Expedition&) const = default;
};
std::string_view name(Expedition::Phase phase);

// A treasure chest waiting high up, or riding on its carrier's head.
struct Chest {
    static constexpr double lifetime = 2400;

    std::int64_t id = 0;
    Vec2 pos;                               // x and the y of the surface under it
    std::optional<std::int64_t> windowID;   // the window it stands on
    double offsetX = 0;                     // x minus the window's x
    std::optional<std::int64_t> carriedBy;
    bool golden = false;                    // holds a rarer gem
    double spawnedAt = 0;

    bool operator==(const Chest&) const = default;
};

// A summit flag, planted where a summit expedition ended.
struct Flag {
    static constexpr double lifetime = 1800;

    std::int64_t id = 0;
    Vec2 pos;
    std::optional<std::int64_t> windowID;
    double offsetX = 0;
    std::string owner;  // species id of the planter, which colours the flag
    double plantedAt = 0;

    bool operator==(const Flag&) const = default;
};

// A line strung from a higher surface down to a lower one.
struct Zipline {
    static constexpr double lifetime = 420;
    // Height of the line above the surfaces at its ends, and how far a
    // rider's feet hang below it.
    static constexpr double hang = 44;

    std::int64_t id = 0;
    Vec2 top;
    Vec2 bottom;
    std::int64_t topOwner = 0;
    std::int64_t bottomOwner = 0;
    double madeAt = 0;

    bool operator==(const Zipline&) const = default;
};

// A creature's ride down a zip line.
struct ZipRide {
    std::int64_t zipline = 0;
    double t = 0;  // 0 at the top, 1 at the bottom

    bool operator==(const ZipRide&) const = default;
};

// What happened on expeditions, to chests, flags and zip lines during a step.
// `by` is a creature id; the order of the cases is their stored tag order.
struct ExpeditionEvent {
    struct Started { std::int64_t by; ExpeditionGoal goal; std::int64_t legs; bool operator==(const Started&) const = default; };
    struct LegDone { std::int64_t by; LegMethod method; bool operator==(const LegDone&) const = default; };
    struct GaveUp { std::int64_t by; bool operator==(const GaveUp&) const = default; };
    struct ChestAppeared { std::int64_t chest; bool operator==(const ChestAppeared&) const = default; };
    struct ChestTaken { std::int64_t chest; std::int64_t by; bool operator==(const ChestTaken&) const = default; };
    struct ChestDropped { std::int64_t chest; bool operator==(const ChestDropped&) const = default; };
    struct ChestOpened { std::int64_t chest; std::int64_t by; GemKind gem; bool operator==(const ChestOpened&) const = default; };
    struct Summit { std::int64_t by; std::int64_t flag; bool operator==(const Summit&) const = default; };
    struct FlagLost { std::int64_t flag; bool operator==(const FlagLost&) const = default; };
    struct ZipMade { std::int64_t zipline; bool operator==(const ZipMade&) const = default; };
    struct Zipped { std::int64_t by; std::int64_t zipline; bool operator==(const Zipped&) const = default; };
    struct ZipLost { std::int64_t zipline; bool operator==(const ZipLost&) const = default; };

    using Value = std::variant<Started, LegDone, GaveUp, ChestAppeared, ChestTaken, ChestDropped, ChestOpened, Summit,
                               FlagLost, ZipMade, Zipped, ZipLost>;
    Value value;

    template <class Case>
        requires std::is_constructible_v<Value, Case>
    ExpeditionEvent(Case c) : value(std::move(c)) {}

    template <class Case>
    const Case* as() const { return std::get_if<Case>(&value); }
    bool operator==(const ExpeditionEvent&) const = default;
};
