// Cost of planning an expedition's route, paid when one starts or replans,
// never per frame. Goal: a summit plan across 60 windows with ledges in
// under 2 ms, so a start never costs a frame.

#include "Engine/Random.h"
#include "Engine/World.h"

#include <benchmark/benchmark.h>

namespace {

SpeciesInfo routeBenchSpecies()
{
    SpeciesInfo::Animations animations;
    for (const char* name : {"idle", "walk", "jump", "fall", "land", "react", "crouch"})
        animations[name] = {{0, 1}, {0.12, 0.12}};
    SpeciesInfo::Mask mask(32 * 32, true);
    return SpeciesInfo("bench", "Bench", "", 32, 32, 2.7, animations, std::vector<SpeciesInfo::Mask>(2, mask), 70, 1,
                       1, "", "", false, "sparkle");
}

void routeBenchDesk(World& world, int count)
{
    SplitMix64 rng(7);
    std::vector<WindowInfo> windows;
    for (int i = 0; i < count; ++i) {
        const double w = rng.range(300, 900);
        const double h = rng.range(200, 900);
        windows.push_back(WindowInfo{i, Rect{rng.range(0, 5760 - w), 0, w, h}, {28, 90}, {}, false});
    }
    std::vector<Rect> screens;
    for (int s = 0; s < 3; ++s)
        screens.push_back(Rect{1920.0 * s, 0, 1920, 1055});
    world.setEnvironment(screens, windows, std::vector<std::optional<MenuBar>>(3));
}

void BM_SummitRoute(benchmark::State& state)
{
    World world(1);
    routeBenchDesk(world, static_cast<int>(state.range(0)));
    Creature& c = world.spawn(routeBenchSpecies(), Vec2{900, 0});
    const Surface floor{-1, Surface::Kind::floor, 0, 0, 1920};
    for (auto _ : state)
        benchmark::DoNotOptimize(world.route(c, floor, world.routeNodes(), ExpeditionGoal::Summit{}));
    state.counters["nodes"] = static_cast<double>(world.routeNodes().size());
}
BENCHMARK(BM_SummitRoute)->Arg(10)->Arg(60)->Unit(benchmark::kMillisecond);

}  // namespace
