#include "Renderers/Bonsai/BonsaiFX.h"

#include "Effects.h"
#include "Overlay/OverlayStage.h"
#include "PropArt.h"
#include "Renderers/Bonsai/BonsaiText.h"
#include "Renderers/Spectacle/SpectacleFX.h"

#include <algorithm>
#include <cmath>

using stage::Animation;
using stage::Layer;
using stage::Value;

namespace {

Vec2 bonsaiLayoutPoint(const BonsaiPlacement& p, Vec2 v)
{
    return {p.base.x + v.x * p.scale, p.base.y + v.y * p.scale};
}

}  // namespace

BonsaiFX::BonsaiFX(OverlayStage& overlay, World& world, std::function<double()> mediaTime,
                   std::function<double()> random, std::function<std::string(double)> plantedDate)
    : overlay_(overlay), world_(world), now_(std::move(mediaTime)), random_(std::move(random)),
      plantedDate_(std::move(plantedDate))
{
    if (!plantedDate_)
        plantedDate_ = [](double t) { return BonsaiText::mediumDate(t, BonsaiText::timeLocale()); };
}

// ---- Frame ----

const std::array<BonsaiFX::NamedPass, 7>& BonsaiFX::framePasses()
{
    static const std::array<NamedPass, 7> passes{{
        {"renderBrackets", &BonsaiFX::renderBrackets},
        {"renderTrees", &BonsaiFX::renderTrees},
        {"renderIvy", &BonsaiFX::renderIvy},
        {"renderLedges", &BonsaiFX::renderLedges},
        {"renderNests", &BonsaiFX::renderNests},
        {"renderNightLife", &BonsaiFX::renderNightLife},
        {"renderWaitLanterns", &BonsaiFX::renderWaitLanterns},
    }};
    return passes;
}

void BonsaiFX::render()
{
    for (const NamedPass& p : framePasses()) {
        if (onPass)
            onPass(p.name);
        (this->*(p.pass))();
    }
}

void BonsaiFX::rebuild()
{
    for (auto& [project, tree] : t_.trees) {
        tree.layer->removeFromSuperlayer();
        tree.tag->removeFromSuperlayer();
    }
    t_.trees.clear();
    for (auto* table : {&t_.brackets, &t_.ivy, &t_.ledges}) {
        for (auto& [id, entry] : *table)
            entry.layer->removeFromSuperlayer();
        table->clear();
    }
}

// ---- Events ----

void BonsaiFX::handle(const std::vector<BonsaiEvent>& events)
{
    for (const BonsaiEvent& event : events) {
        if (const auto* e = event.as<BonsaiEvent::Planted>()) {
            t_.moveBurst.insert(e->project);
            continue;
        }
        if (const auto* e = event.as<BonsaiEvent::Moved>()) {
            t_.moveBurst.insert(e->project);
            continue;
        }
        const std::string& project = std::visit([](const auto& c) -> const std::string& { return c.project; },
                                                event.value);
        const auto placement = std::find_if(world_.bonsaiPlacements.begin(), world_.bonsaiPlacements.end(),
                                            [&](const BonsaiPlacement& p) { return p.project == project; });
        if (placement == world_.bonsaiPlacements.end())
            continue;
        const BonsaiPlacement& p = *placement;
        if (p.slot < 0 && travelling(project))
            continue;
        const BonsaiLayout& layout = p.layout;
        const double top = (layout.bounds.y + layout.bounds.h) * p.scale;
        auto padFor = [&](std::int64_t branch) -> const BonsaiLayout::Pad* {
            for (const auto& pad : layout.pads)
                if (pad.branch == branch)
                    return &pad;
            return layout.pads.empty() ? nullptr : &layout.pads.back();
        };

        if (const auto* e = event.as<BonsaiEvent::Sprouted>()) {
            if (e->branch < 0 || e->branch >= static_cast<std::int64_t>(layout.limbs.size()))
                continue;
            const auto& limb = layout.limbs[static_cast<std::size_t>(e->branch)];
            if (limb.points.empty())
                continue;
            const auto at = local(bonsaiLayoutPoint(p, limb.points.front()));
            if (!at)
                continue;
            burstAt({Effects::dust(), Effects::leaf(), Effects::sparkle()}, at->first, at->second, 6, -20, 20, 4, 30,
                    0.8, 0);
        } else if (const auto* e = event.as<BonsaiEvent::Grew>()) {
            const auto* pad = padFor(e->branch);
            if (!pad)
                continue;
            const auto at = local(bonsaiLayoutPoint(p, pad->center));
            if (!at)
                continue;
            if (e->part == "leaf")
                burstAt({Effects::leaf(), Effects::leaf2()}, at->first, at->second, 2, -16, 16, -30, -6, 1.1, 0);
            else if (e->part == "bloom")
                burstAt({Effects::petal(), Effects::sparkle()}, at->first, at->second, 5, -26, 26, -10, 30, 1.2, 0.05);
            else
                burstAt({Effects::star(), Effects::sparkle(), Effects::smallStar()}, at->first, at->second, 7, -24, 24,
                        0, 36, 1.0, 0.04);
            continue;  // growing does not bounce the tree
        } else if (const auto* e = event.as<BonsaiEvent::Milestone>()) {
            const auto at = local({p.base.x, p.base.y + 0.6 * top});
            if (!at)
                continue;
            const double w = 0.5 * layout.bounds.w * p.scale;
            burstAt({Effects::star(), Effects::sparkle(), Effects::heart(), Effects::petal()}, at->first, at->second,
                    18, -w, w, -20, 80, 1.8, 0.04);
            floatText(BonsaiText::plainName(project) + " \u00b7 " + BonsaiText::plainName(e->text), at->first,
                      {at->second.x, at->second.y + 0.5 * top + 16}, BonsaiColors::yellow, 14, 34, 3.2);
        } else if (event.as<BonsaiEvent::Shed>()) {
            bool shown = false;
            for (std::size_t i = 0; i < layout.pads.size() && i < 10; ++i) {
                const auto at = local(bonsaiLayoutPoint(p, layout.pads[i].center));
                if (!at)
                    continue;
                shown = true;
                burstAt({Effects::leaf(), Effects::leaf2()}, at->first, at->second, 2, -22, 22, -90, -30, 1.8, 0.1);
            }
            if (!shown && overlay_.screenRefs().empty())
                continue;
        }
        if (const auto it = t_.trees.find(project); it != t_.trees.end())
            boing(it->second.layer);
    }
}

// ---- Helpers ----

const Creature* BonsaiFX::worker(const std::string& project) const
{
    for (const auto& c : world_.creatures)
        if (c->job && c->job->kind == Job::Kind::claude && c->job->label && *c->job->label == project)
            return c.get();
    return nullptr;
}

bool BonsaiFX::travelling(const std::string& project) const
{
    return std::any_of(world_.creatures.begin(), world_.creatures.end(), [&](const auto& c) {
        return c->job && c->job->kind == Job::Kind::claude && c->job->label && *c->job->label == project &&
               c->job->phase == Job::Phase::travel;
    });
}

BonsaiArt::Tree BonsaiFX::artTree(const Bonsai& tree)
{
    BonsaiArt::Tree out;
    out.seed = tree.seed;
    out.species = static_cast<BonsaiArt::Species>(static_cast<int>(tree.species));
    out.milestones = static_cast<int>(std::min<std::size_t>(tree.milestones.size(), 1000));
    return out;
}

BonsaiArt::Layout BonsaiFX::artLayout(const BonsaiLayout& layout)
{
    auto point = [](Vec2 v) { return BonsaiArt::Point{v.x, v.y}; };
    auto points = [&](const std::vector<Vec2>& vs) {
        std::vector<BonsaiArt::Point> out;
        out.reserve(vs.size());
        for (const Vec2& v : vs)
            out.push_back(point(v));
        return out;
    };
    BonsaiArt::Layout out;
    out.trunk = points(layout.trunk);
    for (const auto& limb : layout.limbs)
        out.limbs.push_back({points(limb.points), limb.thickness});
    for (const auto& root : layout.roots)
        out.roots.push_back(points(root));
    for (const auto& pad : layout.pads)
        out.pads.push_back({point(pad.center), pad.rx, pad.ry, points(pad.blooms), points(pad.fruit)});
    out.potWidth = layout.potWidth;
    out.thickness = layout.thickness;
    out.bx = layout.bounds.x;
    out.by = layout.bounds.y;
    out.bw = layout.bounds.w;
    out.bh = layout.bounds.h;
    return out;
}

std::optional<std::pair<std::size_t, stage::Point>> BonsaiFX::local(Vec2 p) const
{
    return overlay_.localPoint(p);
}

void BonsaiFX::attach(const LayerRef& layer, std::size_t si) const
{
    overlay_.attach(layer, si);
}

BonsaiFX::LayerRef BonsaiFX::pixelLayer(std::string name)
{
    // Stage layers never animate implicitly, so moving, resizing or
    // re-picturing this layer shows at once.
    auto layer = Layer::make();
    layer->setSmoothScaling(false);
    layer->setName(std::move(name));
    return layer;
}

void BonsaiFX::animate(const LayerRef& layer, const std::string& key, Animation animation)
{
    if (animation.beginTime == 0)
        animation.beginTime = now_();
    stage::paceAsEffect(animation);
    overlay_.stage().add(layer, key, std::move(animation));
}

void BonsaiFX::popIn(const LayerRef& layer)
{
    animate(layer, "pop", Animation::keyframe("transform.scale", {0.1, 1.12, 0.96, 1.0}, {}, 0.6));
}

void BonsaiFX::boing(const LayerRef& layer)
{
    animate(layer, "boing", Animation::keyframe("transform.scale.y", {1.0, 0.94, 1.04, 0.99, 1.0}, {}, 0.5));
}

void BonsaiFX::fadeOut(const LayerRef& layer)
{
    Animation fade = Animation::basic("opacity", Value{1.0}, Value{0.0}, 0.5);
    fade.removedOnCompletion = false;
    fade.fillMode = stage::FillMode::forwards;
    fade.beginTime = now_();
    stage::paceAsEffect(fade);
    stage::Stage& s = overlay_.stage();
    std::weak_ptr<Layer> weak = layer;
    s.transaction([&] { s.add(layer, "fade", std::move(fade)); },
                  [weak] {
                      if (const auto l = weak.lock())
                          l->removeFromSuperlayer();
                  });
}

double BonsaiFX::uniform(double lo, double hi)
{
    return lo + (hi - lo) * std::clamp(random_(), 0.0, 1.0);
}

void BonsaiFX::floatText(const std::string& text, std::size_t si, stage::Point at, stage::Color color, double size,
                         double rise, double duration)
{
    if (auto* fx = dynamic_cast<SpectacleFX*>(&overlay_.fx()))
        fx->floatText(text, si, at, color, size, rise, duration);
}

void BonsaiFX::burstAt(std::initializer_list<std::shared_ptr<const Image>> images, std::size_t si, stage::Point at,
                       int count, double dx0, double dx1, double dy0, double dy1, double duration, double stagger)
{
    overlay_.burst(std::vector<std::shared_ptr<const Image>>(images), si, {at.x, at.y}, count, {dx0, dx1}, {dy0, dy1},
                   duration, 0, stagger);
}

BonsaiFX::LayerRef BonsaiFX::lanternLayer(const std::string& name, double z)
{
    auto layer = pixelLayer(name);
    const auto& image = PropArt::lantern();
    layer->setContents(image);
    layer->setBounds({0, 0, 3.0 * image->width(), 3.0 * image->height()});
    layer->setAnchorPoint({0.5, 1});
    layer->setZPosition(z);
    layer->setShadow({1, 0.8, 0.35, 1}, 0.9, 9, {0, 0});
    popIn(layer);
    return layer;
}
