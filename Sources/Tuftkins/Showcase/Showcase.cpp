#include "Showcase/Showcase.h"

#include "Engine/World.h"
#include "FrameTimer.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr const char* demoProject = "Tuftkins";
constexpr double demoAge = 1'036'800;  // twelve days

// The stored tree's growth: edits and blooms of the four branches.
constexpr std::array<std::pair<std::int64_t, std::int64_t>, 4> demoBranches{{{38, 3}, {27, 1}, {16, 1}, {9, 1}}};

// The screen whose horizontal range holds x, the first in order.
const ScreenInfo* stageScreenUnder(const std::vector<ScreenInfo>& screens, double x)
{
    for (const ScreenInfo& s : screens)
        if (s.frame.x <= x && x < s.frame.x + s.frame.w)
            return &s;
    return nullptr;
}

bool fitsAsStage(const WindowInfo& window, const std::vector<ScreenInfo>& screens)
{
    const Rect& f = window.frame;
    if (window.coversOnly || f.w < 420 || f.h < 200)
        return false;
    const ScreenInfo* screen = stageScreenUnder(screens, f.x + f.w / 2);
    if (!screen)
        return false;
    const ScreenRect& s = screen->frame;
    return (s.y + s.h) - f.maxY() >= 140 && f.x - s.x >= 60 && (s.x + s.w) - f.maxX() >= 60;
}

Bonsai demoTree(double now)
{
    const double firstSeen = now - demoAge;
    Bonsai tree = Bonsai::planted(demoProject, firstSeen);
    for (std::size_t i = 0; i < demoBranches.size(); ++i) {
        tree.startSession("seed" + std::to_string(i), firstSeen + 3600.0 * static_cast<double>(i));
        if (i < tree.branches.size()) {
            tree.branches[i].edits = demoBranches[i].first;
            tree.branches[i].blooms = demoBranches[i].second;
        }
    }
    if (!tree.branches.empty())
        tree.branches[0].fruit = 2;
    tree.endSession();
    return tree;
}

}  // namespace

Showcase::Showcase() = default;

Showcase::Showcase(ShowcaseHost host) : host_(std::move(host)) {}

Showcase::~Showcase() = default;

std::optional<WindowInfo> Showcase::stage(const std::vector<WindowInfo>& windows,
                                          const std::vector<ScreenInfo>& screens,
                                          std::optional<std::int64_t> preferredWindow)
{
    if (preferredWindow) {
        const auto found = std::find_if(windows.begin(), windows.end(),
                                        [&](const WindowInfo& w) { return w.id == *preferredWindow; });
        if (found != windows.end() && fitsAsStage(*found, screens))
            return *found;
    }
    for (const WindowInfo& w : windows)
        if (fitsAsStage(w, screens))
            return w;
    return std::nullopt;
}

std::optional<Rect> Showcase::start(double seconds, std::optional<std::int64_t> pid)
{
    if (running_ || !host_)
        return std::nullopt;
    ShowcaseHost& host = *host_;
    const std::vector<ScreenInfo> screens = host.screens ? host.screens() : std::vector<ScreenInfo>{};
    std::optional<std::int64_t> preferred;
    if (pid && host.windowOfProcess)
        preferred = host.windowOfProcess(static_cast<std::int32_t>(*pid));
    const auto window = stage(host.windows ? host.windows() : std::vector<WindowInfo>{}, screens, preferred);
    if (!window)
        return std::nullopt;

    // Hold the user's grove and trees aside; the demo's work runs 70 times faster.
    running_ = true;
    savedGrove_.reset();
    if (host.encodeGrove) {
        try {
            savedGrove_ = host.encodeGrove(host.world);
        } catch (const nlohmann::json::exception&) {
            // Not put back at the end; the demo runs all the same.
        }
    }
    savedBook_ = host.world.bonsaiBook;
    host.world.workClockScale = 70;
    const double now = host.wallClock();
    host.world.seedBonsai(demoTree(now));

    steps_.clear();
    session_ = "showcase-" + std::to_string(static_cast<std::int64_t>(now));
    schedule(window->id, seconds);

    began_ = host.mediaClock();
    timer_.reset();
    if (host.makeTimer) {
        timer_ = host.makeTimer([this] { tick(); });
        if (timer_)
            timer_->start(0.1, 0.02);
    }

    // The stage's neighbourhood in the main screen's top-left coordinates.
    const ScreenRect main = screens.empty() ? ScreenRect{0, 0, 1440, 900} : screens.front().frame;
    const Rect& f = window->frame;
    const double top = (main.y + main.h) - f.maxY();
    const double left = std::max(f.x - 110, main.x);
    const double right = std::min(f.x - 110 + f.w + 220, main.x + main.w);
    const double upper = std::max(top - 320, 0.0);
    const double lower = std::min(top - 320 + std::min(f.h, 360.0) + 320, main.h);
    if (right <= left || lower <= upper)
        return std::nullopt;
    return Rect{left, upper, right - left, lower - upper};
}

void Showcase::schedule(std::int64_t window, double length)
{
    length_ = length;
    const std::string windowText = std::to_string(window);
    const auto send = [this, &windowText](double at, const std::string& event, ControlQuery extra) {
        ControlQuery hook{{"event", event}, {"session", session_}, {"project", demoProject}, {"window", windowText}};
        for (auto& [key, value] : extra)
            hook[key] = value;
        steps_.push_back({at, [this, hook] {
                              if (host_ && host_->sendHook)
                                  host_->sendHook(hook);
                          }});
    };
    send(0, "start", {});
    steps_.push_back({0.6, [this] { host_->world.hurryClaudeWorker(demoProject); }});
    for (int i = 0; i < 30; ++i)
        send(6.0 + 0.5 * i, "tool", {{"tool", i % 9 == 4 ? "Read" : "Edit"}});
    send(8.2, "tool", {{"tool", "Bash"}});
    send(10, "tool", {{"tool", "Task"}});
    send(14, "tool", {{"tool", "WebFetch"}});
    send(15.5, "tool", {{"tool", "Task"}});
    send(17, "tool", {{"tool", "TodoWrite"}});
    send(20.5, "toolfail", {{"tool", "Bash"}});
    send(21.2, "attention", {{"kind", "permission"}});
    send(22.8, "toolfail", {{"tool", "Bash"}, {"kind", "test"}});
    send(26, "helperdone", {});
    send(28.5, "tool", {{"tool", "Bash"}, {"kind", "test"}});
    send(31, "done", {});
    send(32.5, "helperdone", {});
    send(std::max(length - 7, 35.0), "end", {});
    steps_.push_back({length, [this] { finish(); }});
}

void Showcase::tick()
{
    if (!running_ || !host_)
        return;
    const double elapsed = host_->mediaClock() - began_;
    // Steps due together run in the order they were scheduled, not by time.
    std::vector<Step> due;
    std::vector<Step> later;
    for (Step& step : steps_)
        (step.at <= elapsed ? due : later).push_back(std::move(step));
    steps_ = std::move(later);
    for (const Step& step : due) {
        // Nothing of the demo runs once it has finished and put things back,
        // nor a step meant for after its end when one late tick covers both.
        if (!running_)
            break;
        if (step.at <= length_)
            step.run();
    }
}

void Showcase::finish()
{
    if (!running_ || !host_)
        return;
    running_ = false;
    timer_.reset();
    steps_.clear();
    World& world = host_->world;
    world.workClockScale = 1;
    if (savedGrove_ && host_->restoreGrove)
        host_->restoreGrove(world, *savedGrove_);
    if (savedBook_)
        world.loadBonsai(std::move(*savedBook_));
    savedGrove_.reset();
    savedBook_.reset();
    if (onFinish)
        onFinish();
}

std::optional<Showcase::HeldRecords> Showcase::held() const
{
    if (!running_)
        return std::nullopt;
    return HeldRecords{savedGrove_, savedBook_.value_or(BonsaiBook{})};
}

std::vector<double> Showcase::pendingTimes() const
{
    std::vector<double> times;
    times.reserve(steps_.size());
    for (const Step& step : steps_)
        times.push_back(step.at);
    return times;
}
