#include "Engine/World.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {
template <class E, std::size_t N>
std::optional<E> parseName(std::string_view text, const std::array<E, N>& all)
{
    for (E e : all)
        if (name(e) == text)
            return e;
    return std::nullopt;
}
}  // namespace

// ---- Enumerations ----

std::string_view name(Craft) { return "garden"; }
std::string_view noun(Craft) { return "window box"; }
std::optional<Craft> parseCraft(std::string_view text)
{
    return parseName(text, std::array{Craft::garden});
}

std::string_view name(ShelfStyle style)
{
    switch (style) {
    case ShelfStyle::plank: return "plank";
    case ShelfStyle::stone: return "stone";
    case ShelfStyle::leaf: return "leaf";
    case ShelfStyle::cloud: return "cloud";
    case ShelfStyle::mushroom: return "mushroom";
    case ShelfStyle::branch: return "branch";
    case ShelfStyle::swing: return "swing";
    case ShelfStyle::basket: return "basket";
    case ShelfStyle::carpet: return "carpet";
    case ShelfStyle::treehouse: return "treehouse";
    case ShelfStyle::snail: return "snail";
    }
    return "plank";
}

std::optional<ShelfStyle> parseShelfStyle(std::string_view text)
{
    return parseName(text, std::array{ShelfStyle::plank, ShelfStyle::stone, ShelfStyle::leaf, ShelfStyle::cloud,
                                      ShelfStyle::mushroom, ShelfStyle::branch, ShelfStyle::swing,
                                      ShelfStyle::basket, ShelfStyle::carpet, ShelfStyle::treehouse,
                                      ShelfStyle::snail});
}

double drift(ShelfStyle style, double t, std::uint64_t seed)
{
    const double c = static_cast<double>(seed % 997) / 151;
    switch (style) {
    case ShelfStyle::basket: return std::sin(0.22 * t + c) * 55;
    case ShelfStyle::carpet: return std::sin(0.35 * t + c) * 32;
    // The snail crawls slowly and its shell rocks a little with each step.
    case ShelfStyle::snail: return std::sin(0.045 * t + c + 0.01903846153846154 * std::sin(1.3 * t)) * 140;
    default: return 0;
    }
}

double bob(ShelfStyle style, double t, std::uint64_t seed)
{
    const double b = static_cast<double>(seed % 1000) / 159;
    switch (style) {
    case ShelfStyle::leaf: return std::sin(1.5 * t + b) * 3;
    case ShelfStyle::cloud: return std::sin(0.9 * t + b) * 6;
    case ShelfStyle::swing: return std::sin(1.2 * t + b) * 2.5;
    case ShelfStyle::basket: return std::sin(0.6 * t + b) * 9;
    case ShelfStyle::carpet: return std::sin(1.7 * t + b) * 4;
    default: return 0;
    }
}

std::string_view name(Ride ride)
{
    switch (ride) {
    case Ride::balloon: return "balloon";
    case Ride::bubble: return "bubble";
    case Ride::dandelion: return "dandelion";
    case Ride::umbrella: return "umbrella";
    case Ride::leaf: return "leaf";
    case Ride::seed: return "seed";
    case Ride::bounce: return "bounce";
    }
    return "dandelion";
}

std::optional<Ride> parseRide(std::string_view text)
{
    return parseName(text, std::array{Ride::balloon, Ride::bubble, Ride::dandelion, Ride::umbrella, Ride::leaf,
                                      Ride::seed, Ride::bounce});
}

std::string_view name(SessionWeather weather)
{
    switch (weather) {
    case SessionWeather::clear: return "clear";
    case SessionWeather::rain: return "rain";
    case SessionWeather::storm: return "storm";
    case SessionWeather::sunny: return "sunny";
    }
    return "clear";
}

std::optional<SessionWeather> parseSessionWeather(std::string_view text)
{
    return parseName(text, std::array{SessionWeather::clear, SessionWeather::rain, SessionWeather::storm,
                                      SessionWeather::sunny});
}

std::string_view name(ClaudeTool tool)
{
    switch (tool) {
    case ClaudeTool::build: return "build";
    case ClaudeTool::look: return "look";
    case ClaudeTool::run: return "run";
    case ClaudeTool::web: return "web";
    case ClaudeTool::spawn: return "spawn";
    case ClaudeTool::plan: return "plan";
    case ClaudeTool::other: return "other";
    }
    return "other";
}

std::optional<ClaudeTool> parseClaudeTool(std::string_view text)
{
    return parseName(text, std::array{ClaudeTool::build, ClaudeTool::look, ClaudeTool::run, ClaudeTool::web,
                                      ClaudeTool::spawn, ClaudeTool::plan, ClaudeTool::other});
}

// ---- Job ----

Job::Job(Craft craft, Kind kind, std::optional<std::int64_t> windowID, std::uint64_t seed, double now)
    : craft(craft), kind(kind), windowID(windowID), seed(seed), started(now)
{
}

double Job::progress() const
{
    return phase == Phase::finished || phase == Phase::leaving ? 1 : garden.progress();
}

// ---- World: queues and readers ----

std::vector<ClaudeWorkEvent> World::drainClaudeEvents() { return std::exchange(claudeEvents, {}); }

std::vector<ClaudePlanEvent> World::drainPlanEvents() { return std::exchange(planEvents, {}); }

std::vector<Creature*> World::workers()
{
    std::vector<Creature*> result;
    for (const auto& c : creatures)
        if (c->job)
            result.push_back(c.get());
    return result;
}

// ---- World: project pods ----

std::optional<PodLayout> World::podLayout(const BonsaiPlacement& placement, std::int64_t k)
{
    // Beyond the branch owners' range a branch would take another surface's number.
    if (!placement.windowID || screens.empty() || !OwnerRange::podBranch.contains(OwnerRange::podBranch.owner(k)))
        return std::nullopt;
    const auto found = windows.find(*placement.windowID);
    if (found == windows.end())
        return std::nullopt;
    const std::int64_t windowID = found->first;
    const Rect& w = found->second;
    const double middle = w.x + w.w / 2;
    const Rect* screen = &screens.front();
    for (const Rect& s : screens)
        if (s.x <= middle && middle < s.x + s.w) {
            screen = &s;
            break;
        }
    const double top = w.y + w.h;
    // A pod hung right under the screen's top edge would be cut off.
    if (!(screen->y + screen->h - top > 24))
        return std::nullopt;

    // Away from the worker's shelf, so the two never overlap; else on the
    // side away from the tree.
    double preferred = middle > placement.base.x ? 1 : -1;
    for (const auto& c : creatures)
        if (c->job && c->job->kind == Job::Kind::claude && c->job->windowID == windowID) {
            if (c->job->shelfSide)
                preferred = *c->job->shelfSide < 0 ? 1 : -1;
            break;
        }

    const auto fits = [&](double side) {
        const double room = side > 0 ? (screen->x + screen->w) - (w.x + w.w) : w.x - screen->x;
        if (!(room >= 72))
            return false;
        // The rope's corner must be open to the sky, not under another window.
        const double corner = side > 0 ? w.x + w.w - 12 : w.x + 12;
        return std::any_of(builtSurfaces.begin(), builtSurfaces.end(), [&](const Surface& s) {
            return s.ownerID == windowID && s.kind == Surface::Kind::windowTop && s.minX <= corner && corner <= s.maxX;
        });
    };
    double side = preferred;
    if (!fits(side)) {
        side = -side;
        if (!fits(side))
            return std::nullopt;
    }

    const double edge = side > 0 ? w.x + w.w : w.x;
    PodPlacement pod;
    pod.project = placement.project;
    pod.windowID = windowID;
    pod.side = side;
    pod.tie = {edge + 40 * side, top + 1};
    pod.branch = Surface{OwnerRange::podBranch.owner(k), Surface::Kind::shelf, top + 3,
                         side > 0 ? edge - 16 : edge - 56, side > 0 ? edge + 56 : edge + 16};
    return PodLayout{pod, pod.branch};
}
