#include "Layer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace stage {

Layer::Layer(Passkey, LayerKind kind) : kind_(kind) {}

Layer::~Layer()
{
    // Children outlive their parent only when someone else holds them; they
    // then have no parent.
    for (const Ref& child : sublayers_)
        child->parent_.reset();
}

void Layer::changed()
{
    ++treeRevision_;
    for (Ref p = parent_.lock(); p; p = p->parent_.lock())
        ++p->treeRevision_;
}

void Layer::setFrame(Rect r)
{
    change(model_.bounds, Rect{model_.bounds.x, model_.bounds.y, r.width, r.height});
    change(model_.position, Point{r.x + model_.anchorPoint.x * r.width, r.y + model_.anchorPoint.y * r.height});
}

void Layer::setPath(Path path)
{
    if (model_.path ? *model_.path == path : path.isEmpty())
        return;
    model_.path = makePath(std::move(path));
    changed();
}

void Layer::setSmoothScaling(bool smooth)
{
    if (smooth == smooth_)
        return;
    smooth_ = smooth;
    ++styleRevision_;
    changed();
}

void Layer::setStipplesTranslucency(bool on)
{
    if (on == stipple_)
        return;
    stipple_ = on;
    ++styleRevision_;  // its pixels change where stipples are drawn
    changed();
}

void Layer::setShapeStyle(ShapeStyle style)
{
    if (style == shape_)
        return;
    shape_ = std::move(style);
    ++styleRevision_;
    changed();
}

void Layer::setGradient(GradientStyle style)
{
    if (style == gradient_)
        return;
    gradient_ = std::move(style);
    ++styleRevision_;
    changed();
}

void Layer::setText(TextStyle style)
{
    if (style == text_)
        return;
    text_ = std::move(style);
    ++styleRevision_;
    changed();
}

void Layer::setEmitter(EmitterConfig config)
{
    if (config == emitter_)
        return;
    emitter_ = std::move(config);
    ++styleRevision_;
    changed();
}

bool Layer::addSublayer(Ref child)
{
    // Re-adding a child moves it to the top: it leaves the list first.
    if (child && child->superlayer().get() == this)
        child->removeFromSuperlayer();
    return insertSublayer(child, sublayers_.size());
}

bool Layer::insertSublayer(Ref child, std::size_t index)
{
    if (!child)
        return false;
    for (Layer* a = this; a; a = a->parent_.lock().get())
        if (a == child.get())
            return false;
    const Ref keep = child;  // removal below may drop the last owner
    child->removeFromSuperlayer();
    index = std::min(index, sublayers_.size());
    sublayers_.insert(sublayers_.begin() + static_cast<std::ptrdiff_t>(index), keep);
    keep->parent_ = weak_from_this();
    changed();
    return true;
}

void Layer::removeFromSuperlayer()
{
    const Ref parent = parent_.lock();
    parent_.reset();
    if (!parent)
        return;
    auto& list = parent->sublayers_;
    const auto it = std::find_if(list.begin(), list.end(), [this](const Ref& r) { return r.get() == this; });
    if (it != list.end())
        list.erase(it);
    parent->changed();
}

Layer::Ref Layer::root()
{
    Ref r = shared_from_this();
    while (Ref p = r->superlayer())
        r = p;
    return r;
}

std::vector<Layer::Ref> Layer::sublayersInDrawingOrder() const
{
    std::vector<Ref> out = sublayers_;
    std::stable_sort(out.begin(), out.end(),
                     [](const Ref& a, const Ref& b) { return a->model_.zPosition < b->model_.zPosition; });
    return out;
}

std::vector<std::string> Layer::animationKeys() const
{
    std::vector<std::string> keys;
    for (const Attached& a : animations_)
        keys.push_back(a.key);
    return keys;
}

const Animation* Layer::animation(const std::string& key) const
{
    for (const Attached& a : animations_)
        if (a.key == key)
            return &a.animation;
    return nullptr;
}

LayerState Layer::presentation(double time) const
{
    LayerState s = model_;
    for (const Attached& a : animations_)
        applyAnimation(a.animation, time, 0, s);
    return s;
}

LayerState Layer::pacedPresentation(double time) const
{
    LayerState s = model_;
    for (const Attached& a : animations_)
        applyAnimation(a.animation, pacedTime(a, time), 0, s);
    return s;
}

double Layer::pacedTime(const Attached& a, double time)
{
    // An animation that names its pace moves in steps of that pace: drawn by
    // faster ticks or frames, it shows a new picture only as often as it
    // asked, and the frames between repaint none of it. The steps are
    // counted from the media clock's zero, not from each begin, so that
    // animations of one pace (a sleeping troupe's puffs, its sprites) step
    // in the same frames: a tick between two steps paints nothing. Its
    // first picture is its begin's, and its end shows at its exact time, so
    // a fade never jumps back before it.
    const double rate = a.animation.frameRate;
    const double begin = a.animation.beginTime;
    if (!(rate > 0) || !std::isfinite(rate) || !(time > begin) || !(time < a.end))
        return time;
    return std::max(begin, std::floor(time * rate + 1e-6) / rate);
}

bool Layer::isAnimating(double time) const
{
    return std::any_of(animations_.begin(), animations_.end(), [time](const Attached& a) { return a.end > time; });
}

double Layer::neededFrameRate(double time) const
{
    double rate = 0;
    for (const Attached& a : animations_)
        if (a.end > time)
            rate = std::max(rate, a.animation.frameRate > 0 ? a.animation.frameRate
                                                            : std::numeric_limits<double>::infinity());
    return rate;
}

}  // namespace stage
