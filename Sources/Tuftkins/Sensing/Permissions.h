#pragma once
// What the desktop lets the program read: other programs' controls (through
// the session's accessibility bus) and the screen's pixels. The base class is
// the null object, which allows nothing (tests, runs without a desktop).
//
// The desktop has no prompt for either: asking changes nothing, and the menu
// keeps saying where to switch it on.

#include <chrono>
#include <optional>
#include <string>
#include <utility>

class Permissions {
public:
    virtual ~Permissions() = default;
    // The accessibility bus answers, so buttons, fields and the Dock's items
    // can be read. Asked without prompting.
    virtual bool accessibilityTrusted() { return false; }
    // Screen capture is allowed. Asked without prompting.
    virtual bool screenCaptureAllowed() { return false; }
    // Asks the user for the permission, where the desktop has a way to.
    virtual void requestAccessibility() {}
    virtual void requestScreenCapture() {}
};

// The X11 desktop: the AT-SPI bus ("org.a11y.Bus" on the session bus) is asked
// for its address; X11 lets every client capture the screen.
class DesktopPermissions final : public Permissions {
public:
    // How long the bus may take to answer: the menu waits for it on opening.
    static constexpr std::chrono::milliseconds answerTime{300};
    // An answer stands this long: the tray's copy of the menu is renewed every
    // second, and a bus that hangs must not cost that wait each time.
    static constexpr std::chrono::seconds answerKept{2};

    // `sessionBus`: the address of the session bus to ask; empty: the
    // session's own.
    explicit DesktopPermissions(std::string sessionBus = {}) : sessionBus_(std::move(sessionBus)) {}

    bool accessibilityTrusted() override;
    bool screenCaptureAllowed() override { return true; }

private:
    bool askBus() const;

    std::string sessionBus_;
    std::optional<std::pair<std::chrono::steady_clock::time_point, bool>> lastAnswer_;
};
