#include "FrameRules.h"

#include "BuildArt.h"
#include "Engine/WindowRefresh.h"

#include <algorithm>
#include <cmath>
#include <array>
#include <set>
#include <string_view>

bool FrameRules::pointerDue(const PointerInputs& in, const World& world)
{
    if (in.sinceRead >= 1.0 / 12 - 1.0 / 60 || in.dragging || in.liftKeys)
        return true;
    return std::any_of(world.creatures.begin(), world.creatures.end(),
                       [](const auto& c) { return c->activity == Activity::chase; });
}

void FrameRules::applyRecognisedLines(std::vector<WindowInfo>& windows,
                                      const std::function<const ScreenSense::Recorded*(std::int64_t)>& recorded)
{
    for (WindowInfo& w : windows) {
        const ScreenSense::Recorded* r = recorded ? recorded(w.id) : nullptr;
        if (r && std::abs(r->width - w.frame.w) < 2 && std::abs(r->height - w.frame.h) < 2)
            w.spans = r->spans;
        else
            w.spans.clear();
    }
}

bool FrameRules::windowUnderCreatureChanged(const std::map<std::int64_t, Rect>& before,
                                            const std::map<std::int64_t, Rect>& after, const World& world)
{
    std::set<std::int64_t> under;
    for (const auto& c : world.creatures)
        if (c->groundOwner && *c->groundOwner >= 0)
            under.insert(*c->groundOwner);
    for (const std::int64_t id : under) {
        const auto a = before.find(id);
        const auto b = after.find(id);
        const bool inA = a != before.end();
        const bool inB = b != after.end();
        if (inA != inB || (inA && !(a->second == b->second)))
            return true;
    }
    return false;
}

double FrameRules::nextRate(const RateInputs& in)
{
    // A lift follows the pointer like a drag: it keeps the full rate, caps
    // included, or the tick's own 60 Hz for the lift would be undone at its
    // end and the timer restarted twice a tick.
    const bool handHeld = in.dragging || in.lifting;
    double base = in.windowChangeAge < WindowRefresh::fastWindow ? 60 : handHeld ? 60 : in.desired;
    if (in.bubbles)
        base = std::max(base, 24.0);
    double rate = in.fastScene ? 60 : base;
    if (in.propsOrBalloons)
        rate = std::max(rate, 12.0);
    if (!handHeld) {
        if (in.away)
            rate = std::min(rate, 12.0);
        else if (in.lowPower)
            rate = std::min(rate, 30.0);
    }
    return rate;
}

bool FrameRules::fastScene(const World& world)
{
    if (world.spectacle || !world.playBalls.empty() || world.ferry || world.merchant)
        return true;
    return std::any_of(world.creatures.begin(), world.creatures.end(),
                       [](const auto& c) { return c->grapple.has_value() || c->gliding; });
}

Rect FrameRules::toRect(const ScreenRect& r)
{
    return Rect{r.x, r.y, r.w, r.h};
}

std::optional<NotchHome> FrameRules::notchHome(const std::vector<ScreenInfo>& screens)
{
    if (screens.empty())
        return std::nullopt;
    const ScreenInfo& s = screens.front();
    const double menuBottom = s.visible.y + s.visible.h;
    if (s.topInset > 0 && s.auxLeft && s.auxRight) {
        const double minX = s.auxLeft->x + s.auxLeft->w + s.frame.x;
        const double maxX = s.auxRight->x + s.frame.x;
        if (maxX - minX > 60 && maxX - minX < 400)
            return NotchHome{minX, maxX, menuBottom};
    }
    const double mid = s.frame.x + s.frame.w / 2;
    return NotchHome{mid - 95, mid + 95, menuBottom};
}

std::optional<NotchHome> FrameRules::cornerHome(const std::vector<ScreenInfo>& screens)
{
    if (screens.empty())
        return std::nullopt;
    const ScreenInfo& s = screens.front();
    const double maxX = s.frame.x + s.frame.w;
    return NotchHome{maxX - 206, maxX - 12, s.frame.y + s.frame.h - s.topInset};
}

std::optional<ScreenSense::FrontWindow> FrameRules::pickFrontWindow(const std::vector<HostWindow>& windows,
                                                                    std::int64_t frontPID)
{
    for (const HostWindow& w : windows) {
        if (w.layer != 0 || w.ownerPID != frontPID || !w.number || !w.bounds)
            continue;
        if (w.bounds->w > 200 && w.bounds->h > 150)
            return ScreenSense::FrontWindow{*w.number, *w.bounds};
    }
    return std::nullopt;
}

std::optional<Vec2> FrameRules::houseSprite(std::string_view biome)
{
    const auto known = Biome::fromRawValue(biome);
    if (!known)
        return std::nullopt;
    const PixelCanvas& house = BuildArt::sprite(*known, false);
    return Vec2{static_cast<double>(house.w()), static_cast<double>(house.h())};
}

std::optional<HouseFit> FrameRules::houseFit(
    const House& house, const std::function<std::optional<Vec2>(std::string_view biome)>& spriteSize)
{
    struct Roof {
        std::string_view biome;
        double y;
        double halfW;
    };
    static constexpr std::array<Roof, 9> roofs{{{"meadow", 132, 15},
                                                {"snow", 78, 15},
                                                {"desert", 96, 24},
                                                {"jungle", 117, 12},
                                                {"glowshroom", 117, 15},
                                                {"crystal", 0, 0},
                                                {"cherry", 132, 15},
                                                {"autumn", 132, 15},
                                                {"sky", 0, 0}}};
    const auto it = std::find_if(roofs.begin(), roofs.end(), [&](const Roof& r) { return r.biome == house.biome; });
    if (it == roofs.end() || !spriteSize)
        return std::nullopt;
    const auto pixels = spriteSize(it->biome);
    if (!pixels)
        return std::nullopt;
    return HouseFit{Vec2{pixels->x * 3, pixels->y * 3}, HouseRoof{it->y, it->halfW}};
}
