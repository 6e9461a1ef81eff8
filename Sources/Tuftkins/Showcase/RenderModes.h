#pragma once
// The two command-line render modes, looked at before the application
// exists: "--render-art DIR" writes the art sheets, "--render-showcase DIR"
// the showcase pictures. The art mode comes first and ends the run, so with
// both flags only the art is written.

#include <string>
#include <vector>

namespace RenderModes {
// True when a mode was asked for with a folder and has run; the process then
// ends with status 0. Runs without a display (Qt's offscreen platform).
bool runIfRequested(const std::vector<std::string>& arguments);
}  // namespace RenderModes
