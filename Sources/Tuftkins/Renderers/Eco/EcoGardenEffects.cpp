// What last happened in a worker's window box, played once at the box: a
// seed dropping in, a watering can tipping over a plant, an aphid shooed off,
// weeds flung out, a bloom, a flytrap's snap, a ladybug's visit, a mystery
// sparkle, a harvest, or a passing shower with a rainbow after it.

#include "Renderers/Eco/EcoFX.h"

#include "Effects.h"
#include "Overlay/OverlayStage.h"
#include "PropArt.h"

using stage::Animation;
using stage::Value;

void EcoFX::gardenEffect(const GardenAction& action, PropState& s, const Job& job)
{
    if (!s.item || !hasScreen(s.screen))
        return;
    const std::size_t si = s.screen;
    const auto burst = [&](std::vector<OverlayStage::ImageRef> images, Vec2 at, int count, OverlayStage::Spread dx,
                           OverlayStage::Spread dy, double duration, double delay = 0, double stagger = 0) {
        overlay_.burst(images, si, at, count, dx, dy, duration, delay, stagger);
    };
    const auto slot = [&](std::int64_t i) { return slotPoint(s, static_cast<int>(i), &job); };

    if (const auto* a = action.as<GardenAction::Plant>()) {
        const SlotPoint p = slot(a->slot);
        burst({Effects::dust()}, {p.x, p.soil}, 3, {-14, 14}, {0, 8}, 0.45);
        burst({Effects::seed()}, {p.x, p.soil + 26}, 1, {-2, 2}, {-24, -20}, 0.5);
    } else if (const auto* a = action.as<GardenAction::Water>()) {
        const SlotPoint p = slot(a->slot);
        // The can tips over the plant and fades while the drops fall.
        auto can = overlay_.particle(PropArt::wateringCan(), si, 3);
        can->setPosition({p.x - 20, p.top + 26});
        can->setOpacity(0);
        overlay_.run(can, Animation::group({Animation::basic("transform.rotation", Value{0.0}, Value{-0.5}),
                                            Animation::keyframe("opacity", {0.0, 1.0, 1.0, 0.0}, {0, 0.15, 0.8, 1})},
                                           1.3));
        burst({Effects::rain()}, {p.x + 4, p.top + 18}, 7, {-10, 10}, {-30, -16}, 0.6, 0.25, 0.07);
    } else if (const auto* a = action.as<GardenAction::Shoo>()) {
        const SlotPoint p = slot(a->slot);
        const Vec2 at{p.x + 6, p.top - 10};
        burst({PropArt::aphid()}, at, 1, {40, 70}, {50, 80}, 0.9);
        burst({Effects::dust()}, at, 2, {-10, 10}, {-4, 6}, 0.35);
    } else if (const auto* a = action.as<GardenAction::Weed>()) {
        const SlotPoint p = slot(a->slot);
        burst({Effects::leaf(), Effects::leaf2()}, {p.x - 10, p.soil + 4}, 2, {-30, -10}, {10, 26}, 0.7);
    } else if (const auto* a = action.as<GardenAction::Bloom>()) {
        const SlotPoint p = slot(a->slot);
        burst({Effects::sparkle(), Effects::petal(), Effects::smallStar()}, {p.x, p.top - 6}, 7, {-24, 24}, {0, 30},
              1.0, 0, 0.04);
    } else if (const auto* a = action.as<GardenAction::Snap>()) {
        // The aphid jumps from beside its plant into the flytrap, which bangs shut.
        const SlotPoint trap = slot(a->flytrap);
        const SlotPoint from = slot(a->victim);
        const double dx = trap.x - from.x - 6;
        const double dy = trap.top - from.top;
        burst({PropArt::aphid()}, {from.x + 6, from.top - 10}, 1, {dx, dx}, {dy, dy}, 0.35);
        burst({Effects::smallBang()}, {trap.x, trap.top}, 1, {-2, 2}, {10, 16}, 0.6, 0.35);
    } else if (const auto* a = action.as<GardenAction::Ladybug>()) {
        const SlotPoint p = slot(a->slot);
        const double x = p.x, top = p.top;
        // It flies in, walks a step on the plant and flies off the other way.
        stage::Path path;
        path.moveTo({x - 90, top + 70})
            .quadTo({x - 50, top + 10}, {x + 4, top - 8})
            .lineTo({x + 6, top - 6})
            .quadTo({x + 60, top + 10}, {x + 100, top + 90});
        auto bug = overlay_.particle(PropArt::ladybug(), si, 3);
        bug->setPosition({x - 90, top + 70});
        bug->setOpacity(0);
        overlay_.run(bug, Animation::group({Animation::keyframePath("position", path, 0, stage::CalculationMode::paced),
                                            Animation::keyframe("opacity", {0.0, 1.0, 1.0, 0.0}, {0, 0.1, 0.85, 1})},
                                           2.6));
        burst({Effects::smallHeart()}, {x + 4, top}, 1, {-4, 4}, {14, 22}, 0.8, 1.2);
    } else if (const auto* a = action.as<GardenAction::Mystery>()) {
        const SlotPoint p = slot(a->slot);
        burst({Effects::sparkle(), Effects::smallStar()}, {p.x, p.soil + 10}, 10, {-30, 30}, {0, 40}, 1.1, 0, 0.03);
    } else if (action.as<GardenAction::Harvest>()) {
        const stage::Rect B = s.item->frame();
        burst({Effects::sparkle(), Effects::heart(), Effects::smallStar(), Effects::petal()}, {B.midX(), B.maxY()}, 12,
              {-60, 60}, {10, 60}, 1.4, 0, 0.05);
    } else if (action.as<GardenAction::Rain>()) {
        rainShower(s);
    }
}

void EcoFX::rainShower(PropState& s)
{
    if (!s.item || !hasScreen(s.screen))
        return;
    const std::size_t si = s.screen;
    const stage::Rect B = s.item->frame();
    const double C = B.minY() + 18 + 70;  // 70 points above the soil line

    // A cloud drifts across the box...
    auto cloud = overlay_.particle(Effects::cloud(), si, 5);
    cloud->setPosition({B.minX() - 60, C + 20});
    cloud->setOpacity(0);
    overlay_.run(cloud, Animation::group({Animation::basic("position", Value{stage::Point{B.minX() - 60, C + 20}},
                                                           Value{stage::Point{B.maxX() + 40, C + 20}}),
                                          Animation::keyframe("opacity", {0.0, 0.95, 0.95, 0.0}, {0, 0.15, 0.85, 1})},
                                         4.5));
    // ...its drops following it from left to right...
    for (int i = 0; i <= 7; ++i)
        overlay_.burst({Effects::rain()}, si, {B.minX() - 20 + (B.width + 40) * i / 7, C + 8}, 4, {-6, 6}, {-70, -50},
                       0.6, 0.5 + 0.4 * i, 0.08);
    // ...and a rainbow as it leaves, kept below the menu bar.
    auto rainbow = overlay_.particle(PropArt::rainbow(), si, 4);
    rainbow->setPosition({B.midX(), C + 10});
    keepBelowMenuBar(rainbow, si);
    rainbow->setOpacity(0);
    Animation show = Animation::keyframe("opacity", {0.0, 0.85, 0.85, 0.0}, {0, 0.2, 0.75, 1}, 4);
    show.beginTime = now_() + 3.8;
    show.fillMode = stage::FillMode::both;
    overlay_.run(rainbow, std::move(show));
}
