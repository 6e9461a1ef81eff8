#pragma once
// Moss on the desktop: creature errands, vines on window sides and screen
// edges with the pads woven onto them, moss bridges between windows, planted
// patches, and the events they report.

#include "Garden/Garden.h"
#include "Engine/Geometry.h"
#include "Wildlife/Wildlife.h"

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>

// A creature's errand: walk somewhere, act there, finish with a result. The
// moss kinds (climb to tendTree) are carried out by the errand dispatcher
// itself; every other kind by the decider of the feature that owns it.
struct MossTask {
    // The order is the stored tag.
    struct Kind {
        struct Climb { std::string vine; double to; bool operator==(const Climb&) const = default; };
        struct BuildPad { std::string vine; double height; bool operator==(const BuildPad&) const = default; };
        struct Plant { std::int64_t window; double offset; bool operator==(const Plant&) const = default; };
        struct Tend { std::int64_t patch; bool operator==(const Tend&) const = default; };
        struct Trim { std::int64_t window; double offset; bool operator==(const Trim&) const = default; };
        struct Water { std::int64_t window; double offset; bool operator==(const Water&) const = default; };
        struct Prune { std::string vine; bool operator==(const Prune&) const = default; };
        struct Slide { std::string vine; bool operator==(const Slide&) const = default; };
        struct Hold { std::string vine; bool operator==(const Hold&) const = default; };
        struct Mow { std::int64_t window; double to; bool operator==(const Mow&) const = default; };
        // `pad` is the surface owner of the tree to tend.
        struct TendTree { std::int64_t pad; bool operator==(const TendTree&) const = default; };
        struct Sprout { std::int64_t id; bool operator==(const Sprout&) const = default; };
        // `to` is a creature id, -1 for nobody.
        struct Gift { std::int64_t to; MossSprout::Kind what; bool operator==(const Gift&) const = default; };
        struct Firefly { std::int64_t id; bool operator==(const Firefly&) const = default; };
        struct Picnic { double seat; bool operator==(const Picnic&) const = default; };
        struct Blanket { double x; bool operator==(const Blanket&) const = default; };
        struct Dock { std::string app; DockWhy why; bool operator==(const Dock&) const = default; };
        struct Critter { std::int64_t id; bool operator==(const Critter&) const = default; };
        struct Forage { double x; bool operator==(const Forage&) const = default; };
        struct Stock { std::string what; bool operator==(const Stock&) const = default; };
        struct Supper { double seat; bool operator==(const Supper&) const = default; };
        struct TendPatch { std::int64_t done; bool operator==(const TendPatch&) const = default; };
        struct Lantern { std::int64_t window; double offset; bool operator==(const Lantern&) const = default; };
        struct Unlantern { std::int64_t id; bool operator==(const Unlantern&) const = default; };
        struct FlowerBox { bool operator==(const FlowerBox&) const = default; };
        struct QuestNag { bool operator==(const QuestNag&) const = default; };
        struct FetchWater { bool operator==(const FetchWater&) const = default; };
        struct Sweep { bool operator==(const Sweep&) const = default; };

        using Value = std::variant<Climb, BuildPad, Plant, Tend, Trim, Water, Prune, Slide, Hold, Mow, TendTree, Sprout,
                                   Gift, Firefly, Picnic, Blanket, Dock, Critter, Forage, Stock, Supper, TendPatch,
                                   Lantern, Unlantern, FlowerBox, QuestNag, FetchWater, Sweep>;
        Value value;

        template <class Case>
            requires std::is_constructible_v<Value, Case>
        Kind(Case c) : value(std::move(c)) {}

        template <class Case>
        const Case* as() const { return std::get_if<Case>(&value); }
        bool operator==(const Kind&) const = default;
    };

    Kind kind;
    bool acting = false;  // false while walking there, true once acting
    double actUntil = 0;  // free for the kind's decider to time a stage
    double started = 0;   // clock time the errand began; drives the time-out
    bool operator==(const MossTask&) const = default;
};

// A creature on a moss vine. While set, the creature floats and the climb
// update moves it.
struct VineClimb {
    std::string vine;  // the vine's key
    double target = 0;  // y it moves toward
    std::optional<double> hangUntil;
    std::optional<double> weaving;    // weaves a pad until this clock time
    std::optional<double> padHeight;  // above the vine's bottom; absent: no pad
    bool pruning = false;
    bool sliding = false;
    bool operator==(const VineClimb&) const = default;
};

// One vine strand. Keys: "e<screen>l|r" on screen edges, "w<window>l|r" for
// the main strand on a window side and that key + "2" for its shorter
// secondary strand.
struct MossVine {
    // `side` is -1 for a left edge or side, +1 for a right one.
    struct Anchor {
        struct ScreenEdge { std::int64_t screen; double side; bool operator==(const ScreenEdge&) const = default; };
        struct WindowSide { std::int64_t window; double side; bool operator==(const WindowSide&) const = default; };

        using Value = std::variant<ScreenEdge, WindowSide>;
        Value value;

        template <class Case>
            requires std::is_constructible_v<Value, Case>
        Anchor(Case c) : value(std::move(c)) {}

        template <class Case>
        const Case* as() const { return std::get_if<Case>(&value); }
        bool operator==(const Anchor&) const = default;
    };

    std::string key;
    Anchor anchor;
    double x = 0;
    double bottom = 0;
    double top = 0;

    double length() const { return top - bottom; }
    bool onWindowSide() const { return anchor.as<Anchor::WindowSide>() != nullptr; }
    // The side of the window or screen edge it hangs on.
    double anchorSide() const
    {
        if (const auto* w = anchor.as<Anchor::WindowSide>())
            return w->side;
        return anchor.as<Anchor::ScreenEdge>()->side;
    }
    // The way the vine leads away from what it hangs on: out of the window
    // for a window strand, into the screen for a screen-edge vine.
    double outward() const { return onWindowSide() ? anchorSide() : -anchorSide(); }
    bool operator==(const MossVine&) const = default;
};

// A pad woven onto a vine.
struct MossPad {
    static constexpr double width = 58;

    std::int64_t id = 0;
    std::string vine;   // key of the vine it hangs on
    double height = 0;  // above the vine's bottom
    bool operator==(const MossPad&) const = default;
};

// A walkable moss span across the gap between two window tops.
struct MossBridge {
    std::string key;  // "<left window>-<right window>"
    double minX = 0;
    double maxX = 0;
    double y = 0;
    std::int64_t leftWindow = 0;
    std::int64_t rightWindow = 0;
    bool operator==(const MossBridge&) const = default;
};

// A patch of moss planted in a bed.
struct MossPatch {
    std::int64_t id = 0;
    // The surface owner it lies on: a window id, or -1 - i for screen i's floor.
    std::int64_t windowID = 0;
    double offset = 0;  // from the bed's left end
    double size = 0;    // 0 to 1
    double lastTended = 0;

    double width() const { return size * 150 + 30; }
    bool operator==(const MossPatch&) const = default;
};

// The line moss grows on for one surface owner: its left end and height.
struct BedLine {
    double minX = 0;
    double y = 0;
    bool operator==(const BedLine&) const = default;
};

// What happened to the moss during a step; `by` is the acting creature.
struct MossEvent {
    struct Planted { std::int64_t patch; std::int64_t by; bool operator==(const Planted&) const = default; };
    struct Tended { std::int64_t patch; std::int64_t by; bool operator==(const Tended&) const = default; };
    struct PadBuilt { std::int64_t pad; std::int64_t by; bool operator==(const PadBuilt&) const = default; };
    struct PadLost { Vec2 at; bool operator==(const PadLost&) const = default; };
    struct Climbing { std::int64_t by; bool operator==(const Climbing&) const = default; };
    struct Pruned { Vec2 at; std::int64_t by; bool operator==(const Pruned&) const = default; };
    struct Sliding { std::int64_t by; bool operator==(const Sliding&) const = default; };
    struct Trimmed { Vec2 at; std::int64_t by; bool operator==(const Trimmed&) const = default; };
    struct Watered { Vec2 at; std::int64_t by; bool operator==(const Watered&) const = default; };
    struct TreeTended { Vec2 at; std::int64_t by; bool operator==(const TreeTended&) const = default; };

    using Value =
        std::variant<Planted, Tended, PadBuilt, PadLost, Climbing, Pruned, Sliding, Trimmed, Watered, TreeTended>;
    Value value;

    template <class Case>
        requires std::is_constructible_v<Value, Case>
    MossEvent(Case c) : value(std::move(c)) {}

    template <class Case>
    const Case* as() const { return std::get_if<Case>(&value); }
    bool operator==(const MossEvent&) const = default;
};
