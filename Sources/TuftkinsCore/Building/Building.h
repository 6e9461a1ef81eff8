#pragma once
// Block bridges between window surfaces, the events of bridge building and
// grappling, and the size fit of village houses.

#include "Engine/Geometry.h"
#include "Grove/Grove.h"
#include "Engine/Surfaces.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

// A span of 15-point blocks across the gap between two window surfaces at
// about the same height.
struct Bridge {
    static constexpr double blockWidth = 15;

    std::int64_t id = 0;
    double y = 0;                  // the walking height: the builder's starting surface
    double minX = 0;               // left end of the gap
    double maxX = 0;               // right end of the gap
    bool fromLeft = false;         // building starts at minX and grows rightwards
    std::int64_t leftOwner = 0;    // owner of the surface at the left end
    std::int64_t rightOwner = 0;   // owner of the surface at the right end
    std::int64_t blocks = 0;       // laid so far

    std::int64_t totalBlocks() const
    {
        return std::max<std::int64_t>(1, static_cast<std::int64_t>(std::ceil((maxX - minX) / blockWidth)));
    }
    bool isComplete() const { return blocks >= totalBlocks(); }
    // The laid part, growing from the starting end.
    Span builtSpan() const;

    bool operator==(const Bridge&) const = default;
};

// A gap a creature could bridge from the surface it stands on.
struct BridgeCandidate {
    Surface from;
    Surface to;
    bool fromLeft = false;
    bool operator==(const BridgeCandidate&) const = default;
};

// What happened to bridges and grapple ropes during a step. The order of the
// cases is their stored tag order.
struct BuildEvent {
    // Centre of the newest block at the bridge's height.
    struct BridgeBlock { Vec2 at; std::int64_t bridge; bool operator==(const BridgeBlock&) const = default; };
    struct BridgeDone { std::int64_t bridge; bool operator==(const BridgeDone&) const = default; };
    // The built span and its height.
    struct BridgeCrumbled { double minX; double maxX; double y; bool operator==(const BridgeCrumbled&) const = default; };
    // The creature that threw a grapple rope.
    struct Grapple { std::int64_t id; bool operator==(const Grapple&) const = default; };

    using Value = std::variant<BridgeBlock, BridgeDone, BridgeCrumbled, Grapple>;
    Value value;

    template <class Case>
        requires std::is_constructible_v<Value, Case>
    BuildEvent(Case c) : value(std::move(c)) {}

    template <class Case>
    const Case* as() const { return std::get_if<Case>(&value); }
    bool operator==(const BuildEvent&) const = default;
};

// A house's roof ledge: its height above the floor and half its width.
struct HouseRoof {
    double y = 0;
    double halfW = 0;
    bool operator==(const HouseRoof&) const = default;
};

// The drawn size of a village house and its roof ledge, if it has one.
struct HouseFit {
    Vec2 size;  // width, height
    std::optional<HouseRoof> roof;
    bool operator==(const HouseFit&) const = default;
};

// Maps a house to its fit; absent leaves the house as it is.
using HouseFitter = std::function<std::optional<HouseFit>(const House&)>;
