#pragma once
// Life around the creatures' home and its porch: the basket lift, the
// vegetable patch, the mailbox, the moss lanterns, visiting birds and the
// home's event queue.

#include "Engine/Geometry.h"

#include <nlohmann/json_fwd.hpp>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

// A trip of the basket between the porch and a landing below it.
struct HomeBasket {
    enum class Phase : std::uint8_t { fetching, waiting, riding, returning };

    double x = 0;  // the porch's basket line when the trip started
    double y = 0;
    Phase phase = Phase::fetching;
    std::int64_t rider = 0;  // creature id
    bool up = false;         // true: up to the porch
    std::int64_t landingOwner = 0;
    double landingY = 0;
    double waitedSince = 0;

    bool operator==(const HomeBasket&) const = default;
};

// The case name, as the status report shows it.
std::string_view name(HomeBasket::Phase phase);

// One of the three plots of the vegetable patch.
struct PatchPlot {
    // The order is the stored tag; the raw value is the case name.
    enum class Crop : std::uint8_t { carrot, radish, peas, strawberry, pumpkin, tomato };

    static constexpr std::array<Crop, 6> allCrops{Crop::carrot, Crop::radish, Crop::peas,
                                                  Crop::strawberry, Crop::pumpkin, Crop::tomato};
    // What the seed tin starts with.
    static constexpr std::array<Crop, 3> homeCrops{Crop::carrot, Crop::radish, Crop::peas};
    // What friends give.
    static constexpr std::array<Crop, 3> friendCrops{Crop::strawberry, Crop::pumpkin, Crop::tomato};

    std::optional<Crop> crop;  // absent: an empty plot
    double growth = 0;         // 1 is ripe
    double water = 0;          // 0 is dry soil

    bool ripe() const { return crop.has_value() && growth >= 1; }
    bool dry() const { return crop.has_value() && growth < 1 && water < 0.25; }

    bool operator==(const PatchPlot&) const = default;
};

std::string_view rawValue(PatchPlot::Crop crop);
// Exact and case-sensitive: "Carrot" is no crop.
std::optional<PatchPlot::Crop> parseCrop(std::string_view raw);

// The most urgent plot and how urgent it is.
struct PatchJob {
    std::int64_t plot = 0;
    double weight = 0;
    bool operator==(const PatchJob&) const = default;
};

// A card in the mailbox.
struct Postcard {
    std::string project;
    std::string text;
    double at = 0;  // seconds since 1970
    bool read = false;

    bool operator==(const Postcard&) const = default;
};

// Stored as an object with exactly the members "project", "text", "at" and
// "read"; reading requires all four with their JSON types and throws a
// nlohmann::json exception otherwise.
void to_json(nlohmann::json& j, const Postcard& card);
void from_json(const nlohmann::json& j, Postcard& card);

// A lantern hung under a window's top edge.
struct MossLantern {
    std::int64_t id = 0;
    std::int64_t windowID = 0;
    double offset = 0;  // from the window's left edge
    bool lit = true;

    bool operator==(const MossLantern&) const = default;
};

// Where a lantern hangs and whether that stretch of window top is uncovered.
struct LanternSpot {
    Vec2 pos;
    bool visible = false;
    bool operator==(const LanternSpot&) const = default;
};

// A bird visiting the home.
struct Bird {
    enum class State : std::uint8_t { flyingIn, perched, leaving };

    std::int64_t id = 0;
    Vec2 pos;
    Vec2 vel;
    State state = State::flyingIn;
    Vec2 perch;
    std::optional<std::int64_t> perchOwner;
    double until = 0;  // clock time it leaves its perch
    bool seed = false;
    double facing = 0;
    bool greeted = false;
    double hopAt = 0;

    bool flapping() const { return state != State::perched; }

    bool operator==(const Bird&) const = default;
};

// What happened around the home. `pos` is a desktop position, `by` a creature
// id. The order of the cases is their stored tag order.
struct HomeEvent {
    struct Foraged { Vec2 pos; std::int64_t by; std::string what; bool operator==(const Foraged&) const = default; };
    struct Stocked { Vec2 pos; std::int64_t by; std::string what; bool operator==(const Stocked&) const = default; };
    struct Supper { Vec2 pos; std::int64_t by; bool operator==(const Supper&) const = default; };
    struct BirdLanded { Vec2 pos; bool operator==(const BirdLanded&) const = default; };
    struct BirdLeft { Vec2 pos; bool operator==(const BirdLeft&) const = default; };
    struct BirdSeed { Vec2 pos; bool operator==(const BirdSeed&) const = default; };
    struct Nudged { Vec2 pos; bool operator==(const Nudged&) const = default; };
    struct CameOut { std::int64_t by; bool operator==(const CameOut&) const = default; };
    struct BarrelFull { Vec2 pos; bool operator==(const BarrelFull&) const = default; };
    struct DrewWater { Vec2 pos; std::int64_t by; bool operator==(const DrewWater&) const = default; };
    struct BasketCalled { std::int64_t by; bool operator==(const BasketCalled&) const = default; };
    struct BasketAboard { std::int64_t by; bool operator==(const BasketAboard&) const = default; };
    struct BasketArrived {
        Vec2 pos;
        std::int64_t by;
        bool up;
        bool operator==(const BasketArrived&) const = default;
    };
    struct Sowed { Vec2 pos; std::int64_t by; std::string what; bool operator==(const Sowed&) const = default; };
    // `rain`: barrel water was used.
    struct PatchWatered {
        Vec2 pos;
        std::int64_t by;
        bool rain;
        bool operator==(const PatchWatered&) const = default;
    };
    struct PatchRipe { Vec2 pos; bool operator==(const PatchRipe&) const = default; };
    struct Harvested {
        Vec2 pos;
        std::int64_t by;
        std::string what;
        bool operator==(const Harvested&) const = default;
    };
    struct MailArrived { Vec2 pos; bool operator==(const MailArrived&) const = default; };
    struct LanternHung { Vec2 pos; std::int64_t by; bool operator==(const LanternHung&) const = default; };
    struct LanternTaken { Vec2 pos; std::int64_t by; bool operator==(const LanternTaken&) const = default; };
    struct BeeBonus { Vec2 pos; bool operator==(const BeeBonus&) const = default; };
    struct Swept { Vec2 pos; std::int64_t by; bool snow; bool operator==(const Swept&) const = default; };
    struct JarCaught { Vec2 pos; bool operator==(const JarCaught&) const = default; };
    struct JarReleased { Vec2 pos; std::int64_t count; bool operator==(const JarReleased&) const = default; };
    struct SeedGift {
        std::optional<std::int64_t> by;
        std::string what;
        bool operator==(const SeedGift&) const = default;
    };
    struct MailRead { bool operator==(const MailRead&) const = default; };

    using Value = std::variant<Foraged, Stocked, Supper, BirdLanded, BirdLeft, BirdSeed, Nudged, CameOut,
                               BarrelFull, DrewWater, BasketCalled, BasketAboard, BasketArrived, Sowed,
                               PatchWatered, PatchRipe, Harvested, MailArrived, LanternHung, LanternTaken, BeeBonus,
                               Swept, JarCaught, JarReleased, SeedGift, MailRead>;
    Value value;

    template <class Case>
        requires std::is_constructible_v<Value, Case>
    HomeEvent(Case c) : value(std::move(c)) {}

    template <class Case>
    const Case* as() const { return std::get_if<Case>(&value); }
    bool operator==(const HomeEvent&) const = default;
};
