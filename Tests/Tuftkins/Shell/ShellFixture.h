#pragma once
// A delegate on fake host services: fake clocks, input and screens, an
// in-memory settings store, loaded species made in memory, and recording
// stand-ins for the services whose calls a test checks.

#include "Defaults.h"
#include "FrameTimer.h"
#include "PlatformFakes.h"
#include "Shell/AppDelegate.h"

#include <memory>
#include <string>
#include <vector>

namespace ShellTest {

inline LoadedSpecies species(const std::string& id)
{
    SpeciesInfo::Animations a;
    a["idle"] = {{0}, {0.5}};
    a["walk"] = {{0}, {0.1}};
    std::vector<SpeciesInfo::Mask> masks(1, SpeciesInfo::Mask(32 * 32, true));
    return LoadedSpecies{SpeciesInfo(id, id, "moss", 32, 32, 2.7, std::move(a), std::move(masks), 70, 1, 1, "", "",
                                     false, "sparkle"),
                         {}};
}

inline SpriteLibrary::SpeciesByID troupe(const std::vector<std::string>& ids)
{
    SpriteLibrary::SpeciesByID out;
    for (const auto& id : ids)
        out.emplace(id, species(id));
    return out;
}

class RecordingTimer final : public FrameTimer {
public:
    std::vector<double> intervals;
    void start(double interval, double) override { intervals.push_back(interval); }
};

class CountingBonds final : public BondStore {
public:
    int saves = 0;
    void save() override { ++saves; }
};

class RecordingDayLog final : public DayLog {
public:
    DayLogDay today;
    int updates = 0;
    void add(const std::function<void(DayLogDay&)>& update, double) override
    {
        update(today);
        ++updates;
    }
    DayLogDay operator[](double) const override { return today; }
};

class RecordingSounds final : public GardenSounds {
public:
    std::vector<Cue> played;
    bool noOutput = false;
    void play(Cue cue) override { played.push_back(cue); }
    bool hasNoOutput() const override { return noOutput; }
};

class StubWindows final : public WindowTracker {
public:
    std::vector<WindowInfo> windows;
    bool fullScreen = false;  // a full-screen window in front
    std::vector<WindowInfo> snapshot() override { return windows; }
    bool fullScreenSpace() const override { return fullScreen; }
};

class ClipSense final : public ScreenSense {
public:
    std::vector<std::pair<std::string, double>> clips;
    bool allowed = true;
    bool captureAllowed() const override { return allowed; }
    bool recording() const override { return false; }  // a slow sense: requests pile up in one tick
    void startClip(const std::string& name, double until) override { clips.emplace_back(name, until); }
};

struct Desk {
    Defaults defaults;
    FakeClocks clocks;
    FakeInput input;
    FakeScreens screens;
    RecordingTimer timer;
    std::vector<std::string> logLines;
    std::vector<std::string> arguments;
    SpriteLibrary::SpeciesByID loaded = troupe({"kindlet", "flurrie", "dandelet", "mossling"});

    Desk()
    {
        ScreenInfo s;
        s.frame = {0, 0, 1440, 900};
        s.visible = {0, 0, 1440, 875};
        screens.list = {s};
    }

    AppHost host()
    {
        return AppHost{.defaults = defaults,
                       .clocks = clocks,
                       .input = input,
                       .screens = screens,
                       .seed = 42,
                       .arguments = arguments,
                       .perfEnabled = false,
                       .cpuSeconds = [] { return 0.0; },
                       .print = nullptr,
                       .log = [this](const std::string& l) { logLines.push_back(l); },
                       .loadSpecies = [this] { return loaded; },
                       .houseSprite = nullptr};
    }

    std::unique_ptr<AppDelegate> make(AppServices services = {})
    {
        auto d = std::make_unique<AppDelegate>(host(), std::move(services));
        d->setTimer(&timer);
        return d;
    }

    std::unique_ptr<AppDelegate> launch(AppServices services = {})
    {
        auto d = make(std::move(services));
        d->applicationDidFinishLaunching();
        return d;
    }
};

inline std::vector<std::string> rosterOf(const World& world)
{
    std::vector<std::string> ids;
    for (const auto& c : world.creatures)
        ids.push_back(c->species.id);
    return ids;
}

}  // namespace ShellTest
