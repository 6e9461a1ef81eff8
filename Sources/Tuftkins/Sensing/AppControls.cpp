#include "Sensing/AppControls.h"

#include <deque>
#include <utility>

namespace AppControlsRules {

namespace {

// The narrowest control of each kind worth standing on.
std::optional<double> minimumWidth(AccessRole role)
{
    switch (role) {
    case AccessRole::button:
        return 64;
    case AccessRole::field:
        return 110;
    default:
        return std::nullopt;
    }
}

bool standable(const XRect& r, double minWidth, const XRect& window)
{
    return r.w >= minWidth && r.h >= 16 && r.h <= 60 && r.y > window.y + 24 && r.y < window.y + window.h - 40 &&
           r.x >= window.x - 1 && r.x + r.w <= window.x + window.w + 1;
}

}  // namespace

std::optional<AccessibleTree::Node> focusedWindow(AccessibleTree& tree)
{
    for (const AccessibleTree::Node window : tree.children(AccessibleTree::root, maxChildren))
        if (tree.active(window))
            return window;
    return std::nullopt;
}

std::vector<Surface> scan(AccessibleTree& tree, AccessibleTree::Node window, const XRect& windowFrame,
                          double primaryBottom)
{
    struct Visit {
        AccessibleTree::Node node;
        std::size_t depth;
    };
    std::deque<Visit> work{{window, 0}};
    std::vector<Surface> candidates;
    std::size_t visited = 0;
    while (!work.empty()) {
        const Visit next = work.front();
        work.pop_front();
        const AccessRole role = tree.role(next.node);
        // A web page's controls move with the page; a deep scroll area's
        // with its scrolling: neither is walked into.
        const bool skipped = role == AccessRole::webArea || (role == AccessRole::scrollArea && next.depth >= 4);
        if (!skipped) {
            if (const auto minWidth = minimumWidth(role))
                if (const auto r = tree.frame(next.node); r && standable(*r, *minWidth, windowFrame))
                    candidates.push_back(Surface{firstOwnerID + static_cast<std::int64_t>(candidates.size()),
                                                 Surface::Kind::windowLedge, primaryBottom - r->y, r->x + 4,
                                                 r->x + r->w - 4});
            if (next.depth <= maxDepth)
                for (const AccessibleTree::Node child : tree.children(next.node, maxChildren))
                    work.push_back({child, next.depth + 1});
        }
        if (work.empty() || visited > maxElements - 2)
            break;
        ++visited;
        if (candidates.size() >= maxCandidates)
            break;
    }
    return dropStacked(candidates);
}

std::vector<Surface> scanApplication(AccessibleTree& tree, double primaryBottom)
{
    const auto window = focusedWindow(tree);
    if (!window)
        return {};
    const auto frame = tree.frame(*window);
    if (!frame)
        return {};
    return scan(tree, *window, *frame, primaryBottom);
}

std::vector<Surface> dropStacked(const std::vector<Surface>& candidates)
{
    std::vector<Surface> kept;
    for (const Surface& c : candidates) {
        bool covered = false;
        for (const Surface& o : candidates) {
            const double above = o.y - c.y;
            if (o.ownerID != c.ownerID && above > 0 && above < 30 && c.maxX > o.minX && o.maxX > c.minX) {
                covered = true;
                break;
            }
        }
        if (!covered)
            kept.push_back(c);
    }
    return kept;
}

}  // namespace AppControlsRules

AccessibleAppControls::AccessibleAppControls(AccessibilityBus& bus, Host host) : bus_(bus), host_(std::move(host)) {}

std::vector<Surface> AccessibleAppControls::surfaces(double now)
{
    if (!host_.enabled() || !bus_.available())
        return {};
    if (!scanning_ && now - lastScan_ > AppControlsRules::scanInterval) {
        lastScan_ = now;
        const auto pid = host_.frontmostPID();
        // While this program is in front the controls go, as they do
        // without a front application.
        if (!pid || *pid == host_.ownPID) {
            latest_.clear();
            return latest_;
        }
        scanning_ = true;
        auto result = std::make_shared<std::vector<Surface>>();
        bus_.walk(
            *pid, AppControlsRules::messageTimeout,
            [result, primaryBottom = host_.primaryBottom()](AccessibleTree* tree) {
                if (tree)
                    *result = AppControlsRules::scanApplication(*tree, primaryBottom);
            },
            [this, owner = std::weak_ptr<char>(alive_), result] {
                if (owner.expired())
                    return;
                latest_ = std::move(*result);
                scanning_ = false;
            });
    }
    return latest_;
}

void AccessibleAppControls::forget()
{
    latest_.clear();
    scanning_ = false;
    lastScan_ = 0;
    alive_ = std::make_shared<char>();
}
