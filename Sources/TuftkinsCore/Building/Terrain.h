#pragma once
// Block stairs, rails with their carts, and the events both report. Stairs
// and rails are built by creatures on the desktop's surfaces and live only in
// memory.

#include "Engine/Geometry.h"
#include "Engine/Surfaces.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

// A staircase of 15-point blocks from a floor or window top up to a higher
// window top. The builder lays steps at the top and recycles the lowest ones,
// so only steps first ..< built stand.
struct Stair {
    static constexpr double rise = 15;           // height of a step
    static constexpr double run = 15;            // depth of a step
    static constexpr std::int64_t trail = 2;     // steps kept below the builder's own

    // One step's walking height and horizontal extent.
    struct Step {
        double y = 0;
        double minX = 0;
        double maxX = 0;
        bool operator==(const Step&) const = default;
    };

    std::int64_t id = 0;
    Vec2 base;                     // x where the first step begins, y of the foot's surface
    double dir = 0;                // +1 rising to the right, -1 to the left
    std::int64_t steps = 0;        // steps of the finished stairs
    std::int64_t built = 0;        // steps laid so far: the index of the next one
    std::int64_t first = 0;        // lowest step still standing
    double builtAt = 0;
    std::int64_t climber = 0;      // the creature that builds and climbs them
    std::optional<double> doneAt;  // set once finished or abandoned: teardown runs
    double nextTake = 0;           // clock time of the next teardown removal
    double progressAt = 0;         // clock time the builder last laid or took a block
    std::int64_t fromOwner = 0;    // owner of the surface at the foot
    std::int64_t toOwner = 0;      // owner of the window top at the top

    bool isComplete() const { return built >= steps; }
    std::int64_t standing() const { return std::max<std::int64_t>(0, built - first); }
    Step step(std::int64_t i) const;
    double minX() const { return std::min(base.x, base.x + dir * static_cast<double>(steps) * run); }
    double maxX() const { return std::max(base.x, base.x + dir * static_cast<double>(steps) * run); }
    double topY() const { return base.y + static_cast<double>(steps) * rise; }

    bool operator==(const Stair&) const = default;
};

// A staircase that could be built from one surface up to another.
struct StairPlan {
    Surface from;
    Surface to;
    double dir = 0;
    Vec2 base;
    std::int64_t steps = 0;

    // Where the builder stands to lay the first step.
    double standX() const { return base.x - 24 * dir; }

    bool operator==(const StairPlan&) const = default;
};

// The little cart that runs along a complete rail.
struct Cart {
    static constexpr double width = 36;
    static constexpr double floorHeight = 6;  // deck height above the rail
    static constexpr double speed = 240;      // cruising speed, points per second

    double x = 0;               // centre
    double vel = 0;             // along the rail
    double dir = 1;             // the way it drives
    std::int64_t passes = 0;    // end-to-end runs left; 0 brakes and parks
    // A standing cart keeps its passes until this clock time while the
    // creature that boarded it is still crouching or in the air.
    double waitUntil = 0;

    bool operator==(const Cart&) const = default;
};

// Track laid along the top of a wide window.
struct Rail {
    static constexpr double lifetime = 720;
    static constexpr double minWindowWidth = 420;

    std::int64_t id = 0;
    std::int64_t windowID = 0;
    double y = 0;
    double minX = 0;            // 8 points in from the window top's left end
    double maxX = 0;            // 8 points in from its right end
    bool fromLeft = false;      // laying starts at minX
    double laid = 0;            // laid fraction, 0 to 1
    double laidAt = 0;          // the lifetime counts from here
    Cart cart;

    bool isComplete() const { return laid >= 1; }
    double span() const { return maxX - minX; }
    Span laidSpan() const;

    bool operator==(const Rail&) const = default;
};

// What happened to stairs and rails during a step. The order of the cases is
// their stored tag order.
struct TerrainEvent {
    // Centre top of the step just laid.
    struct StairBlock { Vec2 at; std::int64_t stair; bool operator==(const StairBlock&) const = default; };
    // Centre of a removed block; the creature that took it, if any.
    struct StairBlockTaken { Vec2 at; std::optional<std::int64_t> by; bool operator==(const StairBlockTaken&) const = default; };
    struct BlocksStowed { std::int64_t by; bool operator==(const BlocksStowed&) const = default; };
    struct StairsDone { std::int64_t stair; bool operator==(const StairsDone&) const = default; };
    // Centres of the blocks that were standing.
    struct StairsCrumbled { std::vector<Vec2> blocks; bool operator==(const StairsCrumbled&) const = default; };
    struct RailDone { std::int64_t rail; bool operator==(const RailDone&) const = default; };
    struct RailCrumbled { double minX; double maxX; double y; bool operator==(const RailCrumbled&) const = default; };
    // Where the cart hit the end of its rail.
    struct CartBounce { Vec2 at; bool operator==(const CartBounce&) const = default; };
    struct Boarded { std::int64_t rail; std::int64_t by; bool operator==(const Boarded&) const = default; };

    using Value = std::variant<StairBlock, StairBlockTaken, BlocksStowed, StairsDone, StairsCrumbled, RailDone,
                               RailCrumbled, CartBounce, Boarded>;
    Value value;

    template <class Case>
        requires std::is_constructible_v<Value, Case>
    TerrainEvent(Case c) : value(std::move(c)) {}

    template <class Case>
    const Case* as() const { return std::get_if<Case>(&value); }
    bool operator==(const TerrainEvent&) const = default;
};
