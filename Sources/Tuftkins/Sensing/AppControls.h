#pragma once
// The front application's buttons and fields as short walkways: every 2 s
// the focused window of the front application is walked on the accessibility
// bus's worker, and each refresh gets the last finished result at once.

#include "Sensing/AccessibilityBus.h"
#include "Sensing/AccessibleTree.h"
#include "Sensing/Sensing.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace AppControlsRules {

inline constexpr std::int64_t firstOwnerID = 10000000;
inline constexpr std::size_t maxElements = 450;
inline constexpr std::size_t maxDepth = 9;  // children are read down to this depth
inline constexpr std::size_t maxChildren = 60;
inline constexpr std::size_t maxCandidates = 24;
inline constexpr double scanInterval = 2;
inline constexpr double messageTimeout = 0.25;

// The application's active window among the children of the tree's root.
std::optional<AccessibleTree::Node> focusedWindow(AccessibleTree& tree);

// The controls of the window as surfaces on their top edges, in the order
// found, stacked ones dropped. `primaryBottom` is the primary screen's bottom
// edge in the tree's top-left coordinates.
std::vector<Surface> scan(AccessibleTree& tree, AccessibleTree::Node window, const XRect& windowFrame,
                          double primaryBottom);

// The whole walk from the application's root: nothing without an active
// window with a readable frame.
std::vector<Surface> scanApplication(AccessibleTree& tree, double primaryBottom);

// Drops a control that has another one less than 30 points above it and
// overlapping it sideways; the rest keep their order and ids.
std::vector<Surface> dropStacked(const std::vector<Surface>& candidates);

}  // namespace AppControlsRules

class AccessibleAppControls final : public AppControls {
public:
    struct Host {
        // The user's "controls.enabled".
        std::function<bool()> enabled;
        std::function<std::optional<std::int64_t>()> frontmostPID;
        std::int64_t ownPID = 0;
        // The primary screen's bottom edge in top-left coordinates.
        std::function<double()> primaryBottom;
    };

    AccessibleAppControls(AccessibilityBus& bus, Host host);
    std::vector<Surface> surfaces(double now) override;
    // Drops the controls and any walk in flight: switched on again, the
    // troupe stands only on what a new look finds.
    void forget() override;

private:
    AccessibilityBus& bus_;
    Host host_;
    std::vector<Surface> latest_;
    bool scanning_ = false;
    double lastScan_ = 0;
    // Held weakly by the walks in flight, so a late result finds no owner.
    std::shared_ptr<char> alive_ = std::make_shared<char>();
};
