#pragma once
// The scripted demo and the command-line render modes. Until they are built
// the base class is the null object and the render modes never run.

#include <string>
#include <vector>

class Showcase {
public:
    virtual ~Showcase() = default;
    virtual bool running() const { return false; }
};

namespace RenderModes {
// True when the command line asked for "--render-art" or "--render-showcase"
// with a folder and the images were written; the process then ends.
inline bool runIfRequested(const std::vector<std::string>& /*arguments*/) { return false; }
}  // namespace RenderModes
