// Cost of one world step, which runs up to 60 times a second. Goal: 100
// creatures under 250 µs per step.

#include "Engine/Random.h"
#include "Engine/World.h"
#include "LivedInWorld.h"

#include <benchmark/benchmark.h>

namespace {

SpeciesInfo benchSpecies()
{
    SpeciesInfo::Animations animations;
    for (const char* name : {"idle", "walk", "run", "jump", "fall", "land", "sleep", "react", "crouch"})
        animations[name] = {{0, 1, 2, 3}, {0.12, 0.12, 0.12, 0.12}};
    SpeciesInfo::Mask mask(32 * 32, false);
    for (std::size_t i = 6 * 32; i < mask.size(); ++i)
        mask[i] = true;
    return SpeciesInfo("bench", "Bench", "", 32, 32, 2.7, animations, std::vector<SpeciesInfo::Mask>(4, mask), 70, 1,
                       1, "", "", false, "sparkle");
}

// Three screens with 60 overlapping windows that have tops and ledges.
void furnish(World& world)
{
    std::vector<Rect> screens;
    for (int s = 0; s < 3; ++s)
        screens.push_back(Rect{1920.0 * s, 0, 1920, 1055});
    SplitMix64 rng(99);
    std::vector<WindowInfo> windows;
    for (int i = 0; i < 60; ++i) {
        const double w = rng.range(400, 1100);
        const double h = rng.range(300, 800);
        windows.push_back(WindowInfo{i, Rect{rng.range(0, 5760 - w), rng.range(0, 1055 - h - 60), w, h},
                                     {28, 90}, {}, false});
    }
    world.setEnvironment(screens, windows, std::vector<std::optional<MenuBar>>(3));
}

void BM_WorldStep(benchmark::State& state)
{
    World world(1234);
    furnish(world);
    const SpeciesInfo species = benchSpecies();
    for (int i = 0; i < state.range(0); ++i)
        world.spawn(species);
    // Let everyone fall and settle before measuring.
    for (int i = 0; i < 600; ++i) {
        world.step(1.0 / 60);
        world.drainEvents();
    }
    for (auto _ : state) {
        world.step(1.0 / 60);
        world.drainEvents();
    }
}

// A world after a simulated hour of the application's life: every switch as
// the application sets it, three screens with forty windows, the moss grown,
// the grove, home and homestead up, critters about, a coding job running and
// an expedition under way. Measured here is the step and the drains alone;
// the desk stands still while it is measured.
void BM_LivedInStep(benchmark::State& state)
{
    LivedInWorld::Options options;
    options.creatures = static_cast<std::size_t>(state.range(0));
    LivedInWorld lived(options);
    lived.advance(3600);
    lived.ensureExpedition();
    World& world = lived.world;
    for (auto _ : state) {
        world.step(1.0 / 60);
        benchmark::DoNotOptimize(TestSession::drainAll(world));
    }
}

}  // namespace

BENCHMARK(BM_WorldStep)->ArgName("creatures")->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LivedInStep)->ArgName("creatures")->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);
