#pragma once
// Walkable surfaces and the plain values in which the sensed desktop reaches
// the model. Owner numbers are fixed here for the whole system.

#include "Engine/Geometry.h"

#include <cstdint>
#include <optional>
#include <vector>

struct Surface {
    // The order is the stored tag (0 to 6).
    enum class Kind : std::uint8_t { floor, windowTop, creature, shelf, windowLedge, icon, plant };

    std::int64_t ownerID = 0;
    Kind kind = Kind::floor;
    double y = 0;
    double minX = 0;
    double maxX = 0;

    double width() const { return maxX - minX; }
    // Closed at both ends, unlike Rect::contains.
    bool supports(double x) const { return minX <= x && x <= maxX; }
    bool operator==(const Surface&) const = default;
};

// Owner numbers of surfaces. Each range is contiguous; a membership test adds
// a constant and compares the sum, taken as unsigned, with the range's size.
namespace OwnerRange {
struct Range {
    std::int64_t first;  // the owner number of index 0
    std::int64_t count;  // how many numbers go down from `first`
    constexpr std::int64_t owner(std::int64_t index) const { return first - index; }
    constexpr bool contains(std::int64_t owner) const
    {
        return static_cast<std::uint64_t>(first - owner) < static_cast<std::uint64_t>(count);
    }
    constexpr std::int64_t index(std::int64_t owner) const { return first - owner; }
};

constexpr std::int64_t controlBase = 10000000;  // front-app control i is controlBase + i
constexpr Range screenFloor{-1, 999};            // floor of screen i
constexpr Range creatureHead{-1000, 199000};     // head of creature id
constexpr Range desktopIcon{-200000, 100000};    // desktop icon i
constexpr std::int64_t liftLeaf = -425000;
constexpr std::int64_t notchPorch = -430001;
constexpr std::int64_t notchHammock = -430002;
constexpr std::int64_t notchHouse = -430003;
constexpr Range compactTier{-430004, 5};
constexpr std::int64_t cornerStumpLeft = -430010;
constexpr std::int64_t cornerStumpRight = -430011;
constexpr Range cornerSpot{-431000, 1000};
constexpr Range podBranch{-440000, 10000};
constexpr Range groveLedge{-450000, 10000};
constexpr Range mossPad{-462000, 2900};
constexpr Range stairStep{-465000, 5000};
// Lies inside the stair range: test for a moss bridge first.
constexpr Range mossBridge{-468000, 100};
constexpr Range bridgeSpan{-470000, 10000};
constexpr std::int64_t ferryDeck = -480000;
constexpr Range cartDeck{-485000, 5000};
constexpr std::int64_t bonsaiPlacement = -490000;
constexpr std::int64_t officeRoof = -490001;
constexpr std::int64_t officeBoard = -490002;
// Terminal ledge k (0 to 3) of the coding worker at position p among the
// current coding jobs is index 4 * p + k: at most 1000 workers get ledges.
constexpr Range terminalLedge{-491000, 4000};
constexpr Range bonsaiTree{-495000, 2000};
constexpr Range nurseryBracket{-497000, 3000};
constexpr Range workShelf{-500000, 1000000};

constexpr bool isWindow(std::int64_t owner) { return owner >= 0 && owner < controlBase; }
constexpr bool isControl(std::int64_t owner) { return owner >= controlBase; }
}  // namespace OwnerRange

// One text line of a window; x measured from the window's left edge.
struct WindowSpan {
    double fromTop = 0;
    double minX = 0;
    double maxX = 0;
    bool operator==(const WindowSpan&) const = default;
};

// One on-screen window as the sensing reports it.
struct WindowInfo {
    std::int64_t id = 0;
    Rect frame;
    std::vector<double> ledges;  // distances below the top edge
    std::vector<WindowSpan> spans;
    bool isWidget = false;
    // It hides what lies behind it, as any window does, but nothing stands
    // or grows on it (this program's own dialogs).
    bool coversOnly = false;
    bool operator==(const WindowInfo&) const = default;
};

// The menu bar of one screen: its height and the stretches (global x) not
// covered by menus or status items.
struct MenuBar {
    static constexpr double minRoom = 36;
    double height = 0;
    std::vector<Span> clear;
    bool operator==(const MenuBar&) const = default;
};

// Turns screens, windows (front to back) and menu bars into the surfaces of
// the desktop itself. Pure: every call recomputes from its inputs.
namespace SurfaceBuilder {
constexpr double minSegment = 24;

struct VisibleTop {
    std::size_t screen = 0;
    std::vector<Span> spans;  // possibly empty
};

// The screen of window i's top edge and the pieces of it that no window in
// front hides; nothing when the top lies on no screen.
std::optional<VisibleTop> visibleTop(std::size_t i, const std::vector<WindowInfo>& windowsFrontToBack,
                                     const std::vector<Rect>& screens);

std::vector<Surface> topEdges(const std::vector<Rect>& screens, const std::vector<WindowInfo>& windowsFrontToBack);

std::vector<Surface> build(const std::vector<Rect>& screens, const std::vector<WindowInfo>& windowsFrontToBack,
                           const std::vector<std::optional<MenuBar>>& menuBars, double headroom);
}  // namespace SurfaceBuilder
