#pragma once
// The scripted demo. Until it is built the base class is the null object.

#include "Engine/Geometry.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class Showcase {
public:
    virtual ~Showcase() = default;
    virtual bool running() const { return false; }
    // Starts the demo beside the front window of the process (any when none
    // is given); the screen rectangle it runs in, none when it cannot start.
    virtual std::optional<Rect> start(double /*seconds*/, std::optional<std::int64_t> /*pid*/) { return std::nullopt; }
};
