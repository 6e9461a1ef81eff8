#pragma once
// Letting Qt's event loop run while a test waits on another process (an X
// server, a window manager, a bus, a relay) or on Qt's own queued work.

#include "WaitUntil.h"

#include <QCoreApplication>

#include <chrono>
#include <thread>

// Runs the event loop until `holds` is true (then true) or until `deadline`
// has passed (then false).
template <class Holds>
bool pumpQtUntil(Holds&& holds, std::chrono::steady_clock::duration deadline = generousDeadline)
{
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (!holds()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// Runs the event loop for `span`, for what has no state a test can wait on
// (an exposure that may or may not come).
inline void pumpQtFor(std::chrono::steady_clock::duration span)
{
    pumpQtUntil([] { return false; }, span);
}
