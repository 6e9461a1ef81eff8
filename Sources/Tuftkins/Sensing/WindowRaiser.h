#pragma once
// Bringing another program's window to the front, as a click on a coding
// worker does for its session's terminal. The base class is the null object:
// no owner is ever known, so nothing is raised.

#include <cstdint>
#include <optional>

class WindowRaiser {
public:
    virtual ~WindowRaiser() = default;
    // The process that owns the window; none when the window does not say.
    virtual std::optional<std::int64_t> ownerPID(std::uint32_t /*window*/) { return std::nullopt; }
    // Brings the window above the others and gives it the input focus.
    virtual void raise(std::uint32_t /*window*/) {}
};
