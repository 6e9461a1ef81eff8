#pragma once
// The Dock: the launcher buttons of a dock-type panel along the bottom of the
// primary screen, read on the accessibility bus's worker at most every 4 s
// (at once after an application started or quit), published as the World's
// Dock icons, with launches, quits and new badges reported through callbacks.

#include "Sensing/AccessibilityBus.h"
#include "Sensing/AccessibleTree.h"
#include "Sensing/Sensing.h"

#include "Screens.h"
#include "X11Desktop.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace DockRules {

inline constexpr double scanInterval = 4;
inline constexpr double messageTimeout = 0.5;
// A panel lower than this is an edge strip, not a Dock.
inline constexpr double minimumGap = 12;

// The panel window that serves as the Dock: a dock-type window of a known
// process lying along the bottom edge of the primary screen (given in X
// coordinates), wider than it is tall.
struct Panel {
    std::int64_t pid = 0;
    XRect frame;
    bool operator==(const Panel&) const = default;
};
std::optional<Panel> bottomPanel(const XDesktopState& desktop, const XRect& primary);

// Where the icons may be: the primary screen's bottom edge in top-left
// coordinates, the floor line (the Dock's top, y up) and the screen's sides.
struct Area {
    double primaryBottom = 0;
    double floorY = 0;
    double screenMinX = 0;
    double screenMaxX = 0;
};

// The floor line above the Dock: the usable area's bottom, or the panel's
// top where no window manager set the usable area above it. Nothing when the
// gap under it is too low for a Dock.
std::optional<double> floorLine(const ScreenInfo& primary, const Panel& panel);

// A launcher as the bus shows it.
struct Item {
    std::string title;
    std::optional<XRect> frame;
    // The bus has no badges; a launcher that shows one names it in a short
    // description ("3", "99+", "!"). Longer descriptions are tool tips.
    std::string description;
    bool running = false;
};

// The panel application's buttons, breadth first, within the walk's bounds.
std::vector<Item> items(AccessibleTree& tree);

// The accepted items as icons, in the Dock's order from left to right.
std::vector<DockIcon> icons(const std::vector<Item>& items, const Area& area);

// Whether the badge text is news after `before` (none: the icon had none).
bool badgeIsNews(const std::optional<std::string>& before, const std::string& now);

// The badge texts of a scan by title; the first of two same titles wins.
std::map<std::string, std::string> badgeBook(const std::vector<DockIcon>& icons);

// The titles whose badges are news, in order; the Trash never counts.
std::vector<std::string> badgeNews(const std::map<std::string, std::string>& before,
                                   const std::vector<DockIcon>& icons);

// The programs with a window anywhere (any workspace, minimised or not), by
// window class, this one left out: a class appearing is a program started,
// its last window going a program quit.
std::set<std::string> programs(const XDesktopState& desktop, std::int64_t ownPID);

// The Dock's title for a program's window class (the same name in any letter
// case), else the class itself.
std::string titleFor(const std::vector<DockIcon>& icons, const std::string& windowClass);

}  // namespace DockRules

class AccessibleDockWatcher final : public DockWatcher {
public:
    struct Host {
        // The user's "dock.enabled" (on while unset).
        std::function<bool()> enabled;
        std::function<std::vector<ScreenInfo>()> screens;
        // The Dock panel of the primary screen; none when there is none.
        std::function<std::optional<DockRules::Panel>()> panel;
        // The primary screen's bottom edge in top-left coordinates.
        std::function<double()> primaryBottom;
        // The programs running (see DockRules::programs); none: launches
        // and quits are not watched.
        std::function<std::set<std::string>()> programs;
    };

    AccessibleDockWatcher(AccessibilityBus& bus, Host host);

    void tick(double now, bool fullScreen) override;
    // Off: the icons go at once (announced every time) and a look in flight
    // is dropped. On: the next tick looks at the Dock.
    void setEnabled(bool on) override;
    // A program started or quit: reported (by its Dock title where it has
    // one), and the next tick looks at the Dock at once.
    void appLaunched(const std::string& name);
    void appQuit(const std::string& name);

    const std::vector<DockIcon>& icons() const { return icons_; }

private:
    void watchPrograms();
    void withdraw();
    void handBack(std::vector<DockIcon> found);

    AccessibilityBus& bus_;
    Host host_;
    std::vector<DockIcon> icons_;
    std::map<std::string, std::string> badges_;
    bool scanning_ = false;
    bool didFirstScan_ = false;
    // The programs at the last look; none before the first.
    std::optional<std::set<std::string>> programs_;
    double lastScan_ = 0;
    std::shared_ptr<char> alive_ = std::make_shared<char>();
};
