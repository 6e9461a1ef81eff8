// The life around live trees: nests and visiting birds after long work,
// fireflies and ledge lanterns at night, and the lantern that hangs in a tree
// while its coding agent waits for the user.
#include "Renderers/Bonsai/BonsaiFX.h"

#include "Overlay/OverlayGeometry.h"
#include "Overlay/OverlayStage.h"
#include "PropArt.h"

#include <algorithm>
#include <cmath>
#include <limits>

using stage::Animation;
using stage::Layer;
using stage::Value;

namespace {

stage::Point bonsaiRoundedPoint(stage::Point p)
{
    return {OverlayGeometry::roundPoint(p.x), OverlayGeometry::roundPoint(p.y)};
}

}  // namespace

void BonsaiFX::renderNests()
{
    const double now = now_();
    std::set<std::string> shown;
    for (const BonsaiPlacement& p : world_.bonsaiPlacements) {
        if (p.slot >= 0)
            continue;
        const Creature* w = worker(p.project);
        if (!w)
            continue;
        const double worked = w->job->workSeconds;
        if (worked < 3600)
            continue;
        const BonsaiLayout::Pad* lowest = nullptr;
        for (const auto& pad : p.layout.pads)
            if (pad.branch >= 0 && (!lowest || pad.center.y < lowest->center.y))
                lowest = &pad;
        if (!lowest)
            continue;
        const auto at = local({p.base.x + lowest->center.x * p.scale,
                               p.base.y + (lowest->center.y + 0.5 * lowest->ry) * p.scale});
        if (!at)
            continue;
        shown.insert(p.project);
        LayerRef& nest = t_.nests[p.project];
        if (!nest) {
            nest = pixelLayer("bonsai.nest[" + p.project + "]");
            nest->setContents(BonsaiArt::nest());
            nest->setBounds({0, 0, 30, 18});
            nest->setAnchorPoint({0.5, 0});
            nest->setZPosition(2.5);
            popIn(nest);
        }
        attach(nest, at->first);
        const stage::Point position = bonsaiRoundedPoint(at->second);
        if (nest->position() != position)
            nest->setPosition(position);

        const auto due = t_.nextBird.find(p.project);
        if (worked >= 7200) {
            const double dueAt = due == t_.nextBird.end() ? now + 10 : due->second;
            if (now >= dueAt) {
                t_.nextBird[p.project] = now + uniform(30, 60);
                birdVisit(at->first, {at->second.x, at->second.y + 10});
                continue;
            }
        }
        if (due == t_.nextBird.end())
            t_.nextBird[p.project] = now + 15;
    }
    for (auto it = t_.nests.begin(); it != t_.nests.end();) {
        if (shown.count(it->first)) {
            ++it;
            continue;
        }
        fadeOut(it->second);
        it = t_.nests.erase(it);
    }
}

void BonsaiFX::birdVisit(std::size_t si, stage::Point n)
{
    const auto& frames = PropArt::bird();
    if (si >= overlay_.screenRefs().size() || frames.size() < 2)
        return;
    auto bird = pixelLayer("bonsai.bird");
    bird->setContents(frames[0]);
    bird->setBounds({0, 0, 3.0 * frames[0]->width(), 3.0 * frames[0]->height()});
    bird->setZPosition(27);
    bird->setPosition(n);
    attach(bird, si);

    const double side = uniform(0, 1) < 0.5 ? 1 : -1;
    const stage::Point far{n.x + side * 320, n.y + 220};
    const stage::Point middle{(n.x + far.x) / 2, n.y + 280};
    Animation path = Animation::keyframe("position", {Value{n}, Value{middle}, Value{far}, Value{middle}, Value{n}},
                                         {0, 0.25, 0.5, 0.75, 1});
    path.timingFunction = stage::TimingFunction::easeInEaseOut();

    std::vector<Value> pictures;
    for (const auto& f : frames)
        pictures.emplace_back(f);
    Animation flap = Animation::keyframe("contents", std::move(pictures), {}, 0.3);
    flap.calculationMode = stage::CalculationMode::discrete;
    flap.repeatCount = std::numeric_limits<double>::infinity();
    // A wing beat is a few pictures a second; the flight a calm glide.
    flap.frameRate = stage::slowFrameRate;
    animate(bird, "flap", std::move(flap));

    Animation visit = Animation::group({path}, 6);
    visit.frameRate = stage::effectFrameRate;
    visit.removedOnCompletion = false;
    visit.fillMode = stage::FillMode::forwards;
    visit.beginTime = now_();
    stage::Stage& s = overlay_.stage();
    std::weak_ptr<Layer> weak = bird;
    s.transaction([&] { s.add(bird, "visit", std::move(visit)); },
                  [weak] {
                      if (const auto l = weak.lock())
                          l->removeFromSuperlayer();
                  });
}

void BonsaiFX::renderNightLife()
{
    const double now = now_();
    if (!world_.isNight) {
        for (auto& [key, lantern] : t_.lanterns)
            fadeOut(lantern);
        t_.lanterns.clear();
        return;
    }
    for (const BonsaiPlacement& p : world_.bonsaiPlacements) {
        if (p.slot >= 0)
            continue;
        const auto due = t_.nextFirefly.find(p.project);
        if (due != t_.nextFirefly.end() && now < due->second)
            continue;
        t_.nextFirefly[p.project] = now + uniform(0.9, 1.8);
        const Rect& b = p.layout.bounds;
        const double top = b.y + b.h;
        const double x = uniform(b.x, b.x + b.w);
        const double y = uniform(std::max(0.3 * top, 10.0), std::max(top, 12.0));
        if (const auto at = local({p.base.x + x * p.scale, p.base.y + y * p.scale}))
            firefly(at->first, at->second);
    }

    std::set<std::int64_t> keys;
    for (const TerminalLedge& ledge : world_.terminalLedges) {
        if (ledge.index != 0)
            continue;
        const Surface& s = ledge.surface;
        keys.insert(s.ownerID);
        const Vec2 point{ledge.side > 0 ? s.maxX - 12 : s.minX + 12, s.y - 9};
        const auto at = local(point);
        if (!at)
            continue;
        LayerRef& lantern = t_.lanterns[s.ownerID];
        if (!lantern)
            lantern = lanternLayer("bonsai.lantern[" + std::to_string(s.ownerID) + "]", 1.6);
        attach(lantern, at->first);
        if (lantern->position() != at->second)
            lantern->setPosition(at->second);
    }
    for (auto it = t_.lanterns.begin(); it != t_.lanterns.end();) {
        if (keys.count(it->first)) {
            ++it;
            continue;
        }
        fadeOut(it->second);
        it = t_.lanterns.erase(it);
    }
}

void BonsaiFX::firefly(std::size_t si, stage::Point at)
{
    const auto& screens = overlay_.screenRefs();
    if (si >= screens.size())
        return;
    auto fly = Layer::make();
    fly->setName("bonsai.firefly");
    fly->setBackgroundColor({1, 0.9, 0.45, 1});
    fly->setBounds({0, 0, 4, 4});
    fly->setCornerRadius(2);
    fly->setZPosition(26);
    fly->setShadow({1, 0.85, 0.3, 1}, 1, 5, {0, 0});
    fly->setPosition(at);
    screens[si].root->addSublayer(fly);

    std::vector<Value> points{Value{at}};
    stage::Point p = at;
    for (int i = 0; i < 5; ++i) {
        const double dx = uniform(-26, 26);
        const double dy = uniform(-14, 18);
        p = {p.x + dx, p.y + dy};
        points.emplace_back(p);
    }
    Animation path = Animation::keyframe("position", std::move(points));
    path.timingFunction = stage::TimingFunction::linear();
    Animation blink = Animation::keyframe("opacity", {0.0, 1.0, 0.2, 1.0, 0.3, 1.0, 0.0});
    Animation group = Animation::group({path, blink}, uniform(3, 5));
    // A firefly drifts a few dozen points a second and blinks slowly.
    group.frameRate = stage::slowFrameRate;
    group.removedOnCompletion = false;
    group.fillMode = stage::FillMode::forwards;
    group.beginTime = now_();
    stage::Stage& s = overlay_.stage();
    std::weak_ptr<Layer> weak = fly;
    s.transaction([&] { s.add(fly, "fly", std::move(group)); },
                  [weak] {
                      if (const auto l = weak.lock())
                          l->removeFromSuperlayer();
                  });
}

void BonsaiFX::renderWaitLanterns()
{
    std::set<std::string> waiting;
    for (const BonsaiPlacement& p : world_.bonsaiPlacements) {
        if (p.slot >= 0)
            continue;
        const Creature* w = worker(p.project);
        if (!w || !w->job->needsYou)
            continue;
        const auto& limbs = p.layout.limbs;
        if (limbs.empty())
            continue;
        const BonsaiLayout::Limb* widest = &limbs.front();
        auto reach = [](const BonsaiLayout::Limb& l) { return l.points.empty() ? 0.0 : std::abs(l.points.back().x); };
        for (std::size_t i = 1; i < limbs.size(); ++i)
            if (!limbs[i].points.empty() && reach(limbs[i]) > reach(*widest))
                widest = &limbs[i];
        if (widest->points.empty())
            continue;
        const Vec2 tip = widest->points.back();
        const auto at = local({p.base.x + 0.8 * tip.x * p.scale, p.base.y + (tip.y - 2) * p.scale});
        if (!at)
            continue;
        waiting.insert(p.project);
        LayerRef& lantern = t_.waitLanterns[p.project];
        if (!lantern) {
            lantern = lanternLayer("bonsai.waitLantern[" + p.project + "]", 2.6);
            Animation pulse = Animation::basic("shadowRadius", Value{5.0}, Value{14.0}, 1.1);
            pulse.autoreverses = true;
            pulse.repeatCount = std::numeric_limits<double>::infinity();
            pulse.frameRate = stage::slowFrameRate;
            animate(lantern, "pulse", std::move(pulse));
            Animation swing = Animation::basic("transform.rotation.z", Value{-0.08}, Value{0.08}, 1.6);
            swing.autoreverses = true;
            swing.repeatCount = std::numeric_limits<double>::infinity();
            swing.frameRate = stage::slowFrameRate;
            swing.timingFunction = stage::TimingFunction::easeInEaseOut();
            animate(lantern, "swing", std::move(swing));
        }
        attach(lantern, at->first);
        const stage::Point position = bonsaiRoundedPoint(at->second);
        if (lantern->position() != position)
            lantern->setPosition(position);
    }
    for (auto it = t_.waitLanterns.begin(); it != t_.waitLanterns.end();) {
        if (waiting.count(it->first)) {
            ++it;
            continue;
        }
        fadeOut(it->second);
        it = t_.waitLanterns.erase(it);
    }
}
