#pragma once
// Team boosts (a leg-up from one creature to another), the placards creatures
// hold up, the machine signals that raise them, and the team's events.

#include "Engine/Surfaces.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

// A placard a creature holds up. The names are the raw values.
enum class HeldSign : std::uint8_t { battery, noSignal, meeting, bedtime, hungry, waiting };
std::string_view name(HeldSign sign);
// Exactly the six names; anything else is absent.
std::optional<HeldSign> parseHeldSign(std::string_view text);

// What the application tells the world about the machine and the user's day.
struct MachineSignal {
    struct BatteryLow { std::int64_t percent; bool operator==(const BatteryLow&) const = default; };
    struct Screenshot { bool operator==(const Screenshot&) const = default; };
    struct PluggedIn { bool operator==(const PluggedIn&) const = default; };
    struct Offline { bool operator==(const Offline&) const = default; };
    struct Online { bool operator==(const Online&) const = default; };
    struct MeetingSoon { bool operator==(const MeetingSoon&) const = default; };
    struct LateNight { bool operator==(const LateNight&) const = default; };
    struct Hungry { bool operator==(const Hungry&) const = default; };
    struct Fed { bool operator==(const Fed&) const = default; };
    struct Distracted { bool operator==(const Distracted&) const = default; };
    struct FocusBack { bool operator==(const FocusBack&) const = default; };
    struct Music { bool operator==(const Music&) const = default; };

    using Value = std::variant<BatteryLow, Screenshot, PluggedIn, Offline, Online, MeetingSoon, LateNight, Hungry, Fed,
                               Distracted, FocusBack, Music>;
    Value value;

    template <class Case>
        requires std::is_constructible_v<Value, Case>
    MachineSignal(Case c) : value(std::move(c)) {}

    template <class Case>
    const Case* as() const { return std::get_if<Case>(&value); }
    bool operator==(const MachineSignal&) const = default;
};

// A feasible leg-up: who helps, what is reached, where the helper stands and
// where the climber lands.
struct BoostPlan {
    std::int64_t helper = 0;
    Surface target;
    double helperX = 0;
    double landX = 0;
    double dir = 0;  // +1 when the climber jumps rightwards
    bool operator==(const BoostPlan&) const = default;
};

// The climber's side of a team boost; the helper only holds the climber's id.
struct Boost {
    // Walking to the spots, jumping onto the helper's head, jumping from it.
    enum class Phase : std::uint8_t { gather, climb, launch };

    std::int64_t helper = 0;
    Surface target;
    double helperX = 0;
    double landX = 0;
    double dir = 0;
    Phase phase = Phase::gather;
    double started = 0;
    std::int64_t tries = 0;  // missed climbs onto the helper

    bool operator==(const Boost&) const = default;
};

// What happened to boosts, poses, signs and dances during a step. The order of
// the cases is their stored tag order.
struct TeamEvent {
    struct BoostStarted { std::int64_t climber; std::int64_t helper; bool operator==(const BoostStarted&) const = default; };
    // The climber stands on the helper's head.
    struct Heave { std::int64_t climber; std::int64_t helper; bool operator==(const Heave&) const = default; };
    struct BoostDone { std::int64_t climber; std::int64_t helper; bool operator==(const BoostDone&) const = default; };
    struct BoostFailed { std::int64_t climber; bool operator==(const BoostFailed&) const = default; };
    // Creature ids in pose order.
    struct Posed { std::vector<std::int64_t> ids; bool operator==(const Posed&) const = default; };
    struct SignUp { std::int64_t id; HeldSign sign; bool operator==(const SignUp&) const = default; };
    struct SignDown { std::int64_t id; HeldSign sign; bool cheer; bool operator==(const SignDown&) const = default; };
    struct Danced { std::int64_t id; bool operator==(const Danced&) const = default; };

    using Value = std::variant<BoostStarted, Heave, BoostDone, BoostFailed, Posed, SignUp, SignDown, Danced>;
    Value value;

    template <class Case>
        requires std::is_constructible_v<Value, Case>
    TeamEvent(Case c) : value(std::move(c)) {}

    template <class Case>
    const Case* as() const { return std::get_if<Case>(&value); }
    bool operator==(const TeamEvent&) const = default;
};
