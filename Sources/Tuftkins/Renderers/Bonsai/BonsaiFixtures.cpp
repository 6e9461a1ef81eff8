// The fixtures of the project trees on the overlay: nursery brackets,
// terminal ledges and ivy along worked windows.
#include "Renderers/Bonsai/BonsaiFX.h"

#include "Effects.h"
#include "Overlay/OverlayGeometry.h"
#include "Overlay/OverlayStage.h"

#include <cmath>

namespace {

double bonsaiRound(double v)
{
    return OverlayGeometry::roundPoint(v);
}

// Shows the image with 3 × 3 points a pixel.
void bonsaiPicture(const std::shared_ptr<stage::Layer>& layer, const std::shared_ptr<const Image>& image)
{
    layer->setContents(image);
    layer->setBounds({0, 0, 3.0 * image->width(), 3.0 * image->height()});
}

void bonsaiPlace(const std::shared_ptr<stage::Layer>& layer, stage::Point position, bool mirrored)
{
    if (layer->position() != position)
        layer->setPosition(position);
    const stage::Transform t = stage::Transform::scale(mirrored ? -1 : 1, 1);
    if (layer->transform() != t)
        layer->setTransform(t);
}

}  // namespace

void BonsaiFX::renderBrackets()
{
    std::set<std::int64_t> seen;
    const auto& screens = overlay_.screenRefs();
    for (const BonsaiPlacement& p : world_.bonsaiPlacements) {
        if (p.slot < 0)
            continue;
        const auto shelf = world_.nurseryBracket(p.slot);
        if (!shelf || screens.empty())
            continue;
        const std::size_t si = overlay_.screenIndex({shelf->minX, shelf->y});
        seen.insert(p.slot);
        const auto w = static_cast<std::int64_t>(shelf->maxX - shelf->minX);
        Keyed& entry = t_.brackets[p.slot];
        if (!entry.layer) {
            entry.layer = pixelLayer("bonsai.bracket[" + std::to_string(p.slot) + "]");
            entry.layer->setAnchorPoint({0, 1});
            entry.layer->setZPosition(-4);
            popIn(entry.layer);
        }
        attach(entry.layer, si);
        if (const auto image = repaint(entry.picture, &BonsaiArt::bracket, static_cast<int>(w / 3), p.slot % 2 == 1))
            bonsaiPicture(entry.layer, *image);
        const Rect& f = screens[si].frame;
        // Mirrored about its anchor (the top left corner), the sprite's top
        // right corner is at the shelf's right end, and so is its wall post.
        const bool right = world_.nurserySide() >= 0;
        const double x = right ? shelf->maxX : shelf->minX;
        bonsaiPlace(entry.layer, {bonsaiRound(x - f.minX()), bonsaiRound(shelf->y + 3 - f.minY())}, right);
    }
    for (auto it = t_.brackets.begin(); it != t_.brackets.end();) {
        if (seen.count(it->first)) {
            ++it;
            continue;
        }
        fadeOut(it->second.layer);
        it = t_.brackets.erase(it);
    }
}

void BonsaiFX::renderLedges()
{
    std::set<std::int64_t> seen;
    const auto& screens = overlay_.screenRefs();
    for (const TerminalLedge& ledge : world_.terminalLedges) {
        if (screens.empty())
            break;
        const Surface& s = ledge.surface;
        const bool right = ledge.side > 0;
        const double wallX = right ? s.minX : s.maxX;
        const std::size_t si = overlay_.screenIndex({wallX, s.y});
        seen.insert(s.ownerID);
        Keyed& entry = t_.ledges[s.ownerID];
        if (!entry.layer) {
            entry.layer = pixelLayer("bonsai.ledge[" + std::to_string(s.ownerID) + "]");
            // The slab's top (70 % up) meets the walking line at the wall end;
            // mirrored, the anchor's x of 0 becomes the right edge.
            entry.layer->setAnchorPoint({0, 0.7});
            entry.layer->setZPosition(1.4);
            popIn(entry.layer);
            if (const auto at = local({(s.minX + s.maxX) / 2, s.y}))
                burstAt({Effects::dust(), Effects::leaf()}, at->first, at->second, 4, -20, 20, 0, 16, 0.5, 0);
        }
        attach(entry.layer, si);
        if (const auto image = repaint(entry.picture, &BonsaiArt::ledge, static_cast<int>(ledge.index)))
            bonsaiPicture(entry.layer, *image);
        const Rect& f = screens[si].frame;
        bonsaiPlace(entry.layer, {bonsaiRound(wallX - f.minX()), bonsaiRound(s.y - f.minY())}, !right);
    }
    for (auto it = t_.ledges.begin(); it != t_.ledges.end();) {
        if (seen.count(it->first)) {
            ++it;
            continue;
        }
        fadeOut(it->second.layer);
        it = t_.ledges.erase(it);
    }
}

void BonsaiFX::renderIvy()
{
    std::set<std::int64_t> seen;
    const auto& screens = overlay_.screenRefs();
    for (const auto& ref : world_.creatures) {
        const Creature& c = *ref;
        if (!c.job || !c.job->windowID ||
            (c.job->phase != Job::Phase::working && c.job->phase != Job::Phase::finished))
            continue;
        const std::int64_t windowID = *c.job->windowID;
        const auto window = world_.windows.find(windowID);
        if (window == world_.windows.end() || screens.empty())
            continue;
        const Rect& W = window->second;
        const Rect* screen = &screens.front().frame;
        for (const auto& s : screens)
            if (s.frame.contains({W.x + W.w / 2, W.y + W.h - 1})) {
                screen = &s.frame;
                break;
            }

        double d = 0;
        double startX = 0;
        double available = 0;
        const auto tree = std::find_if(world_.bonsaiPlacements.begin(), world_.bonsaiPlacements.end(),
                                       [&](const BonsaiPlacement& p) { return p.windowID == windowID; });
        if (tree != world_.bonsaiPlacements.end()) {
            d = W.x + W.w / 2 > tree->base.x ? 1 : -1;
            startX = tree->base.x + d * (tree->layout.potWidth * tree->scale / 2 + 6);
            available = d > 0 ? (W.x + W.w - 4) - startX : startX - (W.x + 4);
        } else {
            const double rightGap = screen->maxX() - (W.x + W.w);
            const double leftGap = W.x - screen->minX();
            d = rightGap > leftGap ? 1 : -1;
            startX = d > 0 ? W.x + 4 : W.x + W.w - 4;
            available = W.w - 8;
        }
        // It grows only along what shows of the top, from its start on.
        const auto shown = OverlayGeometry::shownTopAround(world_.windows, world_.windowOrder, windowID, startX);
        if (!shown)
            continue;
        available = std::min(available, d > 0 ? shown->hi - startX : startX - shown->lo);
        const double fraction = c.job->workSeconds / 900;
        const double grown = fraction < 1 ? W.w * fraction : W.w;
        const double length = std::min(grown, available);
        if (!(length >= 15))
            continue;
        const std::size_t si = overlay_.screenIndex({startX, W.y + W.h});
        seen.insert(c.id);
        const int lengthPx = static_cast<int>(std::trunc(length / 15)) * 5;
        Keyed& entry = t_.ivy[c.id];
        if (!entry.layer) {
            entry.layer = pixelLayer("bonsai.ivy[" + std::to_string(c.id) + "]");
            entry.layer->setAnchorPoint({0, 0});
            entry.layer->setZPosition(1.5);
        }
        attach(entry.layer, si);
        const bool first = entry.picture.isEmpty();
        if (const auto image = repaint(entry.picture, &BonsaiArt::ivy, lengthPx, static_cast<std::uint64_t>(windowID))) {
            bonsaiPicture(entry.layer, *image);
            if (first)
                popIn(entry.layer);
        }
        const Rect& f = screens[si].frame;
        bonsaiPlace(entry.layer, {bonsaiRound(startX - f.minX()), bonsaiRound(W.y + W.h - 2 - f.minY())}, d < 0);
    }
    for (auto it = t_.ivy.begin(); it != t_.ivy.end();) {
        if (seen.count(it->first)) {
            ++it;
            continue;
        }
        fadeOut(it->second.layer);
        it = t_.ivy.erase(it);
    }
}
