#include "Engine/World.h"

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
// No pod fits until pods are built.

// seam(work): inert until this feature is built.
std::optional<PodLayout> World::podLayout(const BonsaiPlacement&, std::int64_t) { return std::nullopt; }
