#pragma once
// A lived-in world for the soak test and the step benchmarks: the switches
// the application sets at launch, a troupe from the test species on three
// screens with forty windows that open, move, close and come to the front,
// and the application's tick around it — its tick rates and refresh cadence,
// the wall clock, the once-a-second housekeeping, a pointer, the user's
// typing, the weather service and a coding session every hour driven through
// the World functions the coding-agent companion calls. The desk and the user
// draw from a generator of their own, so World.rng sees only the model's own
// draws and two worlds made with the same seeds live the same life.

#include "TestSession.h"

#include "Engine/World.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class LivedInWorld {
public:
    struct Options {
        std::size_t creatures = 10;
        std::uint64_t worldSeed = 20240611;
        std::uint64_t deskSeed = 77;
        // Caps the tick rate at 12 Hz, as the application does while the
        // user is away: the slowest rate at which the world still steps.
        bool userAway = false;
        // Leaves out the refreshes that would hand the world the very desk
        // it has: the application cannot tell and refreshes every 0.1 to
        // 0.35 s, but such a refresh only rebuilds what it rebuilt last time.
        bool refreshOnlyChangedDesk = false;
    };

    static constexpr std::size_t screenCount = 3;
    static constexpr std::size_t windowCount = 40;
    // Local time at launch: a December morning, 08:00 UTC, 20 December 2024.
    static constexpr double launchWall = 1734681600;

    explicit LivedInWorld(Options options);
    LivedInWorld(const LivedInWorld&) = delete;
    LivedInWorld& operator=(const LivedInWorld&) = delete;

    World world;

    // One tick of the application at its current rate: housekeeping, the
    // desk's changes, the environment refresh at the application's cadence,
    // pointer and wall clock, the step, the drains, the companion's events
    // and the choice of the next rate.
    void tick();
    // Ticks until `seconds` more of application time have passed.
    void advance(double seconds);
    // Starts a summit expedition through the World's own starter when none
    // is under way; whether one is under way afterwards.
    bool ensureExpedition();

    // Seconds of application time since launch.
    double now() const { return now_; }
    // The rate the application would run the next tick at, in Hz.
    double rate() const { return rate_; }
    std::int64_t ticks() const { return ticks_; }
    std::int64_t sessionsStarted() const { return sessionsStarted_; }
    std::int64_t windowsOpened() const { return windowsOpened_; }
    std::int64_t windowsClosed() const { return windowsClosed_; }
    std::int64_t windowMoves() const { return windowMoves_; }
    // The largest number of windows the desk ever shows.
    static constexpr std::size_t maxWindows = windowCount + 4;

private:
    struct Drag {
        std::int64_t window = 0;
        Vec2 velocity;
        double until = 0;
    };
    // A coding session as the companion keeps it.
    struct Coding {
        std::string session;
        std::string project;
        std::int64_t creatureID = 0;
        double nextEventAt = 0;
        double doneAt = 0;
        double endAt = 0;
        std::optional<double> finishedAt;
        std::int64_t todos = 0;
        std::int64_t todosDone = 0;
    };

    Options options_;
    SplitMix64 desk_;
    std::vector<WindowInfo> windows_;  // front to back
    std::int64_t nextWindowID_ = 1;
    std::optional<Drag> drag_;
    double nextDeskChangeAt_ = 2;
    const std::vector<Rect> screens_;
    const std::vector<std::optional<MenuBar>> menuBars_;
    std::vector<std::pair<std::int64_t, Rect>> signature_;
    std::vector<std::pair<std::int64_t, Rect>> lastSignature_;
    // The desk changed since the last refresh: a window opened, closed,
    // moved, resized or came to the front.
    bool deskChanged_ = true;

    double now_ = 0;
    double rate_ = 60;
    std::int64_t ticks_ = 0;
    double lastHousekeeping_ = 0;
    double lastWindowPoll_ = -1;
    double lastWindowChange_ = -100;

    Vec2 pointer_{900, 500};
    Vec2 pointerGoal_{900, 500};
    double nextPointerGoalAt_ = 0;

    double typingFrom_ = 0;
    double typingUntil_ = 0;
    double nextTypingAt_ = 600;
    double lastTypingCheck_ = 0;
    std::optional<double> typingSince_;

    std::int64_t lastPicnicDay_ = -1;
    std::int64_t lastBlanketDay_ = -1;

    double nextWeatherAt_ = 0;

    std::int64_t sessionsStarted_ = 0;
    double nextSessionAt_ = 0;
    std::optional<Coding> coding_;

    std::int64_t windowsOpened_ = 0;
    std::int64_t windowsClosed_ = 0;
    std::int64_t windowMoves_ = 0;

    std::vector<Rect> screens() const;
    std::vector<std::optional<MenuBar>> menuBars() const;
    WindowInfo newWindow();
    void deskChanges(double dt);
    void refreshEnvironment();
    void drainQueues();
    void housekeeping(double elapsed);
    void movePointer(double dt);
    void typing();
    void codingCompanion();
    void startSession();
    void sessionEvent(Coding& coding);
    void endSession();
    double nextRate(double windowChangeAge) const;
};
