// The tree pass (each placed tree, its name tag and the pot a travelling
// worker carries), the hit test and the tree card.
#include "Renderers/Bonsai/BonsaiFX.h"

#include "Effects.h"
#include "Overlay/OverlayGeometry.h"
#include "Overlay/OverlayStage.h"
#include "Renderers/Bonsai/BonsaiText.h"

#include <algorithm>
#include <cmath>
#include <limits>

using stage::Animation;
using stage::Layer;
using stage::Value;

namespace {

stage::Point bonsaiRounded(stage::Point p)
{
    return {OverlayGeometry::roundPoint(p.x), OverlayGeometry::roundPoint(p.y)};
}

// The tree painter given its shape shared, as each tree keeps it.
BonsaiArt::Painted paintTree(const BonsaiArt::Tree& tree, const std::shared_ptr<const BonsaiArt::Layout>& shape,
                             double scale, int month, bool night, double days)
{
    return BonsaiArt::image(tree, *shape, scale, month, night, days);
}

struct TagLook {
    stage::TextStyle style;
    stage::Rect bounds;
};

// The name tag reads the project, its font size (larger over a live tree)
// and the widest it may be (a little past the pot).
TagLook tagLook(const std::string& project, double size, double widest)
{
    TagLook look;
    look.style.string = BonsaiText::tagText(project);  // shown as it is: never markup
    look.style.font = {size, stage::FontWeight::heavy};
    look.style.foregroundColor = {1, 1, 1, 1};
    look.style.alignment = stage::TextAlignment::center;
    const double n = static_cast<double>(BonsaiText::characterCount(look.style.string));
    look.bounds = {0, 0, std::min(0.64 * size * n + 12, widest), size + 5};
    return look;
}

}  // namespace

void BonsaiFX::renderTrees()
{
    const double now = world_.wallClock;
    std::set<std::string> drawn;
    std::set<std::int64_t> carrying;
    const bool haveScreen = !overlay_.screenRefs().empty();

    for (const BonsaiPlacement& p : world_.bonsaiPlacements) {
        if (p.slot < 0) {
            const Creature* carrier = nullptr;
            for (const auto& c : world_.creatures)
                if (c->job && c->job->kind == Job::Kind::claude && c->job->label && *c->job->label == p.project &&
                    c->job->phase == Job::Phase::travel) {
                    carrier = c.get();
                    break;
                }
            if (carrier && haveScreen) {
                const Creature& c = *carrier;
                const Vec2 at{c.pos.x + 4 * c.facing,
                              c.pos.y + static_cast<double>(c.species.frameHeight) * c.species.scale + 2};
                const auto l = local(at);
                carrying.insert(c.id);
                LayerRef& pot = t_.carried[c.id];
                if (!pot) {
                    pot = pixelLayer("bonsai.carried[" + std::to_string(c.id) + "]");
                    pot->setContents(BonsaiArt::carriedPot());
                    pot->setAnchorPoint({0.5, 0});
                    pot->setBounds({0, 0, 21, 24});
                    pot->setZPosition(3);
                    popIn(pot);
                }
                attach(pot, l->first);
                const stage::Point position = bonsaiRounded(l->second);
                if (pot->position() != position)
                    pot->setPosition(position);
                const stage::Transform mirror = stage::Transform::scale(c.facing < 0 ? -1 : 1, 1);
                if (pot->transform() != mirror)
                    pot->setTransform(mirror);
                t_.moveBurst.insert(p.project);
                continue;
            }
        }

        const auto index = world_.bonsaiBook.index(p.project);
        if (!index || !haveScreen)
            continue;
        const Bonsai* tree = &world_.bonsaiBook.trees[static_cast<std::size_t>(*index)];
        const std::size_t si = overlay_.screenIndex(p.base);
        drawn.insert(p.project);
        const double scale = BonsaiText::keyScale(p.scale);
        // The painter reads the layout (the tree's stature: its edits,
        // sessions and commits) and the age; a tree shows a day's growth at
        // a time.
        const BonsaiArt::Tree art = artTree(*tree);
        const int month = static_cast<int>(world_.month);
        const double days = std::trunc(tree->ageDays(now));

        auto found = t_.trees.find(p.project);
        if (found == t_.trees.end()) {
            TreeLayer made;
            made.layer = pixelLayer("bonsai.tree[" + p.project + "]");
            made.layer->setZPosition(p.slot < 0 ? 2 : -3);
            Animation sway = Animation::basic("transform.rotation.z", Value{-0.012}, Value{0.012},
                                              3.1 + 0.2 * static_cast<double>(tree->seed % 13));
            sway.autoreverses = true;
            sway.repeatCount = std::numeric_limits<double>::infinity();
            sway.frameRate = stage::slowFrameRate;
            sway.timingFunction = stage::TimingFunction::easeInEaseOut();
            animate(made.layer, "sway", std::move(sway));
            made.tag = Layer::make(stage::LayerKind::text);
            made.tag->setName("bonsai.tag[" + p.project + "]");
            made.tag->setCornerRadius(4);
            made.tag->setBackgroundColor({0.1, 0.09, 0.08, 0.72});
            made.tag->setZPosition(made.layer->zPosition() + 0.1);
            popIn(made.layer);
            found = t_.trees.emplace(p.project, std::move(made)).first;
        }
        TreeLayer& rec = found->second;

        if (rec.si != static_cast<std::int64_t>(si)) {
            attach(rec.layer, si);
            attach(rec.tag, si);
        }

        if (!rec.shape || rec.layoutFrom != p.layout) {
            rec.layoutFrom = p.layout;
            BonsaiArt::Layout converted = artLayout(p.layout);
            auto same = std::find_if(t_.shapes.begin(), t_.shapes.end(),
                                     [&](const auto& shape) { return *shape == converted; });
            if (same == t_.shapes.end()) {
                t_.shapes.push_back(std::make_shared<const BonsaiArt::Layout>(std::move(converted)));
                same = std::prev(t_.shapes.end());
            }
            rec.shape = *same;
        }
        const auto& shape = rec.shape;
        if (!rec.picture.matches(&paintTree, art, shape, scale, month, world_.isNight, days)) {
            auto image = std::find_if(t_.images.begin(), t_.images.end(), [&](const auto& made) {
                return made.first.matches(&paintTree, art, shape, scale, month, world_.isNight, days);
            });
            if (image == t_.images.end()) {
                if (t_.images.size() > 60) {
                    t_.images.clear();
                    t_.shapes.clear();
                }
                PictureKey key;
                BonsaiArt::Painted painted = key.paint(&paintTree, art, shape, scale, month, world_.isNight, days);
                t_.images.emplace_back(std::move(key), std::move(painted));
                image = std::prev(t_.images.end());
            }
            rec.picture = image->first;
            const auto& img = image->second.image;
            rec.layer->setContents(img);
            rec.layer->setAnchorPoint({image->second.anchor.x, image->second.anchor.y});
            rec.layer->setBounds({0, 0, 3.0 * img->width(), 3.0 * img->height()});
        }

        if (auto look =
                repaint(rec.tagLook, &tagLook, p.project, p.slot < 0 ? 9.0 : 8.0, scale * p.layout.potWidth + 30)) {
            rec.tag->setBounds(look->bounds);
            rec.tag->setText(std::move(look->style));
        }

        // The fruit glows at night; a glow that does not change changes nothing.
        if (world_.isNight && tree->fruit() > 0)
            rec.layer->setShadow({1, 0.82, 0.4, 1}, 0.55, 7, {0, 0});
        else
            rec.layer->setShadow({1, 0.82, 0.4, 1}, 0, 0, {0, 0});

        const Rect f = overlay_.screenRefs()[si].frame;
        const stage::Point base = bonsaiRounded({p.base.x - f.minX(), p.base.y - f.minY()});
        if (rec.layer->position() != base)
            rec.layer->setPosition(base);
        const bool hideTag = p.slot < 0;
        if (rec.tag->isHidden() != hideTag)
            rec.tag->setHidden(hideTag);
        const stage::Point tagAt{base.x, base.y - scale * p.layout.potHeight - 9};
        if (rec.tag->position() != tagAt)
            rec.tag->setPosition(tagAt);
        rec.si = static_cast<std::int64_t>(si);

        if (t_.moveBurst.erase(p.project) > 0)
            burstAt({Effects::leaf(), Effects::sparkle(), Effects::dust()}, si, {base.x, base.y + 20}, 8, -40, 40, 0,
                    50, 1.0, 0.03);
    }

    for (auto it = t_.trees.begin(); it != t_.trees.end();) {
        if (drawn.count(it->first)) {
            ++it;
            continue;
        }
        fadeOut(it->second.layer);
        fadeOut(it->second.tag);
        it = t_.trees.erase(it);
    }
    for (auto it = t_.carried.begin(); it != t_.carried.end();) {
        if (carrying.count(it->first)) {
            ++it;
            continue;
        }
        fadeOut(it->second);
        it = t_.carried.erase(it);
    }
}

std::optional<BonsaiPlacement> BonsaiFX::hit(Vec2 point) const
{
    const auto& placements = world_.bonsaiPlacements;
    for (auto it = placements.rbegin(); it != placements.rend(); ++it) {
        const BonsaiPlacement& p = *it;
        if (!(p.scale > 0))
            continue;
        const Vec2 d{(point.x - p.base.x) / p.scale, (point.y - p.base.y) / p.scale};
        if (std::abs(d.x) <= 0.5 * p.layout.potWidth && d.y >= -p.layout.potHeight && d.y <= 2)
            return p;
        for (const auto& pad : p.layout.pads) {
            if (!(pad.rx > 0))
                continue;
            const double u = (d.x - pad.center.x) / pad.rx;
            const double v = (d.y - pad.center.y) / std::max(pad.ry, 1.0);
            if (u * u + v * v <= 1.2)
                return p;
        }
    }
    return std::nullopt;
}

bool BonsaiFX::describeAt(Vec2 p)
{
    const auto placement = hit(p);
    if (!placement)
        return false;
    describe(*placement);
    return true;
}

void BonsaiFX::describe(const BonsaiPlacement& placement)
{
    const auto tree = world_.bonsaiBook[placement.project];
    if (!tree)
        return;
    const std::string text = BonsaiText::card(*tree, plantedDate_(tree->plantedAt()));
    const double top = (placement.layout.bounds.y + placement.layout.bounds.h) * placement.scale;
    if (const auto at = local({placement.base.x, placement.base.y + top + 18}))
        floatText(text, at->first, at->second, BonsaiColors::green, 13, 36, 4.2);
    if (const auto it = t_.trees.find(placement.project); it != t_.trees.end())
        boing(it->second.layer);
}

std::vector<HitShape> BonsaiFX::hitShapes() const
{
    // The pot and each pad's ellipse, as rectangles inside them: the panels
    // take presses there, and hit() decides the rest of the tree.
    std::vector<HitShape> shapes;
    for (const BonsaiPlacement& p : world_.bonsaiPlacements) {
        if (!t_.trees.count(p.project) || !(p.scale > 0))
            continue;
        const double s = p.scale;
        const double half = 0.5 * p.layout.potWidth * s;
        shapes.push_back({{p.base.x - half, p.base.y - p.layout.potHeight * s, 2 * half, (p.layout.potHeight + 2) * s}});
        for (const auto& pad : p.layout.pads) {
            if (!(pad.rx > 0))
                continue;
            // Six bands across the ellipse (grown by √1.2), each as wide as the
            // ellipse is at the band's outer edge.
            const double a = pad.rx * std::sqrt(1.2);
            const double b = std::max(pad.ry, 1.0) * std::sqrt(1.2);
            constexpr int bands = 6;
            for (int i = 0; i < bands; ++i) {
                const double v0 = -1 + 2.0 * i / bands;
                const double v1 = v0 + 2.0 / bands;
                const double outer = std::max(std::abs(v0), std::abs(v1));
                const double halfWidth = a * std::sqrt(std::max(0.0, 1 - outer * outer));
                if (halfWidth <= 0)
                    continue;
                const Vec2 c = {p.base.x + pad.center.x * s, p.base.y + pad.center.y * s};
                shapes.push_back({{c.x - halfWidth * s, c.y + v0 * b * s, 2 * halfWidth * s, (v1 - v0) * b * s}});
            }
        }
    }
    return shapes;
}
