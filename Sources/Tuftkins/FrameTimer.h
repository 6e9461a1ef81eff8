#pragma once
// The repeating frame timer on the main thread's event loop.

#include <functional>
#include <memory>

class FrameTimer {
public:
    virtual ~FrameTimer() = default;
    // Replaces the running timer, if any, with one firing every `interval`
    // seconds, allowed to drift by `tolerance` seconds.
    virtual void start(double interval, double tolerance) = 0;
};

// A QTimer that calls `fire` on every timeout.
std::unique_ptr<FrameTimer> makeQtFrameTimer(std::function<void()> fire);
