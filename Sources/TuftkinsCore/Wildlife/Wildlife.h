#pragma once
// Wildlife on the desktop: critters on window tops, fireflies at night, the
// Dock's icons as a playground, and the events they report to the wildlife
// renderer. Critters and fireflies keep their position relative to their
// window's top-left corner (x from its left edge, y above its top edge), so
// they travel with the window.

#include "Engine/Geometry.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

struct Critter {
    // The raw value of each kind is its case name.
    enum class Kind : std::uint8_t { ladybug, bee, snail };
    static constexpr std::array<Kind, 3> allKinds{Kind::ladybug, Kind::bee, Kind::snail};

    std::int64_t id = 0;
    Kind kind = Kind::ladybug;
    std::int64_t windowID = 0;
    Vec2 local;  // window-top coordinates
    Vec2 vel;    // window-top coordinates, points per second
    double facing = 1;
    double phase = 0;  // paces a bee's bobbing and sprout visits
    double homeX = 0;  // the local x it stays near
    double pauseUntil = 0;
    bool leaving = false;  // flying away for good
    double age = 0;
    std::optional<std::int64_t> onHand;  // the creature holding it (ladybugs only)
    double handUntil = 0;

    // The renderer shows walking frames above this speed.
    bool isMoving() const { return vel.length() > 2; }
    bool operator==(const Critter&) const = default;
};

std::string_view name(Critter::Kind kind);
std::optional<Critter::Kind> parseCritterKind(std::string_view text);

struct Firefly {
    std::int64_t id = 0;
    std::int64_t windowID = 0;
    double homeOffset = 0;  // x of its home point from the window's left edge
    Vec2 local;             // window-top coordinates
    Vec2 vel;
    double phase = 0;  // twinkle phase, radians
    bool leaving = false;
    double age = 0;

    bool operator==(const Firefly&) const = default;
};

// One Dock item as the Dock watcher reports it; `app` is the key by which
// launches, quits, badges and errands name it.
struct DockIcon {
    std::string app;
    double minX = 0;
    double maxX = 0;
    double top = 0;  // never above the floor of the Dock's screen
    std::optional<std::string> badge;
    bool running = false;
    bool isTrash = false;

    double midX() const { return (minX + maxX) / 2; }
    bool operator==(const DockIcon&) const = default;
};

// Why a creature runs a Dock errand.
struct DockWhy {
    // Hop along the icons; `remaining` counts the current icon too.
    struct Hop { std::int64_t remaining; bool operator==(const Hop&) const = default; };
    struct Cheer { bool operator==(const Cheer&) const = default; };
    struct Mail { bool operator==(const Mail&) const = default; };
    struct Nap { bool operator==(const Nap&) const = default; };

    using Value = std::variant<Hop, Cheer, Mail, Nap>;
    Value value;

    template <class Case>
        requires std::is_constructible_v<Value, Case>
    DockWhy(Case c) : value(std::move(c)) {}

    template <class Case>
    const Case* as() const { return std::get_if<Case>(&value); }
    bool operator==(const DockWhy&) const = default;
};

// What the wildlife did during a step. `at` is a world point, `by` the id of
// the creature concerned.
struct EcoEvent {
    struct DockHop { Vec2 at; std::int64_t by; bool operator==(const DockHop&) const = default; };
    struct DockBounce {
        Vec2 at;
        std::int64_t by;
        std::string app;
        bool operator==(const DockBounce&) const = default;
    };
    struct DockCheer { std::int64_t by; std::string app; bool operator==(const DockCheer&) const = default; };
    struct DockMail {
        Vec2 at;
        std::int64_t by;
        std::string app;
        std::string badge;  // "" when the icon had none
        bool operator==(const DockMail&) const = default;
    };
    struct DockWave { std::int64_t by; std::string app; bool operator==(const DockWave&) const = default; };
    struct DockNap { std::int64_t by; bool operator==(const DockNap&) const = default; };
    struct TunnelDive { Vec2 at; std::int64_t by; bool operator==(const TunnelDive&) const = default; };
    struct TunnelPop { Vec2 at; std::int64_t by; bool operator==(const TunnelPop&) const = default; };
    struct CritterHello {
        Vec2 at;
        std::int64_t by;
        Critter::Kind kind;
        bool operator==(const CritterHello&) const = default;
    };
    struct CritterFlew { Vec2 at; bool operator==(const CritterFlew&) const = default; };

    using Value = std::variant<DockHop, DockBounce, DockCheer, DockMail, DockWave, DockNap, TunnelDive, TunnelPop,
                               CritterHello, CritterFlew>;
    Value value;

    template <class Case>
        requires std::is_constructible_v<Value, Case>
    EcoEvent(Case c) : value(std::move(c)) {}

    template <class Case>
    const Case* as() const { return std::get_if<Case>(&value); }
    bool operator==(const EcoEvent&) const = default;
};
