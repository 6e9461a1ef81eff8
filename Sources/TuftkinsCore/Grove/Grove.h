#pragma once
// The grove on the first screen's floor: its plants, the village houses beside
// them, the ledges they offer, a creature's errand there and the grove events.

#include "Engine/Geometry.h"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

// The order is the stored tag; the raw value (the stored form) is the case name.
enum class GroveKind : std::uint8_t {
    sunberry, bouncecap, lanternbloom, skyvine, snapjaw, wishwillow, leafpile, puffball
};

inline constexpr std::array<GroveKind, 8> allGroveKinds{
    GroveKind::sunberry, GroveKind::bouncecap, GroveKind::lanternbloom, GroveKind::skyvine,
    GroveKind::snapjaw, GroveKind::wishwillow, GroveKind::leafpile, GroveKind::puffball};

std::string_view rawValue(GroveKind kind);
// Exactly the eight raw values; anything else (display names included) is absent.
std::optional<GroveKind> parseGroveKind(std::string_view raw);
// What the grove menu and the plant caption show.
std::string_view name(GroveKind kind);
std::string_view power(GroveKind kind);
// Multiplies every level threshold of a plant of this kind.
double cost(GroveKind kind);
// The short-lived corner plants, used up by one visit.
bool isBrief(GroveKind kind);
// The mine and the item houses are not plain houses; every other biome is.
bool isPlainHouse(std::string_view biome);

struct GrovePlant {
    // Sparks for levels 2 to 5, before the kind's cost.
    static constexpr std::array<double, 4> thresholds{2, 5, 10, 18};
    // Drawing scale by level; index 0 is never used.
    static constexpr std::array<double, 6> scaleByLevel{1.0, 1.0, 1.4, 1.85, 2.35, 2.9};

    GroveKind kind = GroveKind::sunberry;
    double x = 0;  // the plot's slot as a fraction of the floor width
    double sparks = 0;
    std::int64_t berries = 0;
    std::int64_t lastWishDay = -1;  // no real day has this number
    bool golden = false;

    // 1 to 5: one more than the thresholds (times the kind's cost) reached.
    std::int64_t level() const;
    // How far the plant is from its level to the next, 0 to 1; 1 at level 5.
    double levelProgress() const;
    double scale() const { return scaleByLevel[static_cast<std::size_t>(level())]; }

    bool operator==(const GrovePlant&) const = default;
};

// One village house: the plain house, the mine or an item house.
struct House {
    std::string biome;
    std::int64_t blocks = 0;
    double x = 0;  // centre as a fraction of the first screen's width
    double w = 0;
    double h = 0;
    std::optional<std::string> project;
    std::optional<std::string> day;
    std::optional<double> builtAt;     // seconds since 1970
    std::optional<std::string> owner;  // species id of the claimant
    std::optional<double> roofY;       // absent: h - 4; 0: no roof ledge
    std::optional<double> roofHalfW;   // absent: 0.3 * w

    bool operator==(const House&) const = default;
};

// A walkable ledge of a plant or a village roof.
struct GroveLedge {
    std::int64_t plot = 0;  // plant index, or -1 - k for the roof of house k
    double y = 0;
    double minX = 0;
    double maxX = 0;
    bool bouncy = false;

    bool operator==(const GroveLedge&) const = default;
};

// Held by the World as a shared object and replaced only by loading.
struct Grove {
    static constexpr std::int64_t maxPlots = 5;
    static constexpr std::int64_t maxHouses = 14;
    // Task counts at which plots 1 to 5 open.
    static constexpr std::array<std::int64_t, 5> unlockAt{0, 4, 10, 18, 30};
    static constexpr std::array<GroveKind, 5> fillOrder{GroveKind::bouncecap, GroveKind::lanternbloom,
                                                        GroveKind::skyvine, GroveKind::snapjaw,
                                                        GroveKind::wishwillow};
    // The n-th plant gets slots[min(n, 5)] as its x.
    static constexpr std::array<double, 6> slots{0.16, 0.30, 0.44, 0.58, 0.72, 0.86};

    std::vector<GrovePlant> plants;
    std::int64_t tasks = 0;
    std::vector<House> village;
    std::int64_t digCharges = 0;
    std::map<std::string, std::int64_t> gems;  // by gem raw value
    std::optional<std::string> todayKey;
    std::int64_t todayTasks = 0;
    bool festivalDone = false;
    // Absent: every plant shown; -1: corner mode with nothing shown.
    std::optional<std::int64_t> featured;
    std::optional<double> nextCornerChange;  // wall-clock seconds

    // Index of the first plant of that kind.
    std::optional<std::int64_t> plant(GroveKind kind) const;

    // How many plots the task count has opened, and the count that opens the
    // next one (absent when all are open).
    std::int64_t unlockedPlots() const;
    std::optional<std::int64_t> nextUnlock() const;
    // Plants the plots that the task count opened; the new plants' indices.
    std::vector<std::int64_t> fillPlots();

    // Layout on a floor (the first screen's frame). Every index must name a
    // plant. A featured plant (corner mode) is drawn small in the corner.
    Vec2 size(std::int64_t i) const;
    // The middle of the plant's foot.
    Vec2 base(std::int64_t i, const Rect& floor) const;
    // How far a plant's bracket reaches out from the screen edge; absent for
    // plants without one.
    std::optional<double> bracketReach(std::int64_t i) const;
    // Every walkable ledge of the shown plants and, with `roofs`, the village roofs.
    std::vector<GroveLedge> ledges(const Rect& floor, bool roofs) const;

    bool operator==(const Grove&) const = default;
};

// What a plant visit started for a creature becomes.
enum class GroveTask : std::uint8_t { bounce, campfire };

// A creature's errand in the grove, the village or at the home. The order of
// the cases is their stored tag order.
struct GroveVisit {
    struct Campfire { std::int64_t plot; bool operator==(const Campfire&) const = default; };
    struct Bounce { std::int64_t plot; bool operator==(const Bounce&) const = default; };
    struct Home { std::int64_t house; bool operator==(const Home&) const = default; };
    struct Drink { std::int64_t house; bool operator==(const Drink&) const = default; };
    struct Soak { std::int64_t house; bool operator==(const Soak&) const = default; };
    struct Dare { std::int64_t plot; bool operator==(const Dare&) const = default; };
    struct Pop { std::int64_t plot; bool operator==(const Pop&) const = default; };
    struct HangingHome { bool operator==(const HangingHome&) const = default; };
    struct NestHome { bool operator==(const NestHome&) const = default; };
    struct Basket { bool operator==(const Basket&) const = default; };

    using Value = std::variant<Campfire, Bounce, Home, Drink, Soak, Dare, Pop, HangingHome, NestHome, Basket>;
    Value value;

    template <class Case>
        requires std::is_constructible_v<Value, Case>
    GroveVisit(Case c) : value(std::move(c)) {}

    template <class Case>
    const Case* as() const { return std::get_if<Case>(&value); }
    bool operator==(const GroveVisit&) const = default;
};

// What happened in the grove. `by` is a creature id; the order of the cases
// is their stored tag order.
struct GroveEvent {
    // The grove's task count after a feeding; `tasks` is always 0.
    struct Fed { std::int64_t total; std::int64_t tasks; bool operator==(const Fed&) const = default; };
    struct Planted { std::int64_t plot; bool operator==(const Planted&) const = default; };
    struct LevelUp { std::int64_t plot; std::int64_t level; bool operator==(const LevelUp&) const = default; };
    struct Wish { std::int64_t plot; bool operator==(const Wish&) const = default; };
    struct Bounce { std::int64_t plot; std::int64_t by; bool operator==(const Bounce&) const = default; };
    struct Chomp { std::int64_t plot; bool operator==(const Chomp&) const = default; };
    struct HouseAdded { std::int64_t house; bool operator==(const HouseAdded&) const = default; };
    struct Played { std::int64_t plot; std::int64_t by; bool operator==(const Played&) const = default; };
    struct WentHome { std::int64_t house; std::int64_t by; bool operator==(const WentHome&) const = default; };
    struct Claimed { std::int64_t house; std::int64_t by; bool operator==(const Claimed&) const = default; };
    struct LeftHome { std::int64_t house; std::int64_t by; bool operator==(const LeftHome&) const = default; };
    struct CornerCleared { bool operator==(const CornerCleared&) const = default; };

    using Value = std::variant<Fed, Planted, LevelUp, Wish, Bounce, Chomp, HouseAdded, Played, WentHome, Claimed,
                               LeftHome, CornerCleared>;
    Value value;

    template <class Case>
        requires std::is_constructible_v<Value, Case>
    GroveEvent(Case c) : value(std::move(c)) {}

    template <class Case>
    const Case* as() const { return std::get_if<Case>(&value); }
    bool operator==(const GroveEvent&) const = default;
};
