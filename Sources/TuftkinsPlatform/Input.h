#pragma once
// The pointer, the modifier keys and the user's idle time, read from the host.
// Positions are global desktop points with the origin at the bottom-left of
// the primary screen and y up.

#include <functional>
#include <memory>
#include <optional>

struct PointerState {
    struct Point {
        double x = 0;
        double y = 0;
        bool operator==(const Point&) const = default;
    };
    std::optional<Point> position;
    bool shift = false;
    bool control = false;
    bool option = false;   // Alt
    bool command = false;  // Super
    bool button = false;   // a mouse button is pressed
    bool operator==(const PointerState&) const = default;
};

class InputSource {
public:
    virtual ~InputSource() = default;
    virtual PointerState pointer() = 0;
    // Seconds since the last keyboard or pointer input; nothing when unknown.
    virtual std::optional<double> idleSeconds() = 0;
    // Seconds since the last key press, at media time `now`.
    virtual double secondsSinceKeyPress(double now) = 0;
};

// No display: no pointer, no idle time, and no key ever pressed.
class NullInput final : public InputSource {
public:
    PointerState pointer() override { return {}; }
    std::optional<double> idleSeconds() override { return std::nullopt; }
    double secondsSinceKeyPress(double) override { return 1e9; }
};

// The X11 session: pointer and modifiers from the root window, idle time
// from the screen-saver extension, the current workspace's changes.
class X11Session final : public InputSource {
public:
    // Nothing when no X display can be opened. `primaryBottom` gives the
    // bottom edge of the primary screen in X coordinates (y down).
    static std::unique_ptr<X11Session> open(std::function<double()> primaryBottom);
    ~X11Session() override;

    PointerState pointer() override;
    std::optional<double> idleSeconds() override;
    // X has no key-only idle time: a key counts as pressed when one is down at
    // a sample, or when input arrived while the pointer stood still with no
    // button held.
    double secondsSinceKeyPress(double now) override;

    // Called on the main thread when the current workspace changes.
    void setOnWorkspaceChange(std::function<void()> handler);

    struct State;

private:
    explicit X11Session(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};
