#include "Bonsai/Bonsai.h"
#include "Engine/World.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace {

constexpr std::int64_t padSurfacesPerTree = 16;
constexpr std::int64_t ledgesPerWorker = 4;

double treeHeight(const BonsaiLayout& layout) { return layout.bounds.y + layout.bounds.h; }

// The first screen whose x range holds the window's centre, else the main one.
const Rect& screenOf(const std::vector<Rect>& screens, const Rect& window)
{
    const double centre = window.x + window.w / 2;
    for (const Rect& s : screens)
        if (s.x <= centre && centre < s.x + s.w)
            return s;
    return screens.front();
}

// Whether a window in front of window `id` (those listed before it front to
// back, or every listed one when it is not listed) reaches the line at y
// between minX and maxX: a ledge there would hold a creature in the air over
// that window, a maximised one say.
bool coveredInFront(const std::map<std::int64_t, Rect>& windows, const std::vector<std::int64_t>& frontToBack,
                    std::int64_t id, double y, double minX, double maxX)
{
    constexpr double band = 2;
    for (const std::int64_t front : frontToBack) {
        if (front == id)
            return false;
        const auto f = windows.find(front);
        if (f != windows.end() && f->second.minY() < y + band && f->second.maxY() > y - band &&
            f->second.minX() < maxX && f->second.maxX() > minX)
            return true;
    }
    return false;
}

std::int64_t ledgeCount(std::int64_t blocks)
{
    if (blocks < 4)
        return 0;
    return blocks < 16 ? blocks / 4 : 4;
}

}  // namespace

std::optional<Surface> World::nurseryBracket(std::int64_t slot) const
{
    if (screens.empty())
        return std::nullopt;
    const Rect& main = screens.front();
    const double y = main.y + 170 + 160 * static_cast<double>(slot);
    if (!(y < main.y + main.h - 170))
        return std::nullopt;
    const double minX = _nurserySide < 0 ? main.x + 6 : main.x + main.w - nurseryWidth - 6;
    return Surface{OwnerRange::nurseryBracket.owner(slot), Surface::Kind::shelf, y, minX, minX + nurseryWidth};
}

void World::rebuildAttached()
{
    if (screens.empty())
        return;
    const Rect& main = screens.front();
    std::vector<BonsaiPlacement> placements;
    std::vector<Surface> attached;
    std::map<std::int64_t, std::int64_t> ownerWindow;
    const auto place = [&](const Bonsai& tree, Vec2 base, double scale, std::optional<std::int64_t> window,
                           std::int64_t slot, BonsaiLayout layout) {
        placements.push_back(BonsaiPlacement{tree.project, base, scale, window, slot, std::move(layout),
                                             static_cast<std::int64_t>(placements.size())});
    };

    // Live trees stand on the top edge of their terminal window, or on the floor.
    std::vector<const Bonsai*> unplacedLive;
    for (const Bonsai& tree : bonsaiBook.trees) {
        const auto live = liveBonsai.find(tree.project);
        if (live == liveBonsai.end())
            continue;
        BonsaiLayout layout = BonsaiGeometry::layout(tree);
        const double h = treeHeight(layout);
        const auto before = placements.size();
        if (live->second.windowID && windows.contains(*live->second.windowID)) {
            const std::int64_t id = *live->second.windowID;
            const Rect& w = windows.at(id);
            const Rect& s = screenOf(screens, w);
            const double room = (s.y + s.h) - (w.y + w.h) - 8;
            const double scale = std::clamp(h >= 1 ? room / h : room, 0.5, 1.0);
            const Surface* span = nullptr;
            for (const Surface& top : builtSurfaces)
                if (top.ownerID == id && top.kind == Surface::Kind::windowTop &&
                    (!span || top.width() > span->width()))
                    span = &top;
            if (room > 50 && span && span->width() > scale * layout.potWidth + 40) {
                const double half = scale * layout.potWidth * 0.5;
                const bool roomOnRight = (s.x + s.w) - (w.x + w.w) > w.x - s.x;
                const double x = roomOnRight ? span->minX + half + 18 : span->maxX - half - 18;
                place(tree, {x, w.y + w.h}, scale, id, -1, std::move(layout));
            }
        } else if (live->second.floorX) {
            place(tree, {*live->second.floorX, main.y}, 0.85, std::nullopt, -1, std::move(layout));
        }
        if (placements.size() == before)
            unplacedLive.push_back(&tree);
    }

    // The nursery: live trees that found no place first, then the resting ones.
    if (showNursery) {
        std::vector<Bonsai> candidates;
        for (const Bonsai* tree : unplacedLive)
            candidates.push_back(*tree);
        for (Bonsai& tree : restingTrees())
            candidates.push_back(std::move(tree));
        for (std::int64_t k = 0; k < nurserySlots && k < static_cast<std::int64_t>(candidates.size()); ++k) {
            const auto bracket = nurseryBracket(k);
            if (!bracket)
                break;
            const Bonsai& tree = candidates[static_cast<std::size_t>(k)];
            BonsaiLayout layout = BonsaiGeometry::layout(tree);
            const double h = treeHeight(layout);
            const double scale = h >= 1 ? std::min(150 / h, 0.8) : 0.8;
            place(tree, {bracket->minX + nurseryWidth / 2, bracket->y}, scale, std::nullopt, k, std::move(layout));
            attached.push_back(*bracket);
        }
    }

    // Walkable foliage pads.
    for (const BonsaiPlacement& p : placements) {
        const double s = p.scale;
        const auto padCount = std::min<std::int64_t>(padSurfacesPerTree, static_cast<std::int64_t>(p.layout.pads.size()));
        for (std::int64_t j = 0; j < padCount; ++j) {
            const auto& pad = p.layout.pads[static_cast<std::size_t>(j)];
            if (s * pad.rx < 17)
                continue;
            const std::int64_t owner = OwnerRange::bonsaiTree.owner(padSurfacesPerTree * p.index + j);
            if (!OwnerRange::bonsaiTree.contains(owner))
                continue;  // more trees than the range holds: the rest are not climbable
            attached.push_back(Surface{owner, Surface::Kind::plant, p.base.y + s * (pad.center.y + 0.8 * pad.ry),
                                       p.base.x + s * (pad.center.x - 0.7 * pad.rx),
                                       p.base.x + s * (pad.center.x + 0.7 * pad.rx)});
            if (p.windowID)
                ownerWindow[owner] = *p.windowID;
        }
    }
    bonsaiPlacements = std::move(placements);

    // Pods hang beside live trees.
    std::vector<PodPlacement> pods;
    std::int64_t k = 0;
    for (const BonsaiPlacement& p : bonsaiPlacements) {
        if (p.slot != -1)
            continue;
        if (auto pod = podLayout(p, k)) {
            attached.push_back(pod->branch);
            ownerWindow[pod->branch.ownerID] = pod->pod.windowID;
            pods.push_back(std::move(pod->pod));
        }
        ++k;
    }
    podPlacements = std::move(pods);

    // Terminal ledges beside every coding worker's window. A worker's owner
    // numbers come from its position among the coding jobs, not from its
    // creature id, so they stay inside their own range however high ids go.
    std::vector<TerminalLedge> ledges;
    std::int64_t position = 0;
    for (const auto& c : creatures) {
        if (!c->job || c->job->kind != Job::Kind::claude || c->job->phase == Job::Phase::leaving ||
            !c->job->windowID || !windows.contains(*c->job->windowID))
            continue;
        const std::int64_t worker = position++;
        const std::int64_t n = ledgeCount(c->job->blocks);
        if (n == 0 || !OwnerRange::terminalLedge.contains(OwnerRange::terminalLedge.owner(ledgesPerWorker * worker + n - 1)))
            continue;
        const std::int64_t windowID = *c->job->windowID;
        const Rect& w = windows.at(windowID);
        const Rect& s = screenOf(screens, w);
        // Opposite the job's own shelf, else on the side with more screen.
        double side = 0;
        bool right = false;
        if (c->job->shelfSide) {
            side = -*c->job->shelfSide;
            right = *c->job->shelfSide < 0;
        } else {
            right = (s.x + s.w) - (w.x + w.w) > w.x - s.x;
            side = right ? 1 : -1;
        }
        if (right ? !(w.x + w.w + 72 <= s.x + s.w) : !(w.x - 72 >= s.x))
            continue;
        const double top = w.y + w.h - 92;
        const double bottom = w.y + 40;
        if (!(top > bottom))
            continue;
        const double minX = right ? w.x + w.w - 4 : w.x - 72;
        const double maxX = right ? w.x + w.w + 72 : w.x + 4;
        for (std::int64_t i = 0; i < n; ++i) {
            const double y = top - 68 * static_cast<double>(i);
            if (i >= 1 && !(y > bottom))
                break;
            if (coveredInFront(windows, windowOrder, windowID, y, minX, maxX))
                continue;
            const Surface ledge{OwnerRange::terminalLedge.owner(ledgesPerWorker * worker + i), Surface::Kind::shelf, y,
                                minX, maxX};
            attached.push_back(ledge);
            ownerWindow[ledge.ownerID] = windowID;
            ledges.push_back(TerminalLedge{c->id, windowID, side, i, ledge});
        }
    }

    terminalLedges = std::move(ledges);
    attachedSurfaces = std::move(attached);
    attachedOwnerWindow = std::move(ownerWindow);
    setSurfacesDirty();
}
