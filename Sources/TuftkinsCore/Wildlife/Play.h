#pragma once
// Play between creatures and with the user: ball games, the kite and the
// cursor lift.

#include "Engine/Geometry.h"

#include <cstdint>
#include <optional>

// A creature's part in a ball game or high five.
struct PlayState {
    enum class Kind : std::uint8_t { toss, catchBall, highFive };

    Kind kind = Kind::toss;
    std::int64_t partner = 0;
    std::int64_t role = 0;  // 0 for the creature that chose the game and drives it, 1 for its partner
    std::int64_t stage = 0;
    double t = 0;                 // seconds in the game
    std::int64_t throwsLeft = 0;  // catch only, kept by the role-0 player; the ball in the air counts

    bool operator==(const PlayState&) const = default;
};

struct PlayBall {
    Vec2 pos;
    Vec2 vel;
    std::int64_t to = 0;    // catcher
    std::int64_t from = 0;  // thrower
    double age = 0;
    double flight = 0;  // the ball is caught when `age` reaches it

    bool operator==(const PlayBall&) const = default;
};

// A return throw waiting in a game of catch.
struct PendingThrow {
    double at = 0;  // clock time when due
    std::int64_t from = 0;
    std::int64_t to = 0;

    bool operator==(const PendingThrow&) const = default;
};

struct Kite {
    std::int64_t flyer = 0;
    Vec2 pos;
    Vec2 vel;
    double length = 0;  // string paid out now
    double maxLength = 0;
    double age = 0;
    double duration = 0;
    std::uint64_t seed = 0;  // picks the kite's look and the wind's phase
    double dir = 0;          // side the wind blows toward, +1 or -1

    bool operator==(const Kite&) const = default;
};

// A small deck hanging under the pointer while the user holds the chord.
struct CursorLift {
    static constexpr double width = 44;
    static constexpr double drop = 30;  // below the pointer

    struct Deck {
        double minX = 0;
        double maxX = 0;
        double y = 0;
        bool operator==(const Deck&) const = default;
    };

    Vec2 at;    // the pointer
    Vec2 prev;  // the pointer at the previous step
    Vec2 vel;   // smoothed pointer velocity
    std::optional<std::int64_t> rider;

    // Reaches from 14 points left of the pointer, so its middle is 8 points right of it.
    Deck deck() const { return {at.x - 14, at.x - 14 + width, at.y - drop}; }
    bool operator==(const CursorLift&) const = default;
};
