#pragma once
// The window-box garden that grows beside every working creature, the sprouts
// that come up in the moss, window flags, picnics, blankets and summary signs,
// with the events they report.

#include "Engine/Geometry.h"

#include <nlohmann/json_fwd.hpp>

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

// ---- Plants of the window box ----

// The order is the declaration order of the catalogue; the raw value is the
// case name.
enum class PlantKind : std::uint8_t {
    tulip, daisy, carrot, lavender,
    strawberry, tomato, cactus, bluebell,
    sunflower, mushroom, cherryBlossom, frostbell, flytrap,
    moonflower, crystalRose, starLily,
    giantPumpkin, wishingTree, bonsai
};

inline constexpr std::array<PlantKind, 19> allPlantKinds = {
    PlantKind::tulip,        PlantKind::daisy,      PlantKind::carrot,       PlantKind::lavender,
    PlantKind::strawberry,   PlantKind::tomato,     PlantKind::cactus,       PlantKind::bluebell,
    PlantKind::sunflower,    PlantKind::mushroom,   PlantKind::cherryBlossom, PlantKind::frostbell,
    PlantKind::flytrap,      PlantKind::moonflower, PlantKind::crystalRose,  PlantKind::starLily,
    PlantKind::giantPumpkin, PlantKind::wishingTree, PlantKind::bonsai};

inline constexpr std::array<std::string_view, 5> plantRarityNames = {"common", "uncommon", "rare", "epic",
                                                                      "legendary"};

std::string_view rawValue(PlantKind kind);
std::optional<PlantKind> parsePlantKind(std::string_view raw);
// Display name ("Venus flytrap", "Tulip").
std::string_view name(PlantKind kind);
// Tier 0 (common) to 4 (legendary).
std::int64_t rarity(PlantKind kind);
std::string_view rarityName(PlantKind kind);
// Seconds of full-speed growth from seed to bloom.
double growTime(PlantKind kind);
// A giant fills the whole box from the middle slot.
bool isGiant(PlantKind kind);
bool isProduce(PlantKind kind);
// Months (1-12) in which the kind can be drawn; absent means any month.
std::optional<std::set<std::int64_t>> season(PlantKind kind);
std::optional<std::string_view> seasonName(PlantKind kind);
bool nightOnly(PlantKind kind);

struct Plant {
    PlantKind kind = PlantKind::tulip;
    double growth = 0;  // 0 seed, 1 bloomed; a few nudges may push it past 1
    double water = 0.6;
    bool bug = false;
    bool golden = false;
    double bugSince = 0;

    // The sprite stage 0 to 4.
    std::int64_t stage() const;
    bool isThirsty() const { return water < 0.2; }
    bool isSpecial() const;
    bool operator==(const Plant&) const = default;
};

// The latest visible act on a window box; slots are indices 0 to 2.
struct GardenAction {
    struct Plant { std::int64_t slot; bool operator==(const Plant&) const = default; };
    struct Water { std::int64_t slot; bool operator==(const Water&) const = default; };
    struct Shoo { std::int64_t slot; bool operator==(const Shoo&) const = default; };
    struct Weed { std::int64_t slot; bool operator==(const Weed&) const = default; };
    struct Bloom { std::int64_t slot; bool operator==(const Bloom&) const = default; };
    struct Snap { std::int64_t flytrap; std::int64_t victim; bool operator==(const Snap&) const = default; };
    struct Ladybug { std::int64_t slot; bool operator==(const Ladybug&) const = default; };
    struct Mystery { std::int64_t slot; bool operator==(const Mystery&) const = default; };
    struct Harvest { bool operator==(const Harvest&) const = default; };
    struct Rain { bool operator==(const Rain&) const = default; };

    using Value = std::variant<Plant, Water, Shoo, Weed, Bloom, Snap, Ladybug, Mystery, Harvest, Rain>;
    Value value;

    template <class Case>
        requires std::is_constructible_v<Value, Case>
    GardenAction(Case c) : value(std::move(c)) {}

    template <class Case>
    const Case* as() const { return std::get_if<Case>(&value); }
    bool operator==(const GardenAction&) const = default;
};

// The three-slot box of one job: slot 0 left, 1 middle, 2 right.
struct GardenBox {
    static constexpr std::int64_t slots = 3;

    std::vector<std::optional<Plant>> plants = std::vector<std::optional<Plant>>(slots);
    std::optional<GardenAction> lastAction;
    // Every plant that bloomed in a growth step, in order; only appended to.
    std::vector<Plant> bloomed;

    // The middle plant when it is a giant kind.
    std::optional<Plant> giant() const;
    std::vector<std::int64_t> activeSlots() const;
    // The same slots as the range [first, second), for the loops that run
    // every step and need no list.
    std::pair<std::int64_t, std::int64_t> activeSlotRange() const;
    std::vector<Plant> planted() const;
    bool allBloomed() const;
    double progress() const;
    bool operator==(const GardenBox&) const = default;
};

// ---- Sprouts in the moss ----

struct MossSprout {
    // The order is the declaration order; the raw value is the case name.
    enum class Kind : std::uint8_t { daisy, mushroom, berries, dandelion, friendBloom };
    static constexpr std::array<Kind, 5> allKinds = {Kind::daisy, Kind::mushroom, Kind::berries, Kind::dandelion,
                                                     Kind::friendBloom};

    std::int64_t id = 0;
    Kind kind = Kind::daisy;
    // A window id, or -1 - i for the floor of screen i.
    std::int64_t windowID = 0;
    // x from the left end of the bed.
    double offset = 0;
    double growth = 0;
    std::optional<double> ripeAt;
    std::optional<std::uint32_t> tint;  // 0xRRGGBB of a friend bloom
    std::optional<std::int64_t> day;    // local day number a friend bloom came

    bool ripe() const { return growth >= 1; }
    // The drawing stage 0 to 2.
    std::int64_t stage() const;
    bool operator==(const MossSprout&) const = default;
};

std::string_view rawValue(MossSprout::Kind kind);
std::optional<MossSprout::Kind> parseMossSproutKind(std::string_view raw);

// A blown seed in flight toward a window's moss.
struct PendingSeed {
    double at = 0;  // clock time it lands
    std::int64_t window = 0;
    double offset = 0;
    bool operator==(const PendingSeed&) const = default;
};

// What happened to the sprouts during a step; `by` is the acting creature.
struct SproutEvent {
    struct Sprouted { Vec2 at; bool operator==(const Sprouted&) const = default; };
    struct Watered { Vec2 at; std::int64_t by; bool operator==(const Watered&) const = default; };
    struct Picked {
        MossSprout::Kind kind;
        Vec2 at;
        std::int64_t by;
        bool operator==(const Picked&) const = default;
    };
    struct Gave {
        MossSprout::Kind kind;
        std::int64_t from;
        std::int64_t to;
        bool operator==(const Gave&) const = default;
    };
    struct Ate { Vec2 at; std::int64_t by; bool operator==(const Ate&) const = default; };
    struct SeedsBlown {
        Vec2 at;
        double toward;  // +1 or -1: the way the seeds drift
        std::optional<std::int64_t> by;
        bool operator==(const SeedsBlown&) const = default;
    };
    struct SeedLanded { Vec2 at; bool operator==(const SeedLanded&) const = default; };
    struct Wilted { Vec2 at; bool operator==(const Wilted&) const = default; };
    struct Boxed { Vec2 at; std::int64_t by; bool operator==(const Boxed&) const = default; };
    struct CaughtFirefly { Vec2 at; std::int64_t by; bool operator==(const CaughtFirefly&) const = default; };
    struct MissedFirefly { std::int64_t by; bool operator==(const MissedFirefly&) const = default; };
    struct Poofed { Vec2 from; Vec2 to; bool operator==(const Poofed&) const = default; };

    using Value = std::variant<Sprouted, Watered, Picked, Gave, Ate, SeedsBlown, SeedLanded, Wilted, Boxed,
                               CaughtFirefly, MissedFirefly, Poofed>;
    Value value;

    template <class Case>
        requires std::is_constructible_v<Value, Case>
    SproutEvent(Case c) : value(std::move(c)) {}

    template <class Case>
    const Case* as() const { return std::get_if<Case>(&value); }
    bool operator==(const SproutEvent&) const = default;
};

// ---- Flags, blankets and signs ----

// A flag planted on a window's top edge for a finished session.
struct WinFlag {
    std::int64_t windowID = 0;
    double offset = 0;  // from the window's left edge
    std::int64_t day = 0;
    static constexpr std::int64_t tints = 5;
    std::int64_t tint = 0;  // colour index, 0 to tints - 1
    bool operator==(const WinFlag&) const = default;
};

// An object with exactly the members "windowID", "offset", "day" and "tint".
// Decoding requires all four, numbers only, with whole numbers for the
// integers; anything else throws nlohmann::json::exception.
void to_json(nlohmann::json& j, const WinFlag& flag);
void from_json(const nlohmann::json& j, WinFlag& flag);

// A blanket laid out on a surface: the noon picnic's or the bedtime one.
struct BlanketSpot {
    std::int64_t owner = 0;  // surface owner
    double x = 0;            // centre
    double y = 0;            // surface height
    double until = 0;        // clock time
    bool operator==(const BlanketSpot&) const = default;
};

// A session summary held up over its worker.
struct SummarySign {
    std::string text;
    double until = 0;  // clock time
    bool operator==(const SummarySign&) const = default;
};

// What happened in the gardens during a step; `by` is a creature id.
struct GardenEvent {
    struct FlagPlanted { Vec2 at; std::int64_t by; bool operator==(const FlagPlanted&) const = default; };
    struct DuckOut { std::int64_t by; bool operator==(const DuckOut&) const = default; };
    struct DuckCheer { std::int64_t by; bool operator==(const DuckCheer&) const = default; };
    struct PicnicStarted { Vec2 at; bool operator==(const PicnicStarted&) const = default; };
    struct BlanketGiven { Vec2 at; std::int64_t by; bool operator==(const BlanketGiven&) const = default; };
    struct FriendSeed { std::optional<std::int64_t> by; bool operator==(const FriendSeed&) const = default; };
    struct StretchBreak { std::vector<std::int64_t> ids; bool operator==(const StretchBreak&) const = default; };
    struct QuestNag { std::int64_t by; bool operator==(const QuestNag&) const = default; };
    struct QuestStepDone { std::optional<std::int64_t> step; bool operator==(const QuestStepDone&) const = default; };

    using Value = std::variant<FlagPlanted, DuckOut, DuckCheer, PicnicStarted, BlanketGiven, FriendSeed, StretchBreak,
                               QuestNag, QuestStepDone>;
    Value value;

    template <class Case>
        requires std::is_constructible_v<Value, Case>
    GardenEvent(Case c) : value(std::move(c)) {}

    template <class Case>
    const Case* as() const { return std::get_if<Case>(&value); }
    bool operator==(const GardenEvent&) const = default;
};
