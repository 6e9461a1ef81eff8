#pragma once
// A bus that keeps the walks it is given until the test runs them over a
// tree of its own, so a test decides when a result comes back.

#include "Sensing/AccessibilityBus.h"

#include <deque>
#include <map>
#include <utility>

class FakeAccessibilityBus final : public AccessibilityBus {
public:
    bool available() const override { return up; }
    void walk(std::int64_t pid, double messageTimeout, Walk walk, std::function<void()> then) override
    {
        pending.push_back(Pending{pid, messageTimeout, std::move(walk), std::move(then)});
    }

    // Runs the oldest walk over the application of its pid (none when the
    // test gave none) and hands the result back.
    void finishOne()
    {
        Pending job = std::move(pending.front());
        pending.pop_front();
        const auto app = applications.find(job.pid);
        if (app == applications.end()) {
            job.walk(nullptr);
        } else {
            AccessValueTree tree(app->second);
            job.walk(&tree);
        }
        job.then();
    }

    struct Pending {
        std::int64_t pid;
        double messageTimeout;
        Walk walk;
        std::function<void()> then;
    };
    bool up = true;
    std::deque<Pending> pending;
    std::map<std::int64_t, AccessNode> applications;
};
