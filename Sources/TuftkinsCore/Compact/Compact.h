#pragma once
// Life along the top of the screens: the hanging home under the menu bar with
// its porch, swing and hammock, the corner branches and top structures, and
// the room of perches the creatures move into while a full-screen app is in
// front (compact mode).

#include "Engine/Surfaces.h"

#include <algorithm>
#include <cstdint>
#include <string>

// Where the hanging home goes: a band under the menu bar.
struct NotchHome {
    // A horizontal perch of the home.
    struct Perch {
        double minX = 0;
        double maxX = 0;
        double y = 0;
        bool operator==(const Perch&) const = default;
    };

    static constexpr double houseWidth = 46;
    static constexpr double houseHeight = 38;

    double minX = 0;
    double maxX = 0;
    double menuBottom = 0;

    double houseMinX() const { return minX + 2; }
    double houseBottom() const { return menuBottom - 92; }
    Perch porch() const { return {minX, houseMinX() + houseWidth + 22, menuBottom - 92}; }
    Perch swing() const { return {houseMinX() + 6, houseMinX() + 34, menuBottom - 126}; }
    // Hangs at the band's centre, but never closer than 104 points to its left end.
    Perch hammock() const
    {
        const double m = std::max((minX + maxX) / 2, houseMinX() + houseWidth + 56);
        return {m - 30, m + 30, menuBottom - 86};
    }

    bool operator==(const NotchHome&) const = default;
};

// The structures on the top corners of a screen.
enum class TopStructure : std::uint8_t { nestHut, leafSwing };

struct TopStructureSpot {
    Surface surface;
    TopStructure kind = TopStructure::nestHut;
    bool operator==(const TopStructureSpot&) const = default;
};

// The strip near a screen's side where a creature counts as in the corner.
struct CornerBand {
    double lo = 0;
    double hi = 0;
    double floorY = 0;
    bool operator==(const CornerBand&) const = default;
};

// Whether a screen's top corners are free of desktop widgets.
struct CornersFree {
    bool left = false;
    bool right = false;
    bool operator==(const CornersFree&) const = default;
};

// The creature that claimed the hammock.
struct HammockNapper {
    std::int64_t id = 0;
    double since = 0;      // clock time of the claim
    bool settled = false;  // fell asleep in the hammock
    bool operator==(const HammockNapper&) const = default;
};

// A postcard that came through the screen link and waits at the hanging home.
struct IncomingPostcard {
    std::string from;
    std::string species;
    bool operator==(const IncomingPostcard&) const = default;
};
