#pragma once
// The event loop and the fake relay for the link tests.

#include "FakeRelay.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <functional>
#include <vector>

inline void ensureLinkApplication()
{
    if (!QCoreApplication::instance()) {
        static int argc = 1;
        static char name[] = "RelayNet";
        static char* argv[] = {name, nullptr};
        static QCoreApplication app(argc, argv);
    }
}

// Runs the event loop until `holds` (true) or a generous deadline (false).
template <class Holds>
bool spinUntil(Holds&& holds, std::chrono::milliseconds deadline = std::chrono::seconds(60))
{
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (!holds()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

inline std::string fakeRelayScript() { return TUFTKINS_SOURCE_DIR "/Tests/Support/fake_relay.py"; }

// Waits between attempts, recorded instead of waited: each runs on the next
// turn of the event loop.
struct RecordedWaits {
    std::vector<double> seconds;
    bool cancelled = false;
    std::function<std::function<void()>(double, std::function<void()>)> after()
    {
        return [this](double s, std::function<void()> action) {
            seconds.push_back(s);
            auto alive = std::make_shared<bool>(true);
            QTimer::singleShot(0, [alive, action = std::move(action)] {
                if (*alive)
                    action();
            });
            return std::function<void()>([this, alive] {
                *alive = false;
                cancelled = true;
            });
        };
    }
};
