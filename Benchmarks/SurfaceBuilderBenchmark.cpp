// Cost of rebuilding the desktop's surfaces, which runs up to 60 times a
// second after a layout change. Goal: 200 windows on 3 screens in under 2 ms.

#include "Engine/Random.h"
#include "Engine/Surfaces.h"

#include <benchmark/benchmark.h>

namespace {

struct Desktop {
    std::vector<Rect> screens;
    std::vector<WindowInfo> windows;
    std::vector<std::optional<MenuBar>> bars;
};

// Overlapping windows spread over the screens, each with 3 ledges and 10 text
// lines, from a fixed seed so every run measures the same layout.
Desktop makeDesktop(int screenCount, int windowCount)
{
    Desktop d;
    for (int s = 0; s < screenCount; ++s) {
        d.screens.push_back(Rect{1920.0 * s, 0, 1920, 1055});
        d.bars.push_back(MenuBar{25, {{1920.0 * s + 400, 1920.0 * s + 1500}}});
    }
    SplitMix64 rng(2024);
    for (int i = 0; i < windowCount; ++i) {
        const double w = rng.range(300, 1200);
        const double h = rng.range(250, 900);
        const double x = rng.range(-100, 1920.0 * screenCount - w + 100);
        const double y = rng.range(0, 1055 - h + 20);
        WindowInfo info{i, Rect{x, y, w, h}, {28, 60, 95}, {}, false};
        for (int line = 0; line < 10; ++line)
            info.spans.push_back(WindowSpan{110.0 + 22 * line, 20, rng.range(120, w - 20)});
        d.windows.push_back(std::move(info));
    }
    return d;
}

void BM_SurfaceBuild(benchmark::State& state)
{
    const Desktop d = makeDesktop(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    std::size_t count = 0;
    for (auto _ : state) {
        auto surfaces = SurfaceBuilder::build(d.screens, d.windows, d.bars, 40);
        count = surfaces.size();
        benchmark::DoNotOptimize(surfaces.data());
    }
    state.counters["surfaces"] = static_cast<double>(count);
}

}  // namespace

BENCHMARK(BM_SurfaceBuild)
    ->ArgNames({"screens", "windows"})
    ->ArgsProduct({{1, 3}, {10, 50, 200}})
    ->Unit(benchmark::kMicrosecond);
