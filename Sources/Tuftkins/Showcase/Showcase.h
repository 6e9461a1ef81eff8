#pragma once
// The demo showcase: a scripted coding session played beside a real window,
// fed to the coding-agent companion as the agent's hooks would post it, with
// a grown project tree for "Tuftkins". The user's grove and bonsai book are
// held aside for the length of the demo and put back at its end; while it
// runs, saving stores the held-aside records, so quitting mid-demo keeps the
// user's own in storage.

#include "Bonsai/Bonsai.h"
#include "Engine/Geometry.h"
#include "Engine/Surfaces.h"
#include "Screens.h"
#include "Wire/ControlWire.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class FrameTimer;
class World;

// What the showcase uses of the running system.
struct ShowcaseHost {
    World& world;
    // Hands a hook dictionary to the coding-agent companion.
    std::function<void(const ControlQuery&)> sendHook;
    // On-screen windows front to back and the screens (the main one first),
    // both in global points with y up.
    std::function<std::vector<WindowInfo>()> windows;
    std::function<std::vector<ScreenInfo>()> screens;
    // The terminal window of a coding agent's process, when known.
    std::function<std::optional<std::int64_t>(std::int32_t pid)> windowOfProcess;
    std::function<double()> wallClock;   // seconds since 1970
    std::function<double()> mediaClock;  // seconds, monotonic
    // A repeating timer on the main loop calling the function; dropping it stops it.
    std::function<std::unique_ptr<FrameTimer>(std::function<void()>)> makeTimer;
    // Encodes and decodes the grove as it is stored.
    std::function<nlohmann::json(const World&)> encodeGrove;
    std::function<bool(World&, const nlohmann::json&)> restoreGrove;
};

class Showcase {
public:
    // The player with no host: it never finds a stage.
    Showcase();
    explicit Showcase(ShowcaseHost host);
    virtual ~Showcase();
    Showcase(const Showcase&) = delete;
    Showcase& operator=(const Showcase&) = delete;

    virtual bool running() const { return running_; }
    // Starts the demo of `seconds` beside the terminal of `pid` when it fits,
    // else the front-most window that does. The stage's neighbourhood in
    // top-left-origin points of the main screen; none when nothing started
    // (or the neighbourhood lies off the main screen, though the demo runs).
    virtual std::optional<Rect> start(double seconds, std::optional<std::int64_t> pid);
    // Ends a running demo and puts the user's grove, trees and work clock back.
    void finish();
    // Runs the steps that are due; the timer calls it every 0.1 s.
    void tick();

    // While a demo runs, the user's own records, which saving stores in
    // place of the world's; none when no demo runs.
    struct HeldRecords {
        std::optional<nlohmann::json> grove;  // none when it could not be encoded
        BonsaiBook book;
    };
    virtual std::optional<HeldRecords> held() const;

    // The window to play beside: the process's terminal window when it
    // fits, else the first window in front-to-back order that fits; a window
    // fits when it is at least 420 × 200 and the screen under its centre
    // leaves 140 points above it and 60 on each side.
    static std::optional<WindowInfo> stage(const std::vector<WindowInfo>& windows,
                                           const std::vector<ScreenInfo>& screens,
                                           std::optional<std::int64_t> preferredWindow);

    // The session id of the demo that runs or ran last.
    const std::string& session() const { return session_; }
    // The steps still to come, as seconds after the start.
    std::vector<double> pendingTimes() const;

    std::function<void()> onFinish = [] {};

private:
    struct Step {
        double at = 0;
        std::function<void()> run;
    };
    void schedule(std::int64_t window, double length);

    std::optional<ShowcaseHost> host_;
    std::unique_ptr<FrameTimer> timer_;
    std::vector<Step> steps_;
    double began_ = 0;
    double length_ = 0;
    std::optional<nlohmann::json> savedGrove_;
    std::optional<BonsaiBook> savedBook_;
    bool running_ = false;
    std::string session_;
};
