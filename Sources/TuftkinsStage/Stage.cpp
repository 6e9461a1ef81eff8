#include "Stage.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace stage {

namespace {

// Measures keyframe paths once, when the animation is added.
void prepare(Animation& a)
{
    if (a.path && !a.pathSampler)
        a.pathSampler = std::make_shared<const PathSampler>(*a.path);
    for (Animation& child : a.animations)
        prepare(child);
}

// Completions can add animations that are due at once; a frame never loops forever.
constexpr int maxRounds = 64;

}  // namespace

Stage::Stage(double time, std::uint64_t seed) : time_(time), random_(seed) {}

void Stage::add(const Layer::Ref& layer, const std::string& key, Animation animation)
{
    if (!layer)
        return;
    if (animation.beginTime == 0)
        animation.beginTime = time_;
    prepare(animation);
    if (!key.empty())
        remove(layer, key);

    Running record;
    record.layer = layer;
    record.serial = nextSerial_++;
    const double active = animation.activeDuration(defaultAnimationDuration);
    record.end = animation.speed > 0 ? animation.beginTime + active / animation.speed
                                     : std::numeric_limits<double>::infinity();
    record.completion = std::move(animation.completion);
    animation.completion = nullptr;
    record.removesLayer = animation.removesLayerOnCompletion;
    record.removedOnCompletion = animation.removedOnCompletion;
    for (std::uint64_t id : open_) {
        ++transactions_[id].pending;
        record.transactions.push_back(id);
    }
    layer->animations_.push_back({key, std::move(animation), record.serial, record.end});
    layer->changed();
    running_.push_back(std::move(record));
    scheduled();
}

void Stage::remove(const Layer::Ref& layer, const std::string& key)
{
    if (!layer)
        return;
    auto& list = layer->animations_;
    for (auto it = list.begin(); it != list.end();) {
        if (it->key == key) {
            const std::uint64_t serial = it->serial;
            it = list.erase(it);
            layer->changed();
            stop(serial);
        } else {
            ++it;
        }
    }
}

void Stage::removeAll(const Layer::Ref& layer)
{
    if (!layer)
        return;
    std::vector<Layer::Attached> old;
    old.swap(layer->animations_);
    if (!old.empty())
        layer->changed();
    for (const Layer::Attached& a : old)
        stop(a.serial);
}

void Stage::stop(std::uint64_t serial)
{
    const auto it = std::find_if(running_.begin(), running_.end(), [serial](const Running& r) { return r.serial == serial; });
    if (it == running_.end())
        return;
    stopped_.push_back(std::move(*it));
    running_.erase(it);
    scheduled();
}

void Stage::detach(Layer& layer, std::uint64_t serial)
{
    if (std::erase_if(layer.animations_, [serial](const Layer::Attached& a) { return a.serial == serial; }) > 0)
        layer.changed();
}

void Stage::begin()
{
    const std::uint64_t id = nextSerial_++;
    transactions_[id];
    open_.push_back(id);
}

void Stage::setCompletion(std::function<void()> completion)
{
    if (!open_.empty())
        transactions_[open_.back()].completion = std::move(completion);
}

void Stage::commit()
{
    if (open_.empty())
        return;
    const std::uint64_t id = open_.back();
    open_.pop_back();
    Transaction& t = transactions_[id];
    t.committed = true;
    if (t.pending == 0) {
        ready_.push_back(id);
        scheduled();
    }
}

void Stage::after(double seconds, std::weak_ptr<const void> owner, std::function<void()> work)
{
    if (!work)
        return;
    deferred_.push_back({time_ + std::max(seconds, 0.0), nextSerial_++, std::move(owner), std::move(work)});
    scheduled();
}

void Stage::end(Running record, bool finished)
{
    const Layer::Ref layer = record.layer.lock();
    if (layer && finished && record.removedOnCompletion)
        detach(*layer, record.serial);
    if (layer && finished && record.removesLayer)
        layer->removeFromSuperlayer();
    if (record.completion)
        record.completion(finished);
    // Innermost first, so a nested transaction completes before the one around it.
    for (auto t = record.transactions.rbegin(); t != record.transactions.rend(); ++t) {
        const auto it = transactions_.find(*t);
        if (it == transactions_.end())
            continue;
        if (--it->second.pending == 0 && it->second.committed)
            ready_.push_back(*t);
    }
}

bool Stage::runDue()
{
    bool any = false;

    // Animations whose time is over, or whose layer is gone, earliest first.
    std::vector<Running> due;
    for (auto it = running_.begin(); it != running_.end();) {
        if (it->end <= time_ || it->layer.expired()) {
            due.push_back(std::move(*it));
            it = running_.erase(it);
        } else {
            ++it;
        }
    }
    std::stable_sort(due.begin(), due.end(), [](const Running& a, const Running& b) {
        return a.end != b.end ? a.end < b.end : a.serial < b.serial;
    });
    for (Running& r : due) {
        const bool finished = !r.layer.expired();
        end(std::move(r), finished);
        any = true;
    }

    std::vector<Running> stopped;
    stopped.swap(stopped_);
    for (Running& r : stopped) {
        end(std::move(r), false);
        any = true;
    }

    std::vector<std::uint64_t> ready;
    ready.swap(ready_);
    for (std::uint64_t id : ready) {
        const auto it = transactions_.find(id);
        if (it == transactions_.end())
            continue;
        std::function<void()> completion = std::move(it->second.completion);
        transactions_.erase(it);
        if (completion)
            completion();
        any = true;
    }

    std::vector<Deferred> work;
    for (auto it = deferred_.begin(); it != deferred_.end();) {
        if (it->at <= time_) {
            work.push_back(std::move(*it));
            it = deferred_.erase(it);
        } else {
            ++it;
        }
    }
    std::sort(work.begin(), work.end(),
              [](const Deferred& a, const Deferred& b) { return a.at != b.at ? a.at < b.at : a.order < b.order; });
    for (Deferred& d : work) {
        if (!d.owner.expired())
            d.work();
        any = true;
    }
    return any;
}

void Stage::advance(double time)
{
    if (time > time_)
        time_ = time;
    for (int round = 0; round < maxRounds && runDue(); ++round) {
    }
}

const std::vector<Particle>& Stage::particles(Layer& emitter)
{
    if (!emitter.simulation_)
        emitter.simulation_ = std::make_unique<EmitterSimulation>(random_.next());
    emitter.simulation_->advance(emitter.emitter_, time_);
    return emitter.simulation_->particles();
}

std::optional<double> Stage::nextEventTime() const
{
    std::optional<double> next;
    auto consider = [&](double t) {
        if (!next || t < *next)
            next = t;
    };
    for (const Running& r : running_)
        if (std::isfinite(r.end))
            consider(r.end);
    for (const Deferred& d : deferred_)
        consider(d.at);
    if (!stopped_.empty() || !ready_.empty())
        consider(time_);
    return next;
}

}  // namespace stage
