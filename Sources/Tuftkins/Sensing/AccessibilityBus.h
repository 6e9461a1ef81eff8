#pragma once
// The session's accessibility bus (AT-SPI 2), read on one worker thread of
// its own: a walk runs there over one application's element tree and its
// result comes back to the main thread by a queued call. The main thread
// never waits on the bus. Without a bus the first walk says so in one log
// line and the bus stays off from then on.

#include "Sensing/AccessibleTree.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class AccessibilityBus {
public:
    // Runs on the worker with the tree of the application of that process,
    // rooted at the application; null when no such application is on the bus
    // or the bus is off.
    using Walk = std::function<void(AccessibleTree*)>;

    virtual ~AccessibilityBus() = default;
    // False once the bus was found missing; true until then.
    virtual bool available() const = 0;
    // Queues a walk; every message to the application waits at most
    // `messageTimeout` seconds. `then` runs on the main thread afterwards.
    virtual void walk(std::int64_t pid, double messageTimeout, Walk walk, std::function<void()> then) = 0;
};

// The AT-SPI bus through libatspi. `toMain` queues work on the main thread
// (it is called from the worker); `log` is called on the main thread.
std::unique_ptr<AccessibilityBus> makeAtspiBus(std::function<void(std::function<void()>)> toMain,
                                               std::function<void(const std::string&)> log);
