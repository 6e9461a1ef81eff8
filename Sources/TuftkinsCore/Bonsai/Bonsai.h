#pragma once
// Project bonsai: one tree per coding project, grown from the coding agent's
// work (a leaf per edit, a bloom per finished task, a fruit per passed test
// run, a branch per session), the book that holds every tree, and where the
// trees and the terminal ledges stand in the world.

#include "Engine/Geometry.h"
#include "Engine/Surfaces.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

// The kind of tree; chosen from the tree's seed. The order is the order of
// all cases, which the seed indexes.
enum class BonsaiSpecies { pine, maple, cherry, juniper, wisteria, olive };

std::string_view rawValue(BonsaiSpecies species);
std::optional<BonsaiSpecies> parseBonsaiSpecies(std::string_view text);
// The display name: the raw value with its first letter upper-cased.
std::string_view name(BonsaiSpecies species);
bool deciduous(BonsaiSpecies species);

// The shape of the trunk; chosen from the tree's seed.
enum class BonsaiForm { upright, informal, windswept, cascade };

std::string_view rawValue(BonsaiForm form);
std::optional<BonsaiForm> parseBonsaiForm(std::string_view text);
// The display name ("formal upright", "informal upright", ...).
std::string_view name(BonsaiForm form);

// What a growth step adds to a branch.
enum class BonsaiPart { leaf, bloom, fruit };

// The text form is the case name: "leaf", "bloom", "fruit".
std::string_view name(BonsaiPart part);

// The growth of one coding session.
struct BonsaiBranch {
    double side = 0;  // +1 grows to the right, -1 to the left
    std::int64_t edits = 0;
    std::int64_t blooms = 0;
    std::int64_t fruit = 0;

    bool operator==(const BonsaiBranch&) const = default;
};

// One project's tree. Times are wall-clock seconds since 1970.
struct Bonsai {
    static constexpr std::int64_t maxBranches = 12;

    std::string project;
    std::uint64_t seed = 0;
    BonsaiSpecies species = BonsaiSpecies::pine;
    BonsaiForm form = BonsaiForm::upright;
    std::int64_t pot = 0;
    std::vector<BonsaiBranch> branches;
    std::int64_t sessions = 0;  // keeps counting past maxBranches
    double minutes = 0;
    double firstSeen = 0;
    double lastSeen = 0;
    std::optional<std::string> currentSession;
    // May be out of range after decoding a stored book; readers check.
    std::optional<std::int64_t> currentBranch;
    std::vector<std::string> milestones;
    std::int64_t repoCommits = 0;
    std::optional<double> repoSince;

    // FNV-1a 64 of the name's UTF-8 bytes: the seed of the project's tree.
    static std::uint64_t hash(std::string_view text);
    // A tree just planted at `now`: looks from the seed, no growth yet.
    static Bonsai planted(std::string project, double now);

    // +1 when bit 24 of the seed is clear, else -1; not stored.
    double leanSide() const { return (seed & 0x1000000u) ? -1.0 : 1.0; }
    // How grown the tree is, 0 to 1: edits, the first 12 sessions and the
    // repository's commits; blooms and fruit do not count.
    double stature() const;
    // Days since plantedAt(), never negative.
    double ageDays(double now) const;
    // True when a new branch sprouted. The same session continuing on a
    // valid branch only stamps lastSeen. A session counted before (a resumed
    // conversation) grows on without being counted again or sprouting.
    bool startSession(const std::string& id, double now, bool countedBefore = false);
    void endSession() { currentSession.reset(); }
    // Where new leaves, blooms and fruit go: the current branch when valid,
    // else the branch with the fewest edits (the first on ties).
    std::optional<std::int64_t> growthBranch() const;

    // Totals over all branches.
    std::int64_t edits() const;
    std::int64_t blooms() const;
    std::int64_t fruit() const;
    // The earlier of the planting time and the repository's first commit.
    double plantedAt() const;

    bool operator==(const Bonsai&) const = default;
};

// Every project tree, in planting order; at most one tree per project.
struct BonsaiBook {
    std::vector<Bonsai> trees;

    // A copy of the first tree of that project, or nothing.
    std::optional<Bonsai> operator[](std::string_view project) const;
    std::optional<std::int64_t> index(std::string_view project) const;

    bool operator==(const BonsaiBook&) const = default;
};

// A tree whose project has a coding session running now.
struct LiveBonsai {
    std::optional<std::int64_t> windowID;  // the session's terminal window
    std::optional<double> floorX;          // where it stands on the main floor without a window

    bool operator==(const LiveBonsai&) const = default;
};

// A tree's shape in tree points at scale 1: origin at the foot of the trunk,
// y up. Pure function of the tree record.
struct BonsaiLayout {
    struct Limb {
        std::vector<Vec2> points;  // base on the trunk, middle, tip
        double thickness = 0;      // at the base
        bool operator==(const Limb&) const = default;
    };

    struct Pad {
        Vec2 center;
        double rx = 0;
        double ry = 0;
        std::int64_t branch = 0;  // the branch the pad shows; -1 for the crown
        std::vector<Vec2> blooms;
        std::vector<Vec2> fruit;
        bool operator==(const Pad&) const = default;
    };

    std::vector<Vec2> trunk;
    std::vector<Limb> limbs;
    std::vector<std::vector<Vec2>> roots;
    std::vector<Pad> pads;  // limb pads in limb order, then the crown
    double potWidth = 0;
    double potHeight = 0;
    double thickness = 0;
    Rect bounds;

    bool operator==(const BonsaiLayout&) const = default;
};

namespace BonsaiGeometry {
// Pure and deterministic: the same record gives the same shape everywhere.
BonsaiLayout layout(const Bonsai& tree);
}  // namespace BonsaiGeometry

// Where a shown tree stands now.
struct BonsaiPlacement {
    std::string project;
    Vec2 base;         // the world point under the foot of the trunk
    double scale = 0;  // points per layout unit
    std::optional<std::int64_t> windowID;
    std::int64_t slot = 0;  // nursery slot 0 to 3, or -1 for a live tree
    BonsaiLayout layout;
    std::int64_t index = 0;  // position in the world's placement list

    bool operator==(const BonsaiPlacement&) const = default;
};

// A small shelf beside a coding-agent terminal window.
struct TerminalLedge {
    std::int64_t worker = 0;  // creature id of the job's worker
    std::int64_t windowID = 0;
    double side = 0;          // right of the window when positive, else left
    std::int64_t index = 0;   // 0 for the top ledge, downwards
    Surface surface;

    bool operator==(const TerminalLedge&) const = default;
};

// What happened to trees; every case carries the project first.
struct BonsaiEvent {
    struct Planted {
        std::string project;
        bool operator==(const Planted&) const = default;
    };
    struct Sprouted {
        std::string project;
        std::int64_t branch;
        bool operator==(const Sprouted&) const = default;
    };
    struct Grew {
        std::string project;
        std::string part;  // "leaf", "bloom" or "fruit"
        std::int64_t branch;
        bool operator==(const Grew&) const = default;
    };
    struct Moved {
        std::string project;
        bool live;
        bool operator==(const Moved&) const = default;
    };
    struct Milestone {
        std::string project;
        std::string text;
        bool operator==(const Milestone&) const = default;
    };
    struct Shed {
        std::string project;
        bool operator==(const Shed&) const = default;
    };

    using Value = std::variant<Planted, Sprouted, Grew, Moved, Milestone, Shed>;
    Value value;

    template <class Case>
        requires std::is_constructible_v<Value, Case>
    BonsaiEvent(Case c) : value(std::move(c)) {}

    template <class Case>
    const Case* as() const { return std::get_if<Case>(&value); }
    bool operator==(const BonsaiEvent&) const = default;
};
