#pragma once
// The Stage runs the layer trees on an injected media clock: it attaches
// animations to layers by key, ends them when their time is over (calling
// their completions, removing them or their layer when asked), fires the
// completions of transactions once every animation added inside them has
// ended, runs deferred work whose owner is still alive, and keeps the
// emitters' particles, drawn from a seeded random source. Nothing here reads
// a clock: the owner calls advance() with the media time of each frame.

#include "Layer.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace stage {

class Stage {
public:
    explicit Stage(double time = 0, std::uint64_t seed = 0);
    Stage(const Stage&) = delete;
    Stage& operator=(const Stage&) = delete;

    double time() const { return time_; }

    // Moves the media clock forward to `time` (an earlier time is ignored)
    // and runs what has come due, in order: animations whose active time has
    // ended, completions of removed or replaced animations, transaction
    // completions, and deferred work in the order of its times.
    void advance(double time);

    // Adds an animation under a key, replacing (and ending, unfinished) the
    // one that key held; an empty key replaces nothing. A begin time of 0
    // becomes the current media time. Inside a transaction the animation
    // counts toward its completion.
    void add(const Layer::Ref& layer, const std::string& key, Animation animation);
    // Removes the animation (its completion runs, unfinished, on the next advance).
    void remove(const Layer::Ref& layer, const std::string& key);
    void removeAll(const Layer::Ref& layer);

    // Transactions nest; an animation added inside counts for every open one.
    // A transaction without animations completes on the next advance.
    void begin();
    void setCompletion(std::function<void()> completion);
    void commit();
    template <class Body>
    void transaction(Body&& body, std::function<void()> completion)
    {
        begin();
        setCompletion(std::move(completion));
        body();
        commit();
    }

    // Runs `work` once the media clock reaches now + seconds, unless `owner`
    // is gone by then (an empty owner never runs).
    void after(double seconds, std::weak_ptr<const void> owner, std::function<void()> work);

    // The particles of an emitter layer at the current media time.
    const std::vector<Particle>& particles(Layer& emitter);

    // The earliest media time at which something is due (an animation ends or
    // deferred work runs); nothing when nothing is waiting.
    std::optional<double> nextEventTime() const;
    // Animations that have not yet ended, over every layer.
    std::size_t runningAnimationCount() const { return running_.size(); }

    // Called whenever something is scheduled (an animation added or removed,
    // deferred work, a transaction committed), so the owner of the clock can
    // ask for a frame even when nothing else would draw one. The Stage still
    // reads no clock: the owner decides when to advance it.
    void setOnScheduled(std::function<void()> onScheduled) { onScheduled_ = std::move(onScheduled); }

private:
    struct Running {
        std::weak_ptr<Layer> layer;
        std::uint64_t serial = 0;
        double end = 0;
        std::function<void(bool)> completion;
        bool removesLayer = false;
        bool removedOnCompletion = true;
        std::vector<std::uint64_t> transactions;
    };
    struct Transaction {
        std::function<void()> completion;
        int pending = 0;
        bool committed = false;
    };
    struct Deferred {
        double at = 0;
        std::uint64_t order = 0;
        std::weak_ptr<const void> owner;
        std::function<void()> work;
    };

    void end(Running record, bool finished);
    void scheduled() const
    {
        if (onScheduled_)
            onScheduled_();
    }
    void detach(Layer& layer, std::uint64_t serial);
    void stop(std::uint64_t serial);  // ends a running record early, unfinished, on the next advance
    bool runDue();

    double time_;
    RandomSource random_;
    std::uint64_t nextSerial_ = 1;
    std::vector<Running> running_;
    std::vector<Running> stopped_;
    std::map<std::uint64_t, Transaction> transactions_;
    std::vector<std::uint64_t> open_;
    std::vector<std::uint64_t> ready_;
    std::vector<Deferred> deferred_;
    std::function<void()> onScheduled_;
};

}  // namespace stage
