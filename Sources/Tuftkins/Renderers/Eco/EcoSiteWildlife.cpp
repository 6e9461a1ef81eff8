// Small life around a working creature's site: puffs drifting off its
// floating island, the island's animal hopping across the shelf, birds that
// land on the shelf's end, sing and fly off, a spring mushroom under a bounce,
// fireflies over the window box at night and butterflies over a box in
// flower. Each is a one-shot the overlay runs once and takes away; the frame
// keeps the timers that start them.

#include "Renderers/Eco/EcoFX.h"

#include "Effects.h"
#include "IslandArt.h"
#include "Overlay/OverlayStage.h"
#include "PropArt.h"

#include <algorithm>
#include <limits>
#include <sstream>

using stage::Animation;
using stage::Value;

namespace {

using Sprite = std::pair<std::string, std::shared_ptr<const Image>>;

struct Puff {
    std::vector<Sprite> sprites;
    double startHeight;
    double dxLo, dxHi, dyLo, dyHi;
    double duration;
};

// Light things rise or tumble from just above the shelf (+6); snow, dust,
// drops and wisps fall or drift out from inside the island (−30).
Puff islandPuff(Biome biome)
{
    switch (static_cast<Biome::Case>(biome)) {
    case Biome::meadow: return {{{"pollen", Effects::pollen()}}, 6, -30, 30, 10, 50, 2.2};
    case Biome::snow: return {{{"snow", Effects::snow()}}, -30, -20, 20, -120, -60, 3.0};
    case Biome::desert: return {{{"dust", Effects::dust()}}, -30, -4, 4, -70, -40, 1.2};
    case Biome::jungle: return {{{"rain", Effects::rain()}}, -30, -2, 2, -90, -60, 0.9};
    case Biome::glowshroom:
    case Biome::crystal:
        return {{{"sparkle", Effects::sparkle()}, {"smallStar", Effects::smallStar()}}, 6, -10, 10, 20, 60, 1.8};
    case Biome::cherry: return {{{"petal", Effects::petal()}}, 6, -60, 60, -110, -40, 3.2};
    case Biome::autumn:
        return {{{"leaf", Effects::leaf()}, {"leaf2", Effects::leaf2()}}, 6, -50, 50, -110, -40, 3.0};
    case Biome::sky: return {{{"cloud", Effects::cloud()}}, -30, -40, 40, -20, 10, 3.0};
    }
    return {{{"pollen", Effects::pollen()}}, 6, -30, 30, 10, 50, 2.2};
}

Animation opacityKeys(std::vector<Value> values, std::vector<double> times)
{
    return Animation::keyframe("opacity", std::move(values), std::move(times));
}

}  // namespace

void EcoFX::siteBurst(const std::vector<Sprite>& sprites, std::size_t si, Vec2 at, int count, double dxLo, double dxHi,
                      double dyLo, double dyHi, double duration)
{
    if (!hasScreen(si))
        return;
    if (onOverlayCall) {
        std::ostringstream line;
        line << "burst";
        for (std::size_t i = 0; i < sprites.size(); ++i)
            line << (i == 0 ? " " : ",") << sprites[i].first;
        line << " si=" << si << " at=" << at.x << "," << at.y << " count=" << count << " dx=" << dxLo << ".." << dxHi
             << " dy=" << dyLo << ".." << dyHi << " duration=" << duration;
        onOverlayCall(line.str());
    }
    std::vector<std::shared_ptr<const Image>> images;
    for (const auto& s : sprites)
        images.push_back(s.second);
    overlay_.burst(images, si, at, count, {dxLo, dxHi}, {dyLo, dyHi}, duration);
}

void EcoFX::islandAmbient(Biome biome, std::size_t si, const Surface& shelf, Vec2 origin)
{
    const Puff puff = islandPuff(biome);
    const double x = uniform(shelf.minX + 10, shelf.maxX - 10) - origin.x;
    const double base = shelf.y - origin.y;
    siteBurst(puff.sprites, si, {x, base + puff.startHeight}, 1, puff.dxLo, puff.dxHi, puff.dyLo, puff.dyHi,
              puff.duration);
}

void EcoFX::spawnCritter(Biome biome, std::size_t si, const Surface& shelf, Vec2 origin, bool /*flip*/)
{
    if (!hasScreen(si))
        return;
    const auto walk = IslandArt::critter(biome, 0);
    const auto hop = IslandArt::critter(biome, 1);
    auto layer = overlay_.particle(walk, si, 3);
    layer->setAnchorPoint({0.5, 0});
    layer->setZPosition(-0.5);
    // Across the shelf one way or the other, past its far end.
    const bool rightward = chance(2);
    const double start = (rightward ? shelf.minX + 8 : shelf.maxX - 8) - origin.x;
    const double end = (rightward ? shelf.maxX + 30 : shelf.minX - 30) - origin.x;
    layer->setTransform(stage::Transform::scale(rightward ? 1 : -1, 1));
    std::vector<Value> points;
    for (int i = 0; i < 15; ++i)
        points.emplace_back(stage::Point{start + (end - start) * i / 14.0, shelf.y - origin.y + (i % 2 == 1 ? 7 : 0)});
    layer->setPosition({start, shelf.y - origin.y});

    Animation frames = Animation::keyframe("contents", {Value{walk}, Value{hop}}, {}, 0.36);
    frames.calculationMode = stage::CalculationMode::discrete;
    frames.repeatCount = std::numeric_limits<double>::infinity();
    animate(layer, "hop", std::move(frames));
    overlay_.run(layer, Animation::group({Animation::keyframe("position", std::move(points)),
                                          opacityKeys({0.0, 1.0, 1.0, 0.0}, {0, 0.08, 0.85, 1})},
                                         3.85));
}

void EcoFX::spawnBird(const PropState& s, double side)
{
    if (!s.shelf || !hasScreen(s.screen))
        return;
    const stage::Rect shelf = s.shelf->frame();
    const stage::Point P{side > 0 ? shelf.maxX() - 8 : shelf.minX() + 8, shelf.maxY() + 6};
    const double k = side;
    auto layer = overlay_.particle(PropArt::bird()[0], s.screen, 3);
    // In from the open side, a stop on the shelf's end, and off again the same way.
    stage::Path path;
    path.moveTo({P.x + 260 * k, P.y + 180});
    path.quadTo({P.x + 60 * k, P.y + 120}, P);
    path.lineTo({P.x + 0.1, P.y});
    path.quadTo({P.x - 20 * k, P.y + 90}, {P.x + 300 * k, P.y + 240});
    Animation fly = Animation::keyframePath("position", std::move(path));
    fly.keyTimes = {0, 0.25, 0.75, 1};
    Animation squash = Animation::keyframe("transform.scale.y", {1.0, 0.7, 1.0, 1.0, 0.8, 1.0},
                                           {0, 0.05, 0.1, 0.5, 0.55, 1});
    layer->setTransform(stage::Transform::scale(side > 0 ? -1 : 1, 1));
    overlay_.run(layer, Animation::group({fly, squash, opacityKeys({0.0, 1.0, 1.0, 0.0}, {0, 0.08, 0.92, 1})}, 7));

    // It sings once it has settled on the perch.
    const double lag = std::max(0.0, now_() - overlay_.stage().time());
    const std::size_t si = s.screen;
    overlay_.stage().after(lag + 3.2, siteAlive_, [this, si, P] {
        siteBurst({{"note", Effects::note()}}, si, {P.x, P.y + 14}, 1, -4, 4, 16, 24, 0.9);
    });
}

void EcoFX::springMushroom(Vec2 at, std::size_t si)
{
    if (!hasScreen(si))
        return;
    auto layer = overlay_.particle(PropArt::springMushroom(), si, 3);
    layer->setAnchorPoint({0.5, 0});
    layer->setPosition({at.x, at.y});
    overlay_.run(layer, Animation::group({Animation::keyframe("transform.scale.y", {0.1, 1.15, 0.55, 1.2, 1.0, 1.0, 0.1},
                                                              {0, 0.12, 0.2, 0.3, 0.4, 0.85, 1}),
                                          opacityKeys({1.0, 1.0, 0.0}, {0, 0.8, 1})},
                                         1.6));
    siteBurst({{"dust", Effects::dust()}}, si, at, 3, -26, 26, 0, 8, 0.45);
}

void EcoFX::spawnFirefly(const PropState& s)
{
    if (!s.item || !hasScreen(s.screen))
        return;
    const stage::Rect B = s.item->frame();
    auto layer = overlay_.particle(PropArt::firefly(), s.screen, 3);
    layer->setShadow({0.95, 1, 0.5, 1}, 1, 5, {0, 0});
    const stage::Point S{B.minX() + uniform(0, B.width), B.minY() + uniform(10, 60)};
    const double dx = uniform(-60, 60);
    const double dy = uniform(20, 70);
    stage::Path path;
    path.moveTo(S).cubicTo({S.x + 40, S.y + 10}, {S.x - 40, S.y + 40}, {S.x + dx, S.y + dy});
    layer->setPosition(S);
    // A four-second drift of a few dozen points, one after another all
    // night: at the slow rate a resting troupe's ticks draw it.
    Animation drift = Animation::group({Animation::keyframePath("position", std::move(path)),
                                        opacityKeys({0.0, 1.0, 0.2, 1.0, 0.0}, {0, 0.2, 0.5, 0.75, 1})},
                                       4);
    drift.frameRate = stage::slowFrameRate;
    overlay_.run(layer, std::move(drift));
}

void EcoFX::spawnButterfly(const PropState& s)
{
    if (!s.item || !hasScreen(s.screen))
        return;
    const stage::Rect B = s.item->frame();
    const auto& kinds = PropArt::butterflies();
    auto layer = overlay_.particle(kinds[pick(kinds.size())], s.screen, 3);
    stage::Path path;
    path.moveTo({B.minX() - 30, B.maxY() + 40});
    path.cubicTo({B.minX(), B.maxY() + 70}, {B.midX() - 30, B.maxY() - 10}, {B.midX(), B.maxY() + 6});
    path.cubicTo({B.midX() + 20, B.maxY() + 30}, {B.maxX() - 30, B.maxY()}, {B.maxX() - 10, B.maxY() + 20});
    path.cubicTo({B.maxX() + 10, B.maxY() + 40}, {B.maxX() + 20, B.maxY() + 60}, {B.maxX() + 40, B.maxY() + 90});
    layer->setPosition({B.minX() - 30, B.maxY() + 40});
    Animation wings = Animation::basic("transform.scale.x", Value{1.0}, Value{0.3}, 0.12);
    wings.autoreverses = true;
    wings.repeatCount = 30;
    overlay_.run(layer, Animation::group({Animation::keyframePath("position", std::move(path), 0,
                                                                  stage::CalculationMode::paced),
                                          wings, opacityKeys({0.0, 1.0, 1.0, 0.0}, {0, 0.1, 0.85, 1})},
                                         6));
}
