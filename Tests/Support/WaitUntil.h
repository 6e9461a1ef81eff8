#pragma once
// Waiting for a state that another process reaches in its own time: a program
// under test, an X server, a window manager. A busy CI machine running a
// sanitizer build can be many times slower than a quiet desk, so the deadline
// is generous: a passing test waits only as long as the state takes, and only
// a failing one waits the deadline out. Never wait a fixed time instead.

#include <chrono>
#include <thread>

inline constexpr std::chrono::seconds generousDeadline{120};

// Polls `holds` until it is true (then true) or until `deadline` has passed
// (then false).
template <class Holds>
bool waitUntil(Holds&& holds, std::chrono::steady_clock::duration deadline = generousDeadline,
               std::chrono::steady_clock::duration every = std::chrono::milliseconds(50))
{
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (!holds()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(every);
    }
    return true;
}
