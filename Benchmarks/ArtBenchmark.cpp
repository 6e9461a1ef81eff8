// Cost of painting sprites from scratch: the grove art of all eight kinds at the
// sizes a level-5 plant is drawn, and every fixed effect sprite. The grove
// renderer repaints a plant only when its look changes, and effect sprites are
// built once, so this is the price of a cold start or of a whole grove changing
// at once. Goal: well under one 60 Hz frame (16 ms).

#include "Effects.h"
#include "GroveArt.h"

#include <benchmark/benchmark.h>

namespace {

using GroveArt::Kind;

struct Sized {
    Kind kind;
    double width;
    double height;
};

// Level-5 sizes of the grove layout (scale 2.9); the skyvine grows by 124
// points a level and the corner plants keep one size.
constexpr Sized grove[] = {
    {Kind::sunberry, 54 * 2.9, 46 * 2.9},     {Kind::bouncecap, 54 * 2.9, 46 * 2.9},
    {Kind::lanternbloom, 34 * 2.9, 56 * 2.9}, {Kind::skyvine, 84, 96 + 124 * 4},
    {Kind::snapjaw, 40 * 2.9, 44 * 2.9},      {Kind::wishwillow, 90 * 2.9, 96 * 2.9},
    {Kind::leafpile, 60, 24},                 {Kind::puffball, 30, 48},
};

void paintGrove(benchmark::State& state, bool night, bool golden)
{
    for (auto _ : state) {
        for (const Sized& s : grove) {
            auto image = GroveArt::image({s.kind, 5, 14, golden}, s.width, s.height, 0, night);
            benchmark::DoNotOptimize(image);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(std::size(grove)));
}

void BM_ArtGroveAllKinds(benchmark::State& state) { paintGrove(state, false, false); }
void BM_ArtGroveAllKindsGoldenNight(benchmark::State& state) { paintGrove(state, true, true); }

void BM_ArtEffectSprites(benchmark::State& state)
{
    for (auto _ : state) {
        for (int i = 0; i < Effects::spriteCount; ++i) {
            auto image = Effects::paint(static_cast<Effects::Sprite>(i));
            benchmark::DoNotOptimize(image);
        }
    }
    state.SetItemsProcessed(state.iterations() * Effects::spriteCount);
}

void BM_ArtGroveAndEffects(benchmark::State& state)
{
    for (auto _ : state) {
        for (const Sized& s : grove) {
            auto image = GroveArt::image({s.kind, 5, 14, false}, s.width, s.height, 0, false);
            benchmark::DoNotOptimize(image);
        }
        for (int i = 0; i < Effects::spriteCount; ++i) {
            auto image = Effects::paint(static_cast<Effects::Sprite>(i));
            benchmark::DoNotOptimize(image);
        }
    }
}

}  // namespace

BENCHMARK(BM_ArtGroveAllKinds)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ArtGroveAllKindsGoldenNight)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ArtEffectSprites)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ArtGroveAndEffects)->Unit(benchmark::kMicrosecond);
