#pragma once
// What happened to creatures during a step. Every case but `Stacked` carries
// the id of the creature it concerns first; the order of the cases is their
// stored tag order.

#include <cstdint>
#include <string>
#include <type_traits>
#include <variant>

struct WorldEvent {
    struct Poked { std::int64_t id; bool operator==(const Poked&) const = default; };
    struct Petted { std::int64_t id; bool operator==(const Petted&) const = default; };
    struct FellAsleep { std::int64_t id; bool operator==(const FellAsleep&) const = default; };
    struct WokeUp { std::int64_t id; bool operator==(const WokeUp&) const = default; };
    struct Landed { std::int64_t id; double impact; bool operator==(const Landed&) const = default; };
    struct Dizzy { std::int64_t id; bool operator==(const Dizzy&) const = default; };
    struct Alert { std::int64_t id; bool operator==(const Alert&) const = default; };
    struct Special { std::int64_t id; std::string effect; bool operator==(const Special&) const = default; };
    struct Greet { std::int64_t id; std::int64_t other; bool operator==(const Greet&) const = default; };
    struct Tagged { std::int64_t id; bool operator==(const Tagged&) const = default; };
    struct Bump { std::int64_t id; std::int64_t other; bool operator==(const Bump&) const = default; };
    struct Stacked { std::int64_t rider; std::int64_t carrier; bool operator==(const Stacked&) const = default; };
    struct DanceBeat { std::int64_t id; bool operator==(const DanceBeat&) const = default; };
    struct Startled { std::int64_t id; bool operator==(const Startled&) const = default; };
    struct TookOff { std::int64_t id; bool operator==(const TookOff&) const = default; };
    struct Tossed { std::int64_t id; std::int64_t by; bool operator==(const Tossed&) const = default; };
    struct HighFive { std::int64_t id; std::int64_t other; bool operator==(const HighFive&) const = default; };
    struct Caught { std::int64_t id; bool operator==(const Caught&) const = default; };

    using Value = std::variant<Poked, Petted, FellAsleep, WokeUp, Landed, Dizzy, Alert, Special, Greet, Tagged, Bump,
                               Stacked, DanceBeat, Startled, TookOff, Tossed, HighFive, Caught>;
    Value value;

    template <class Case>
        requires std::is_constructible_v<Value, Case>
    WorldEvent(Case c) : value(std::move(c)) {}

    template <class Case>
    const Case* as() const { return std::get_if<Case>(&value); }
    bool operator==(const WorldEvent&) const = default;
};
