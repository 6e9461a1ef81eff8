#include "Bonsai/Bonsai.h"
#include "Engine/Random.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace {

struct Anchor {
    double fromStature;
    double t;
    double sideSign;  // times the first side
    double length;
    double pad;
};

constexpr std::array<Anchor, 4> anchors{{
    {0.12, 0.42, 1, 1.0, 1.0},
    {0.12, 0.62, -1, 0.78, 0.85},
    {0.4, 0.78, 1, 0.5, 0.68},
    {0.68, 0.3, -1, 0.62, 0.72},
}};

// Bloom and fruit spots around a pad, bloom draws first, from the pad's own
// generator so a pad keeps its spots while the tree grows.
void drawSpots(BonsaiLayout::Pad& pad, double r, std::int64_t blooms, std::int64_t fruit, SplitMix64& gen)
{
    const double cx = pad.center.x;
    const double cy = pad.center.y;
    for (std::int64_t i = 0; i < blooms; ++i) {
        const double u = gen.range(-0.75, 0.75);
        const double v = gen.range(0, 0.8);
        pad.blooms.push_back({cx + u * r, cy + 0.42 * r * v});
    }
    for (std::int64_t i = 0; i < fruit; ++i) {
        const double u = gen.range(-0.6, 0.6);
        const double v = gen.range(0, 3);
        pad.fruit.push_back({cx + u * r, cy - 0.42 * r - 3 - v});
    }
}

}  // namespace

BonsaiLayout BonsaiGeometry::layout(const Bonsai& tree)
{
    const double s = tree.stature();
    const double lean = tree.leanSide();
    const double H = 92 * s + 42;
    const double T = 15 * s + 7;
    const double L = 64 * s + 26;
    const double Q = 30 * s + 16;

    SplitMix64 main(tree.seed + 1);
    BonsaiLayout out;
    const double phase = main.range(0, 6.28);

    out.trunk.push_back({0, 0});
    for (int k = 1; k <= 8; ++k) {
        const double t = k * 0.125;
        switch (tree.form) {
        case BonsaiForm::upright: out.trunk.push_back({t * 0.04 * lean * H, t * H}); break;
        case BonsaiForm::informal: {
            const double sway = 6 + 12 * s;
            out.trunk.push_back({(1 - 0.4 * t) * sway * std::sin(1.5 * std::numbers::pi * t + phase), t * H});
            break;
        }
        case BonsaiForm::windswept:
        case BonsaiForm::cascade:
            out.trunk.push_back({lean * (0.32 * H * t - 0.1 * H * t * t), 0.95 * H * t});
            break;
        }
    }

    if (s >= 0.08) {
        const int n = static_cast<int>(std::trunc(2.5 * s)) + 2;
        for (int i = 0; i < n; ++i) {
            const double f = main.range(0.75, 1.2);
            const double len = f * (12 * s + 7);
            const double d = i % 2 == 0 ? 1 : -1;
            out.roots.push_back({{T * d * 0.25, 2}, {len * d * 0.6, 0.6}, {len * d, -1}});
        }
    }

    const double firstSide = tree.branches.empty() ? lean : tree.branches.front().side;
    std::int64_t limbCount = 0;
    for (const Anchor& a : anchors)
        if (s >= a.fromStature)
            ++limbCount;
    const std::int64_t padCount = limbCount + 1;
    const std::int64_t shownBlooms = std::min(tree.blooms(), 4 * padCount);
    const std::int64_t shownFruit = std::min(tree.fruit(), 2 * padCount);
    const auto share = [&](std::int64_t total, std::int64_t j) { return (total + limbCount - j) / padCount; };
    const auto branchCount = static_cast<std::int64_t>(tree.branches.size());

    for (std::int64_t m = 0; m < limbCount; ++m) {
        const Anchor& a = anchors[static_cast<std::size_t>(m)];
        const double side = a.sideSign * firstSide;
        const double x = 8 * a.t;
        const int i = std::min(7, static_cast<int>(std::trunc(x)));
        const Vec2 lo = out.trunk[static_cast<std::size_t>(i)];
        const Vec2 hi = out.trunk[static_cast<std::size_t>(i) + 1];
        const Vec2 p{lo.x + (x - i) * (hi.x - lo.x), lo.y + (x - i) * (hi.y - lo.y)};
        const double len = (1 - 0.35 * a.t) * a.length * L;
        const Vec2 tip{p.x + side * len, p.y + ((6 * s + 6) - 4 * a.t)};
        const Vec2 middle{p.x + side * len * 0.5, p.y + (3 * s + 3)};
        out.limbs.push_back({{p, middle, tip}, (0.48 - 0.25 * a.t) * T});

        const double r = a.pad * Q;
        BonsaiLayout::Pad pad;
        pad.center = {tip.x + side * r * 0.15, tip.y + r * 0.22};
        pad.rx = r;
        pad.ry = 0.46 * r;
        pad.branch = branchCount > 0 ? std::min(m, branchCount - 1) : 0;
        SplitMix64 gen((0x9e3779b97f4a7c15ull * static_cast<std::uint64_t>(m + 1)) ^ tree.seed);
        drawSpots(pad, r, share(shownBlooms, m), share(shownFruit, m), gen);
        out.pads.push_back(std::move(pad));
    }

    BonsaiLayout::Pad crown;
    const Vec2 top = out.trunk.back();
    crown.center = {top.x, top.y + 4};
    crown.rx = 24 * s + 15;
    crown.ry = 0.55 * crown.rx;
    crown.branch = -1;
    SplitMix64 crownGen(tree.seed + 99);
    drawSpots(crown, crown.rx, share(shownBlooms, limbCount), share(shownFruit, limbCount), crownGen);
    out.pads.push_back(std::move(crown));

    out.potWidth = 40 * s + 34;
    out.potHeight = 4;
    out.thickness = T;

    double minX = -out.potWidth / 2, maxX = out.potWidth / 2, minY = -4, maxY = 0;
    const auto widen = [&](double x0, double x1, double y0, double y1) {
        minX = std::min(minX, x0);
        maxX = std::max(maxX, x1);
        minY = std::min(minY, y0);
        maxY = std::max(maxY, y1);
    };
    for (const Vec2& p : out.trunk)
        widen(p.x - 8, p.x + 8, p.y, p.y);
    for (const auto& root : out.roots)
        for (const Vec2& p : root) {
            minX = std::min(minX, p.x - 2);
            maxX = std::max(maxX, p.x + 2);
        }
    for (const auto& pad : out.pads)
        widen(pad.center.x - pad.rx - 3, pad.center.x + pad.rx + 3, pad.center.y - pad.ry - 10,
              pad.center.y + pad.ry + 5);
    out.bounds = {minX - 4, minY - 2, maxX - minX + 8, maxY - minY + 6};
    return out;
}
