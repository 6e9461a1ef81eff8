#pragma once
// The scripted demo and the command-line render modes. Until they are built
// the base class is the null object and the render modes never run.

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

namespace RenderModes {
// True when the command line asked for "--render-art" or "--render-showcase"
// with a folder and the images were written; the process then ends.
inline bool runIfRequested(const std::vector<std::string>& /*arguments*/) { return false; }
}  // namespace RenderModes
