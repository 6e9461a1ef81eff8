#pragma once
// The travelling merchant and the amenities it sells, the gem mine's gems and
// the sky ferry, with their event queues.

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

// The order is the stored tag; the raw value is the case name.
enum class GemKind : std::uint8_t { amber, emerald, sapphire, amethyst, starstone };

inline constexpr std::array<GemKind, 5> allGemKinds{GemKind::amber, GemKind::emerald, GemKind::sapphire,
                                                   GemKind::amethyst, GemKind::starstone};

std::string_view rawValue(GemKind kind);
// Exactly the five raw values; "Amber" is not one.
std::optional<GemKind> parseGemKind(std::string_view raw);
// The raw value with its first letter upper-cased.
std::string_view name(GemKind kind);

// What the merchant sells; the order is the purchase order.
enum class VillageItem : std::uint8_t { lamps, well, spring, windmill, arch };

inline constexpr std::array<VillageItem, 5> allVillageItems{VillageItem::lamps, VillageItem::well,
                                                           VillageItem::spring, VillageItem::windmill,
                                                           VillageItem::arch};

std::string_view rawValue(VillageItem item);
std::optional<VillageItem> parseVillageItem(std::string_view raw);
std::string_view name(VillageItem item);
// Gems of each kind the item costs.
const std::map<GemKind, std::int64_t>& cost(VillageItem item);
// Width and height of the item's house in points.
Vec2 size(VillageItem item);
// The biome of the item's village house: "item:" and the raw value.
std::string houseKey(VillageItem item);

// Which amenity an amenity visit uses.
enum class Amenity : std::uint8_t { well, spring };

struct Merchant {
    enum class Phase : std::uint8_t { arriving, trading, leaving };

    double x = 0;
    Phase phase = Phase::arriving;
    double facing = 0;  // +1 moving right, -1 moving left
    double target = 0;
    double until = 0;  // clock time trading ends; 0 before trading
    std::optional<VillageItem> sold;

    bool operator==(const Merchant&) const = default;
};

// The order of the cases is their stored tag order.
struct MerchantEvent {
    struct Sold { VillageItem item; bool operator==(const Sold&) const = default; };
    struct Drink { std::int64_t id; bool operator==(const Drink&) const = default; };
    struct Soak { std::int64_t id; bool operator==(const Soak&) const = default; };
    struct Arrived { bool operator==(const Arrived&) const = default; };
    struct Left { bool operator==(const Left&) const = default; };

    using Value = std::variant<Sold, Drink, Soak, Arrived, Left>;
    Value value;

    template <class Case>
        requires std::is_constructible_v<Value, Case>
    MerchantEvent(Case c) : value(std::move(c)) {}

    template <class Case>
    const Case* as() const { return std::get_if<Case>(&value); }
    bool operator==(const MerchantEvent&) const = default;
};

struct Ferry {
    enum class Phase : std::uint8_t { arriving, docked, crossing, leaving };

    static constexpr double deckWidth = 120;
    static constexpr double deckHeight = 26;

    Vec2 pos;  // the hull; the deck lies deckHeight above it
    Phase phase = Phase::arriving;
    double facing = 1;
    Vec2 target;
    double dockedUntil = 0;
    std::int64_t stops = 0;  // an express dock counts 2
    Vec2 prev;
    bool viaDoor = false;
    bool express = false;

    double deckY() const { return pos.y + deckHeight; }

    bool operator==(const Ferry&) const = default;
};

// The gem mine's and the ferry's events. The order of the cases is their
// stored tag order.
struct AdventureEvent {
    struct Digging { std::int64_t house; bool operator==(const Digging&) const = default; };
    struct GemFound { GemKind kind; std::int64_t by; bool operator==(const GemFound&) const = default; };
    struct Pebble { std::int64_t by; bool operator==(const Pebble&) const = default; };
    // Riders are species ids; yFrac is the height on the first screen, 0 to 1.
    struct FerryCrossed {
        std::vector<std::string> riders;  // species
        double yFrac;
        std::vector<std::int64_t> riderIDs;  // the same riders' creatures, gone from the world
        bool operator==(const FerryCrossed&) const = default;
    };
    struct FerryArrived { bool operator==(const FerryArrived&) const = default; };
    struct FerryLeft { bool operator==(const FerryLeft&) const = default; };

    using Value = std::variant<Digging, GemFound, Pebble, FerryCrossed, FerryArrived, FerryLeft>;
    Value value;

    template <class Case>
        requires std::is_constructible_v<Value, Case>
    AdventureEvent(Case c) : value(std::move(c)) {}

    template <class Case>
    const Case* as() const { return std::get_if<Case>(&value); }
    bool operator==(const AdventureEvent&) const = default;
};
