#pragma once
// Short shared shows: a meteor shower whose star shards the creatures
// collect, a bloom festival and a lantern festival. One runs at a time; it
// keeps its own list of events until the application drains them.

#include "Engine/Geometry.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

// The raw value of each kind is its case name.
enum class SpectacleKind : std::uint8_t { meteors, festival, lanterns };
inline constexpr std::array<SpectacleKind, 3> allSpectacleKinds{SpectacleKind::meteors, SpectacleKind::festival,
                                                                SpectacleKind::lanterns};

std::string_view name(SpectacleKind kind);
std::optional<SpectacleKind> parseSpectacleKind(std::string_view text);
// The name shown to the user.
std::string_view title(SpectacleKind kind);
// Seconds from the start until the main part of the show ends.
double duration(SpectacleKind kind);

enum class SpectaclePhase : std::uint8_t { intro, main, outro };

// A falling star shard of a meteor shower.
struct Shard {
    std::int64_t id = 0;  // unique within its spectacle
    Vec2 pos;
    Vec2 vel;  // only y changes after birth
    bool landed = false;
    double landedAt = 0;  // the spectacle's age when it landed

    bool operator==(const Shard&) const = default;
};

struct SpectacleEvent {
    struct Started { SpectacleKind kind; bool operator==(const Started&) const = default; };
    struct ShardCollected { Vec2 at; std::int64_t by; bool operator==(const ShardCollected&) const = default; };
    // `to` is where the meteor would be one second later.
    struct Meteor { Vec2 from; Vec2 to; bool operator==(const Meteor&) const = default; };
    // Exactly once per spectacle, when its main part ends or it is cut short.
    struct Ended { SpectacleKind kind; bool operator==(const Ended&) const = default; };

    using Value = std::variant<Started, ShardCollected, Meteor, Ended>;
    Value value;

    template <class Case>
        requires std::is_constructible_v<Value, Case>
    SpectacleEvent(Case c) : value(std::move(c)) {}

    template <class Case>
    const Case* as() const { return std::get_if<Case>(&value); }
    bool operator==(const SpectacleEvent&) const = default;
};

// One running show, shared between the world and whoever drains it.
struct Spectacle {
    explicit Spectacle(SpectacleKind showKind) : kind(showKind), duration(::duration(showKind)) {}

    SpectacleKind kind;
    SpectaclePhase phase = SpectaclePhase::intro;
    double age = 0;
    double duration;
    std::vector<Shard> shards;
    double nextShard = 0.6;  // counts down in the main phase only
    std::int64_t shardIDs = 0;  // last shard id handed out
    double phaseT = 0;
    std::vector<SpectacleEvent> events;  // not yet drained

    bool operator==(const Spectacle&) const = default;
};
