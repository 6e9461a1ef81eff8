#include "DisplayList.h"

#include "Image.h"
#include "Stage.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace stage {

IRect IRect::intersected(const IRect& o) const
{
    const int x0 = std::max(x, o.x), y0 = std::max(y, o.y);
    const int x1 = std::min(right(), o.right()), y1 = std::min(bottom(), o.bottom());
    if (x1 <= x0 || y1 <= y0)
        return {};
    return {x0, y0, x1 - x0, y1 - y0};
}

IRect IRect::covering(const Rect& r)
{
    if (!(r.width > 0) || !(r.height > 0) || !std::isfinite(r.x) || !std::isfinite(r.y) || !std::isfinite(r.width) ||
        !std::isfinite(r.height))
        return {};
    // Far outside any canvas: clamp before the conversion to int.
    auto clampd = [](double v) { return std::clamp(v, -1.0e9, 1.0e9); };
    const int x0 = static_cast<int>(std::floor(clampd(r.minX())));
    const int y0 = static_cast<int>(std::floor(clampd(r.minY())));
    const int x1 = static_cast<int>(std::ceil(clampd(r.maxX())));
    const int y1 = static_cast<int>(std::ceil(clampd(r.maxY())));
    return {x0, y0, x1 - x0, y1 - y0};
}

double shadowBlurPixels(const LayerState& state, double scale)
{
    const double blur = state.shadowRadius * scale;
    return std::isfinite(blur) ? std::clamp(blur, 0.0, 256.0) : 0.0;
}

int shadowBoxRadius(const LayerState& state, double scale)
{
    return static_cast<int>(std::lround(shadowBlurPixels(state, scale) / 2));
}

int shadowSpread(const LayerState& state, double scale)
{
    return static_cast<int>(std::ceil(1.5 * shadowBlurPixels(state, scale))) + 1;
}

namespace {

// A shadow offset in whole device pixels, within reach of any canvas.
int shadowShift(double pixels) { return std::isfinite(pixels) ? static_cast<int>(std::lround(std::clamp(pixels, -1.0e6, 1.0e6))) : 0; }

IRect grown(const IRect& r, int by) { return r.isEmpty() ? r : IRect{r.x - by, r.y - by, r.width + 2 * by, r.height + 2 * by}; }

IRect united(const IRect& a, const IRect& b)
{
    if (a.isEmpty())
        return b;
    if (b.isEmpty())
        return a;
    const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    return {x0, y0, std::max(a.right(), b.right()) - x0, std::max(a.bottom(), b.bottom()) - y0};
}

// The part of its bounds space a layer draws into, without shadow; empty
// when it draws nothing of its own.
Rect localContent(const Layer& layer, const LayerState& s)
{
    Rect r;
    const bool boxed = s.contents || s.backgroundColor.isVisible() || (s.borderWidth > 0 && s.borderColor.isVisible()) ||
                       (layer.kind() == LayerKind::gradient && !layer.gradient().colors.empty()) ||
                       (layer.kind() == LayerKind::text && !layer.text().string.empty());
    if (boxed)
        r = s.bounds;
    if (layer.kind() == LayerKind::shape && s.path && !s.path->isEmpty()) {
        const bool fill = s.fillColor.isVisible();
        const bool stroke = s.strokeColor.isVisible() && s.lineWidth > 0 && s.strokeEnd > s.strokeStart;
        if (fill || stroke) {
            Rect p = s.path->bounds();
            if (stroke) {
                const ShapeStyle& style = layer.shapeStyle();
                const double join = style.lineJoin == LineJoin::miter ? std::min(style.miterLimit, 4.0) : 1.0;
                const double pad = s.lineWidth / 2 * std::max(join, style.lineCap == LineCap::square ? 1.5 : 1.0);
                p = p.insetBy(-pad, -pad);
            }
            // Zero-width lines still cover their pixels.
            if (p.width <= 0)
                p = {p.x - 0.5, p.y, 1, p.height};
            if (p.height <= 0)
                p = {p.x, p.y - 0.5, p.width, 1};
            r = r.united(p);
        }
    }
    return r;
}

struct Builder {
    Stage& stage;
    DisplayList& list;
    IRect canvas;
    // The last build's list, when there is one to take from (its items are
    // moved out as they are taken), and the subtrees' records, updated in
    // place: a record is good for taking only if the last build wrote it.
    DisplayList* previous = nullptr;
    std::unordered_map<const Layer*, DisplayListBuilder::Subtree>* subtrees = nullptr;
    std::uint64_t buildSerial = 0;
    std::size_t kept = 0;
    std::uint64_t animationMarks = 0;  // counts what made the list animate
    std::deque<DisplayListBuilder::ChildOrder>* childOrders = nullptr;
    std::size_t depth = 0;

    void markAnimating()
    {
        list.animating = true;
        ++animationMarks;
    }

    void visit(const Layer::Ref& layer, const LayerState& s, const Transform& parentToDevice, double parentOpacity,
               bool parentAnimated)
    {
        if (!parentAnimated && take(layer, parentToDevice, parentOpacity))
            return;
        const std::size_t first = list.items.size();
        const std::uint64_t marks = animationMarks;
        walk(layer, s, parentToDevice, parentOpacity, parentAnimated);
        (*subtrees)[layer.get()] = {layer,         buildSerial,      layer->treeRevision(),
                                    parentToDevice, parentOpacity,    first,
                                    list.items.size() - first, !parentAnimated && marks == animationMarks};
    }

    // Takes the last build's items of an unchanged, still subtree seen the
    // same way, and moves the records of every layer in it along.
    bool take(const Layer::Ref& layer, const Transform& parentToDevice, double parentOpacity)
    {
        if (!previous)
            return false;
        const auto it = subtrees->find(layer.get());
        if (it == subtrees->end())
            return false;
        const DisplayListBuilder::Subtree& was = it->second;
        if (was.build + 1 != buildSerial || !was.still || was.revision != layer->treeRevision() ||
            was.parentOpacity != parentOpacity || !(was.parentToDevice == parentToDevice) ||
            was.layer.lock() != layer || was.first + was.count > previous->items.size())
            return false;
        const std::size_t from = was.first;
        const std::size_t to = list.items.size();
        for (std::size_t i = from; i < from + was.count; ++i) {
            list.items.push_back(std::move(previous->items[i]));
            list.items.back().kept = true;
        }
        kept += was.count;
        carry(*layer, from, to);
        return true;
    }

    void carry(const Layer& layer, std::size_t from, std::size_t to)
    {
        const auto it = subtrees->find(&layer);
        if (it == subtrees->end() || it->second.build + 1 != buildSerial)
            return;
        it->second.build = buildSerial;
        it->second.first = it->second.first - from + to;
        for (const Layer::Ref& child : layer.sublayers())
            carry(*child, from, to);
    }

    void walk(const Layer::Ref& layer, const LayerState& s, const Transform& parentToDevice, double parentOpacity,
              bool parentAnimated)
    {
        const double rate = layer->hasAnimations() ? layer->neededFrameRate(stage.time()) : 0;
        const bool animated = parentAnimated || rate > 0;
        if (animated)
            markAnimating();
        list.frameRate = std::max(list.frameRate, rate);
        if (s.hidden || !(s.opacity > 0))
            return;
        const Transform toDevice = parentToDevice * s.toParent();
        const double opacity = parentOpacity * std::min(s.opacity, 1.0);
        emit(layer, s, toDevice, opacity, animated);

        const auto& children = layer->sublayers();
        if (children.empty())
            return;
        // Drawing order by z position; only an animated child's state is
        // worked out here, the others draw their model.
        if (childOrders->size() <= depth)
            childOrders->resize(depth + 1);
        DisplayListBuilder::ChildOrder& order = (*childOrders)[depth];
        std::vector<LayerState>& paced = order.paced;
        auto& ordered = order.ordered;
        paced.clear();
        ordered.clear();
        constexpr std::size_t none = std::numeric_limits<std::size_t>::max();
        for (const Layer::Ref& child : children) {
            if (child->hasAnimations()) {
                paced.push_back(child->pacedPresentation(stage.time()));
                ordered.emplace_back(&child, paced.size() - 1);
            } else {
                ordered.emplace_back(&child, none);
            }
        }
        const auto stateOf = [&](const std::pair<const Layer::Ref*, std::size_t>& c) -> const LayerState& {
            return c.second == none ? (*c.first)->model() : paced[c.second];
        };
        const auto before = [&](const auto& a, const auto& b) { return stateOf(a).zPosition < stateOf(b).zPosition; };
        // Most children come in their drawing order already.
        if (!std::is_sorted(ordered.begin(), ordered.end(), before))
            std::stable_sort(ordered.begin(), ordered.end(), before);
        ++depth;
        // The lists of this depth stay where they are while the children
        // walk deeper and add lists of their own.
        for (const auto& child : ordered)
            visit(*child.first, stateOf(child), toDevice, opacity, animated);
        --depth;
    }

    void emit(const Layer::Ref& layer, const LayerState& s, const Transform& toDevice, double opacity, bool animated)
    {
        DisplayItem item;
        const Rect local = localContent(*layer, s);
        IRect content = local.isEmpty() ? IRect{} : grown(IRect::covering(toDevice.apply(local)), 1);

        if (layer->kind() == LayerKind::emitter) {
            const EmitterConfig& config = layer->emitter();
            const std::vector<Particle>& particles = stage.particles(*layer);
            if (!particles.empty() || config.birthRate * [&] {
                    double sum = 0;
                    for (const EmitterCell& c : config.cells)
                        sum += std::max(c.birthRate, 0.0);
                    return sum;
                }() > 0) {
                markAnimating();
                list.frameRate = std::numeric_limits<double>::infinity();
            }
            const double now = stage.time();
            for (const Particle& p : particles) {
                const EmitterCell& cell = config.cells[static_cast<std::size_t>(p.cell)];
                if (!cell.contents || cell.contents->isEmpty())
                    continue;
                const double age = now - p.born;
                const double alpha = std::clamp(cell.alpha + cell.alphaSpeed * age, 0.0, 1.0);
                const double scale = p.scale + cell.scaleSpeed * age;
                if (!(alpha > 0) || !(scale > 0))
                    continue;
                const Point at = p.positionAt(age, cell);
                const double w = cell.contents->width(), h = cell.contents->height();
                // Image pixels, y down and centred, to the emitter's space (y up).
                const Transform toLayer = Transform::translation(at.x, at.y) * Transform::rotation(p.spin * age) *
                                          Transform::scale(scale, -scale) * Transform::translation(-w / 2, -h / 2);
                ParticleDraw d;
                d.cell = p.cell;
                d.toDevice = toDevice * toLayer;
                d.alpha = alpha;
                d.rect = grown(IRect::covering(d.toDevice.apply(Rect{0, 0, w, h})), 1).intersected(canvas);
                if (d.rect.isEmpty())
                    continue;
                item.particles.push_back(d);
            }
        }
        if (content.isEmpty() && item.particles.empty())
            return;

        IRect painted = content;
        int dx = 0, dy = 0;
        const bool shadow = !content.isEmpty() && s.shadowOpacity > 0 && s.shadowColor.isVisible();
        // The shadow as it looks: a radius stepping within one step of the
        // blur (a glow breathing) or a shadow that does not show changes no
        // pixel, so it neither damages nor makes a blur again.
        item.state = s;
        item.state.shadowOffset = {};
        if (!shadow) {
            item.state.shadowColor = {};
            item.state.shadowOpacity = 0;
            item.state.shadowRadius = 0;
        } else {
            item.state.shadowRadius = list.scale > 0 ? 2.0 * shadowBoxRadius(s, list.scale) / list.scale : 0;
            const int spread = shadowSpread(item.state, list.scale);
            dx = shadowShift(s.shadowOffset.x * list.scale);
            dy = shadowShift(-s.shadowOffset.y * list.scale);
            painted = united(painted, grown(IRect{content.x + dx, content.y + dy, content.width, content.height}, spread));
        }
        item.ownRect = painted.intersected(canvas);
        for (const ParticleDraw& d : item.particles)
            painted = united(painted, d.rect);
        item.deviceRect = painted.intersected(canvas);
        if (item.deviceRect.isEmpty())
            return;
        item.layer = layer;
        item.toDevice = toDevice;
        item.opacity = opacity;
        item.styleRevision = layer->styleRevision();
        item.contentRect = content;
        item.hasShadow = shadow;
        item.shadowDx = dx;
        item.shadowDy = dy;
        item.animated = animated;
        list.items.push_back(std::move(item));
    }
};

}  // namespace

DisplayList buildDisplayList(Stage& stage, const Layer::Ref& root, double scale)
{
    // A builder with no list before draws every item afresh.
    DisplayListBuilder builder;
    return builder.build(stage, root, scale);
}

const DisplayList& DisplayListBuilder::build(Stage& stage, const Layer::Ref& root, double scale)
{
    kept_ = 0;
    ++builds_;
    DisplayList list;
    list.scale = scale;
    list.items = std::move(spareItems_);
    list.items.clear();
    list.items.reserve(list_.items.size());
    if (!root) {
        list_ = std::move(list);
        subtrees_.clear();
        return list_;
    }
    const LayerState s = root->hasAnimations() ? root->pacedPresentation(stage.time()) : root->model();
    const Rect frame = s.frame();
    list.width = static_cast<int>(std::ceil(frame.width * scale - 1e-9));
    list.height = static_cast<int>(std::ceil(frame.height * scale - 1e-9));
    // The root's parent space to device pixels: the frame's corner at the
    // origin, y flipped.
    const Transform flip{scale, 0, 0, -scale, -frame.x * scale, (frame.y + frame.height) * scale};
    Builder builder{stage, list, IRect{0, 0, list.width, list.height}};
    builder.subtrees = &subtrees_;
    builder.childOrders = &childOrders_;
    builder.buildSerial = builds_;
    // Another canvas draws every item anew.
    if (list.width == list_.width && list.height == list_.height && list.scale == list_.scale)
        builder.previous = &list_;
    builder.walk(root, s, flip, 1, false);
    kept_ = builder.kept;
    spareItems_ = std::move(list_.items);
    spareItems_.clear();
    list_ = std::move(list);
    // Records of layers this build did not reach are never taken again.
    if (builds_ % 64 == 0)
        std::erase_if(subtrees_, [this](const auto& e) { return e.second.build != builds_; });
    return list_;
}

}  // namespace stage
