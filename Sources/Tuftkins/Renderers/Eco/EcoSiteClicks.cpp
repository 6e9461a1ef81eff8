// Clicks on a work site: which site's shelf or box lies under the pointer,
// the shelf's reaction to a poke by its style, and a chore done at the box.

#include "Renderers/Eco/EcoFX.h"

#include "Effects.h"
#include "Overlay/OverlayStage.h"

namespace {

// A layer's frame in world points, grown by `margin` on every side.
Rect siteWorldFrame(const stage::Rect& f, const Rect& screen, double margin)
{
    return {f.x - margin + screen.x, f.y - margin + screen.y, f.width + 2 * margin, f.height + 2 * margin};
}

bool siteContains(const Rect& r, Vec2 p)
{
    return p.x >= r.minX() && p.x <= r.maxX() && p.y >= r.minY() && p.y <= r.maxY();
}

// The box's own rows plus its tallest plant, grown by 4 points.
Rect siteBoxRect(const EcoFX::PropState& s, const Rect& screen)
{
    const stage::Rect f = s.item->frame();
    return siteWorldFrame({f.x, f.y, f.width, (s.contentRows + 6) * 3.0}, screen, 4);
}

}  // namespace

std::optional<std::int64_t> EcoFX::platformOwner(Vec2 p) const
{
    const auto& screens = overlay_.screenRefs();
    for (const auto& [id, s] : props_) {
        if (s.lingerUntil || s.screen >= screens.size())
            continue;
        for (const LayerRef* layer : {&s.shelf, &s.extra2, &s.extra})
            if (*layer && (*layer)->superlayer() &&
                siteContains(siteWorldFrame((*layer)->frame(), screens[s.screen].frame, 2), p))
                return id;
    }
    return std::nullopt;
}

std::optional<std::int64_t> EcoFX::propOwner(Vec2 p) const
{
    const auto& screens = overlay_.screenRefs();
    for (const auto& [id, s] : props_) {
        if (!s.item->superlayer() || s.lingerUntil || s.screen >= screens.size())
            continue;
        if (siteContains(siteBoxRect(s, screens[s.screen].frame), p))
            return id;
    }
    return std::nullopt;
}

std::vector<HitShape> EcoFX::hitShapes() const
{
    std::vector<HitShape> out;
    const auto& screens = overlay_.screenRefs();
    for (const auto& [id, s] : props_) {
        if (s.lingerUntil || s.screen >= screens.size())
            continue;
        const Rect& screen = screens[s.screen].frame;
        for (const LayerRef* layer : {&s.shelf, &s.extra2, &s.extra})
            if (*layer && (*layer)->superlayer())
                out.push_back({siteWorldFrame((*layer)->frame(), screen, 2)});
        if (s.item->superlayer())
            out.push_back({siteBoxRect(s, screen)});
    }
    return out;
}

void EcoFX::pokePlatform(std::int64_t workerID)
{
    const auto it = props_.find(workerID);
    const auto c = creature(workerID);
    if (it == props_.end() || !c || !c->job || !it->second.shelf)
        return;
    PropState& s = it->second;
    if (!hasScreen(s.screen))
        return;
    world_.pokePlatform(workerID);
    const double now = now_();
    const stage::Rect f = s.shelf->frame();
    const double mid = f.x + f.width / 2;
    const double top = f.y + f.height;
    const double bottom = f.y;
    const std::size_t si = s.screen;
    using Images = std::vector<OverlayStage::ImageRef>;
    const auto burst = [&](Images images, Vec2 at, int count, OverlayStage::Spread dx, OverlayStage::Spread dy,
                           double duration, double stagger) {
        overlay_.burst(images, si, at, count, dx, dy, duration, 0, stagger);
    };
    switch (c->job->shelfStyle) {
    case ShelfStyle::plank:
    case ShelfStyle::branch:
    case ShelfStyle::treehouse:
        wobble(s.shelf, 0.04);
        burst({Effects::leaf(), Effects::dust()}, {mid, bottom}, 3, {-30, 30}, {-40, -15}, 0.8, 0);
        if (c->job->shelfStyle == ShelfStyle::treehouse && s.extra2) {
            const stage::Rect e = s.extra2->frame();
            burst({Effects::smoke()}, {e.x + e.width / 2 + 10, e.y + e.height}, 3, {-6, 6}, {20, 45}, 1.4, 0.2);
        }
        break;
    case ShelfStyle::stone:
        wobble(s.shelf, 0.04);
        burst({Effects::dust(), Effects::dust()}, {mid, bottom}, 3, {-30, 30}, {-40, -15}, 0.8, 0);
        break;
    case ShelfStyle::leaf:
        wobble(s.shelf, 0.08);
        burst({Effects::leaf(), Effects::leaf2()}, {mid, bottom}, 4, {-40, 40}, {-70, -30}, 1.4, 0.08);
        break;
    case ShelfStyle::cloud:
        burst({Effects::cloud()}, {mid, top}, 2, {-20, 20}, {4, 10}, 0.8, 0);
        break;
    case ShelfStyle::mushroom:
        burst({Effects::pollen(), Effects::sparkle()}, {mid, top}, 8, {-40, 40}, {10, 50}, 1.2, 0.04);
        break;
    case ShelfStyle::carpet:
        wobble(s.shelf, 0.06);
        burst({Effects::sparkle(), Effects::smallStar()}, {mid, top}, 6, {-60, 60}, {-10, 20}, 0.8, 0.03);
        break;
    case ShelfStyle::swing:
        s.swingBoostUntil = now + 2.5;
        break;
    case ShelfStyle::basket:
        if (s.extra) {
            const stage::Rect e = s.extra->frame();
            burst({Effects::flame(), Effects::flame2()}, {e.x + e.width / 2, e.y + 100}, 5, {-6, 6}, {10, 24}, 0.5,
                  0.04);
        }
        s.swingBoostUntil = now + 1.4;
        break;
    case ShelfStyle::snail:
        if (s.extra) {
            const stage::Rect e = s.extra->frame();
            burst({Effects::smallHeart()}, {e.x + e.width / 2 + 100 * s.snailFacing, e.y + e.height}, 2, {-10, 10},
                  {14, 26}, 1.0, 0);
        }
        s.snailTuckedUntil = now + 3;
        break;
    }
}

void EcoFX::tend(std::int64_t workerID)
{
    const auto c = creature(workerID);
    const auto it = props_.find(workerID);
    if (!c || !c->job || it == props_.end())
        return;
    const std::optional<GardenAction> action = world_.helpGarden(workerID);
    if (!action)
        return;
    PropState& s = it->second;
    gardenEffect(*action, s, *c->job);
    // The frame's own garden-effect step must not play this chore again.
    s.beat = c->job->beat();
    if (!hasScreen(s.screen))
        return;
    const stage::Rect f = s.item->frame();
    overlay_.burst({Effects::smallHeart()}, s.screen, {f.x + f.width / 2, f.y + f.height + 10}, 1, {-6, 6}, {20, 30},
                   0.9);
}
